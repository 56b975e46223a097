#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Doppler Orbit kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct DopplerOrbitState
{
    double sampleRate = 44100.0; // written by the engine before each call
    int path = 0; // 0..6, written by the engine from letter F
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetDopplerOrbitState (DopplerOrbitState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareDopplerOrbitState (DopplerOrbitState& state, double sampleRate) { resetDopplerOrbitState (state, sampleRate); }

// Runs the kernel of state.path.
inline void processDopplerOrbit (DopplerOrbitState&, float&, float&, const EffectSlotParameters&, float, double, float) noexcept {}

} // namespace zarvo
