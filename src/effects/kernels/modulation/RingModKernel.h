#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Ring Mod kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct RingModState
{
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetRingModState (RingModState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareRingModState (RingModState& state, double sampleRate) { resetRingModState (state, sampleRate); }

// Uses the rate stored by its reset.
inline void processRingMod (RingModState&, float&, float&, const EffectSlotParameters&, float, float) noexcept {}

} // namespace zarvo
