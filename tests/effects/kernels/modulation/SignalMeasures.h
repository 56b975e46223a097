#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace zarvo::test
{

inline std::vector<float> sine (int length, double hz, double sampleRate, float amplitude = 1.0f)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int n = 0; n < length; ++n)
        x[static_cast<std::size_t> (n)] = amplitude * static_cast<float> (std::sin (6.283185307179586 * hz * n / sampleRate));
    return x;
}

inline std::vector<float> constant (int length, float value)
{
    return std::vector<float> (static_cast<std::size_t> (length), value);
}

// Frequency from the sign changes of x[from, to).
inline double zeroCrossingHz (const std::vector<float>& x, std::size_t from, std::size_t to, double sampleRate)
{
    int changes = 0;
    for (std::size_t n = from + 1; n < to; ++n)
        if ((x[n - 1] < 0.0f) != (x[n] < 0.0f))
            ++changes;
    return changes * 0.5 * sampleRate / static_cast<double> (to - from);
}

inline double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t n = from; n < to; ++n)
        sum += static_cast<double> (x[n]) * x[n];
    return std::sqrt (sum / static_cast<double> (to - from));
}

inline double sum (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double s = 0.0;
    for (std::size_t n = from; n < to; ++n)
        s += x[n];
    return s;
}

// Centre of an impulse response in x[from, to): Catmull-Rom reads reproduce straight lines,
// so for a fractional delay d the first moment of the response is exactly d.
inline double centroid (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double moment = 0.0, weight = 0.0;
    for (std::size_t n = from; n < to; ++n)
    {
        moment += static_cast<double> (n) * x[n];
        weight += x[n];
    }
    return moment / weight;
}

} // namespace zarvo::test
