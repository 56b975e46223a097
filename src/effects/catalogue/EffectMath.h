#pragma once

#include <algorithm>
#include <cmath>

namespace zarvo
{

// Rounding rules of the effect controls differ per control and are part of how stored
// values read back, so each caller names the rule it needs. Both helpers assume a finite
// argument in int range.
inline int roundHalfToEven (double x) noexcept
{
    const double r = std::round (x);
    if (std::abs (x - std::trunc (x)) == 0.5 && std::fmod (r, 2.0) != 0.0)
        return static_cast<int> (r - std::copysign (1.0, x));
    return static_cast<int> (r);
}

inline int roundHalfAwayFromZero (double x) noexcept
{
    return static_cast<int> (std::round (x));
}

// A percent control clamped to 0..100; NaN reads as 0 so no later cast to int can trap.
inline float clampPercent (float x) noexcept
{
    return x > 0.0f ? std::min (x, 100.0f) : 0.0f;
}

// Position of a seven-entry choice letter stored as position × 100 / 6 (ties to even).
inline int sevenWayLetterPosition (float letter) noexcept
{
    return roundHalfToEven (static_cast<double> (clampPercent (letter) * 0.01f * 6.0f));
}

} // namespace zarvo
