#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

namespace zarvo
{

// Multiplies the input by a carrier in hertz or at a harmonic of the last played note.
struct RingModState
{
    double sampleRate = 1.0;   // max(rate, 1), stored by the reset
    double carrierPhase = 0.0; // cycles; runs on through resets and prepares
    CachedLaw hzLaw;
};

// Stores the rate; the carrier phase keeps its value so a re-prepare does not click.
void resetRingModState (RingModState& state, double sampleRate) noexcept;
inline void prepareRingModState (RingModState& state, double sampleRate) { resetRingModState (state, sampleRate); }

// The carrier frequency the record asks for ("Ratio" from E ≥ 50, else "Hz").
double ringModCarrierHz (const EffectSlotParameters& p, float lastNoteHz) noexcept;

// Uses the rate stored by its reset.
void processRingMod (RingModState& state, float& left, float& right, const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept;

} // namespace zarvo
