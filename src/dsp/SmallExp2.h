#pragma once

#include <cmath>

namespace zarvo
{

// 2^x for factors of a few cents (a wow's rate, an oscillator's drift): within ±1/128 a short
// series of e^(x ln 2), within an ulp of std::exp2 without the library call; beyond, std::exp2.
inline double smallExp2 (double x) noexcept
{
    if (! (std::abs (x) <= 1.0 / 128.0))
        return std::exp2 (x);
    const double y = x * 0.6931471805599453;
    // Taylor terms to y^7 / 7!: the first one left out is below 1e-19 here.
    double p = 1.0 / 5040.0;
    p = p * y + 1.0 / 720.0;
    p = p * y + 1.0 / 120.0;
    p = p * y + 1.0 / 24.0;
    p = p * y + 1.0 / 6.0;
    p = p * y + 0.5;
    return 1.0 + (y + y * y * p);
}

} // namespace zarvo
