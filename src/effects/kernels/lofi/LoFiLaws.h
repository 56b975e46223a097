#pragma once

// Control laws shared by the lo-fi algorithms. Their precision is part of the sound: a
// letter fraction is taken in double and narrowed only where a single-precision law uses
// it, so the laws below keep the types they are given.

#include "effects/catalogue/EffectMath.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvo::lofi
{

// A letter as 0..1 in double precision (NaN reads as 0).
inline double fraction (float letter) noexcept
{
    return static_cast<double> (clampPercent (letter)) * 0.01;
}

inline float fractionF (float letter) noexcept
{
    return static_cast<float> (fraction (letter));
}

// A switch letter: on from 50.
inline bool isOn (float letter) noexcept
{
    return fraction (letter) >= 0.5;
}

// −100 dB or less is silence.
inline float gainFromDecibels (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

// One-pole low-pass coefficient; the 0.45 fs cap wins over the 20 Hz floor at very low rates.
inline float lowPassCoefficient (float hz, double sampleRate) noexcept
{
    const auto fs = static_cast<float> (sampleRate);
    return cutoffCoefficient (std::min (std::max (hz, 20.0f), 0.45f * fs), sampleRate);
}

// Time-constant smoothing; never faster than one sample.
inline float smoothingCoefficient (float seconds, double sampleRate) noexcept
{
    const double samples = std::max (1.0, std::max (static_cast<double> (seconds), 0.000001) * sampleRate);
    return static_cast<float> (1.0 - std::exp (-1.0 / samples));
}

inline float unitDraw (std::uint32_t& generator) noexcept
{
    return xorshiftUnit (generator);
}

inline float bipolarDraw (std::uint32_t& generator) noexcept
{
    return 2.0f * xorshiftUnit (generator) - 1.0f;
}

inline float wetDry (float wet, float dry, float m) noexcept
{
    return wet * m + (1.0f - m) * dry;
}

inline float mixAmount (float mix) noexcept
{
    return mix > 0.0f ? std::min (mix, 1.0f) : 0.0f;
}

// Rounds half away from zero; NaN and out-of-range values are held to ±limit first, so a
// corrupt control can never reach an undefined conversion.
inline int roundAway (double x, double limit = 1.0e9) noexcept
{
    return roundHalfAwayFromZero (x > -limit ? std::min (x, limit) : -limit);
}

inline int truncateToInt (double x, double limit = 1.0e9) noexcept
{
    return static_cast<int> (x > -limit ? std::min (x, limit) : -limit);
}

} // namespace zarvo::lofi
