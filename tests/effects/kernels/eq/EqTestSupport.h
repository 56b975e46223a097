#pragma once

#include "effects/catalogue/EffectDefaults.h"
#include "effects/kernels/eq/EqControls.h"
#include "effects/kernels/eq/EqKernels.h"

#include <cmath>
#include <cstdint>
#include <complex>
#include <functional>
#include <vector>

namespace zarvo::test
{

// Magnitude response of one section at hz, from its coefficients.
inline double sectionGainDb (const StereoBiquad& s, double hz, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793 * hz / sampleRate);
    const auto z2 = z1 * z1;
    const auto h = (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}

// Steady-state gain in dB of a stereo in-place process for a sine at hz on both channels:
// settles, then measures the left output's amplitude at hz by projection over whole periods.
inline double measuredGainDb (const std::function<void (float&, float&)>& process, double hz,
                              double sampleRate, double amplitude = 0.01, double settleSeconds = 0.5)
{
    const double w = 2.0 * 3.141592653589793 * hz / sampleRate;
    long n = 0;
    auto next = [&] (double& phase)
    {
        phase = w * static_cast<double> (n++);
        float l = static_cast<float> (amplitude * std::sin (phase));
        float r = l;
        process (l, r);
        return static_cast<double> (l);
    };
    double phase = 0.0;
    const long settle = static_cast<long> (settleSeconds * sampleRate);
    for (long i = 0; i < settle; ++i)
        next (phase);

    const double periods = std::max (20.0, std::ceil (hz * 0.2));
    const long length = static_cast<long> (std::round (periods * sampleRate / hz));
    double sinSum = 0.0, cosSum = 0.0;
    for (long i = 0; i < length; ++i)
    {
        const double y = next (phase);
        sinSum += y * std::sin (phase);
        cosSum += y * std::cos (phase);
    }
    const double measured = 2.0 * std::hypot (sinSum, cosSum) / static_cast<double> (length);
    return 20.0 * std::log10 (measured / amplitude);
}

struct Letter
{
    char letter;
    float value;
};

// An EQ family state prepared at a rate, with a slot record of one EQ type at that type's
// defaults, run through the family's dispatch as the slot engine runs it.
struct EqRig
{
    EqRig (InstrumentEffectType type, int model, double rate = 48000.0) : sampleRate (rate)
    {
        parameters.type = type;
        parameters.model = model;
        parameters.mix = 100.0f;
        const auto defaults = getEffectParameterDefaults (static_cast<int> (type));
        for (int i = 0; i < 16; ++i)
            parameters.*eqLetterMembers[i] = defaults[static_cast<std::size_t> (i)];
        state.algorithm = getEqAlgorithm (static_cast<int> (type), model);
        prepareEqState (state, rate);
    }

    EqRig& set (char letter, float value)
    {
        parameters.*eqLetterMembers[letter - 'A'] = value;
        return *this;
    }

    EqRig& set (const std::vector<Letter>& letters)
    {
        for (const auto& l : letters)
            set (l.letter, l.value);
        return *this;
    }

    EqRig& setAll (float value)
    {
        for (auto member : eqLetterMembers)
            parameters.*member = value;
        return *this;
    }

    void process (float& left, float& right) noexcept { processEq (state, left, right, parameters, mix); }

    double gainDb (double hz, double amplitude = 0.01, double settleSeconds = 0.5)
    {
        return measuredGainDb ([this] (float& l, float& r) { process (l, r); }, hz, sampleRate, amplitude, settleSeconds);
    }

    double sampleRate;
    EqFamilyState state;
    EffectSlotParameters parameters;
    float mix = 1.0f;
};

// A reproducible test signal: xorshift noise scaled to ±amplitude.
struct TestNoise
{
    std::uint32_t seed = 0x2545f491u;
    float amplitude = 0.5f;

    float next() noexcept
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return amplitude * (static_cast<float> (seed) / 2147483648.0f - 1.0f);
    }
};

} // namespace zarvo::test
