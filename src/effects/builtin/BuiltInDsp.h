#pragma once

#include <cmath>

namespace zarvo::builtin
{

constexpr double pi = 3.1415926535897932384626433832795;
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double halfPi = 1.5707963267948966192313216916398;

// The built-ins are never reset while the program runs (the phaser not even by
// prepareToPlay), so a single NaN or infinity let in would ring in their state for good.
inline float finiteOrZero (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}

// One wrap per sample is enough for any rate below the sample rate.
inline void advanceLfoPhase (double& phase, double rateHz, double sampleRate) noexcept
{
    phase += twoPi * rateHz / sampleRate;
    if (phase > twoPi)
        phase -= twoPi;
}

inline float clampUnit (float value) noexcept
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace zarvo::builtin
