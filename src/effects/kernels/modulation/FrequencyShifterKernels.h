#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Frequency Shifter kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct FrequencyShifterState
{
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetFrequencyShifterState (FrequencyShifterState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareFrequencyShifterState (FrequencyShifterState& state, double sampleRate) { resetFrequencyShifterState (state, sampleRate); }

inline void processFrequencyShifterClassic (FrequencyShifterState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}
// Model 1, or letter F at position 4.
inline void processFrequencyShifterBarberpole (FrequencyShifterState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}

} // namespace zarvo
