#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <cstdint>
#include <vector>

namespace zarvo
{

// One kernel for every Flanger model; the models differ only by their presets.
struct FlangerState
{
    std::vector<float> leftRing, rightRing; // sized by prepare only
    std::int32_t writePosition = 0;
    double lfoPhase = 0.0; // radians
    double sampleRate = 44100.0;
    float smoothA = 50.0f, smoothB = 50.0f, smoothC = 50.0f, smoothD = 50.0f, smoothE = 50.0f, smoothG = 0.0f;
    double dampLeft = 0.0, dampRight = 0.0;
    bool started = false; // the first sample adopts the controls without a glide
    CachedLaw smoothing, rate; // derived values, keyed by their inputs
};

// Zeroes the rings in place at their current size and sets the start values; never
// allocates (the sleep path calls it).
void resetFlanger (FlangerState& state, double sampleRate) noexcept;
inline void resetFlangerState (FlangerState& state, double sampleRate) noexcept { resetFlanger (state, sampleRate); }
// Sizes both rings to 50 ms (allocates; prepare path only), then resets.
void prepareFlangerState (FlangerState& state, double sampleRate);
// Both rings.
void listFlangerLongBuffers (FlangerState& state, LongBufferVisitor& visitor) noexcept;

void processFlanger (FlangerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
