#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Delay kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct DelayState
{
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetDelayState (DelayState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareDelayState (DelayState& state, double sampleRate) { resetDelayState (state, sampleRate); }

inline void processDelay (DelayState&, float&, float&, const EffectSlotParameters&, float, double, double) noexcept {}

} // namespace zarvo
