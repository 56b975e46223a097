#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the utility family kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct UtilityState
{
    int algorithm = 0; // getUtilityAlgorithm, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetUtilityState (UtilityState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareUtilityState (UtilityState& state, double sampleRate) { resetUtilityState (state, sampleRate); }

// Dispatches on state.algorithm.
inline void processUtility (UtilityState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}

} // namespace zarvo
