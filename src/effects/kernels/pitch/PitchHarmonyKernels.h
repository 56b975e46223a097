#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Pitch Harmony kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct PitchHarmonyState
{
    int model = 0; // 0..3, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetPitchHarmonyState (PitchHarmonyState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void preparePitchHarmonyState (PitchHarmonyState& state, double sampleRate) { resetPitchHarmonyState (state, sampleRate); }

// Model 0.
inline void processPitchHarmonyClassic (PitchHarmonyState&, float&, float&, const EffectSlotParameters&, float) noexcept {}
// Models 1 to 3, by state.model.
inline void processPitchHarmony (PitchHarmonyState&, float&, float&, const EffectSlotParameters&, float, float) noexcept {}

} // namespace zarvo
