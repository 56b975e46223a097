#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Doubler kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct DoublerState
{
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetDoublerState (DoublerState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareDoublerState (DoublerState& state, double sampleRate) { resetDoublerState (state, sampleRate); }

// Letter C at any position but 2 and 3.
inline void processDoublerClassicAdt (DoublerState&, float&, float&, float, float, float) noexcept {}
// Letter C at 2.
inline void processDoublerTapeAdt (DoublerState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}
// Letter C at 3.
inline void processDoublerDetune (DoublerState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}

} // namespace zarvo
