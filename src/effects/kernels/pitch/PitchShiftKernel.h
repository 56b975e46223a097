#pragma once

#include "dsp/SmallExp2.h"
#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/pitch/GrainPitchShifters.h"
#include "effects/kernels/pitch/PhaseVocoders.h"

#include <cmath>
#include <cstring>

namespace zarvo
{

// Up to two transposed copies of the input, an upper voice (A, 0 to +12 semitones) and a
// lower voice (B, 0 to −12), four ways: moving grains, a phase vocoder, tape-style taps
// with wow and colour, or a phase vocoder that keeps the spectral envelope in place.

// Four vocoders: upper voice left and right, lower voice left and right.
struct SpectralShiftRecord
{
    double sampleRate = 44100.0;
    PhaseVocoder512 upperLeft, upperRight, lowerLeft, lowerRight;
};

// The Varispeed tone corner and drive for the last colour asked for: a pure cache, so a
// steady colour costs no pow or tanh of its own per sample.
struct TapeColourCache
{
    double colour = -1.0;
    float cutoffHz = 16000.0f, drive = 1.0f, driveNormaliser = 1.0f;
    // exp(−2π f / fs) of the tone filter for cutoffHz at toneRate.
    double toneRate = 0.0;
    float toneFeedback = 0.0f;

    void update (double newColour, double sampleRate) noexcept;
};

// What Varispeed derives from its letters and the rate, for the last ones asked for: a pure
// cache, so steady letters cost no conversions or division of their own per sample.
struct VarispeedLetterCache
{
    bool filled = false; // nothing is kept until the first update
    float letters[8] {}; // A B C D E G H I
    double rate = 0.0;
    float upperShift = 0.0f, lowerShift = 0.0f, trim = 1.0f;
    double bufferMs = 40.0, colour = 0.0, wow = 0.0, skew = 0.0, exponent = 0.55, wowStep = 0.0;
    double wowOctaves = 0.0; // the wow's ±8 cents at full depth, as octaves

    // Letters and rate with the same bits as last time keep every value; else recompute.
    void update (const EffectSlotParameters& p, double sampleRate) noexcept
    {
        const float now[8] { p.a, p.b, p.c, p.d, p.e, p.g, p.h, p.i };
        if (! filled || std::memcmp (now, letters, sizeof now) != 0 || std::memcmp (&sampleRate, &rate, sizeof rate) != 0)
            recompute (p, sampleRate);
    }

    void recompute (const EffectSlotParameters& p, double sampleRate) noexcept;
};

struct PitchShiftState
{
    int model = 0; // 0 Granular, 1 Phase Vocoder, 2 Varispeed, 3 Formant Preserving; written by the engine
    GranularShiftState granular;
    SpectralShiftRecord phaseVocoder;
    VarispeedShiftState varispeed;
    SpectralShiftRecord formantPreserving;
    TapeColourCache tapeColour;
    VarispeedLetterCache varispeedLetters;
};

// Puts every model back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it). The model word keeps its value.
void resetPitchShiftState (PitchShiftState& state, double sampleRate) noexcept;
// Sizes the granular rings and the varispeed lines for the rate (allocates; prepare path
// only), then resets.
void preparePitchShiftState (PitchShiftState& state, double sampleRate);
// The granular rings and the varispeed lines.
void listPitchShiftLongBuffers (PitchShiftState& state, LongBufferVisitor& visitor) noexcept;

void processPhaseVocoderShift (SpectralShiftRecord& record, float& left, float& right,
                               const EffectSlotParameters& p, float mix) noexcept;
void processFormantPreservingShift (SpectralShiftRecord& record, float& left, float& right,
                                    const EffectSlotParameters& p, float mix) noexcept;
void processVarispeedShift (VarispeedShiftState& state, TapeColourCache& colourCache, VarispeedLetterCache& letters,
                            float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// Model 1 → Phase Vocoder, 2 → Varispeed, 3 → Formant Preserving, anything else Granular.
void processPitchShift (PitchShiftState& state, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept;

} // namespace zarvo
