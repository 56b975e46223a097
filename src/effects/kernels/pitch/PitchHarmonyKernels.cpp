/*
 * Blends two transposed voices with a stereo sample, one sample per call, under one of four models
 * that differ in how they pick the two shifts. Classic takes them straight from letters; the other
 * three derive target notes from the last played frequency and keep the resulting semitone shifts
 * in a memo until an input changes. All four then pass through renderHarmonyVoices, which writes
 * the ring, reads the voices and advances the ring, and harmonyOutput, which mixes the sum with
 * the input.
 */
#include "effects/kernels/pitch/PitchHarmonyKernels.h"

#include "effects/kernels/common/ModulationBlocks.h"
#include "effects/kernels/pitch/ScaleFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace zarvo
{
namespace
{

constexpr float quarterPi = 0.78539816f;
constexpr float sqrtTwo = 1.4142135f;

// The stage every model ends with; it runs even when no voice sounded.
void harmonyOutput (float& left, float& right, float harmonyLeft, float harmonyRight,
                    const EffectSlotParameters& p, float mix) noexcept
{
    // From 0.65 to 1.35, with unity at a fraction of 0.5; it scales the harmony only.
    const float trim = letterFraction (p.i) * 0.7f + 0.65f;
    const float m = std::clamp (mix, 0.0f, 1.0f);
    // With silent voices the input is still scaled by 1 − m, so a full mix gives silence.
    left = trim * harmonyLeft * m + (1.0f - m) * left;
    right = trim * harmonyRight * m + (1.0f - m) * right;
}

void renderAndMix (HarmonyVoiceState& state, float& left, float& right, const EffectSlotParameters& p,
                   float mix, float shift1, float shift2, float level2, float windowLetter, float spreadLetter) noexcept
{
    float harmonyLeft = 0.0f, harmonyRight = 0.0f;
    renderHarmonyVoices (state, left, right, shift1, shift2, 1.0f, level2, windowLetter, spreadLetter,
                         harmonyLeft, harmonyRight);
    harmonyOutput (left, right, harmonyLeft, harmonyRight, p, mix);
}

// Spreads 0 to 100 percent over the indices 0 to last: 40 percent of 6 positions is 2.4, hence
// index 2.
int nearestChoice (float letter, double positions, int last) noexcept
{
    return std::clamp (roundHalfAwayFromZero (static_cast<double> (clampPercent (letter)) * 0.01 * positions), 0, last);
}

// True when the memo holds the shifts for these inputs; otherwise stores the inputs and
// leaves the shifts to the caller.
bool recall (HarmonyShiftMemo& memo, float lastNoteHz, const EffectSlotParameters& p, std::int32_t previousTarget) noexcept
{
    // Only what the shifts depend on: level, window, spread and trim act later, so moving them
    // keeps the memo. A new letter that affects a shift has to join this list.
    const float inputs[5] { lastNoteHz, p.a, p.b, p.c, p.d };
    bool same = memo.valid && memo.previousTarget == previousTarget;
    for (int i = 0; i < 5 && same; ++i)
        same = memo.inputs[i] == inputs[i];
    if (same)
        return true;
    std::copy (std::begin (inputs), std::end (inputs), std::begin (memo.inputs));
    memo.previousTarget = previousTarget;
    // Valid before the shifts exist, so a caller that gets false has to fill them in before the
    // next call.
    memo.valid = true;
    return false;
}

float adaptivePenalty (int interval) noexcept
{
    // The argument is an absolute semitone distance; unison and tritone fall to the default, the
    // highest cost.
    switch (interval)
    {
        case 3:
        case 4: return 0.0f;
        case 5: return 0.8f;
        case 7: return 0.4f;
        default: return 1.5f;
    }
}

} // namespace

void resetPitchHarmonyState (PitchHarmonyState& state, double sampleRate) noexcept
{
    for (auto* voices : { &state.classic, &state.diatonic.voices, &state.chordAware.voices, &state.adaptive.voices })
    {
        voices->sampleRate = sampleRate;
        voices->clear();
    }
    for (auto* memo : { &state.diatonic.memo, &state.chordAware.memo, &state.adaptive.memo })
        memo->valid = false;
    state.adaptive.previousTarget = -1;
}

void preparePitchHarmonyState (PitchHarmonyState& state, double sampleRate)
{
    // All four models are sized, so a later change of model finds its rings ready.
    for (auto* voices : { &state.classic, &state.diatonic.voices, &state.chordAware.voices, &state.adaptive.voices })
        voices->prepare (sampleRate);
    resetPitchHarmonyState (state, sampleRate);
}

void listPitchHarmonyLongBuffers (PitchHarmonyState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto* voices : { &state.classic, &state.diatonic.voices, &state.chordAware.voices, &state.adaptive.voices })
        voices->listAsLongBuffers (visitor, LongBufferVisitor::allRecords);
}

void renderHarmonyVoices (HarmonyVoiceState& state, float inLeft, float inRight,
                          float shift1, float shift2, float level1, float level2,
                          float windowLetter, float spreadLetter,
                          float& outLeft, float& outRight) noexcept
{
    // Cleared first, so the early return for empty rings hands back silence.
    outLeft = 0.0f;
    outRight = 0.0f;
    if (state.left.empty())
        return;

    // The current sample goes in before the voices read; the write position moves on only after
    // both are done.
    state.write (inLeft, inRight);

    const double windowMs = static_cast<double> (clampPercent (windowLetter)) + 20.0;
    const float spread = letterFraction (spreadLetter);
    float total = 0.0f;

    // Placement only scales each channel: a voice's left output comes from the left input.
    const auto voice = [&] (int index, float shift, double& phase, float level, float angle)
    {
        level = std::clamp (level, 0.0f, 1.0f);
        // The negated test also drops a NaN level. A skipped voice leaves its phase alone and adds
        // nothing to the total.
        if (! (level > 0.0001f))
            return;
        float voiceLeft = 0.0f, voiceRight = 0.0f;
        state.readShifted (shift, phase, windowMs, voiceLeft, voiceRight);
        if (! (angle == state.placementAngle[index]))
        {
            state.placementAngle[index] = angle;
            state.placementCos[index] = std::cos (angle);
            state.placementSin[index] = std::sin (angle);
        }
        // The factor √2 makes the centre unity: at π/4 cosine and sine are both 0.7071, and 0.7071
        // × 1.4142 = 1.
        outLeft += state.placementCos[index] * sqrtTwo * voiceLeft * level;
        outRight += state.placementSin[index] * sqrtTwo * voiceRight * level;
        total += level;
    };
    // Spread 0 puts both voices at π/4, the centre; spread 1 gives angles 0 and π/2, one voice
    // fully left and the other fully right.
    voice (0, shift1, state.phase1, level1, (1.0f - spread) * quarterPi);
    voice (1, shift2, state.phase2, level2, (1.0f + spread) * quarterPi);

    // Levels summing above 1 become a weighted mean: 1 and 0.5 are divided by 1.5. A smaller sum
    // stays as it is, so low levels still sound quieter.
    if (total > 1.0f)
    {
        outLeft /= total;
        outRight /= total;
    }

    if (++state.writePosition >= static_cast<std::int32_t> (state.left.size()))
        state.writePosition = 0;
}

int harmonyPlayedNote (float lastNoteHz) noexcept
{
    // The logarithm below needs a positive, finite frequency; the negated comparison also catches
    // NaN.
    if (! (lastNoteHz > 0.0f) || ! std::isfinite (lastNoteHz))
        return 57;
    return roundHalfAwayFromZero (std::log2 (static_cast<double> (lastNoteHz) / 440.0) * 12.0 + 69.0);
}

void processClassicHarmony (HarmonyVoiceState& state, float& left, float& right,
                            const EffectSlotParameters& p, float mix) noexcept
{
    // At most a quarter semitone, taken from the first voice and added to the second, so the two
    // move apart evenly.
    const float detune = (letterFraction (p.h) - 0.5f) * 50.0f / 100.0f;
    // Each voice spans −12 to +12 semitones before detune: fractions of 0.75 for A and 1 for H
    // give 6 − 0.25 = 5.75.
    const float shift1 = (letterFraction (p.a) - 0.5f) * 24.0f - detune;
    const float shift2 = (letterFraction (p.b) - 0.5f) * 24.0f + detune;

    float harmonyLeft = 0.0f, harmonyRight = 0.0f;
    renderHarmonyVoices (state, left, right, shift1, shift2, letterFraction (p.g), letterFraction (p.c), p.d, p.e,
                         harmonyLeft, harmonyRight);
    harmonyOutput (left, right, harmonyLeft, harmonyRight, p, mix);
}

void processDiatonicHarmony (HarmonyModelState& state, float& left, float& right,
                             const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept
{
    auto& memo = state.memo;
    if (! recall (memo, lastNoteHz, p, -1))
    {
        const int note = harmonyPlayedNote (lastNoteHz);
        const int key = keyIndexFromPercent (p.a);
        const int scale = harmonyScaleIndexFromPercent (p.b);
        int steps1 = scaleStepsFromPercent (p.c);
        int steps2 = scaleStepsFromPercent (p.d);
        // Zero steps is replaced by 2 for the first voice and 4 for the second, so it never
        // reaches transposeDiatonic.
        if (steps1 == 0)
            steps1 = 2;
        if (steps2 == 0)
            steps2 = 4;
        memo.shift1 = static_cast<float> (transposeDiatonic (note, key, scale, steps1) - note);
        memo.shift2 = static_cast<float> (transposeDiatonic (note, key, scale, steps2) - note);
    }
    renderAndMix (state.voices, left, right, p, mix, memo.shift1, memo.shift2, letterFraction (p.e), p.g, p.h);
}

void processChordAwareHarmony (HarmonyModelState& state, float& left, float& right,
                               const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept
{
    auto& memo = state.memo;
    if (! recall (memo, lastNoteHz, p, -1))
    {
        const int note = harmonyPlayedNote (lastNoteHz);
        const int root = keyIndexFromPercent (p.a);
        // Seven chords, 0 to 6, and four targets per voice, 0 to 3; C at 50 percent gives 1.5,
        // rounded to 2.
        const int chord = nearestChoice (p.b, 6.0, 6);
        const int target1 = nearestChoice (p.c, 3.0, 3);
        const int target2 = nearestChoice (p.d, 3.0, 3);
        memo.shift1 = static_cast<float> (chordToneTarget (note, root, chord, target1) - note);
        memo.shift2 = static_cast<float> (chordToneTarget (note, root, chord, target2) - note);
    }
    renderAndMix (state.voices, left, right, p, mix, memo.shift1, memo.shift2, letterFraction (p.e), p.g, p.h);
}

void processAdaptiveHarmony (AdaptiveHarmonyState& state, float& left, float& right,
                             const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept
{
    auto& memo = state.memo;
    // The previous target is part of the key: when a new winner replaces it, the next call misses
    // the memo and scores again against that winner. Once the winner repeats, the memo holds.
    if (! recall (memo, lastNoteHz, p, state.previousTarget))
    {
        const int note = harmonyPlayedNote (lastNoteHz);
        const int key = keyIndexFromPercent (p.a);
        const int scale = harmonyScaleIndexFromPercent (p.b);
        const float stability = letterFraction (p.d);
        const int sign = p.c >= 50.0f ? 1 : -1;

        // Consonance against a smooth line: a later candidate wins only with a strictly
        // smaller score.
        int winner = note;
        float bestScore = 0.0f;
        // Scores are not negative, so none could beat the starting 0; the flag lets the first
        // candidate in.
        bool first = true;
        for (const int steps : { 2, 3, 4 })
        {
            const int t = transposeDiatonic (note, key, scale, steps * sign);
            const float penalty = adaptivePenalty (std::abs (t - note));
            const float continuity = state.previousTarget != -1 ? static_cast<float> (std::abs (t - state.previousTarget)) : 0.0f;
            // Stability trades interval quality for closeness to the last target. At 0.5, with
            // note 60 and previous target 66, candidates 64, 65 and 67 score 1.0, 1.7 and 1.1, so
            // 64 wins.
            const float score = (1.0f - stability) * penalty * 3.0f + stability * continuity;
            if (first || score < bestScore)
            {
                winner = t;
                bestScore = score;
                first = false;
            }
        }
        memo.target = winner;
        memo.shift1 = static_cast<float> (winner - note);
        // The second voice ignores the scoring; when the four-step candidate wins, both voices
        // share one shift.
        memo.shift2 = static_cast<float> (transposeDiatonic (note, key, scale, 4 * sign) - note);
    }
    state.previousTarget = memo.target;
    renderAndMix (state.voices, left, right, p, mix, memo.shift1, memo.shift2, letterFraction (p.e), p.g, p.h);
}

void processPitchHarmonyClassic (PitchHarmonyState& state, float& left, float& right,
                                 const EffectSlotParameters& p, float mix) noexcept
{
    processClassicHarmony (state.classic, left, right, p, mix);
}

void processPitchHarmony (PitchHarmonyState& state, float& left, float& right,
                          const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept
{
    // Model 1 and any unknown value run Diatonic. Each model has its own voices, so those not
    // selected stay as they were.
    switch (state.model)
    {
        case 0: processClassicHarmony (state.classic, left, right, p, mix); break;
        case 2: processChordAwareHarmony (state.chordAware, left, right, p, mix, lastNoteHz); break;
        case 3: processAdaptiveHarmony (state.adaptive, left, right, p, mix, lastNoteHz); break;
        default: processDiatonicHarmony (state.diatonic, left, right, p, mix, lastNoteHz); break;
    }
}

} // namespace zarvo
