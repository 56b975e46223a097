#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Exciter kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct ExciterState
{
    int model = 0; // 0..2, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetExciterState (ExciterState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareExciterState (ExciterState& state, double sampleRate) { resetExciterState (state, sampleRate); }

// Runs the kernel of state.model.
inline void processExciter (ExciterState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}

} // namespace zarvo
