#pragma once

#include "effects/kernels/eq/EqFilterDesigns.h"

#include <cmath>
#include <complex>
#include <functional>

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

} // namespace zarvo::test
