#pragma once

#include "effects/kernels/KernelStandIns.h"
#include "effects/kernels/TwoHeadShifter.h"

namespace zarvo
{

// The stereo feedback delay behind every Delay model: the record reaching it is always in
// the Classic layout, so it never looks at the model.
struct DelayEffectState
{
    double sampleRate = 44100.0;
    DelayLine lineLeft, lineRight;
    float dampingLeft = 0.0f, dampingRight = 0.0f;
    float tapDampingLeft = 0.0f, tapDampingRight = 0.0f;
    TwoHeadShifter pitchLeft, pitchRight;
};

// Sizes the lines for sampleRate and resets them. Allocates: prepareToPlay only.
void prepareDelayEffect (DelayEffectState& state, double sampleRate);

// Silences the state at the sizes of the last prepare; the sleep path calls it.
void resetDelayEffect (DelayEffectState& state) noexcept;

// One stereo sample in place. timeSeconds is the engine's delay time (free or synced).
void processDelayEffect (DelayEffectState& state, float& left, float& right,
                         const EffectSlotParameters& parameters, float mix,
                         double sampleRate, double timeSeconds) noexcept;

} // namespace zarvo
