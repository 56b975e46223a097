#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zarvo
{

// tanh for the voice filter's saturators, within a few units in the last place of the
// library's tanh but with a short dependency chain: the filter's feedback loops run up to
// six tanh in series per sample, so latency, not throughput, sets their cost.
//
// Below 8 the curve is a degree-11 Taylor polynomial around the nearest multiple of 1/8
// (|d| <= 1/16, truncation error below 1e-16), evaluated in Estrin's scheme; the rare
// larger inputs take the exponential form.
constexpr int fastTanhSegments = 65;      // centres 0, 1/8, ..., 8
constexpr int fastTanhCoefficients = 12;  // degree 11
constexpr double fastTanhSegmentsPerUnit = 8.0;
constexpr double fastTanhPolynomialLimit = 8.0;

// Coefficients per segment for the scaled offset u = 8 (|x| - centre), |u| <= 1/2.
using FastTanhTable = std::array<std::array<double, fastTanhCoefficients>, fastTanhSegments>;

// Built during static initialisation, before any audio; read-only afterwards.
extern const FastTanhTable fastTanhTable;

inline double fastTanh (double x) noexcept
{
    const double a = std::abs (x);
    if (! (a < fastTanhPolynomialLimit))
    {
        if (a != a)
            return x;  // NaN stays NaN
        return std::copysign (1.0 - 2.0 / (std::exp (a + a) + 1.0), x);
    }

    // Round to the nearest centre by the shifter trick: adding 1.5 * 2^52 leaves the
    // rounded integer in the low mantissa bits, and subtracting it again gives it exactly.
    constexpr double shifter = 6755399441055744.0;
    const double scaled = a * fastTanhSegmentsPerUnit;
    const double shifted = scaled + shifter;
    std::uint64_t bits = 0;
    std::memcpy (&bits, &shifted, sizeof bits);
    const double u = scaled - (shifted - shifter);
    const auto& c = fastTanhTable[static_cast<std::size_t> (bits & 127u)];

    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double u8 = u4 * u4;
    const double p0 = c[0] + c[1] * u;
    const double p1 = c[2] + c[3] * u;
    const double p2 = c[4] + c[5] * u;
    const double p3 = c[6] + c[7] * u;
    const double p4 = c[8] + c[9] * u;
    const double p5 = c[10] + c[11] * u;
    const double q0 = p0 + p1 * u2;
    const double q1 = p2 + p3 * u2;
    const double q2 = p4 + p5 * u2;
    return std::copysign ((q0 + q1 * u4) + q2 * u8, x);
}

} // namespace zarvo
