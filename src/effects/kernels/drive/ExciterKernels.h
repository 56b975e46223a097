#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/drive/ShaperBlocks.h"

namespace zarvo
{

// Values of the Exciter kernels that follow from the letters and the rate alone.
struct ExciterCoefficients
{
    float amount = 0.0f;     // A% × the model's amount scale
    float sideGain = 1.0f;   // 1 + widening × stereo control
    float trim = 1.0f;       // ±4 dB
    float highPassCoefficient = 0.0f;
    float lowPassCoefficient = 0.0f; // tone, band or output low-pass
    float envelopeCoefficient = 0.0f;
    float paramA = 0.0f, paramB = 0.0f, paramC = 0.0f, paramD = 0.0f, paramE = 0.0f;
};

// The oversampling frame holds the second rate copy, the previous band inputs and the filters.
struct HarmonicExciterState
{
    double sampleRate = 44100.0;
    std::array<float, 2> highPass {};
    std::array<float, 2> tone {};
    OversampledShaperStage frame;
    LetterCache<ExciterCoefficients> cache;
};

struct PresenceExciterState
{
    double sampleRate = 44100.0;
    std::array<float, 2> highPass {};
    std::array<float, 2> bandLowPass {};
    float envelope = 0.0f;
    LetterCache<ExciterCoefficients> cache;
};

struct AirExciterState
{
    double sampleRate = 44100.0;
    std::array<float, 2> highPass {};
    std::array<float, 2> outputLowPass {};
    OversampledShaperStage frame;
    float envelope = 0.0f;
    LetterCache<ExciterCoefficients> cache;
};

struct ExciterState
{
    int model = 0; // 0..2, written by the engine
    HarmonicExciterState harmonic;
    PresenceExciterState presence;
    AirExciterState air;
};

// Puts the state back to its start values in place; never allocates (the sleep path calls it).
void resetExciterState (ExciterState& state, double sampleRate) noexcept;
// Nothing to size; resets.
inline void prepareExciterState (ExciterState& state, double sampleRate) { resetExciterState (state, sampleRate); }

void processHarmonicExciter (HarmonicExciterState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processPresenceExciter (PresenceExciterState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processAirExciter (AirExciterState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// Runs the kernel of state.model.
void processExciter (ExciterState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
