#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/TwoHeadShifter.h"

namespace zarvo
{

// The stereo feedback delay behind every Delay model: the record reaching it is always in
// the Classic layout, so it never looks at the model.
struct DelayState
{
    double sampleRate = 44100.0;
    DelayLine lineLeft, lineRight;
    float dampingLeft = 0.0f, dampingRight = 0.0f;
    float tapDampingLeft = 0.0f, tapDampingRight = 0.0f;
    TwoHeadShifter pitchLeft, pitchRight;

    // Derived from letters C, G and I and the rate; recomputed only when those change.
    struct Coefficients
    {
        float dampingLetter = -1.0f, pitchLetter = -1.0f, spreadLetter = -1.0f;
        double rate = 0.0;
        float damping = 0.0f;
        double ratioLeft = 1.0, ratioRight = 1.0;
    } coefficients;
};

// Sizes the lines and pitch buffers for the rate (allocates; prepare path only), then resets.
void prepareDelayState (DelayState& state, double sampleRate);

// Silences the state at the sizes of the last prepare and restores the start phases, keeping
// the coefficients; never allocates (the sleep path calls it).
void resetDelayState (DelayState& state, double sampleRate) noexcept;

// Both lines and both pitch buffers.
void listDelayLongBuffers (DelayState& state, LongBufferVisitor& visitor) noexcept;

// One stereo sample in place; delaySeconds is the engine's free or synced time.
void processDelay (DelayState& state, float& left, float& right, const EffectSlotParameters& parameters,
                   float mix, double sampleRate, double delaySeconds) noexcept;

} // namespace zarvo
