/*
 * Runs the octaver kernels sample by sample and checks their output and inner state against values
 * worked out in the tests. A rig owns one state and one set of slot letters; a test sets the
 * letters, pushes samples through the rig, then measures pitch, level or state fields. State
 * carries over from sample to sample, so nearly all cases build a fresh rig. Models 0, 1 and 3
 * take their pitch from the input, while model 2 takes it from the last note's frequency, which
 * the rig supplies.
 */
#include "effects/kernels/pitch/OctaverKernels.h"

#include "PitchTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace octaverKernelsTest
{

constexpr double rate = 44100.0;
constexpr double pi = 3.141592653589793;

// Couples one kernel state with the letters that drive it. The model number is stored in both the
// state and the parameters, and run picks the kernel from the state's copy, so the two must agree.
struct OctaverRig
{
    std::unique_ptr<OctaverState> state = std::make_unique<OctaverState>();
    EffectSlotParameters p;
    // Read by model 2 only. A value of 0 means that no note has been played.
    float lastNoteHz = 440.0f;

    explicit OctaverRig (int model)
    {
        prepareOctaverState (*state, rate);
        state->model = model;
        p.type = InstrumentEffectType::Octaver;
        p.model = model;
        p.i = 50.0f;
    }

    void run (float& left, float& right, float mix)
    {
        // Model 2 has its own entry point because it needs the note frequency as well. Both
        // kernels work in place, so left and right hold the output afterwards.
        if (state->model == 2)
            processSynthOctaver (*state, left, right, p, mix, rate, lastNoteHz);
        else
            processOctaver (*state, left, right, p, mix, rate);
    }

    // Renders `samples` of a mono input at mix 1 and keeps the left output after `skip`.
    std::vector<float> render (const std::function<float (int)>& input, int samples, int skip)
    {
        // Flushes denormals to zero for the whole render, so that decaying filter and envelope
        // tails do not slow it down.
        juce::ScopedNoDenormals noDenormals;
        std::vector<float> out;
        for (int i = 0; i < samples; ++i)
        {
            float l = input (i), r = l;
            run (l, r, 1.0f);
            if (i >= skip)
                out.push_back (l);
        }
        return out;
    }
};

std::function<float (int)> sine (double hz, float amplitude)
{
    // Captures by value because the returned function outlives the parameters. The phase is
    // computed from the sample index in double, so no rounding error builds up over long renders.
    return [hz, amplitude] (int i) { return amplitude * static_cast<float> (std::sin (2.0 * pi * hz * i / rate)); };
}

std::function<float (int)> constant (float value)
{
    return [value] (int) { return value; };
}

//==============================================================================
TEST (OctaverKernels, ClassicDividerHalvesAndQuartersA110HzTone)
{
    // Letter a gives 110 / 2 = 55 Hz and letter b gives 110 / 4 = 27.5 Hz.
    struct Case { float a, b; double expectedHz; };
    for (const Case c : { Case { 100, 0, 55.0 }, Case { 0, 100, 27.5 } })
    {
        OctaverRig rig (0);
        rig.p.a = c.a;
        rig.p.b = c.b;
        rig.p.d = 100.0f;
        // Three seconds less the first half second leaves 110250 samples, about 68 cycles of the
        // 27.5 Hz tone, enough to resolve 0.1 Hz.
        const auto out = rig.render (sine (110.0, 0.5f), 3 * 44100, 22050);
        EXPECT_NEAR (test::zeroCrossingFrequency (out, rate), c.expectedHz, 0.1) << c.a << " " << c.b;
    }
}

// On the plateaus of the divided square the output settles at the shaped envelope.
TEST (OctaverKernels, ClassicDividerDriveShapesTheEnvelopeScaledSquare)
{
    for (const float driveLetter : { 0.0f, 100.0f })
    {
        OctaverRig rig (0);
        rig.p.a = 100.0f;
        rig.p.d = 100.0f;
        rig.p.e = driveLetter;
        rig.p.h = 100.0f;
        // Repeats the kernel's mapping from letter to drive: 0 gives 1 and 100 gives 4.
        const float drive = driveLetter * 0.01f * 3.0f + 1.0f;
        const auto& s = rig.state->classicDivider;
        bool lastFlip = false;
        int steady = 0, checked = 0;
        for (int i = 0; i < 20000; ++i)
        {
            float l = 0.5f * static_cast<float> (std::sin (2.0 * pi * 110.0 * i / rate)), r = l;
            rig.run (l, r, 1.0f);
            // Counts the samples since the flip-flop last changed. It flips once per input cycle,
            // about every 401 samples, and the first 41 after a flip are left out because the
            // output is still moving to its new level.
            steady = s.flipFlop1 == lastFlip ? steady + 1 : 0;
            lastFlip = s.flipFlop1;
            if (i > 5000 && steady > 40)
            {
                const float sub = s.envelope * (s.flipFlop1 ? 1.0f : -1.0f);
                // Dividing by tanh (drive) keeps a full-scale square at 1 whatever the drive. An
                // envelope of 0.5 would give about 0.607 at drive 1 and 0.965 at drive 4.
                ASSERT_NEAR (l, std::tanh (sub * drive) / std::tanh (drive), 1.0e-3f) << "drive " << drive << " sample " << i;
                ++checked;
            }
        }
        // Without this the test would pass even if no plateau were ever reached. About 13000
        // samples should qualify.
        EXPECT_GT (checked, 5000);
    }
}

TEST (OctaverKernels, ClassicDividerGateSilencesQuietInput)
{
    // At gate 100 the threshold lies between the amplitudes 0.04 and 0.08; at gate 0 even 0.04
    // gets through.
    struct Case { float gate, amplitude; bool silent; };
    for (const Case c : { Case { 100, 0.04f, true }, Case { 100, 0.08f, false }, Case { 0, 0.04f, false } })
    {
        OctaverRig rig (0);
        rig.p.a = rig.p.b = 100.0f;
        rig.p.g = c.gate;
        rig.p.h = 100.0f;
        // Nothing is skipped, so a silent case must be exactly zero from its first sample, while
        // one non-zero sample is enough to make a case audible.
        const auto out = rig.render (sine (110.0, c.amplitude), 44100, 0);
        bool allZero = true;
        for (float y : out)
            allZero = allZero && y == 0.0f;
        EXPECT_EQ (allZero, c.silent) << c.gate << " " << c.amplitude;
    }
}

//==============================================================================
TEST (OctaverKernels, PolyphonicLevelsDryReinforcementAndWidth)
{
    // No level at all: only the dry share remains.
    {
        OctaverRig rig (1);
        rig.p.h = 100.0f;
        for (int i = 0; i < 2000; ++i)
        {
            const float inLeft = std::sin (0.03f * i), inRight = std::cos (0.05f * i);
            float l = inLeft, r = inRight;
            rig.run (l, r, 0.6f);
            // Exact equality holds only if the wet part is exactly zero, so even a tiny leak from
            // a voice at level 0 fails here.
            ASSERT_EQ (l, (1.0f - 0.6f) * inLeft);
            ASSERT_EQ (r, (1.0f - 0.6f) * inRight);
        }
    }
    // Dry reinforcement only: the dry signal through the tone filter.
    {
        OctaverRig rig (1);
        rig.p.g = 100.0f;
        rig.p.h = 30.0f;
        // Memory of the test's own copy of the tone filter. It must advance exactly once per
        // sample to stay in step with the kernel, and one copy serves both channels because they
        // get the same input.
        float tone = 0.0f;
        // Letter h runs the corner exponentially from 1200 Hz at 0 to 18000 Hz at 100; 30 gives
        // 1200 * 15^0.3, about 2704 Hz.
        const float corner = 1200.0f * std::pow (15.0f, 30.0f * 0.01f);
        for (int i = 0; i < 2000; ++i)
        {
            const float in = std::sin (0.03f * i);
            float l = in, r = in;
            rig.run (l, r, 0.6f);
            const float expected = onePoleLowPass (tone, in, corner, rate) * 0.6f + 0.4f * in;
            ASSERT_NEAR (l, expected, 1.0e-6f) << i;
            ASSERT_NEAR (r, expected, 1.0e-6f) << i;
        }
    }
    // A pure side input comes out at the width gain.
    struct Case { float e, sideGain; };
    // Letter e scales the side signal linearly up to 1.5, so the 0.4 input should peak at 0, 0.3
    // and 0.6.
    for (const Case c : { Case { 0, 0.0f }, Case { 50, 0.75f }, Case { 100, 1.5f } })
    {
        OctaverRig rig (1);
        rig.p.g = 100.0f;
        rig.p.h = 100.0f;
        rig.p.e = c.e;
        float peak = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            const float in = 0.4f * static_cast<float> (std::sin (2.0 * pi * 200.0 * i / rate));
            // Opposite channels cancel in the mid signal, which leaves only the side path to
            // measure.
            float l = in, r = -in;
            rig.run (l, r, 1.0f);
            EXPECT_NEAR (l, -r, 1.0e-6f);
            // The first 10000 samples are ignored so that the start-up of the filters cannot set
            // the peak.
            if (i > 10000)
                peak = std::max (peak, std::abs (l));
        }
        EXPECT_NEAR (peak, 0.4f * c.sideGain, 0.004f) << c.e;
    }
}

TEST (OctaverKernels, PolyphonicVoicesShiftByOctaves)
{
    // A 200 ms window puts the two taps 4408 samples apart; this tone reads in phase in both.
    // (Taps travel W − 4 of every W samples, so short windows land slightly sharp.)
    const double toneHz = rate * 34.0 / ((200.0 * 44.1 - 4.0) / 2.0);
    // The tone is about 340.2 Hz, with 34 whole cycles between the taps, so the voices should land
    // near 170, 680 and 85 Hz, all inside the 70 to 800 Hz search below.
    struct Case { float a, b, c; double semitones; };
    for (const Case c : { Case { 100, 0, 0, -12.0 }, Case { 0, 100, 0, 12.0 }, Case { 0, 0, 100, -24.0 } })
    {
        OctaverRig rig (1);
        rig.p.a = c.a;
        rig.p.b = c.b;
        rig.p.c = c.c;
        rig.p.d = 100.0f;
        rig.p.h = 100.0f;
        // Keeps the last 16384 of 49152 samples, long after the 8820-sample window has filled.
        const auto out = rig.render (sine (toneHz, 0.5f), 16384 * 3, 16384 * 2);
        EXPECT_NEAR (test::semitonesBetween (test::dominantFrequency (out, rate, 70.0, 800.0), toneHz), c.semitones, 0.05)
            << c.semitones;
    }
}

//==============================================================================
TEST (OctaverKernels, OctaverWaveShapes)
{
    struct Case { int shape; double phase; float value; };
    // Shape 2 is already high at phase 0, and shape 3 rises from -1 at phase 0 through 0 at pi.
    // The last two cases are out of range: -1 must act as shape 0, since at pi / 6 no other shape
    // gives 0.5, and 7 must not reach shape 3, which would give -0.5 at pi / 2.
    const Case cases[] {
        { 0, pi / 2, 1.0f },  { 0, pi / 6, 0.5f }, { 1, pi / 2, 1.0f }, { 1, pi / 4, 0.5f }, { 1, 3 * pi / 2, -1.0f },
        { 2, 0.1, 1.0f },     { 2, pi + 0.1, -1.0f }, { 2, 0.0, 1.0f }, { 3, 0.0, -1.0f }, { 3, pi, 0.0f },
        { 3, 1.5 * pi, 0.5f }, { 7, pi / 2, 1.0f }, { -1, pi / 6, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (octaverWave (c.shape, c.phase), c.value, 1.0e-6f) << c.shape << " " << c.phase;
}

TEST (OctaverKernels, SynthOctaverFollowsTheLastNote)
{
    // No note: only the dry share, and the oscillators do not move.
    {
        OctaverRig rig (2);
        rig.p.a = 100.0f;
        rig.lastNoteHz = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            // The channels differ in level and sign, so a swap or a blend of the two would show.
            float l = 0.5f, r = -0.25f;
            rig.run (l, r, 0.6f);
            ASSERT_EQ (l, 0.5f * (1.0f - 0.6f));
            ASSERT_EQ (r, -0.25f * (1.0f - 0.6f));
        }
        const auto& s = rig.state->synthOctaver;
        // The envelope must still be 0 although the input was not, which shows that the kernel
        // leaves its whole path untouched while there is no note.
        EXPECT_TRUE (s.glidedHz == 0.0f && s.phaseDown1 == 0.0 && s.envelope == 0.0f && s.toneLeft == 0.0f);
    }
    // The first note starts at its pitch; the next one glides.
    {
        OctaverRig rig (2);
        rig.p.e = 100.0f;
        float l = 0.5f, r = 0.5f;
        rig.run (l, r, 1.0f);
        // The pitch has to jump straight to 440 rather than glide up from 0.
        EXPECT_EQ (rig.state->synthOctaver.glidedHz, 440.0f);
        rig.lastNoteHz = 880.0f;
        rig.run (l, r, 1.0f);
        EXPECT_GT (rig.state->synthOctaver.glidedHz, 440.0f);
        // One sample may cover only a small part of the 440 Hz step. The second call is fed the
        // first call's output, which does not matter because only the glide is checked.
        EXPECT_LT (rig.state->synthOctaver.glidedHz, 450.0f);
    }
    // Each oscillator at its octave.
    struct Case { float a, b, c; double expectedHz; };
    // From the rig's default note of 440 Hz, a is one octave down, b two octaves down and c one
    // octave up.
    for (const Case c : { Case { 100, 0, 0, 220.0 }, Case { 0, 100, 0, 110.0 }, Case { 0, 0, 100, 880.0 } })
    {
        OctaverRig rig (2);
        rig.p.a = c.a;
        rig.p.b = c.b;
        rig.p.c = c.c;
        rig.p.h = 100.0f;
        // A constant input has no pitch of its own, so the measured frequency can come only from
        // the oscillators.
        const auto out = rig.render (constant (0.5f), 44100, 4410);
        EXPECT_NEAR (test::zeroCrossingFrequency (out, rate), c.expectedHz, c.expectedHz * 0.002) << c.expectedHz;
    }
}

TEST (OctaverKernels, SynthOctaverWaveLetterPicksTheShape)
{
    // Share of samples within 5 % of full level: high for a square, low for a sine or saw.
    struct Case { float d; double minShare, maxShare; };
    // A sine spends about 0.20 of its time at or above 0.95 in magnitude, a saw 0.05 and a square
    // all of it, so the limits leave room for filtering.
    for (const Case c : { Case { 0, 0.0, 0.3 }, Case { 50, 0.9, 1.0 }, Case { 100, 0.0, 0.2 } })
    {
        OctaverRig rig (2);
        rig.p.a = 100.0f;
        rig.p.d = c.d;
        rig.p.h = 100.0f;
        const auto out = rig.render (constant (0.5f), 44100, 4410);
        int full = 0;
        for (float y : out)
            full += std::abs (y) >= 0.95f ? 1 : 0;
        const double share = full / static_cast<double> (out.size());
        EXPECT_GE (share, c.minShare) << c.d;
        EXPECT_LE (share, c.maxShare) << c.d;
    }
}

//==============================================================================
TEST (OctaverKernels, VintageTrackerStartsAt110HzUntilAPeriodIsMeasured)
{
    // Half and a quarter of the 110 Hz start value.
    struct Case { float a, b; double expectedHz; };
    for (const Case c : { Case { 100, 0, 55.0 }, Case { 0, 100, 27.5 } })
    {
        OctaverRig rig (3);
        rig.p.a = c.a;
        rig.p.b = c.b;
        // A steady input never crosses zero after its first sample.
        const auto out = rig.render (constant (0.5f), 2 * 44100, 4410);
        EXPECT_NEAR (test::zeroCrossingFrequency (out, rate), c.expectedHz, c.expectedHz * 0.002) << c.expectedHz;
        // Exact equality shows that no measured period has replaced the start value.
        EXPECT_EQ (rig.state->vintageTracker.detectedHz, 110.0f);
    }
}

TEST (OctaverKernels, VintageTrackerAcceptsOnlyPlausiblePeriods)
{
    // The two rejected tones use equal limits, so the detected pitch must still be exactly 110.
    struct Case { double toneHz; float trackingLetter; double low, high; };
    const Case cases[] {
        { 220.0, 0.0f, 218.0, 222.0 },
        { 20.0, 0.0f, 110.0, 110.0 },   // below 25 Hz: kept at the start value
        { 4000.0, 100.0f, 110.0, 110.0 }, // above 3 kHz
    };
    for (const auto& c : cases)
    {
        OctaverRig rig (3);
        rig.p.a = 100.0f;
        rig.p.c = c.trackingLetter;
        // Skipping as many samples as are rendered returns an empty vector; the call is made only
        // for the state it leaves behind.
        rig.render (sine (c.toneHz, 0.5f), 44100, 44100);
        const float detected = rig.state->vintageTracker.detectedHz;
        EXPECT_GE (detected, c.low) << c.toneHz;
        EXPECT_LE (detected, c.high) << c.toneHz;
    }

    // Crossings every 4 samples are ignored without resetting the count, so every second one
    // is counted: the counter returns to 0 every 8 samples, not every 4.
    OctaverRig rig (3);
    rig.p.c = 100.0f;
    int resets = 0;
    for (int i = 0; i < 8000; ++i)
    {
        float l = (i % 4) < 2 ? 0.5f : -0.5f, r = l;
        rig.run (l, r, 1.0f);
        // Counting over the last 4000 samples gives 4000 / 8 = 500 resets; a reset at each
        // crossing would give 1000.
        if (i >= 4000 && rig.state->vintageTracker.crossingCounter == 0)
            ++resets;
    }
    EXPECT_EQ (resets, 500);
}

TEST (OctaverKernels, VintageTrackerDriftTargetsFollowTheInstability)
{
    // The interval between new targets is not a whole number of samples, so the gaps fall on two
    // neighbouring counts. Letter e at 100 makes the targets change almost seven times as often.
    struct Case { float e; int shortest, longest; };
    for (const Case c : { Case { 0, 1428, 1429 }, Case { 100, 212, 213 } })
    {
        OctaverRig rig (3);
        rig.p.e = c.e;
        // A change in the generator's state marks the sample on which a new target was drawn.
        std::uint32_t lastRandom = rig.state->vintageTracker.random;
        int lastChange = -1, shortest = 1 << 30, longest = 0, changes = 0;
        for (int i = 0; i < 60000; ++i)
        {
            float l = 0.1f, r = 0.1f;
            rig.run (l, r, 1.0f);
            const auto& s = rig.state->vintageTracker;
            if (s.random != lastRandom)
            {
                // The first change only sets the starting point, as the stretch before it is not a
                // gap between two draws.
                if (lastChange >= 0)
                {
                    shortest = std::min (shortest, i - lastChange);
                    longest = std::max (longest, i - lastChange);
                }
                lastChange = i;
                lastRandom = s.random;
                ++changes;
                ASSERT_TRUE (s.driftTarget >= -1.0f && s.driftTarget <= 1.0f);
            }
        }
        // About 42 changes are expected at letter 0, so both gap lengths have a chance to occur.
        EXPECT_GT (changes, 10);
        EXPECT_EQ (shortest, c.shortest) << c.e;
        EXPECT_EQ (longest, c.longest) << c.e;
    }
}

//==============================================================================
TEST (OctaverKernels, ResetReproducesTheFreshOutput)
{
    for (int model = 0; model < 4; ++model)
    {
        auto render = [] (OctaverRig& rig)
        {
            std::vector<float> out;
            for (int i = 0; i < 6000; ++i)
            {
                float l = 0.6f * std::sin (0.031f * i), r = 0.5f * std::sin (0.017f * i);
                // Integer division steps the note through 110, 220 and 330 Hz every 2000 samples,
                // which keeps model 2 gliding.
                rig.lastNoteHz = 110.0f * static_cast<float> (1 + i / 2000);
                rig.run (l, r, 0.7f);
                out.push_back (l);
                out.push_back (r);
            }
            return out;
        };
        auto setLetters = [] (OctaverRig& rig)
        {
            // Levels above 0 and mid-range settings keep the voices, filters and drift running, so
            // state that a reset misses can reach the output.
            rig.p.a = 80.0f; rig.p.b = 30.0f; rig.p.c = 70.0f; rig.p.d = 40.0f;
            rig.p.e = 60.0f; rig.p.g = 40.0f; rig.p.h = 30.0f;
        };
        OctaverRig fresh (model), used (model);
        setLetters (fresh);
        setLetters (used);
        const auto expected = render (fresh);
        // The output is dropped; this pass only leaves the state dirty.
        render (used);
        resetOctaverState (*used.state, rate);
        // The comparison is exact, so the random generator must return to its seed as well, or
        // model 3 would drift differently. The rig does not set the model again, so the replay
        // relies on the reset keeping it.
        EXPECT_EQ (render (used), expected) << "model " << model;
    }
}

} // namespace octaverKernelsTest
} // namespace
} // namespace zarvo
