#pragma once

// Small laws the dynamics and utility kernels share: percent fractions, the dB-to-gain rule,
// the follower coefficient and the wet share of the blend.

#include "effects/catalogue/EffectMath.h"
#include "effects/kernels/eq/EqFilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

// A percent control as 0..1 (NaN reads as 0).
inline float percentFraction (float percent) noexcept
{
    return clampPercent (percent) * 0.01f;
}

// −100 dB or less is silence.
inline float dynamicsDbToGain (float db) noexcept
{
    return static_cast<float> (eqDbToGain (static_cast<double> (db)));
}

// Level in dB of a linear detector value, floored at −100 dB.
inline float dynamicsLevelDb (float detector) noexcept
{
    return std::max (20.0f * std::log10 (std::max (detector, 1.0e-6f)), -100.0f);
}

// Per-sample share of a follower with time constant `seconds` at rate `rate` (held to ≥ 1).
inline float followerCoefficient (double seconds, double rate) noexcept
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * std::max (rate, 1.0))));
}

// The mix held to 0..1; NaN reads as dry.
inline float wetShare (float mix) noexcept
{
    return eqMixAmount (mix);
}

} // namespace zarvo
