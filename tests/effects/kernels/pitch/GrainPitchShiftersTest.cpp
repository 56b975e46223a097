/*
 * Tests the pitch shifters that read a delay line or ring through several moving taps. One group
 * measures the pitch of a shifted sine, another pins down limits such as ignored small shifts,
 * capped windows and buffer lengths, and a third demands that the passes handling several voices
 * at once equal the voice-by-voice calls bit for bit. In the comparisons two identically prepared
 * states get the same input and controls, and their phases are compared along with the audio,
 * because a small phase error might not be heard at once. The order of write, read and advance
 * within a sample matters throughout.
 */
#include "effects/kernels/pitch/GrainPitchShifters.h"

#include "PitchTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace zarvo
{
namespace
{
namespace grainPitchShiftersTest
{

constexpr double rate = 44100.0;

// One shifter member driven one stereo sample at a time with a fixed shift.
using ShiftRenderer = std::function<float (float input, float shift)>;

// Lets one test body drive shifters with different interfaces. Calling make() builds a new,
// prepared state, so no audio or phase leaks from one shift to the next.
struct ShifterCase
{
    const char* name;
    double tapSpacing; // samples between neighbouring taps
    std::function<ShiftRenderer()> make;
};

// The spacings hold at 44.1 kHz for the settings used in each entry. A 60 ms window is 2646
// samples, and a quarter of it is 661.5. For the varispeed voice, 100 ms is 4410 samples, and two
// taps half a window apart give (4410 - 4) / 2 = 2203.
const ShifterCase shifterCases[] {
    { "granular", 661.5, []
      {
          // Held by shared_ptr because std::function needs a copyable callable: copies of the
          // renderer then go on using one state, which lives as long as any of them.
          auto s = std::make_shared<GranularShiftState>();
          s->prepare (rate);
          return ShiftRenderer ([s] (float x, float shift)
          {
              float l = 0.0f, r = 0.0f;
              int count = 0;
              // The new sample goes in first, the voice reads relative to it, and only then does
              // the ring move on. Advancing before the read would shift the delays by a sample.
              s->write (x, x);
              s->addVoice (l, r, count, shift, s->upPhase, 60.0);
              s->advance();
              return l;
          });
      } },
    { "harmony", 661.5, []
      {
          auto s = std::make_shared<HarmonyVoiceState>();
          s->prepare (rate);
          return ShiftRenderer ([s] (float x, float shift)
          {
              float l = 0.0f, r = 0.0f;
              // readShifted() only reads, so the caller stores the sample beforehand and moves the
              // write position, wrapped to the ring length, afterwards.
              s->left[static_cast<std::size_t> (s->writePosition)] = x;
              s->right[static_cast<std::size_t> (s->writePosition)] = x;
              s->readShifted (shift, s->phase1, 60.0, l, r);
              s->writePosition = (s->writePosition + 1) % static_cast<int> (s->left.size());
              return l;
          });
      } },
    { "correction", 661.5, []
      {
          auto s = std::make_shared<CorrectionShifterState>();
          s->prepare (rate);
          return ShiftRenderer ([s] (float x, float shift)
          {
              float l = 0.0f, r = 0.0f;
              // process() writes, reads and advances by itself. The skew of 50 is the neutral
              // setting, at which both channels read alike.
              s->process (x, x, shift, 40.0f, 50.0f, l, r);
              return l;
          });
      } },
    { "varispeed", 2203.0, []
      {
          auto s = std::make_shared<VarispeedShiftState>();
          s->prepare (rate);
          return ShiftRenderer ([s] (float x, float shift)
          {
              float l = 0.0f, r = 0.0f;
              int count = 0;
              s->left.push (x);
              s->right.push (x);
              // Neutral values for the rest: a rate factor of 1 means no wow, the skew is 0 and
              // the exponent is 1.
              s->addVoice (shift, s->upPhase, 100.0, 1.0, 0.0, 1.0, l, r, count);
              return l;
          });
      } },
    { "octave voice", (68.0 * 44.1 - 4.0) / 2.0, []
      {
          auto s = std::make_shared<OctaveShifterVoice>();
          s->prepare (rate);
          return ShiftRenderer ([s] (float x, float shift)
          {
              float l = 0.0f, r = 0.0f;
              s->process (x, x, shift, 20.0f, l, r);
              return l;
          });
      } },
};

// The tone is chosen near 330 Hz so that neighbouring taps read it in phase: the shifted
// tone is then clean and its pitch exact, whatever the crossfade.
TEST (GrainPitchShifters, ShiftASineByTheAskedInterval)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : shifterCases)
        for (const float shift : { 12.0f, -12.0f, 7.0f })
        {
            // Rounds to a whole number of tone cycles per tap spacing. For 661.5 samples, 330 Hz
            // gives 4.95 cycles, rounded to 5, so the tone becomes 333.33 Hz; for 2203 samples it
            // is 16 cycles and 320.29 Hz.
            const double toneHz = rate * std::round (330.0 * c.tapSpacing / rate) / c.tapSpacing;
            auto render = c.make();
            std::vector<float> out;
            for (int i = 0; i < 3 * 16384; ++i)
            {
                const float y = render (0.5f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * toneHz * i / rate)), shift);
                // The first 16384 samples let the line fill and are left out, which leaves 32768
                // for the pitch measurement.
                if (i >= 16384)
                    out.push_back (y);
            }
            const double expected = toneHz * std::pow (2.0, shift / 12.0);
            // The search range of 100 to 1000 Hz has room for all the results: a 333.33 Hz tone
            // lands at 166.67, 499.4 or 666.67 Hz.
            const double measured = test::dominantFrequency (out, rate, 100.0, 1000.0);
            EXPECT_NEAR (test::semitonesBetween (measured, expected), 0.0, 0.05) << c.name << " shift " << shift;
        }
}

TEST (GrainPitchShifters, SmallShiftsPassOrSkip)
{
    GranularShiftState granular;
    granular.prepare (rate);
    // 3000 samples are more than the 2646 of a 60 ms window, so the taps find signal wherever they
    // read.
    for (int i = 0; i < 3000; ++i)
    {
        granular.write (std::sin (0.1f * i), 1.0f);
        granular.advance();
    }
    granular.write (0.3f, 0.7f);
    struct Case { float shift; int expectedCount; };
    // The limit lies between 0.04 and 0.06 semitones in either direction; below it the voice is
    // skipped and isn't counted.
    for (const Case c : { Case { 0.04f, 2 }, Case { -0.04f, 2 }, Case { 0.06f, 3 }, Case { -0.06f, 3 } })
    {
        // Starting from 1, 1, a count of 2 and a phase of 0.25 shows whether a skipped voice
        // really leaves everything alone, and whether an active one adds to the count instead of
        // setting it.
        float l = 1.0f, r = 1.0f;
        int count = 2;
        double phase = 0.25;
        granular.addVoice (l, r, count, c.shift, phase, 60.0);
        EXPECT_EQ (count, c.expectedCount) << c.shift;
        if (c.expectedCount == 2)
            EXPECT_TRUE (l == 1.0f && r == 1.0f && phase == 0.25) << c.shift;
        else
            EXPECT_TRUE (l != 1.0f && r != 1.0f && phase != 0.25) << c.shift;
    }

    HarmonyVoiceState harmony;
    harmony.prepare (rate);
    CorrectionShifterState correction;
    correction.prepare (rate);
    float previousLeft = 0.0f, previousRight = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        const float inLeft = std::sin (0.07f * i), inRight = std::cos (0.11f * i);
        harmony.left[static_cast<std::size_t> (harmony.writePosition)] = inLeft;
        harmony.right[static_cast<std::size_t> (harmony.writePosition)] = inRight;
        float l = 0.0f, r = 0.0f;
        harmony.readShifted (0.0005f, harmony.phase1, 60.0, l, r);
        // For a negligible shift the harmony voice returns the sample before the newest one,
        // unchanged. The first pass expects 0 because the ring is empty after prepare().
        ASSERT_TRUE (l == previousLeft && r == previousRight) << "harmony, sample " << i;
        harmony.writePosition = (harmony.writePosition + 1) % static_cast<int> (harmony.left.size());
        previousLeft = inLeft;
        previousRight = inRight;

        // Here the input comes back in the same sample, even with the skew at 0. l and r still
        // hold the harmony output, so the check also shows that process() overwrites them.
        correction.process (inLeft, inRight, 0.0005f, 50.0f, 0.0f, l, r);
        ASSERT_TRUE (l == inLeft && r == inRight) << "correction, sample " << i;
    }
    EXPECT_EQ (correction.writePosition, 300); // the pass-through still advances

    // Delays outside the ring are held inside it.
    const float oldest = harmony.readDelayed (harmony.left, static_cast<double> (harmony.left.size()) - 4.0);
    EXPECT_EQ (harmony.readDelayed (harmony.left, 1.0e12), oldest);
    // A NaN delay has to read like a delay of 0. NaN never equals itself, so this would also fail
    // if the NaN reached the output.
    EXPECT_EQ (harmony.readDelayed (harmony.left, std::nan ("")), harmony.readDelayed (harmony.left, 0.0));
}

TEST (GrainPitchShifters, CorrectionSkewMovesOnlyTheRightTaps)
{
    // Both channels get the same sine, so a difference can only come from the skew: none at 50,
    // some at either end.
    for (const float skew : { 50.0f, 100.0f, 0.0f })
    {
        CorrectionShifterState s;
        s.prepare (rate);
        bool channelsDiffer = false;
        for (int i = 0; i < 4000; ++i)
        {
            const float x = std::sin (0.05f * i);
            float l = 0.0f, r = 0.0f;
            s.process (x, x, 5.0f, 50.0f, skew, l, r);
            // Gathered over the whole run because single samples can agree by chance, as they do
            // while the ring is still empty.
            channelsDiffer = channelsDiffer || l != r;
        }
        EXPECT_EQ (channelsDiffer, skew != 50.0f) << skew;
    }
}

TEST (GrainPitchShifters, LongWindowsAreCappedByTheRing)
{
    // Three semitones up is a ratio of about 1.1892. To read that fast, a tap's delay shrinks by
    // 0.1892 samples per sample, so the phase falls by that amount divided by the window length.
    const double ratio = std::pow (2.0, 3.0 / 12.0);
    GranularShiftState granular;
    granular.prepare (rate);
    double phase = 0.5;
    float l = 0.0f, r = 0.0f;
    int count = 0;
    granular.addVoice (l, r, count, 3.0f, phase, 1000.0);
    // 1000 ms would be 44100 samples, but the ring has 7056, so the window stops at 7052 and the
    // phase moves by about -2.68e-5. The ring is silent here; only the step reveals the window in
    // use.
    EXPECT_DOUBLE_EQ (phase, 0.5 + (1.0 - ratio) / (7056.0 - 4.0));

    HarmonyVoiceState harmony;
    harmony.prepare (rate);
    phase = 0.5;
    harmony.readShifted (3.0f, phase, 1000.0, l, r);
    EXPECT_DOUBLE_EQ (phase, 0.5 + (1.0 - ratio) / (7938.0 - 4.0));
    phase = 0.5;
    // 60 ms is 2646 samples and fits in the ring, so the step is larger, about -7.15e-5.
    harmony.readShifted (3.0f, phase, 60.0, l, r); // uncapped
    EXPECT_DOUBLE_EQ (phase, 0.5 + (1.0 - ratio) / (60.0 * rate * 0.001));
}

// The two-tap voices read their lines as the shared delay line does, at the window position
// P = frac(q) × (W − 4) + 2 held to 1 .. N − 4.
TEST (GrainPitchShifters, TwoTapReadsMatchTheDelayLine)
{
    DelayLine line;
    line.setSize (300, rate);
    // 1000 pushes into a line of 300 wrap it more than three times, so the reads don't depend on a
    // freshly filled line.
    for (int i = 0; i < 1000; ++i)
        line.push (std::sin (0.37f * i) + 0.1f * std::cos (1.3f * i));

    struct Case { double fraction, window, position; };
    // Traced for -0.25 and a window of 100: the fraction wraps to 0.75, and 0.75 × 96 + 2 = 74.
    // For 0.9 and 1000 the formula gives 898.4, held to 296; for 0.9 and 2 it gives 0.2, held to
    // 1.
    const Case cases[] {
        { 0.0, 100.0, 2.0 },   { 0.25, 100.0, 26.0 }, { 0.999, 200.0, 197.804 },
        { 1.5, 100.0, 50.0 },  { -0.25, 100.0, 74.0 }, { 0.9, 1000.0, 296.0 }, // capped at N − 4
        { 0.9, 2.0, 1.0 },     // below 1
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (OctaveShifterVoice::readTap (line, c.fraction, c.window), line.readCubicSamples (c.position), 1.0e-6f)
            << c.fraction << " " << c.window;
        // The two voice types have to agree exactly, whereas the delay line's own read may differ
        // by rounding.
        EXPECT_EQ (VarispeedShiftState::readTap (line, c.fraction, c.window), OctaveShifterVoice::readTap (line, c.fraction, c.window));
    }
}

// Running several octave voices in one pass gives each voice's own process() output bit for
// bit, through window changes, line wraps and a voice whose line is out of step.
TEST (GrainPitchShifters, OctaveVoicesInOnePassMatchOneByOne)
{
    struct Case { const char* name; double rate; float windowFrom, windowTo; bool offsetOne; };
    const Case cases[] {
        { "short window", 44100.0, 0.0f, 0.0f, false },
        { "moving window", 48000.0, 100.0f, 20.0f, false },
        { "low rate", 8000.0, 60.0f, 60.0f, false },
        { "one voice out of step", 44100.0, 40.0f, 70.0f, true },
    };
    static constexpr float shifts[] { -12.0f, 12.0f, -24.0f };
    for (const auto& c : cases)
    {
        OctaveShifterVoice single[3], joint[3];
        for (int v = 0; v < 3; ++v)
        {
            single[v].prepare (c.rate);
            joint[v].prepare (c.rate);
        }
        // One extra sample puts the third voice's line and phase ahead of the other two, so a pass
        // that took one write position for all of them would fail. Both copies get it and so still
        // match each other.
        if (c.offsetOne)
        {
            float l = 0.0f, r = 0.0f;
            single[2].process (0.5f, -0.5f, shifts[2], c.windowFrom, l, r);
            joint[2].process (0.5f, -0.5f, shifts[2], c.windowFrom, l, r);
        }
        OctaveShifterVoice* const voices[] { &joint[0], &joint[1], &joint[2] };
        // At 44.1 kHz the line has 15450 samples, which makes 31000 steps.
        const int samples = 2 * static_cast<int> (joint[0].left.samples.size()) + 100; // wraps the lines twice
        for (int i = 0; i < samples; ++i)
        {
            const float window = c.windowFrom + (c.windowTo - c.windowFrom) * static_cast<float> (i) / static_cast<float> (samples);
            const float inLeft = std::sin (0.013f * static_cast<float> (i)), inRight = 0.7f * std::cos (0.031f * static_cast<float> (i));
            // Left unset, so the joint pass has to assign its outputs and can't merely add to
            // them.
            float jointLeft[3], jointRight[3];
            processOctaveShifterVoices (voices, shifts, 3, inLeft, inRight, window, jointLeft, jointRight);
            for (int v = 0; v < 3; ++v)
            {
                float l = 0.0f, r = 0.0f;
                single[v].process (inLeft, inRight, shifts[v], window, l, r);
                ASSERT_EQ (jointLeft[v], l) << c.name << " voice " << v << " sample " << i;
                ASSERT_EQ (jointRight[v], r) << c.name << " voice " << v << " sample " << i;
                // A phase that drifts by a rounding step may not show in the audio yet, so it is
                // compared exactly on each sample.
                ASSERT_EQ (joint[v].phase, single[v].phase) << c.name << " voice " << v << " sample " << i;
            }
        }
    }
}

// Both varispeed voices in one pass give what addVoice gives voice by voice, bit for bit:
// with and without skew, through wow, window and exponent changes, a voice switching off and
// on, the lines wrapping twice and reads next to the lines' ends, and lines out of step.
TEST (GrainPitchShifters, VarispeedVoicePairMatchesVoiceByVoice)
{
    struct Case { const char* name; double rate; float upper, lower; double skew; bool offsetRight; };
    // A shift of 0.04 is there to keep the lower voice silent, so that the pair runs with a single
    // active voice.
    const Case cases[] {
        { "skewed", 48000.0, 6.0f, -6.0f, 0.06, false },
        { "no skew", 44100.0, 12.0f, -12.0f, 0.0, false },
        { "full skew, low rate", 8000.0, 0.3f, -11.0f, 0.12, false },
        { "upper only", 96000.0, 7.0f, 0.04f, 0.03, false },
        { "lines out of step", 44100.0, 5.0f, -3.0f, 0.06, true },
    };
    for (const auto& c : cases)
    {
        auto single = std::make_unique<VarispeedShiftState>(), joint = std::make_unique<VarispeedShiftState>();
        single->prepare (c.rate);
        joint->prepare (c.rate);
        // Gives the right line one sample more than the left in both copies, so the pair can't use
        // one write position for both channels.
        if (c.offsetRight)
        {
            single->right.push (0.5f);
            joint->right.push (0.5f);
        }
        const int samples = 2 * static_cast<int> (joint->left.samples.size()) + 100;
        for (int i = 0; i < samples; ++i)
        {
            const float inLeft = std::sin (0.013f * static_cast<float> (i)), inRight = 0.7f * std::cos (0.031f * static_cast<float> (i));
            for (auto* s : { single.get(), joint.get() })
            {
                s->left.push (inLeft);
                s->right.push (inRight);
            }
            const double progress = static_cast<double> (i) / samples;
            // Grows from 40 ms to nearly 260 ms during the run, so the taps reach further and
            // further back.
            const double windowMs = 40.0 + 220.0 * progress;
            // A slow wow of up to 8 cents either way, which is a factor between about 0.9954 and
            // 1.0046.
            const double rateFactor = std::exp2 (std::sin (0.001 * i) * 8.0 / 1200.0);
            const double exponent = i < samples / 2 ? 0.55 : 2.75;
            // The lower voice is off for samples 3000 to 5999 of each block of 9000. Its phase has
            // to match after the gap too, when the voice comes back.
            const float lower = (i / 3000) % 3 == 1 ? 0.0f : c.lower;

            // The outputs start at ±0.25 rather than 0 to expose a pass that assigns where the
            // other adds.
            float singleLeft = 0.25f, singleRight = -0.25f, jointLeft = 0.25f, jointRight = -0.25f;
            int singleCount = 0, jointCount = 0;
            single->addVoice (c.upper, single->upPhase, windowMs, rateFactor, c.skew, exponent, singleLeft, singleRight, singleCount);
            // The lower voice takes the negated skew, which addVoicePair() derives from the one
            // skew it is given. The upper voice goes first on purpose: float addition depends on
            // order, and the results must match exactly.
            single->addVoice (lower, single->downPhase, windowMs, rateFactor, -c.skew, exponent, singleLeft, singleRight, singleCount);
            joint->addVoicePair (c.upper, lower, windowMs, rateFactor, c.skew, exponent, jointLeft, jointRight, jointCount);
            ASSERT_EQ (jointLeft, singleLeft) << c.name << " sample " << i;
            ASSERT_EQ (jointRight, singleRight) << c.name << " sample " << i;
            ASSERT_EQ (jointCount, singleCount) << c.name << " sample " << i;
            ASSERT_EQ (joint->upPhase, single->upPhase) << c.name << " sample " << i;
            ASSERT_EQ (joint->downPhase, single->downPhase) << c.name << " sample " << i;
        }
    }
}

// Both granular voices in one pass give what addVoice gives voice by voice, bit for bit,
// through window and shift changes, a voice switching off and on, grains reading across the
// ring's ends, windows capped by the ring and low and high rates.
TEST (GrainPitchShifters, GranularVoicePairMatchesVoiceByVoice)
{
    struct Case { const char* name; double rate; float upper, lower; double windowFrom, windowTo; };
    // In the capped case the 7056-sample ring limits the window from about 160 ms on, so nearly
    // the whole sweep from 150 to 400 ms runs at the cap.
    const Case cases[] {
        { "fifths", 48000.0, 7.0f, -7.0f, 20.0, 120.0 },
        { "octaves, capped window", 44100.0, 12.0f, -12.0f, 150.0, 400.0 },
        { "low rate", 8000.0, 0.06f, -11.5f, 60.0, 30.0 },
        { "high rate, one voice", 192000.0, 3.0f, 0.0f, 70.0, 70.0 },
    };
    for (const auto& c : cases)
    {
        GranularShiftState single, joint;
        single.prepare (c.rate);
        joint.prepare (c.rate);
        const int samples = 2 * static_cast<int> (joint.left.size()) + 100;
        for (int i = 0; i < samples; ++i)
        {
            const float inLeft = std::sin (0.013f * static_cast<float> (i)), inRight = 0.7f * std::cos (0.031f * static_cast<float> (i));
            single.write (inLeft, inRight);
            joint.write (inLeft, inRight);
            const double windowMs = c.windowFrom + (c.windowTo - c.windowFrom) * i / samples;
            // Besides the pauses, the shift is halved midway. In the low-rate case that takes 0.06
            // to 0.03, below the limit for an active voice, so the upper voice drops out there.
            const float upper = (i / 2000) % 3 == 2 ? 0.0f : c.upper * (i < samples / 2 ? 1.0f : 0.5f);

            float singleLeft = 0.25f, singleRight = -0.25f, jointLeft = 0.25f, jointRight = -0.25f;
            int singleCount = 0, jointCount = 0;
            single.addVoice (singleLeft, singleRight, singleCount, upper, single.upPhase, windowMs);
            single.addVoice (singleLeft, singleRight, singleCount, c.lower, single.downPhase, windowMs);
            joint.addVoicePair (jointLeft, jointRight, jointCount, upper, c.lower, windowMs);
            // Once per sample and after both voices, because they read the same ring; an advance
            // between them would move the lower voice's reads by one sample.
            single.advance();
            joint.advance();
            ASSERT_EQ (jointLeft, singleLeft) << c.name << " sample " << i;
            ASSERT_EQ (jointRight, singleRight) << c.name << " sample " << i;
            ASSERT_EQ (jointCount, singleCount) << c.name << " sample " << i;
            ASSERT_EQ (joint.upPhase, single.upPhase) << c.name << " sample " << i;
            ASSERT_EQ (joint.downPhase, single.downPhase) << c.name << " sample " << i;
        }
    }
}

TEST (GrainPitchShifters, RingAndLineLengths)
{
    // The granular ring is 160 ms long (0.16 × 44100 = 7056) and the harmony ring 180 ms. The
    // varispeed line is half a second plus 16 samples, 22050 + 16 = 22066. At 100 Hz that sum
    // would be 66, so the 256 there shows a minimum length.
    struct Case { double rate; std::size_t granular, harmony, varispeed, octave; };
    for (const Case c : { Case { 44100.0, 7056, 7938, 22066, 15450 }, Case { 48000.0, 7680, 8640, 24016, 16816 },
                          Case { 100.0, 16, 18, 256, 256 } })
    {
        GranularShiftState g;
        g.prepare (c.rate);
        HarmonyVoiceState h;
        h.prepare (c.rate);
        CorrectionShifterState k;
        k.prepare (c.rate);
        VarispeedShiftState v;
        v.prepare (c.rate);
        OctaveShifterVoice o;
        o.prepare (c.rate);
        EXPECT_EQ (g.left.size(), c.granular) << c.rate;
        EXPECT_EQ (g.right.size(), c.granular) << c.rate;
        EXPECT_EQ (h.left.size(), c.harmony) << c.rate;
        // The correction shifter is expected to have the same ring length as the harmony voice.
        EXPECT_EQ (k.right.size(), c.harmony) << c.rate;
        EXPECT_EQ (v.left.samples.size(), c.varispeed) << c.rate;
        EXPECT_EQ (v.right.samples.size(), c.varispeed) << c.rate;
        EXPECT_EQ (o.left.samples.size(), c.octave) << c.rate;
        EXPECT_EQ (o.right.sampleRate, c.rate) << c.rate;
        // The paired phases start half a cycle apart.
        EXPECT_TRUE (g.upPhase == 0.0 && g.downPhase == 0.5 && h.phase1 == 0.0 && h.phase2 == 0.5 && v.downPhase == 0.5);
    }
}

TEST (GrainPitchShifters, OnePoleLowPassHoldsItsCorner)
{
    // effectiveCorner is the corner after limiting to 20 Hz .. 0.45 fs. At a rate of 20 Hz the
    // upper limit would be 9 Hz, below the lower one, and the lower one wins.
    struct Case { float corner; double rate; float effectiveCorner; };
    const Case cases[] {
        { 30000.0f, 44100.0, 19845.0f }, // 0.45 fs
        { 5.0f, 44100.0, 20.0f },
        { 5.0f, 20.0, 20.0f },
        { 1000.0f, 48000.0, 1000.0f },
    };
    for (const auto& c : cases)
    {
        float held = 0.25f, free = 0.25f;
        onePoleLowPass (held, 1.0f, c.corner, c.rate);
        // Repeats the filter step in single precision, since the comparison below is exact and a
        // double constant could change the last bit. For 1000 Hz at 48 kHz, a is about 0.877, and
        // one step towards 1 takes 0.25 to about 0.342.
        const float a = std::exp (-6.2831855f * c.effectiveCorner / static_cast<float> (c.rate));
        free += (1.0f - a) * (1.0f - free);
        EXPECT_EQ (held, free) << c.corner << " Hz at " << c.rate;
    }
}

} // namespace grainPitchShiftersTest
} // namespace
} // namespace zarvo
