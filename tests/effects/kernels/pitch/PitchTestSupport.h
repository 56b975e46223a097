#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace zarvo::test
{

// Strongest frequency of a signal between lo and hi Hz, scanned in twentieths of a
// semitone with a Hann-windowed DFT: a pitch estimate that tolerates the amplitude ripple
// of grain crossfades.
inline double dominantFrequency (const std::vector<float>& x, double rate, double lo, double hi)
{
    const double pi = 3.141592653589793;
    const auto n = x.size();
    std::vector<double> windowed (n);
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = x[i] * (0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n)));

    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f *= std::pow (2.0, 1.0 / 240.0))
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * pi * f / rate);
        std::complex<double> rotor (1.0, 0.0), sum (0.0, 0.0);
        for (std::size_t i = 0; i < n; ++i)
        {
            sum += windowed[i] * rotor;
            rotor *= step;
        }
        if (std::norm (sum) > bestPower)
        {
            bestPower = std::norm (sum);
            best = f;
        }
    }
    return best;
}

inline double semitonesBetween (double measured, double expected) { return 12.0 * std::log2 (measured / expected); }

// Frequency from rising zero crossings between the first and the last one.
inline double zeroCrossingFrequency (const std::vector<float>& x, double rate)
{
    long first = -1, last = -1, count = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = static_cast<long> (i);
            last = static_cast<long> (i);
            ++count;
        }
    return count > 1 ? rate * static_cast<double> (count - 1) / static_cast<double> (last - first) : 0.0;
}

} // namespace zarvo::test
