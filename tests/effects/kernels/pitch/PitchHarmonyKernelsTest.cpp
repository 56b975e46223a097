/*
 * Runs the harmony kernels sample by sample through a rig that owns one kernel state and one set
 * of letters. A test builds the rig for a model, sets letters, then calls run, which overwrites
 * both channels in place. Levels, mix and trim are checked against a one-sample delay, and voice
 * shifts by the dominant pitch of each channel. Other tests check the note derived from a
 * frequency, the Adaptive memory and the output after a reset. State carries over between calls,
 * so each case starts from a new rig.
 */
#include "effects/kernels/pitch/PitchHarmonyKernels.h"

#include "PitchTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{

constexpr double rate = 44100.0;
constexpr double pi = 3.141592653589793;
// With a 60 ms window neighbouring grains sit 661.5 samples apart; this tone reads in phase
// through all of them, so the shifted tone is clean.
constexpr double coherentToneHz = rate * 5.0 / 661.5;

double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

struct HarmonyRig
{
    std::unique_ptr<PitchHarmonyState> state = std::make_unique<PitchHarmonyState>();
    EffectSlotParameters p;

    explicit HarmonyRig (int model)
    {
        preparePitchHarmonyState (*state, rate);
        state->model = model;
        p.type = InstrumentEffectType::PitchHarmony;
        p.model = model;
        p.i = 50.0f; // trim 1
    }

    void run (float& left, float& right, float mix, float lastNoteHz)
    {
        // The state's model decides, not p.model, so a test can switch models by changing the
        // state alone. Classic takes no note, so lastNoteHz has no effect for model 0.
        if (state->model == 0)
            processPitchHarmonyClassic (*state, left, right, p, mix);
        else
            processPitchHarmony (*state, left, right, p, mix, lastNoteHz);
    }
};

// Left and right outputs of a coherent tone after one second of settling.
std::pair<std::vector<float>, std::vector<float>> renderTone (HarmonyRig& rig, float lastNoteHz)
{
    juce::ScopedNoDenormals noDenormals;
    std::vector<float> left, right;
    for (int i = 0; i < 60000; ++i)
    {
        // The phase comes from the sample index in double precision, so no rounding error builds
        // up over the 60000 samples.
        float l = 0.5f * static_cast<float> (std::sin (2.0 * pi * coherentToneHz * i / rate));
        float r = l;
        rig.run (l, r, 1.0f, lastNoteHz);
        // Keeps the last 16384 samples, from index 43616 on, which is about 0.99 s at 44100 Hz.
        if (i >= 60000 - 16384)
        {
            left.push_back (l);
            right.push_back (r);
        }
    }
    return { left, right };
}

TEST (PitchHarmonyKernels, ClassicLevelsAndPlacementAtZeroShift)
{
    // A, B and H at 50: both voices read the previous input sample.
    struct Case { float g, c, e, gainLeft, gainRight; };
    // G and C are the levels of voices 1 and 2 in percent, and their sum divides the wet signal
    // only when it exceeds 1. In the row with all three at 100, each side holds one voice at √2,
    // divided by the total of 2, which gives 0.7071.
    const Case cases[] {
        { 100, 100, 0, 1.0f, 1.0f },             // 2 × previous / level total 2
        { 80, 60, 0, 1.0f, 1.0f },               // divided by 1.4
        { 50, 30, 0, 0.8f, 0.8f },               // total below 1: not divided
        { 100, 0, 100, 1.4142135f, 0.0f },       // full spread: voice 1 left only, with √2
        { 0, 100, 100, 0.0f, 1.4142135f },
        { 100, 100, 100, 0.70710677f, 0.70710677f },
        { 0, 0, 0, 0.0f, 0.0f },                 // no voice: the stage still runs, wet 0
    };
    for (const auto& c : cases)
    {
        HarmonyRig rig (0);
        rig.p.a = rig.p.b = rig.p.h = 50.0f;
        rig.p.d = 40.0f;
        rig.p.g = c.g;
        rig.p.c = c.c;
        rig.p.e = c.e;
        // Starts at zero because a new state holds silence, so the first output must be 0.
        float previousLeft = 0.0f, previousRight = 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            // The channels carry different signals, so swapped or mixed channels would fail the
            // comparison.
            const float inLeft = std::sin (0.05f * i), inRight = 0.3f * std::cos (0.13f * i);
            float l = inLeft, r = inRight;
            rig.run (l, r, 1.0f, 440.0f);
            ASSERT_NEAR (l, c.gainLeft * previousLeft, 2.0e-6f) << "G " << c.g << " C " << c.c << " E " << c.e << " sample " << i;
            ASSERT_NEAR (r, c.gainRight * previousRight, 2.0e-6f) << "G " << c.g << " C " << c.c << " E " << c.e << " sample " << i;
            previousLeft = inLeft;
            previousRight = inRight;
        }
    }
}

TEST (PitchHarmonyKernels, MixAndTrimOnTheOutputStage)
{
    // Trim scales the wet part only, from 0.65 at letter 0 through 1 at 50 to 1.35 at 100, and the
    // mix is a linear crossfade. Mix 0.5 with trim 100 gives 0.5 × 1 + 0.5 × 1.35 = 1.175.
    struct Case { float mix, trimLetter, expectedGain; };
    for (const Case c : { Case { 0.0f, 50.0f, 1.0f }, Case { 0.5f, 50.0f, 1.0f }, Case { 1.0f, 0.0f, 0.65f },
                          Case { 1.0f, 100.0f, 1.35f }, Case { 0.5f, 100.0f, 1.175f }, Case { 2.0f, 50.0f, 1.0f } })
    {
        HarmonyRig rig (0);
        rig.p.a = rig.p.b = rig.p.h = 50.0f;
        rig.p.g = rig.p.c = 100.0f;
        rig.p.i = c.trimLetter;
        // A steady input: the previous sample equals the current one.
        float l = 0.0f, r = 0.0f;
        // The input is written again on each pass because run replaces it with the output. The
        // first pass still reads silence as its previous sample, so only the last one is checked.
        for (int i = 0; i < 10; ++i)
        {
            l = 0.4f;
            r = -0.2f;
            rig.run (l, r, c.mix, 440.0f);
        }
        EXPECT_NEAR (l, 0.4f * c.expectedGain, 2.0e-6f) << c.mix << " " << c.trimLetter;
        EXPECT_NEAR (r, -0.2f * c.expectedGain, 2.0e-6f) << c.mix << " " << c.trimLetter;
    }
}

// Full spread puts voice 1 on the left only and voice 2 on the right only, so each channel's
// pitch shows one voice's shift.
TEST (PitchHarmonyKernels, VoiceShiftsPerModel)
{
    struct Case { const char* what; int model; float a, b, c, d, h; double lastNoteHz; double shift1, shift2; };
    // Classic's A and B span -12 to +12 semitones with 0 at 50, so B 75 gives +6. H at 100 moves
    // voice 1 down and voice 2 up by 0.25, hence 11.75 and 0.25. The diatonic shifts depend on the
    // played note: the third above C is 4 semitones, above D (62 to 65) only 3.
    const Case cases[] {
        { "Classic A 100 H 100", 0, 100, 50, 0, 40, 100, 440.0, 11.75, 0.25 },
        { "Classic A 0 B 75", 0, 0, 75, 0, 40, 50, 440.0, -12.0, 6.0 },
        { "Diatonic C major on C", 1, 0, 0, 50, 50, 0, noteHz (60), 4.0, 7.0 },
        { "Diatonic C major on D", 1, 0, 0, 50, 50, 0, noteHz (62), 3.0, 7.0 },
        { "Diatonic steps -7 and +1", 1, 0, 0, 0, 57.2f, 0, noteHz (60), -12.0, 2.0 },
        { "Diatonic without a note plays on 57", 1, 0, 0, 50, 50, 0, 0.0, 3.0, 7.0 },
        { "Chord Aware above", 2, 0, 0, 67, 100, 0, noteHz (60), 4.0, 7.0 },
        { "Chord Aware below", 2, 0, 0, 0, 33, 0, noteHz (60), -5.0, -8.0 },
        { "Adaptive up", 3, 0, 0, 100, 0, 0, noteHz (60), 4.0, 7.0 },
        { "Adaptive down", 3, 0, 0, 0, 0, 0, noteHz (60), -3.0, -7.0 },
    };
    for (const auto& c : cases)
    {
        HarmonyRig rig (c.model);
        rig.p.a = c.a;
        rig.p.b = c.b;
        // The letters change meaning with the model: the window is D in Classic but G elsewhere,
        // and spread is E or H. The table's c and d therefore go unused in Classic rows, and its h
        // in the others.
        if (c.model == 0)
        {
            rig.p.c = 100.0f; // voice 2 level
            rig.p.d = 40.0f;  // 60 ms
            rig.p.e = 100.0f; // spread
            rig.p.g = 100.0f; // voice 1 level
            rig.p.h = c.h;
        }
        else
        {
            rig.p.c = c.c;
            rig.p.d = c.d;
            rig.p.e = 100.0f; // voice 2 level
            rig.p.g = 40.0f;  // 60 ms
            rig.p.h = 100.0f; // spread
        }
        const auto [left, right] = renderTone (rig, static_cast<float> (c.lastNoteHz));
        // The search band of 150 to 1000 Hz holds every expected tone, from about 167 Hz at -12
        // semitones to about 657 Hz at +11.75.
        EXPECT_NEAR (test::semitonesBetween (test::dominantFrequency (left, rate, 150.0, 1000.0), coherentToneHz), c.shift1, 0.05) << c.what;
        EXPECT_NEAR (test::semitonesBetween (test::dominantFrequency (right, rate, 150.0, 1000.0), coherentToneHz), c.shift2, 0.05) << c.what;
    }
}

TEST (PitchHarmonyKernels, PlayedNoteFromTheLastNoteFrequency)
{
    struct Case { float hz; int note; };
    // Frequencies round to the nearest note: 452.8 Hz is 69.496 and stays 69, 453 Hz is 69.504 and
    // becomes 70. Zero and negative values fall back to 57, while 7.9 Hz gives -1, so low notes
    // are not clamped at 0.
    for (const Case c : { Case { 440.0f, 69 }, Case { 0.0f, 57 }, Case { -100.0f, 57 }, Case { 261.6256f, 60 },
                          Case { 452.8f, 69 }, Case { 453.0f, 70 }, Case { 8.1758f, 0 }, Case { 7.9f, -1 } })
        EXPECT_EQ (harmonyPlayedNote (c.hz), c.note) << c.hz;
}

TEST (PitchHarmonyKernels, AdaptiveStabilityFollowsThePreviousTarget)
{
    // Note 60 up in C major picks E (64). Then note 59: stability 0 takes the third (D, 62);
    // stability 100 % the candidate nearest E, which is E itself.
    struct Case { float stability; int firstTarget, secondTarget; };
    for (const Case c : { Case { 0.0f, 64, 62 }, Case { 100.0f, 64, 64 }, Case { 60.0f, 64, 64 } })
    {
        HarmonyRig rig (3);
        rig.p.c = 100.0f;
        rig.p.d = c.stability;
        EXPECT_EQ (rig.state->adaptive.previousTarget, -1);
        float l = 0.1f, r = 0.1f;
        rig.run (l, r, 1.0f, static_cast<float> (noteHz (60)));
        EXPECT_EQ (rig.state->adaptive.previousTarget, c.firstTarget) << c.stability;
        rig.run (l, r, 1.0f, static_cast<float> (noteHz (59)));
        EXPECT_EQ (rig.state->adaptive.previousTarget, c.secondTarget) << c.stability;

        // Other models leave the memory alone; a reset forgets it.
        rig.state->model = 1;
        // p.model stays 3 here, and run still takes the processPitchHarmony branch because the
        // state's model is not 0.
        rig.run (l, r, 1.0f, static_cast<float> (noteHz (40)));
        EXPECT_EQ (rig.state->adaptive.previousTarget, c.secondTarget);
        resetPitchHarmonyState (*rig.state, rate);
        EXPECT_EQ (rig.state->adaptive.previousTarget, -1);
    }
}

TEST (PitchHarmonyKernels, ResetReproducesTheFreshOutput)
{
    for (int model = 0; model < 4; ++model)
    {
        auto render = [model] (HarmonyRig& rig)
        {
            std::vector<float> out;
            for (int i = 0; i < 6000; ++i)
            {
                float l = std::sin (0.031f * i), r = std::sin (0.017f * i);
                // Integer division raises the note by 3 every 1000 samples, from 55 to 70, so the
                // note-following models have to change targets during the run.
                rig.run (l, r, 0.7f, static_cast<float> (noteHz (55 + (i / 1000) * 3)));
                out.push_back (l);
                out.push_back (r);
            }
            return out;
        };
        auto setLetters = [] (HarmonyRig& rig)
        {
            rig.p.a = 80.0f; rig.p.b = 30.0f; rig.p.c = 70.0f; rig.p.d = 40.0f;
            rig.p.e = 60.0f; rig.p.g = 40.0f; rig.p.h = 30.0f;
        };
        HarmonyRig fresh (model), used (model);
        setLetters (fresh);
        setLetters (used);
        const auto expected = render (fresh);
        // The output is dropped; this pass only fills the state with old audio and notes for the
        // reset to clear.
        render (used);
        resetPitchHarmonyState (*used.state, rate);
        // Compares for exact equality, so any leftover that alters even one sample fails.
        EXPECT_EQ (render (used), expected) << "model " << model;
    }
}

} // namespace
} // namespace zarvo
