#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Pitch Correction kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct PitchCorrectionState
{
    int model = 0; // 0..3, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetPitchCorrectionState (PitchCorrectionState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void preparePitchCorrectionState (PitchCorrectionState& state, double sampleRate) { resetPitchCorrectionState (state, sampleRate); }

// Models 0 to 2, by state.model.
inline void processPitchCorrection (PitchCorrectionState&, float&, float&, const EffectSlotParameters&, float, double, float) noexcept {}
// Model 3.
inline void processPitchCorrectionSpectral (PitchCorrectionState&, float&, float&, const EffectSlotParameters&, float) noexcept {}

} // namespace zarvo
