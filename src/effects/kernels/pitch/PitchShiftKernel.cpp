/*
 * Turns each stereo sample into up to two transposed voices and blends them with the input, by one
 * of four methods. Letters A and B set the upper and lower shifts in all of them, and blendVoices
 * averages whichever voices are active. The two vocoder methods share processSpectralVoices and
 * differ only in their settings, while Varispeed works from two caches of values derived from its
 * letters and the rate. Prepare sizes the granular rings and varispeed lines and finishes with a
 * reset, ahead of any processing.
 */
#include "effects/kernels/pitch/PitchShiftKernel.h"

#include "dsp/FastTanh.h"
#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{

// Voices below this many semitones are off: they are neither fed nor counted.
constexpr float activeShift = 0.05f;

// Percent to semitones: 50 gives 6 and 100 gives 12; the lower voice mirrors this downwards.
float upperShift (const EffectSlotParameters& p) noexcept { return clampPercent (p.a) * 0.12f; }
float lowerShift (const EffectSlotParameters& p) noexcept { return -clampPercent (p.b) * 0.12f; }

// One active voice plays at full level, two are averaged (count is 0, 1 or 2); no active
// voice leaves the sample exactly as it came in, whatever the mix.
void blendVoices (float& left, float& right, float sumLeft, float sumRight, int count, float trim, float mix) noexcept
{
    if (count == 0)
        return;
    const float m = std::clamp (mix, 0.0f, 1.0f);
    // The mean of the one or two voices: × 1 and × 0.5 give the division's exact bits.
    const float share = count == 1 ? 1.0f : 0.5f;
    const float wetLeft = sumLeft * share;
    const float wetRight = sumRight * share;
    left = wetLeft * trim * m + (1.0f - m) * left;
    right = wetRight * trim * m + (1.0f - m) * right;
}

// What sets the two vocoder models apart. Both fill it by position, so reordering the fields would
// silently swap their settings.
struct VocoderSettings
{
    float phaseLock, spectralSmooth, transientReset, formant;
    int envelopeWidth;
    float trim;
};

void processSpectralVoices (SpectralShiftRecord& r, float& left, float& right, const EffectSlotParameters& p,
                            float mix, const VocoderSettings& s) noexcept
{
    float sumLeft = 0.0f, sumRight = 0.0f;
    int count = 0;
    const auto voice = [&] (PhaseVocoder512& l, PhaseVocoder512& rt, float shift)
    {
        // Left and right switch off together. At 0.4 percent the shift is 0.048, so the vocoders
        // get no sample and hold their state; 0.5 percent gives 0.06 and plays.
        if (std::abs (shift) <= activeShift)
            return;
        sumLeft += l.pushSample (left, shift, s.phaseLock, s.spectralSmooth, s.transientReset, s.formant, s.envelopeWidth);
        sumRight += rt.pushSample (right, shift, s.phaseLock, s.spectralSmooth, s.transientReset, s.formant, s.envelopeWidth);
        ++count;
    };
    voice (r.upperLeft, r.upperRight, upperShift (p));
    voice (r.lowerLeft, r.lowerRight, lowerShift (p));
    // Both voices read left and right, so the samples may be overwritten only here, after the last
    // of them.
    blendVoices (left, right, sumLeft, sumRight, count, s.trim, mix);
}

void resetSpectralRecord (SpectralShiftRecord& r, double sampleRate) noexcept
{
    r.sampleRate = sampleRate;
    for (auto* v : { &r.upperLeft, &r.upperRight, &r.lowerLeft, &r.lowerRight })
    {
        v->sampleRate = sampleRate;
        v->reset();
    }
}

void processGranularShift (GranularShiftState& g, float& left, float& right, const EffectSlotParameters& p,
                           float mix) noexcept
{
    const double windowMs = static_cast<double> (clampPercent (p.c)) + 20.0;
    // The ring is written even with both voices off, so past input is there when one comes on; the
    // position advances after the reads.
    g.write (left, right);
    float sumLeft = 0.0f, sumRight = 0.0f;
    int count = 0;
    g.addVoicePair (sumLeft, sumRight, count, upperShift (p), lowerShift (p), windowMs);
    g.advance();
    blendVoices (left, right, sumLeft, sumRight, count, 1.0f, mix);
}

float shifterWetTrim (float letter) noexcept { return letterFraction (letter) * 0.7f + 0.65f; }

} // namespace

void resetPitchShiftState (PitchShiftState& state, double sampleRate) noexcept
{
    // The colour and letter caches are left alone: they compare their inputs and the rate before
    // use, so an old value cannot pass for a new one.
    state.granular.sampleRate = sampleRate;
    state.granular.clear();
    resetSpectralRecord (state.phaseVocoder, sampleRate);
    state.varispeed.sampleRate = sampleRate;
    state.varispeed.left.sampleRate = sampleRate;
    state.varispeed.right.sampleRate = sampleRate;
    state.varispeed.clear();
    resetSpectralRecord (state.formantPreserving, sampleRate);
}

void preparePitchShiftState (PitchShiftState& state, double sampleRate)
{
    // The vocoder records have no sizing step here; they get their rate from the reset.
    state.granular.prepare (sampleRate);
    state.varispeed.prepare (sampleRate);
    resetPitchShiftState (state, sampleRate);
}

void listPitchShiftLongBuffers (PitchShiftState& state, LongBufferVisitor& visitor) noexcept
{
    state.granular.listAsLongBuffers (visitor, LongBufferVisitor::allRecords);
    state.varispeed.left.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    state.varispeed.right.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
}

void processPhaseVocoderShift (SpectralShiftRecord& record, float& left, float& right,
                               const EffectSlotParameters& p, float mix) noexcept
{
    // The formant amount is 0 and the envelope width a fixed 8 in this model.
    const VocoderSettings s { letterFraction (p.c), letterFraction (p.d), letterFraction (p.e), 0.0f, 8, shifterWetTrim (p.g) };
    processSpectralVoices (record, left, right, p, mix, s);
}

void processFormantPreservingShift (SpectralShiftRecord& record, float& left, float& right,
                                    const EffectSlotParameters& p, float mix) noexcept
{
    // From 3 to 24: a fraction of 0.5 gives 10.5, rounded to 11, hence 14.
    const int width = 3 + static_cast<int> (std::lround (letterFraction (p.d) * 21.0f));
    // Smoothing tops out at 0.45 here, where the plain vocoder passes its letter's whole fraction.
    const VocoderSettings s { letterFraction (p.e), letterFraction (p.h) * 0.45f, letterFraction (p.g), letterFraction (p.c), width, shifterWetTrim (p.i) };
    processSpectralVoices (record, left, right, p, mix, s);
}

void TapeColourCache::update (double newColour, double sampleRate) noexcept
{
    // The starting colour of −1 lies outside what the letter yields, so the first call computes.
    if (newColour == colour && sampleRate == toneRate)
        return;
    colour = newColour;
    // 16 kHz at colour 0, falling to 16000 × 0.22 = 3520 Hz at colour 1.
    cutoffHz = static_cast<float> (16000.0 * std::pow (0.22, newColour));
    drive = static_cast<float> (1.0 + 0.85 * newColour);
    // Dividing by tanh (drive) later brings an input of 1 back to 1, whatever the drive.
    driveNormaliser = std::tanh (drive);
    toneRate = sampleRate;
    toneFeedback = onePoleLowPassFeedback (cutoffHz, sampleRate);
}

void VarispeedLetterCache::recompute (const EffectSlotParameters& p, double sampleRate) noexcept
{
    const float now[8] { p.a, p.b, p.c, p.d, p.e, p.g, p.h, p.i };
    // The letters must keep the order that update compares, or steady letters could look changed
    // on every sample.
    std::copy (std::begin (now), std::end (now), std::begin (letters));
    rate = sampleRate;
    filled = true;
    // The qualification is needed: inside this method the plain name means the float member, which
    // hides the function.
    upperShift = zarvo::upperShift (p);
    lowerShift = zarvo::lowerShift (p);
    trim = letterFraction (p.i) * 0.6f + 0.7f;
    // From 40 to 260 ms.
    bufferMs = static_cast<double> (clampPercent (p.c)) * 0.01 * 220.0 + 40.0;
    colour = static_cast<double> (clampPercent (p.d)) * 0.01;
    wow = static_cast<double> (clampPercent (p.e)) * 0.01;
    skew = static_cast<double> (clampPercent (p.g)) * 0.01 * 0.12;
    exponent = static_cast<double> (clampPercent (p.h)) * 0.01 * 2.2 + 0.55;
    // The wow letter sets speed as well as depth: 0.08 to 0.63 cycles per second, stored as
    // radians per sample.
    wowStep = (wow * 0.55 + 0.08) * MathConstants<double>::twoPi / sampleRate;
    wowOctaves = wow * 8.0 / 1200.0;
}

void processVarispeedShift (VarispeedShiftState& v, TapeColourCache& colourCache, VarispeedLetterCache& letters,
                            float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    // The lines and the wow phase run on every call, so a voice that comes on finds recent input
    // to read.
    v.left.push (left);
    v.right.push (right);

    letters.update (p, sampleRate);
    const auto& s = letters;

    v.wowPhase += s.wowStep;
    while (v.wowPhase >= MathConstants<double>::twoPi)
        v.wowPhase -= MathConstants<double>::twoPi;
    // The depth in octaves comes from the cache, so no division waits in front of the voices.
    const auto wowFactor = [&s] (double phase) { return smallExp2 (sinRadians (phase) * s.wowOctaves); };
    // Exact equality works because the last call formed this phase with the same addition and
    // wrap. A changed step or depth fails the test and the factor is worked out here.
    const double rateFactor = v.wowAhead.phase == v.wowPhase && v.wowAhead.octaves == s.wowOctaves
                                  ? v.wowAhead.factor
                                  : wowFactor (v.wowPhase);
    // The next sample's factor for steady letters, worked out now: it needs nothing from the
    // voices, so it runs alongside them instead of holding up the next sample's voices.
    double nextPhase = v.wowPhase + s.wowStep;
    while (nextPhase >= MathConstants<double>::twoPi)
        nextPhase -= MathConstants<double>::twoPi;
    v.wowAhead = { nextPhase, s.wowOctaves, wowFactor (nextPhase) };

    float sumLeft = 0.0f, sumRight = 0.0f;
    int count = 0;
    v.addVoicePair (s.upperShift, s.lowerShift, s.bufferMs, rateFactor, s.skew, s.exponent, sumLeft, sumRight, count);
    // With no voice on, the input passes untouched and the tone filter keeps its state.
    if (count == 0)
        return;

    colourCache.update (s.colour, sampleRate);
    const float feedback = colourCache.toneFeedback;
    // The voices' mean: a division by 1 or 2, which these give exactly.
    const float share = count == 1 ? 1.0f : 0.5f;
    // The low-pass runs at any colour; only the saturation below is skipped near colour 0.
    float wetLeft = onePoleLowPassWith (v.toneLeft, sumLeft * share, feedback);
    float wetRight = onePoleLowPassWith (v.toneRight, sumRight * share, feedback);
    if (s.colour > 0.001)
    {
        const float drive = colourCache.drive;
        // The inline tanh (within an ulp of the library's) of both sides at once; the float
        // quotient taken in double and rounded is the float division's own result.
        const DoublePair shaped = fastTanh (DoublePair (static_cast<double> (wetLeft * drive), static_cast<double> (wetRight * drive)))
                                      .roundedToFloat()
                                  / static_cast<double> (colourCache.driveNormaliser);
        wetLeft = static_cast<float> (shaped.left());
        wetRight = static_cast<float> (shaped.right());
    }
    // The count is 1 because the mean is already taken; the real count would halve two voices
    // again.
    blendVoices (left, right, wetLeft, wetRight, 1, s.trim, mix);
}

void processPitchShift (PitchShiftState& state, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept
{
    // Only the chosen model's state advances. Varispeed takes the rate on each call because both
    // its caches check it.
    switch (state.model)
    {
        case 1: processPhaseVocoderShift (state.phaseVocoder, left, right, p, mix); break;
        case 2: processVarispeedShift (state.varispeed, state.tapeColour, state.varispeedLetters, left, right, p, mix, sampleRate); break;
        case 3: processFormantPreservingShift (state.formantPreserving, left, right, p, mix); break;
        default: processGranularShift (state.granular, left, right, p, mix); break;
    }
}

} // namespace zarvo
