/*
 * Turns the last started note, or the audio's own partials, into a pitch correction and mixes the
 * shifted signal with the dry one. Natural, Hard Tune and Formant Safe follow one path per sample:
 * find the target correction in semitones, smooth it, shift both channels by it and blend.
 * Polyphonic Spectral skips the note and the smoothing here and leaves the correction to its two
 * vocoders. The memos avoid repeating the note search while their inputs stay the same. Prepare
 * must run before processing, as it sizes the shifters' rings; reset then works in place.
 */
#include "effects/kernels/pitch/PitchCorrectionKernels.h"

#include "effects/kernels/common/ModulationBlocks.h"
#include "effects/kernels/pitch/ScaleFunctions.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{

// One step of a one-pole glide, covering about 63 percent of the distance in the given time, so it
// has to run once per sample. At 44100 Hz, 0.015 s is 661.5 samples and a step of 0.0015 of the
// remaining distance. The floor of one sample caps the step at 0.632.
void smoothToward (float& state, float target, double seconds, double sampleRate) noexcept
{
    const double samples = std::max (std::max (seconds, 0.00001) * sampleRate, 1.0);
    state += static_cast<float> (1.0 - std::exp (-1.0 / samples)) * (target - state);
}

void blendTrimmedWet (float& left, float& right, float wetLeft, float wetRight, const EffectSlotParameters& p,
                      float mix) noexcept
{
    // The trim runs from 0.65 to 1.35 for fractions 0 to 1, with unity at 0.5. It scales the wet
    // part only, so the dry level doesn't depend on it.
    const float trim = letterFraction (p.i) * 0.7f + 0.65f;
    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = trim * wetLeft * m + (1.0f - m) * left;
    right = trim * wetRight * m + (1.0f - m) * right;
}

int keyOf (const EffectSlotParameters& p) noexcept { return keyIndexFromPercent (p.a); }
int scaleOf (const EffectSlotParameters& p) noexcept { return correctionScaleIndexFromPercent (p.b); }

// Gives 3 to 24 bins, the top being the limit PhaseVocoder512 clamps to; a fraction of 0.5 gives 3
// + 11 = 14.
int envelopeWidthOf (float letter) noexcept { return 3 + static_cast<int> (std::lround (letterFraction (letter) * 21.0f)); }

void clearShifter (CorrectionShifterState& shifter, double sampleRate) noexcept
{
    shifter.sampleRate = sampleRate;
    shifter.clear();
}

} // namespace

// The frequency must be above zero for the logarithm; the Hard Tune path checks that before
// calling. 450 Hz gives note 69.39.
void NearestNoteMemo::update (float newHz, int newKey, int newScale) noexcept
{
    if (newHz == hz && newKey == key && newScale == scale)
        return;
    hz = newHz;
    key = newKey;
    scale = newScale;
    note = std::log2 (static_cast<double> (newHz) / 440.0) * 12.0 + 69.0;
    nearest = nearestAllowedNote (note, newKey, newScale);
}

// The start values of -1 are no valid key or scale, so the first call computes. Every argument
// that affects the result has to be part of the comparison, or a changed setting would return a
// stale correction.
float CorrectionTargetMemo::get (float newHz, int newKey, int newScale, float newStrength, float newTolerance) noexcept
{
    if (! (newHz == hz && newKey == key && newScale == scale && newStrength == strength && newTolerance == tolerance))
    {
        hz = newHz;
        key = newKey;
        scale = newScale;
        strength = newStrength;
        tolerance = newTolerance;
        value = correctionSemitones (newHz, newKey, newScale, newStrength, newTolerance);
    }
    return value;
}

// The memos are left as they are, since their contents depend only on their arguments, and so is
// the model, which the engine owns.
void resetPitchCorrectionState (PitchCorrectionState& state, double sampleRate) noexcept
{
    auto& natural = state.natural;
    natural.sampleRate = sampleRate;
    natural.smoothedCorrection = 0.0f;
    clearShifter (natural.shifter, sampleRate);

    auto& hardTune = state.hardTune;
    hardTune.sampleRate = sampleRate;
    hardTune.smoothedCorrection = 0.0f;
    hardTune.targetCorrection = 0.0f;
    hardTune.heldNote = 69.0f;
    // With held off, the next note is taken whatever heldNote contains.
    hardTune.held = false;
    clearShifter (hardTune.shifter, sampleRate);

    auto& formantSafe = state.formantSafe;
    formantSafe.sampleRate = sampleRate;
    formantSafe.smoothedCorrection = 0.0f;
    // The list holds pointers, so the loop resets the vocoders themselves rather than copies.
    for (auto* v : { &formantSafe.left, &formantSafe.right })
    {
        v->sampleRate = sampleRate;
        v->reset();
    }

    auto& spectral = state.polyphonicSpectral;
    spectral.sampleRate = sampleRate;
    for (auto* v : { &spectral.left, &spectral.right })
    {
        v->sampleRate = sampleRate;
        v->reset();
    }
}

void preparePitchCorrectionState (PitchCorrectionState& state, double sampleRate)
{
    // The rings are sized before the reset that clears them. The vocoders need no such step
    // because their buffers are fixed arrays inside the state.
    state.natural.shifter.prepare (sampleRate);
    state.hardTune.shifter.prepare (sampleRate);
    resetPitchCorrectionState (state, sampleRate);
}

void listPitchCorrectionLongBuffers (PitchCorrectionState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto* shifter : { &state.natural.shifter, &state.hardTune.shifter })
        shifter->listAsLongBuffers (visitor, LongBufferVisitor::allRecords);
}

void processNaturalCorrection (NaturalCorrectionState& s, float& left, float& right, const EffectSlotParameters& p,
                               float mix, double sampleRate, float lastNoteHz) noexcept
{
    const float target = s.memo.get (lastNoteHz, keyOf (p), scaleOf (p), letterFraction (p.c), letterFraction (p.e) * 45.0f);
    // The glide takes 0.3 s at 0 percent and 0.015 s at 100; 50 percent gives 0.1575 s.
    smoothToward (s.smoothedCorrection, target, (1.0 - clampPercent (p.d) * 0.01) * 0.285 + 0.015, sampleRate);
    float wetLeft = left, wetRight = right;
    s.shifter.process (left, right, s.smoothedCorrection, p.g, p.h, wetLeft, wetRight);
    blendTrimmedWet (left, right, wetLeft, wetRight, p, mix);
}

void processHardTuneCorrection (HardTuneCorrectionState& s, float& left, float& right, const EffectSlotParameters& p,
                                float mix, double sampleRate, float lastNoteHz) noexcept
{
    // Without a started note the target stays zero, so the correction glides back to no shift
    // instead of stopping abruptly.
    float target = 0.0f;
    if (lastNoteHz > 0.0f)
    {
        s.memo.update (lastNoteHz, keyOf (p), scaleOf (p));
        const double note = s.memo.note, nearest = s.memo.nearest;
        // Both notes are whole, so any change of the nearest note passes this hysteresis.
        if (! s.held || std::abs (nearest - static_cast<double> (s.heldNote)) > letterFraction (p.e) * 0.35)
        {
            s.heldNote = static_cast<float> (nearest);
            s.held = true;
        }
        // Measured from the exact note to the held one: a note of 69.39 held at 69 gives -0.39
        // semitones at full strength and half of that at 0.5.
        target = static_cast<float> (letterFraction (p.c) * (static_cast<double> (s.heldNote) - note));
    }
    s.targetCorrection = target;
    // Much faster than Natural, 25 ms at 0 percent down to 0.5 ms at 100, which makes the steps
    // between notes audible.
    smoothToward (s.smoothedCorrection, target, ((1.0 - clampPercent (p.d) * 0.01) * 24.5 + 0.5) * 0.001, sampleRate);
    float wetLeft = left, wetRight = right;
    s.shifter.process (left, right, s.smoothedCorrection, p.g, p.h, wetLeft, wetRight);
    blendTrimmedWet (left, right, wetLeft, wetRight, p, mix);
}

void processFormantSafeCorrection (FormantSafeCorrectionState& s, float& left, float& right,
                                   const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept
{
    // The tolerance is fixed at zero here, as the letter that sets it in Natural controls the
    // formant correction in this model.
    const float target = s.memo.get (lastNoteHz, keyOf (p), scaleOf (p), letterFraction (p.c), 0.0f);
    smoothToward (s.smoothedCorrection, target, (1.0 - clampPercent (p.d) * 0.01) * 0.16 + 0.003, sampleRate);

    const float formant = letterFraction (p.e);
    const int width = envelopeWidthOf (p.g);
    const float lock = letterFraction (p.h);
    // The vocoder reads the correction only when a hop completes, so of the per-sample glide it
    // uses one value in 128. Both channels get the same settings and are pushed in every call,
    // which keeps their frames in step. The fixed 0.6 makes a frame a transient at 1.89 times the
    // running magnitude.
    const float wetLeft = s.left.pushSample (left, s.smoothedCorrection, lock, 0.12f, 0.6f, formant, width);
    const float wetRight = s.right.pushSample (right, s.smoothedCorrection, lock, 0.12f, 0.6f, formant, width);
    blendTrimmedWet (left, right, wetLeft, wetRight, p, mix);
}

void processPolyphonicSpectralCorrection (PolyphonicSpectralCorrectionState& s, float& left, float& right,
                                          const EffectSlotParameters& p, float mix) noexcept
{
    const int key = keyOf (p), scale = scaleOf (p);
    const float strength = letterFraction (p.c), threshold = letterFraction (p.d);
    // Gives 3 to 40 bins, inside the vocoder's limits of 2 to 48; a fraction of 0.5 gives 3 + 19 =
    // 22.
    const int width = 3 + static_cast<int> (std::lround (letterFraction (p.e) * 37.0f));
    const float smoothing = letterFraction (p.g), sensitivity = letterFraction (p.h);
    // Each channel finds its own peaks, so left and right may be corrected by different ratios.
    const float wetLeft = s.left.pushSample (left, key, scale, strength, threshold, width, smoothing, sensitivity);
    const float wetRight = s.right.pushSample (right, key, scale, strength, threshold, width, smoothing, sensitivity);
    blendTrimmedWet (left, right, wetLeft, wetRight, p, mix);
}

void processPitchCorrection (PitchCorrectionState& state, float& left, float& right, const EffectSlotParameters& p,
                             float mix, double sampleRate, float lastNoteHz) noexcept
{
    // Only the chosen model advances; the others keep their rings and glides as they were, so a
    // model selected again without a reset resumes from old audio.
    switch (state.model)
    {
        case 1: processHardTuneCorrection (state.hardTune, left, right, p, mix, sampleRate, lastNoteHz); break;
        case 2: processFormantSafeCorrection (state.formantSafe, left, right, p, mix, sampleRate, lastNoteHz); break;
        default: processNaturalCorrection (state.natural, left, right, p, mix, sampleRate, lastNoteHz); break;
    }
}

void processPitchCorrectionSpectral (PitchCorrectionState& state, float& left, float& right,
                                     const EffectSlotParameters& p, float mix) noexcept
{
    processPolyphonicSpectralCorrection (state.polyphonicSpectral, left, right, p, mix);
}

} // namespace zarvo
