#pragma once

#include "dsp/MathConstants.h"

#include <cmath>

namespace zarvo::builtin
{

// The built-ins are never reset while the program runs (the phaser not even by
// prepareToPlay), so a single NaN or infinity let in would ring in their state for good.
inline float finiteOrZero (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}

// One wrap per sample is enough for any rate below the sample rate.
inline void advanceLfoPhase (double& phase, double rateHz, double sampleRate) noexcept
{
    phase += MathConstants<double>::twoPi * rateHz / sampleRate;
    if (phase > MathConstants<double>::twoPi)
        phase -= MathConstants<double>::twoPi;
}

inline float clampUnit (float value) noexcept
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace zarvo::builtin
