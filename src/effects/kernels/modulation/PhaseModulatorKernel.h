#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

namespace zarvo
{

// Turns the phase of the input's analytic signal by an LFO.
struct PhaseModulatorState
{
    double sampleRate = 44100.0;
    double phase = 0.0; // radians
    FirHilbertTransformer leftTransformer, rightTransformer;
    CachedLaw freeRate, softClipNorm;
};

void resetPhaseModulatorState (PhaseModulatorState& state, double sampleRate) noexcept;
inline void preparePhaseModulatorState (PhaseModulatorState& state, double sampleRate) { resetPhaseModulatorState (state, sampleRate); }

// 0.03 to 12 Hz free, one cycle per division synced (E ≥ 50).
double phaseModulatorRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept;

void processPhaseModulator (PhaseModulatorState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
