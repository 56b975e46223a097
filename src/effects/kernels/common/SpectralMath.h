#pragma once

#include "dsp/MathConstants.h"

// Per-bin maths for short-time Fourier kernels, which need one angle and one magnitude per
// bin and frame: inline forms the compiler keeps in registers instead of library calls.
// Audio-thread safe and allocation free.

#include <cmath>

namespace zarvo
{

// atan2 in double within a few ulps of std::atan2 (about 1e-15 rad), for every sign and
// zero case the library distinguishes (atan2(±0, −0) = ±π, atan2(±0, +0) = ±0). The ratio
// of the smaller to the larger magnitude is split at the nearest eighth, whose angle is a
// constant; what is left is below 1/16 and its series ends at the seventh odd power.
// Two infinities give NaN where the library gives an odd multiple of π/4; NaN gives NaN.
inline double fastAtan2 (double y, double x) noexcept
{
    static constexpr double eighths[9] { 0.0, 0.12435499454676144, 0.24497866312686414, 0.35877067027057225,
                                         0.4636476090008061, 0.5585993153435624, 0.6435011087932844,
                                         0.7188299996216245, 0.7853981633974483 };

    const double ax = std::abs (x), ay = std::abs (y);
    const double larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
    const double a = larger > 0.0 ? smaller / larger : (x + y) * 0.0; // 0 for two zeros, NaN for a NaN
    const int j = a >= 0.0 && a <= 1.0 ? static_cast<int> (a * 8.0 + 0.5) : 0;
    const double c = 0.125 * static_cast<double> (j);
    const double t = (a - c) / (1.0 + a * c);
    const double z = t * t;
    double series = 1.0 / 15.0;
    series = series * z - 1.0 / 13.0;
    series = series * z + 1.0 / 11.0;
    series = series * z - 1.0 / 9.0;
    series = series * z + 1.0 / 7.0;
    series = series * z - 1.0 / 5.0;
    series = series * z + 1.0 / 3.0;
    double angle = eighths[j] + (t - t * z * series);
    if (ay > ax)
        angle = MathConstants<double>::halfPi - angle;
    if (std::signbit (x))
        angle = MathConstants<double>::pi - angle;
    return std::copysign (angle, y);
}

// |re + i im| as std::abs of a std::complex<float> gives it (the library's hypotf squares
// and sums in double, then rounds the root once): the same bits without the call.
inline float binMagnitude (float re, float im) noexcept
{
    const double r = static_cast<double> (re), i = static_cast<double> (im);
    return static_cast<float> (std::sqrt (r * r + i * i));
}

} // namespace zarvo
