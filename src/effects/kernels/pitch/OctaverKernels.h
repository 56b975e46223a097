#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Octaver kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct OctaverState
{
    int model = 0; // 0..3, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetOctaverState (OctaverState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareOctaverState (OctaverState& state, double sampleRate) { resetOctaverState (state, sampleRate); }

// Models 0, 1 and 3, by state.model.
inline void processOctaver (OctaverState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}
// Model 2.
inline void processSynthOctaver (OctaverState&, float&, float&, const EffectSlotParameters&, float, double, float) noexcept {}

} // namespace zarvo
