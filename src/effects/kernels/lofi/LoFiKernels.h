#pragma once

#include "effects/engine/EffectKernelTypes.h"

namespace zarvo
{

// Pass-through stand-in for the lo-fi family kernels: the slot engine's dispatch and reset
// tables already call these with their final arguments, so the real kernels replace this
// header's contents (and add their sources) without touching the engine.
struct LoFiState
{
    int algorithm = 0; // getLoFiAlgorithm, written by the engine
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
inline void resetLoFiState (LoFiState&, double) noexcept {}
// Sizes every buffer for the rate (allocates; prepare path only), then resets.
inline void prepareLoFiState (LoFiState& state, double sampleRate) { resetLoFiState (state, sampleRate); }

// Dispatches on state.algorithm.
inline void processLoFi (LoFiState&, float&, float&, const EffectSlotParameters&, float, double) noexcept {}

} // namespace zarvo
