#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/pitch/GrainPitchShifters.h"
#include "effects/kernels/pitch/PhaseVocoders.h"

namespace zarvo
{

// Pulls pitch toward the notes of a key and scale (A key, B scale). Natural, Hard Tune and
// Formant Safe shift the whole signal by one smoothed correction computed from the last
// started note; Polyphonic Spectral finds the strongest partials of the audio itself and
// moves each to its nearest allowed note.

// The note and its nearest allowed note for the last frequency, key and scale asked for: a
// pure cache (the last note changes once per block at most), never part of the sound.
struct NearestNoteMemo
{
    float hz = -1.0f;
    int key = -1, scale = -1;
    double note = 69.0, nearest = 69.0;

    void update (float newHz, int newKey, int newScale) noexcept;
};

// correctionSemitones for the last arguments asked for, the same kind of pure cache.
struct CorrectionTargetMemo
{
    float hz = -1.0f, strength = -1.0f, tolerance = -1.0f;
    int key = -1, scale = -1;
    float value = 0.0f;

    float get (float newHz, int newKey, int newScale, float newStrength, float newTolerance) noexcept;
};

struct NaturalCorrectionState
{
    double sampleRate = 44100.0;
    float smoothedCorrection = 0.0f; // semitones
    CorrectionShifterState shifter;
    CorrectionTargetMemo memo;
};

struct HardTuneCorrectionState
{
    double sampleRate = 44100.0;
    float smoothedCorrection = 0.0f, targetCorrection = 0.0f;
    float heldNote = 69.0f;
    bool held = false;
    CorrectionShifterState shifter;
    NearestNoteMemo memo;
};

struct FormantSafeCorrectionState
{
    double sampleRate = 44100.0;
    float smoothedCorrection = 0.0f;
    PhaseVocoder512 left, right;
    CorrectionTargetMemo memo;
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
// The rings of the Natural and Hard Tune shifters.
void listPitchCorrectionLongBuffers (PitchCorrectionState& state, LongBufferVisitor& visitor) noexcept;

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
