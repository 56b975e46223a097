#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the Reverb kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct ReverbState
{
    int model = 0; // 0..7, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetReverbState (ReverbState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareReverbState (ReverbState& state, double sampleRate) { resetReverbState (state, sampleRate); }

// Models other than Spring and Shimmer; the engine passes mix 1.
inline void processReverbGeneral (ReverbState&, float&, float&, const EffectSlotParameters&, float) noexcept {}
// Model 2; the engine passes mix 1.
inline void processReverbSpring (ReverbState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}
// Model 3; the engine passes mix 1.
inline void processReverbShimmer (ReverbState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}
// On the kernel's wet output, before the engine's blend.
inline void processReverbLowCut (ReverbState&, float&, float&, float) noexcept {}

} // namespace zarvo
