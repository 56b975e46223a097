#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <array>

namespace zarvo
{

// Single-sideband frequency shift: the Classic path shifts each channel by one amount, the
// Barberpole kernel runs three Hann-weighted voices that glide through a range so the shift
// seems to rise or fall forever.
struct FrequencyShifterState
{
    double sampleRate = 44100.0;

    // Classic path.
    FirHilbertTransformer leftTransformer, rightTransformer;
    double leftPhase = 0.0, rightPhase = 0.0; // radians

    // Barberpole kernel.
    FirHilbertTransformer barberpoleLeft, barberpoleRight;
    std::array<double, 3> sweep {};            // cycles
    std::array<double, 3> leftVoicePhase {};   // radians
    std::array<double, 3> rightVoicePhase {};  // radians

    CachedLaw coarseShift;
};

void resetFrequencyShifterState (FrequencyShifterState& state, double sampleRate) noexcept;
inline void prepareFrequencyShifterState (FrequencyShifterState& state, double sampleRate) { resetFrequencyShifterState (state, sampleRate); }

// Coarse A (±5000 Hz, fine near the centre) plus fine B (±50 Hz).
double frequencyShiftHz (const EffectSlotParameters& p) noexcept;

void processFrequencyShifterClassic (FrequencyShifterState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
// Model 1, or letter F at position 4.
void processFrequencyShifterBarberpole (FrequencyShifterState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
