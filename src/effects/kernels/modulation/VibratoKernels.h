#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Vibrato kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct VibratoState
{
    int model = 0; // 0 Classic, 1 Tape, 2 BBD, 3 Warped; written by the engine from letter F
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetVibratoState (VibratoState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareVibratoState (VibratoState& state, double sampleRate) { resetVibratoState (state, sampleRate); }

// Runs the kernel of state.model.
inline void processVibrato (VibratoState&, float&, float&, const EffectSlotParameters&, float, double, float) noexcept {}

} // namespace zarvo
