#pragma once

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

// Kernel filter cutoffs are held to 20 Hz .. 0.45 fs, the upper bound tested first.
inline float holdCutoff (float cutoffHz, double sampleRate) noexcept
{
    const auto highest = static_cast<float> (0.45 * sampleRate);
    return cutoffHz > highest ? highest : std::max (cutoffHz, 20.0f);
}

// Coefficient of the one-pole low-pass z += c * (x - z), in single precision.
inline float onePoleCoefficient (float cutoffHz, double sampleRate) noexcept
{
    return 1.0f - std::exp (-MathConstants<float>::twoPi * cutoffHz / static_cast<float> (sampleRate));
}

} // namespace zarvo
