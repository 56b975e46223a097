#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Comb Modulator kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct CombModulatorState
{
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetCombModulatorState (CombModulatorState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareCombModulatorState (CombModulatorState& state, double sampleRate) { resetCombModulatorState (state, sampleRate); }

// Letter F at any position but 4.
inline void processCombModulator (CombModulatorState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}
// Letter F at position 4.
inline void processTunedResonator (CombModulatorState&, float&, float&, const EffectSlotParameters&, float, double, float) noexcept {}

} // namespace zarvo
