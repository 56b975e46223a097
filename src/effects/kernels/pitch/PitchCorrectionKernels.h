#pragma once

#include "effects/engine/EffectKernelTypes.h"
#include "effects/kernels/pitch/GrainPitchShifters.h"
#include "effects/kernels/pitch/PhaseVocoders.h"

namespace zarvo
{

// Pulls pitch toward the notes of a key and scale (A key, B scale). Natural, Hard Tune and
// Formant Safe shift the whole signal by one smoothed correction computed from the last
// started note; Polyphonic Spectral finds the strongest partials of the audio itself and
// moves each to its nearest allowed note.

struct NaturalCorrectionState
{
    double sampleRate = 44100.0;
    float smoothedCorrection = 0.0f; // semitones
    CorrectionShifterState shifter;
};

struct HardTuneCorrectionState
{
    double sampleRate = 44100.0;
    float smoothedCorrection = 0.0f, targetCorrection = 0.0f;
    float heldNote = 69.0f;
    bool held = false;
    CorrectionShifterState shifter;
};

struct FormantSafeCorrectionState
{
    double sampleRate = 44100.0;
    float smoothedCorrection = 0.0f;
    PhaseVocoder512 left, right;
};

struct PolyphonicSpectralCorrectionState
{
    double sampleRate = 44100.0;
    PhaseVocoder1024 left, right;
};

struct PitchCorrectionState
{
    int model = 0; // 0 Natural, 1 Hard Tune, 2 Formant Safe, 3 Polyphonic Spectral; written by the engine
    NaturalCorrectionState natural;
    HardTuneCorrectionState hardTune;
    FormantSafeCorrectionState formantSafe;
    PolyphonicSpectralCorrectionState polyphonicSpectral;
};

// Puts every model back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
void resetPitchCorrectionState (PitchCorrectionState& state, double sampleRate) noexcept;
// Sizes the correction shifters' rings for the rate (allocates; prepare path only), then resets.
void preparePitchCorrectionState (PitchCorrectionState& state, double sampleRate);

void processNaturalCorrection (NaturalCorrectionState& state, float& left, float& right,
                               const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept;
void processHardTuneCorrection (HardTuneCorrectionState& state, float& left, float& right,
                                const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept;
void processFormantSafeCorrection (FormantSafeCorrectionState& state, float& left, float& right,
                                   const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept;
void processPolyphonicSpectralCorrection (PolyphonicSpectralCorrectionState& state, float& left, float& right,
                                          const EffectSlotParameters& p, float mix) noexcept;

// Models 0 to 2, by state.model (anything else runs Natural).
void processPitchCorrection (PitchCorrectionState& state, float& left, float& right, const EffectSlotParameters& p,
                             float mix, double sampleRate, float lastNoteHz) noexcept;
// Model 3.
void processPitchCorrectionSpectral (PitchCorrectionState& state, float& left, float& right,
                                     const EffectSlotParameters& p, float mix) noexcept;

} // namespace zarvo
