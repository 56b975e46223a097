/*
 * Checks the pitch correction models through their output and through the correction stored in
 * their state. Models 0 to 2 are told the played note by the rig and steer it to the nearest note
 * of the chosen scale, while model 3 finds the pitch in the input spectrum itself. The rig starts
 * with C sharp in C major at full strength, so by default there is a correction of -1 semitone to
 * make. A test changes the letters it needs, renders a signal and then reads the result.
 */
#include "effects/kernels/pitch/PitchCorrectionKernels.h"

#include "PitchTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace pitchCorrectionKernelsTest
{

constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

// Equal temperament with note 69 at 440 Hz; note 61 gives about 277.2 Hz. Fractional notes work
// too.
float noteHz (double note) { return static_cast<float> (440.0 * std::pow (2.0, (note - 69.0) / 12.0)); }

// Holds one state with its letters and sends each sample to the kernel for the state's model. The
// state's model may be changed between samples.
struct CorrectionRig
{
    std::unique_ptr<PitchCorrectionState> state = std::make_unique<PitchCorrectionState>();
    EffectSlotParameters p;
    double sampleRate = rate;
    // C sharp is outside the default C major scale, so a test that leaves it alone has something
    // to correct.
    float lastNoteHz = noteHz (61.0);

    explicit CorrectionRig (int model, double fs = rate) : sampleRate (fs)
    {
        preparePitchCorrectionState (*state, fs);
        state->model = model;
        p.type = InstrumentEffectType::PitchCorrection;
        p.model = model;
        p.a = 0.0f;   // key C
        p.b = 25.0f;  // Major
        p.c = 100.0f; // full strength
        p.i = 50.0f;
    }

    void step (float& left, float& right, float mix)
    {
        // The spectral kernel takes neither a note nor a sample rate in its call; its rate comes
        // from the prepare.
        if (state->model == 3)
            processPitchCorrectionSpectral (*state, left, right, p, mix);
        else
            processPitchCorrection (*state, left, right, p, mix, sampleRate, lastNoteHz);
    }

    std::vector<float> render (const std::vector<float>& input, float mix)
    {
        std::vector<float> out;
        for (float x : input)
        {
            // The right channel carries half the left so that the two differ, but only the left
            // one is returned.
            float l = x, r = 0.5f * x;
            step (l, r, mix);
            out.push_back (l);
        }
        return out;
    }

    // Each note-following model smooths its own correction, so the value must come from the active
    // model's part. Model 3 has none and would fall through to the natural one, so call this for
    // models 0 to 2 only.
    float smoothedCorrection() const
    {
        switch (state->model)
        {
            case 1: return state->hardTune.smoothedCorrection;
            case 2: return state->formantSafe.smoothedCorrection;
            default: return state->natural.smoothedCorrection;
        }
    }
};

std::vector<float> sine (double hz, int length, double fs = rate)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float> (std::sin (2.0 * pi * hz * static_cast<double> (i) / fs));
    return x;
}

// The correction the note-following models settle on, in semitones.
TEST (PitchCorrectionKernels, NoteFollowingModelsAimAtTheNearestScaleNote)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case
    {
        const char* name;
        float scale, strength, tolerance;
        double note;
        float expected;
    };
    const Case cases[] {
        { "C sharp in C major: 60 and 62 tie, the lower wins", 25.0f, 100.0f, 0.0f, 61.0, -1.0f },
        { "half strength", 25.0f, 50.0f, 0.0f, 61.0, -0.5f },
        { "tolerance of 45 cents is less than a semitone", 25.0f, 100.0f, 100.0f, 61.0, -1.0f },
        { "F sharp in C major: 65 and 67 tie", 25.0f, 100.0f, 0.0f, 66.0, -1.0f },
        { "a note in the scale", 25.0f, 100.0f, 0.0f, 64.0, 0.0f },
        { "chromatic never corrects", 0.0f, 100.0f, 0.0f, 61.0, 0.0f },
        { "no note", 25.0f, 100.0f, 0.0f, -1.0, 0.0f },
    };
    for (int model = 0; model < 3; ++model)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "model " << model << ": " << c.name);
            CorrectionRig rig (model);
            rig.p.b = c.scale;
            rig.p.c = c.strength;
            rig.p.d = 100.0f; // settle fast
            // Only models 0 and 1 are given the tolerance in letter e; model 2 runs that case as
            // plain full strength.
            rig.p.e = model == 2 ? 0.0f : c.tolerance;
            // A negative note in the table stands for no note, which the kernels see as 0 Hz.
            rig.lastNoteHz = c.note < 0.0 ? 0.0f : noteHz (c.note);
            // One second is more than 60 of the slowest time constant at speed 100 (15 ms), so the
            // correction has settled. The input level does not matter because the pitch comes from
            // the note.
            rig.render (std::vector<float> (48000, 0.1f), 1.0f);
            EXPECT_NEAR (rig.smoothedCorrection(), c.expected, 1.0e-3f);
        }
}

// Smoothing time constants by speed D: after one time constant the correction has moved
// 1 − 1/e of the way to −1.
TEST (PitchCorrectionKernels, CorrectionSmoothingTimes)
{
    struct Case { int model; float speed; double seconds; };
    const Case cases[] {
        { 0, 0.0f, 0.300 }, { 0, 100.0f, 0.015 }, { 1, 0.0f, 0.025 },
        { 1, 100.0f, 0.0005 }, { 2, 0.0f, 0.163 }, { 2, 100.0f, 0.003 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << " speed " << c.speed);
        CorrectionRig rig (c.model);
        rig.p.d = c.speed;
        // Rounding matters in the shortest case: 0.0005 s is 24 samples, and 23 would reach only
        // about 0.617 instead of 0.632, outside the tolerance.
        rig.render (std::vector<float> (static_cast<std::size_t> (std::lround (c.seconds * rate)), 0.1f), 1.0f);
        // The target is -1, so one time constant leaves the value at about -0.632.
        EXPECT_NEAR (rig.smoothedCorrection(), -(1.0 - std::exp (-1.0)), 0.01);
    }
}

// With nothing to correct, Natural and Hard Tune pass the input through the trim and the
// mix; Formant Safe keeps its vocoders running at 0 semitones, one frame late.
TEST (PitchCorrectionKernels, ChromaticScalePassesTheInput)
{
    juce::ScopedNoDenormals noDenormals;
    const auto input = sine (330.0, 4096);
    for (const float mix : { 1.0f, 0.4f })
    {
        for (const int model : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << "model " << model << " mix " << mix);
            CorrectionRig rig (model);
            // Scale letter 0 is chromatic, where the rig's C sharp is already a valid target.
            rig.p.b = 0.0f;
            rig.p.i = 80.0f;
            const auto out = rig.render (input, mix);
            // The trim runs from 0.65 to 1.35 and is 1 at the rig's default of 50; letter 80 gives
            // 1.21.
            const float trim = clampPercent (80.0f) * 0.01f * 0.7f + 0.65f;
            // The comparison is exact, so the expected value keeps this order of operations;
            // regrouping it could change the last bit.
            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (out[i], trim * input[i] * mix + (1.0f - mix) * input[i]) << i;
        }

        SCOPED_TRACE (testing::Message() << "Formant Safe, mix " << mix);
        CorrectionRig rig (2);
        rig.p.b = 0.0f;
        rig.p.e = 40.0f;
        rig.p.g = 100.0f;
        rig.p.h = 70.0f;
        const auto out = rig.render (input, mix);
        // A separate vocoder is fed in step with the kernel, using the settings these letters
        // should produce. Letter i stays at 50, so no trim enters the comparison.
        auto reference = std::make_unique<PhaseVocoder512>();
        reference->sampleRate = rate;
        reference->reset();
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const float wet = reference->pushSample (input[i], 0.0f, 0.7f, 0.12f, 0.6f, 0.4f, 24);
            // During the first frame the vocoder gives zeros, so the output is the dry share
            // alone.
            if (i < 512)
            {
                ASSERT_EQ (wet, 0.0f);
            }
            ASSERT_NEAR (out[i], wet * mix + (1.0f - mix) * input[i], 1.0e-5f) << i;
        }
    }
}

// The spectral corrector is silent for one 1024-sample frame, then at strength 0 gives the
// input back at its own pitch and level, a frame late.
TEST (PitchCorrectionKernels, SpectralCorrectionAtStrengthZeroResynthesises)
{
    juce::ScopedNoDenormals noDenormals;
    CorrectionRig rig (3);
    rig.p.c = 0.0f;
    const auto input = sine (523.0, 16384);
    const auto out = rig.render (input, 1.0f);
    EXPECT_TRUE (std::all_of (out.begin(), out.begin() + 1024, [] (float y) { return y == 0.0f; }));
    double worst = 0.0;
    // Starts four frames in, when the overlapping frames have filled, and compares with the input
    // 1024 samples earlier. The limit of 0.02 is 4 % of the tone's amplitude.
    for (std::size_t i = 4096; i < out.size(); ++i)
        worst = std::max (worst, static_cast<double> (std::abs (out[i] - input[i - 1024])));
    EXPECT_LT (worst, 0.02);
}

// The spectral corrector moves a sharp tone onto the scale: A 440 played 60 cents sharp
// in C major comes out at A.
TEST (PitchCorrectionKernels, SpectralCorrectionPullsATone)
{
    juce::ScopedNoDenormals noDenormals;
    CorrectionRig rig (3);
    // The tone is about 455.5 Hz, closer to A sharp than to A. A sharp is not in C major and B is
    // 140 cents away, so A is the nearest allowed note.
    const auto out = rig.render (sine (440.0 * std::pow (2.0, 0.6 / 12.0), 24000), 1.0f);
    // Drops the start-up and the time the correction needs to settle, leaving a third of a second
    // to measure.
    const std::vector<float> tail (out.begin() + 8000, out.end());
    EXPECT_NEAR (test::semitonesBetween (test::dominantFrequency (tail, rate, 300.0, 600.0), 440.0), 0.0, 0.1);
}

// Hard Tune holds its note from 69 until the first note and keeps it across model changes;
// only a prepare clears it.
TEST (PitchCorrectionKernels, HardTuneHeldNoteSurvivesModelChanges)
{
    CorrectionRig rig (1);
    EXPECT_FALSE (rig.state->hardTune.held);
    EXPECT_EQ (rig.state->hardTune.heldNote, 69.0f);
    rig.render (std::vector<float> (10, 0.1f), 1.0f);
    EXPECT_TRUE (rig.state->hardTune.held);
    // C sharp lies midway between 60 and 62, and the lower note wins.
    EXPECT_EQ (rig.state->hardTune.heldNote, 60.0f);

    // Only the state's copy changes, which is enough because step chooses the kernel from it.
    rig.state->model = 0;
    // Note 64 is in the scale, so Hard Tune would take it as its new held note if it ran here.
    rig.lastNoteHz = noteHz (64.0);
    rig.render (std::vector<float> (10, 0.1f), 1.0f);
    rig.state->model = 1;
    // Checked before model 1 processes another sample, so the value can only be the one kept from
    // before.
    EXPECT_EQ (rig.state->hardTune.heldNote, 60.0f);

    preparePitchCorrectionState (*rig.state, rate);
    EXPECT_FALSE (rig.state->hardTune.held);
    EXPECT_EQ (rig.state->hardTune.heldNote, 69.0f);
}

// Every model at extreme letters and rates stays finite and bounded, and a reset
// reproduces the fresh output.
TEST (PitchCorrectionKernels, ExtremesStayFiniteAndResetReproduces)
{
    juce::ScopedNoDenormals noDenormals;
    for (const double fs : { 8000.0, 192000.0 })
        for (int model = 0; model < 4; ++model)
            for (const float letter : { -1000.0f, 1000.0f, 37.0f })
            {
                SCOPED_TRACE (testing::Message() << fs << " Hz, model " << model << ", letters " << letter);
                CorrectionRig rig (model, fs);
                // Overwrites all the letters the constructor set as well. The values -1000 and
                // 1000 lie far outside the percent range and test the clamping; 37 is an ordinary
                // setting.
                for (float* l : { &rig.p.a, &rig.p.b, &rig.p.c, &rig.p.d, &rig.p.e, &rig.p.g, &rig.p.h, &rig.p.i })
                    *l = letter;
                std::vector<float> input (6000);
                // Alternates 700 loud samples with 800 at a twentieth of the level, so each render
                // holds four bursts with sudden jumps in level.
                for (std::size_t i = 0; i < input.size(); ++i)
                    input[i] = std::sin (0.37f * static_cast<float> (i)) * (i % 1500 < 700 ? 1.0f : 0.05f);
                const auto first = rig.render (input, 0.8f);
                for (float y : first)
                    ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 10.0f);
                resetPitchCorrectionState (*rig.state, fs);
                // The match must be exact, so any phase, buffer or smoothing value left over from
                // the first render would show.
                EXPECT_EQ (rig.render (input, 0.8f), first);
            }
}

} // namespace pitchCorrectionKernelsTest
} // namespace
} // namespace zarvo
