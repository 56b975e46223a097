#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Limiter kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct LimiterState
{
    int model = 0; // 0..4, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetLimiterState (LimiterState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareLimiterState (LimiterState& state, double sampleRate) { resetLimiterState (state, sampleRate); }

// Model 0.
inline void processSafetyLimiter (LimiterState&, float&, float&, float, float, float) noexcept {}
// Models 1 to 4, by state.model.
inline void processLimiter (LimiterState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}

} // namespace zarvo
