#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the EQ family kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct EqState
{
    int algorithm = 0; // getEqAlgorithm, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetEqState (EqState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareEqState (EqState& state, double sampleRate) { resetEqState (state, sampleRate); }

// Runs algorithm 0..7 of state.algorithm.
inline void processEq (EqState&, float&, float&, const EffectSlotParameters&, float) noexcept {}

} // namespace zarvo
