#pragma once

#include "processor/voice/Oscillators.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace zarvo::test
{

// Amplitude of the sinusoid at `frequency` in x[start...]: the Hann-windowed transform
// evaluated at that exact frequency, so a tone between bins loses nothing to scalloping.
inline double toneAmplitude (const std::vector<double>& x, double frequency, double sampleRate, std::size_t start = 0)
{
    const double pi = 3.14159265358979323846;
    const std::size_t count = x.size() - start;
    const double omega = 2.0 * pi * frequency / sampleRate;
    double re = 0.0, im = 0.0, weights = 0.0;

    for (std::size_t n = 0; n < count; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (n) / static_cast<double> (count - 1));
        const double phase = omega * static_cast<double> (n);
        re += w * x[start + n] * std::cos (phase);
        im -= w * x[start + n] * std::sin (phase);
        weights += w;
    }

    return 2.0 * std::sqrt (re * re + im * im) / weights;
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

struct StereoSignal
{
    std::vector<double> left;
    std::vector<double> right;
};

// One voice's oscillator block from note start, the unison set-up running as the voice
// runs it.
inline StereoSignal renderOscillatorVoice (const OscillatorSettings& settings, UnisonSettings unison,
                                           int samples, std::uint32_t randomWord = 1)
{
    OscillatorState state;
    state.reset (randomWord);
    DecimatorState decimator;
    StereoSignal out;
    out.left.reserve (static_cast<std::size_t> (samples));
    out.right.reserve (static_cast<std::size_t> (samples));

    for (int n = 0; n < samples; ++n)
    {
        unison.time = n / settings.sampleRate;
        updateUnison (state, unison, settings.unisonIndex);
        const auto sample = renderOscillators (state, decimator, settings);
        out.left.push_back (sample.left);
        out.right.push_back (sample.right);
    }
    return out;
}

} // namespace zarvo::test
