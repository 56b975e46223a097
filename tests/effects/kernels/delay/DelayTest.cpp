#include "effects/kernels/delay/DelayKernel.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

namespace zarvo
{
namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

// A Classic-layout record: no feedback, no damping, no taps, no pitch, full mix.
EffectSlotParameters delayRecord()
{
    EffectSlotParameters p;
    p.type = InstrumentEffectType::Delay;
    p.mix = 100.0f;
    p.b = 0.0f;
    p.c = 0.0f;
    p.d = 0.0f;
    p.g = 50.0f;
    p.h = 0.0f;
    p.i = 0.0f;
    p.j = 0.0f;
    p.k = 0.0f;
    p.l = 50.0f;
    p.m = 50.0f;
    p.p = 100.0f;
    return p;
}

Stereo renderImpulse (DelayState& state, const EffectSlotParameters& p, double sampleRate,
                      double timeSeconds, int numSamples, float inLeft = 1.0f, float inRight = 1.0f)
{
    Stereo out { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    for (int n = 0; n < numSamples; ++n)
    {
        float l = n == 0 ? inLeft : 0.0f, r = n == 0 ? inRight : 0.0f;
        processDelay (state, l, r, p, 1.0f, sampleRate, timeSeconds);
        out.left[(size_t) n] = l;
        out.right[(size_t) n] = r;
    }
    return out;
}

int firstNonZero (const std::vector<float>& x)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (x[n] != 0.0f)
            return (int) n;
    return -1;
}

double windowSum (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int n = std::max (from, 0); n < std::min (to, (int) x.size()); ++n)
        sum += x[(size_t) n];
    return sum;
}

// Centre of mass of a window, in samples; the damping one-pole adds (1 - a) / a to it.
double windowCentroid (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0, moment = 0.0;
    for (int n = std::max (from, 0); n < std::min (to, (int) x.size()); ++n)
    {
        sum += x[(size_t) n];
        moment += (double) n * x[(size_t) n];
    }
    return moment / sum;
}

double dampingCoefficient (double cutoffHz, double sampleRate)
{
    return 1.0 - std::exp (-2.0 * 3.141592653589793 * cutoffHz / sampleRate);
}

struct DelayTimeCase
{
    const char* name;
    double sampleRate;
    double timeSeconds;
    float damping; // letter C
    int expectedDelay;
    double expectedCutoffHz;
};

void PrintTo (const DelayTimeCase& c, std::ostream* os) { *os << c.name; }

class DelayTime : public ::testing::TestWithParam<DelayTimeCase> {};

// The first echo of an impulse lands exactly at the time and carries the damping
// one-pole's first coefficient, which reveals the cutoff.
TEST_P (DelayTime, ImpulseLandsAtTheTimeAndIsLowPassed)
{
    const auto& c = GetParam();
    DelayState state;
    prepareDelayState (state, c.sampleRate);
    auto p = delayRecord();
    p.c = c.damping;

    const auto out = renderImpulse (state, p, c.sampleRate, c.timeSeconds, c.expectedDelay + 64);
    EXPECT_EQ (firstNonZero (out.left), c.expectedDelay);
    EXPECT_EQ (firstNonZero (out.right), c.expectedDelay);
    const double a = dampingCoefficient (c.expectedCutoffHz, c.sampleRate);
    EXPECT_NEAR (out.left[(size_t) c.expectedDelay], a, 2.0e-5);
    EXPECT_NEAR (out.left[(size_t) c.expectedDelay + 1], a * (1.0 - a), 2.0e-5);
    EXPECT_NEAR (windowSum (out.right, 0, (int) out.right.size()), 1.0, 1.0e-4);
}

// Synced times are 60 / BPM x beats: "1/4" at 120 BPM is 0.5 s, "1 bar" at 30 BPM is 8 s,
// longer than the line, which then reads at its size - 4 samples.
INSTANTIATE_TEST_SUITE_P (
    Kernels, DelayTime,
    ::testing::Values (
        DelayTimeCase { "free20ms", 48000.0, 0.02, 0.0f, 960, 20000.0 },
        DelayTimeCase { "free1000ms", 48000.0, 1.0, 0.0f, 48000, 20000.0 },
        DelayTimeCase { "quarterAt120", 48000.0, 60.0 / 120.0 * 1.0, 0.0f, 24000, 20000.0 },
        DelayTimeCase { "barAt30ClampsToLine", 48000.0, 60.0 / 30.0 * 4.0, 0.0f, 16 + 312000 - 4, 20000.0 },
        DelayTimeCase { "belowOneSampleReadsOne", 48000.0, 1.0e-6, 0.0f, 1, 20000.0 },
        DelayTimeCase { "fullDamping1500Hz", 48000.0, 0.02, 100.0f, 960, 1500.0 },
        DelayTimeCase { "dampingOutOfRangeClamps", 48000.0, 0.02, 250.0f, 960, 1500.0 },
        DelayTimeCase { "cutoffHeldAt8k", 8000.0, 0.05, 0.0f, 400, 0.45 * 8000.0 }),
    [] (const auto& row) { return std::string (row.param.name); });

struct FeedbackCase
{
    const char* name;
    float stereo;       // letter D
    float inLeft, inRight;
    float feedback;     // letter B
    // window sums of the first three repeats, left then right
    double repeats[3][2];
};

void PrintTo (const FeedbackCase& c, std::ostream* os) { *os << c.name; }

class DelayFeedback : public ::testing::TestWithParam<FeedbackCase> {};

// Each repeat's energy sum (the damping keeps sums) against the routing and k = B% x 0.91.
TEST_P (DelayFeedback, RepeatsFollowTheRoutingAndDecayByK)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int period = 480;
    DelayState state;
    prepareDelayState (state, rate);
    auto p = delayRecord();
    p.b = c.feedback;
    p.d = c.stereo;

    const auto out = renderImpulse (state, p, rate, period / rate, 4 * period, c.inLeft, c.inRight);
    for (int r = 0; r < 3; ++r)
    {
        const int from = (r + 1) * period - 2, to = (r + 2) * period - 2;
        EXPECT_NEAR (windowSum (out.left, from, to), c.repeats[r][0], 1.0e-5) << "repeat " << r + 1 << " left";
        EXPECT_NEAR (windowSum (out.right, from, to), c.repeats[r][1], 1.0e-5) << "repeat " << r + 1 << " right";
    }
}

constexpr double k100 = 0.91, k50 = 0.455;

INSTANTIATE_TEST_SUITE_P (
    Kernels, DelayFeedback,
    ::testing::Values (
        FeedbackCase { "normalFull", 0.0f, 1.0f, 1.0f, 100.0f, { { 1, 1 }, { k100, k100 }, { k100 * k100, k100 * k100 } } },
        FeedbackCase { "normalHalf", 49.9f, 1.0f, 0.0f, 50.0f, { { 1, 0 }, { k50, 0 }, { k50 * k50, 0 } } },
        FeedbackCase { "normalNone", 0.0f, 1.0f, 1.0f, 0.0f, { { 1, 1 }, { 0, 0 }, { 0, 0 } } },
        FeedbackCase { "feedbackAbove100Clamps", 0.0f, 1.0f, 1.0f, 400.0f, { { 1, 1 }, { k100, k100 }, { k100 * k100, k100 * k100 } } },
        FeedbackCase { "pingPongRightInput", 50.0f, 0.0f, 1.0f, 100.0f, { { 0.5, 0 }, { 0, 0.5 * k100 }, { 0.5 * k100 * k100, 0 } } },
        FeedbackCase { "pingPongUnclampedD", 300.0f, 1.0f, 0.0f, 50.0f, { { 0.5, 0 }, { 0, 0.5 * k50 }, { 0.5 * k50 * k50, 0 } } }),
    [] (const auto& row) { return std::string (row.param.name); });

struct TapCase
{
    const char* name;
    float pattern, spread, density; // letters K, L, M
    float inLeft, inRight;
    bool measureRight;
    double time;
    double ratios[4];    // tap time / delay time on the measured channel, 0 for the line's end
    double gains[4];     // window sum of each tap on the measured channel
};

void PrintTo (const TapCase& c, std::ostream* os) { *os << c.name; }

class DelayTaps : public ::testing::TestWithParam<TapCase> {};

// At full tap mix the output is the damped tap pattern: four echoes at the pattern's
// ratios of the time, each with its gain and pan.
TEST_P (DelayTaps, PatternPlacesAndWeighsFourTaps)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    const double time = c.time;
    DelayState state;
    prepareDelayState (state, rate);
    auto p = delayRecord();
    p.j = 100.0f;
    p.k = c.pattern;
    p.l = c.spread;
    p.m = c.density;

    const auto out = renderImpulse (state, p, rate, time, std::min ((int) (1.7 * time * rate), 312100), c.inLeft, c.inRight);
    const auto& channel = c.measureRight ? out.right : out.left;
    const double lag = (1.0 - dampingCoefficient (20000.0, rate)) / dampingCoefficient (20000.0, rate);
    for (int i = 0; i < 4; ++i)
    {
        const double at = c.ratios[i] > 0.0 ? c.ratios[i] * time * rate : 312012.0;
        const int from = (int) at - 40, to = (int) at + 40;
        EXPECT_NEAR (windowCentroid (channel, from, to), at + lag, 0.01) << "tap " << i;
        EXPECT_NEAR (windowSum (channel, from, to), c.gains[i], 1.0e-4) << "tap " << i;
    }
}

// Gains (1 - 0.13 i) x density x 0.28; a mono impulse adds the 0.15 cross-feed of the
// other channel; spread moves the right taps by -1.2 % and +1.5 % and pans them.
constexpr double g0 = 0.28, g1 = 0.87 * 0.28, g2 = 0.74 * 0.28, g3 = 0.61 * 0.28;
constexpr double d35 = 0.35, d675 = 0.675;

INSTANTIATE_TEST_SUITE_P (
    Kernels, DelayTaps,
    ::testing::Values (
        TapCase { "baseRatiosMono", 0.0f, 0.0f, 100.0f, 1.0f, 1.0f, false, 0.2,
                  { 0.5, 0.75, 1.0, 1.5 }, { 1.15 * g0, 1.15 * g1, 1.15 * g2, 1.15 * g3 } },
        TapCase { "patternRatiosLeftOnly", 100.0f, 0.0f, 0.0f, 1.0f, 0.0f, false, 0.2,
                  { 0.333, 0.667, 1.0, 1.333 }, { g0 * d35, g1 * d35, g2 * d35, g3 * d35 } },
        TapCase { "halfwayPattern", 50.0f, 0.0f, 50.0f, 1.0f, 0.0f, false, 0.2,
                  { 0.4165, 0.7085, 1.0, 1.4165 }, { g0 * d675, g1 * d675, g2 * d675, g3 * d675 } },
        TapCase { "spreadMovesAndPansRightTaps", 0.0f, 100.0f, 100.0f, 0.0f, 1.0f, true, 0.2,
                  { 0.5 * 0.988, 0.75 * 1.015, 1.0 * 0.988, 1.5 * 1.015 },
                  { g0 * 0.55, g1 * (1.0 - 0.45 / 3.0), g2 * (1.0 + 0.45 / 3.0), g3 * 1.45 } },
        TapCase { "tapBeyondTheLineReadsItsEnd", 0.0f, 0.0f, 100.0f, 1.0f, 1.0f, false, 5.0,
                  { 0.5, 0.75, 1.0, 0.0 }, { 1.15 * g0, 1.15 * g1, 1.15 * g2, 1.15 * g3 } }),
    [] (const auto& row) { return std::string (row.param.name); });

// Taps reach the output only: with the pitch shifter off the lines hold the same signal
// with or without them; the pitch shifter's share of the taps is fed back.
TEST (DelayKernel, TapsAreFedBackOnlyThroughThePitchShifter)
{
    constexpr double rate = 48000.0;
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input (6000);
    for (auto& x : input)
        x = noise (random);

    const auto lineAfter = [&] (float tapMix, float pitchMix) {
        DelayState state;
        prepareDelayState (state, rate);
        auto p = delayRecord();
        p.b = 80.0f;
        p.j = tapMix;
        p.h = pitchMix;
        p.k = 30.0f;
        for (auto x : input)
        {
            float l = x, r = -x;
            processDelay (state, l, r, p, 1.0f, rate, 0.01);
        }
        return state.lineLeft.samples;
    };

    EXPECT_EQ (lineAfter (0.0f, 0.0f), lineAfter (100.0f, 0.0f));
    EXPECT_NE (lineAfter (0.0f, 100.0f), lineAfter (100.0f, 100.0f));
}

// Pitch mix 1 with no shift: the heads stand still, one at half the 75 ms window with full
// gain, so each repeat comes out 37.5 ms later at unchanged level.
TEST (DelayKernel, UnshiftedPitchDelaysRepeatsByHalfTheWindow)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        DelayState state;
        prepareDelayState (state, rate);
        auto p = delayRecord();
        p.h = 100.0f;
        p.g = 50.0f;
        p.i = 0.0f;
        constexpr double time = 0.1;
        const auto out = renderImpulse (state, p, rate, time, (int) (0.2 * rate));
        const double lag = (1.0 - dampingCoefficient (20000.0, rate)) / dampingCoefficient (20000.0, rate);
        const double expected = (time + 0.0375) * rate;
        for (const auto* channel : { &out.left, &out.right })
        {
            EXPECT_NEAR (windowCentroid (*channel, 0, (int) channel->size()), expected + lag, 0.01);
            EXPECT_NEAR (windowSum (*channel, 0, (int) channel->size()), 1.0, 1.0e-4);
        }
    }
}

// Shifting up an octave plays a sine back at twice its frequency.
TEST (DelayKernel, PitchShiftMovesTheRepeatsUpAnOctave)
{
    constexpr double rate = 48000.0, tone = 500.0;
    DelayState state;
    prepareDelayState (state, rate);
    auto p = delayRecord();
    p.h = 100.0f;
    p.g = 100.0f; // +12 semitones

    const auto level = [] (const std::vector<float>& x, double f) {
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
        {
            re += x[n] * std::cos (2.0 * 3.141592653589793 * f * (double) n / rate);
            im += x[n] * std::sin (2.0 * 3.141592653589793 * f * (double) n / rate);
        }
        return std::sqrt (re * re + im * im);
    };

    std::vector<float> tail;
    for (int n = 0; n < (int) rate; ++n)
    {
        const auto x = (float) std::sin (2.0 * 3.141592653589793 * tone * n / rate);
        float l = x, r = x;
        processDelay (state, l, r, p, 1.0f, rate, 0.05);
        if (n >= (int) (0.5 * rate))
            tail.push_back (l);
    }
    EXPECT_GT (level (tail, 2.0 * tone), 10.0 * level (tail, tone));
}

// Mix 0 hands the dry input back bit for bit while the lines keep running.
TEST (DelayKernel, MixZeroIsBitExactDryAndKeepsTheLinesRunning)
{
    constexpr double rate = 48000.0;
    DelayState state;
    prepareDelayState (state, rate);
    auto p = delayRecord();
    p.b = 70.0f;
    p.h = 50.0f;
    p.j = 50.0f;
    std::minstd_rand random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 2000; ++n)
    {
        const float inL = noise (random), inR = noise (random);
        float l = inL, r = inR;
        processDelay (state, l, r, p, 0.0f, rate, 0.01);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
    float l = 0.0f, r = 0.0f;
    processDelay (state, l, r, p, 1.0f, rate, 0.01);
    EXPECT_NE (l, 0.0f);
    EXPECT_NE (r, 0.0f);
}

// The in-place reset silences everything at the prepared sizes and restores the start
// phases, so the same input renders the same output bit for bit; it never allocates.
TEST (DelayKernel, ResetReproducesTheOutputWithoutAllocating)
{
    constexpr double rate = 44100.0;
    auto p = delayRecord();
    p.b = 90.0f;
    p.c = 30.0f;
    p.d = 100.0f;
    p.g = 80.0f;
    p.h = 60.0f;
    p.i = 40.0f;
    p.j = 70.0f;
    p.k = 20.0f;
    p.l = 60.0f;
    p.m = 80.0f;

    std::minstd_rand random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input (8000);
    for (auto& x : input)
        x = noise (random);

    const auto run = [&] (DelayState& state, double at) {
        std::vector<float> out;
        out.reserve (2 * input.size());
        test::AllocationGuard guard;
        for (size_t n = 0; n < input.size(); ++n)
        {
            float l = input[n], r = n % 3 == 0 ? input[n] : 0.0f;
            processDelay (state, l, r, p, 0.8f, at, 0.05);
            out.push_back (l);
            out.push_back (r);
        }
        return out;
    };

    DelayState state;
    prepareDelayState (state, rate);
    const auto first = run (state, rate);
    {
        test::AllocationGuard guard;
        resetDelayState (state, rate);
    }
    EXPECT_EQ (run (state, rate), first);

    DelayState fresh;
    prepareDelayState (fresh, rate);
    EXPECT_EQ (run (fresh, rate), first);

    // A reset keeps the coefficients, which hold only at the rate they were worked out at:
    // a state that last ran at another rate renders as a fresh one once prepared at this one.
    DelayState moved;
    prepareDelayState (moved, 2.0 * rate);
    run (moved, 2.0 * rate);
    prepareDelayState (moved, rate);
    EXPECT_EQ (run (moved, rate), first);
}

struct DelaySizeCase
{
    double sampleRate;
    size_t line, pitch;
};

TEST (DelayKernel, PrepareSizesLinesAndPitchBuffersForTheRate)
{
    const DelaySizeCase cases[] = {
        { 1.0, 22, 512 },
        { 8000.0, 52016, 1120 },
        { 44100.0, 286666, 6174 },
        { 192000.0, 1248016, 26880 },
    };
    DelayState state;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        prepareDelayState (state, c.sampleRate);
        EXPECT_EQ (state.lineLeft.samples.size(), c.line);
        EXPECT_EQ (state.lineRight.samples.size(), c.line);
        EXPECT_EQ (state.pitchLeft.samples.size(), c.pitch);
        EXPECT_EQ (state.pitchRight.samples.size(), c.pitch);
        EXPECT_EQ (state.pitchLeft.phase, 0.0);
        EXPECT_EQ (state.pitchRight.phase, 0.5);
    }
}

} // namespace
} // namespace zarvo
