/*
 * Feeds the flanger known signals and reads its delay back from the output. An impulse shows the
 * fixed delay at depth zero, a ramp shows the whole sweep, and a final test looks directly at the
 * state that prepare resets or keeps. Mix is 1 in the first two tests, so the output is the
 * delayed signal alone. The rate given to prepare sizes the lines, while the rate given with each
 * sample sets the delay in samples, and the sweep test sets the two apart on purpose.
 */
#include "effects/builtin/BuiltInFlanger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{

TEST (BuiltInFlanger, AtDepthZeroAnImpulseComesOutOneMillisecondLate)
{
    // One expected output sample: its index and its level. A delay that falls between two samples
    // needs two of these, with gains that sum to 1.
    struct Tap { int at; float gain; };
    struct Case { double sampleRate; std::vector<Tap> taps; };
    const Case cases[] {
        { 48000.0, { { 48, 1.0f } } },
        { 96000.0, { { 96, 1.0f } } },
        { 44100.0, { { 44, 0.9f }, { 45, 0.1f } } },  // 44.1 samples: linear toward the older one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz");
        BuiltInFlanger flanger;
        flanger.prepare (c.sampleRate);
        std::vector<float> expected (200, 0.0f);
        for (const auto& tap : c.taps)
            expected[static_cast<size_t> (tap.at)] = tap.gain;

        for (int n = 0; n < 200; ++n)
        {
            float left = n == 0 ? 1.0f : 0.0f;
            float right = left;
            flanger.processSample (left, right, 3.0, 0.0f, 1.0f, c.sampleRate);
            ASSERT_NEAR (left, expected[static_cast<size_t> (n)], 1.0e-6f) << "sample " << n;
            ASSERT_NEAR (right, expected[static_cast<size_t> (n)], 1.0e-6f) << "sample " << n;
        }
    }
}

// A ramp through a linearly interpolating delay comes out as n - delay(n), so the
// output shows the delay the listener hears at every sample.
TEST (BuiltInFlanger, DepthSweepsTheDelayWithTheRightChannelAQuarterPeriodAhead)
{
    // The limits are in samples at sampleRate. At 48000 Hz, depth 0.5 gives 5 ms at the top, which
    // is 240 samples; prepareRate matters only when the line it sizes is too short for that.
    struct Case { double prepareRate; double sampleRate; float depth; double minDelay; double maxDelay; };
    const Case cases[] {
        { 48000.0, 48000.0, 0.0f, 48.0, 48.0 },
        { 48000.0, 48000.0, 0.5f, 48.0, 240.0 },   // 1 to 5 ms
        { 48000.0, 48000.0, 1.0f, 48.0, 432.0 },   // 1 to 9 ms
        { 48000.0, 48000.0, 3.0f, 48.0, 432.0 },   // depth clamped to 1
        { 8000.0, 48000.0, 1.0f, 48.0, 158.0 },    // held to the 160-sample line minus 2
        { 40.0, 48000.0, 1.0f, 1.0, 1.0 },         // one-sample line: never reads outside it
    };
    constexpr double rateHz = 1.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "prepared at " << c.prepareRate << ", depth " << c.depth);
        BuiltInFlanger flanger;
        flanger.prepare (c.prepareRate);

        const int period = static_cast<int> (c.sampleRate / rateHz);
        // Longer than the largest delay of 432 samples, so the zeros that prepare left in the
        // lines are no longer read when recording starts.
        const int warmUp = 1000;
        std::vector<double> delayLeft, delayRight;
        // The extra quarter period gives the left channel the later samples that the right one is
        // compared with. The ramp ends just below 61000, where a float still resolves about 0.004,
        // well inside the 0.02 tolerance.
        for (int n = 0; n < warmUp + period + period / 4; ++n)
        {
            float left = static_cast<float> (n);
            float right = left;
            flanger.processSample (left, right, rateHz, c.depth, 1.0f, c.sampleRate);
            if (n >= warmUp)
            {
                delayLeft.push_back (n - static_cast<double> (left));
                delayRight.push_back (n - static_cast<double> (right));
            }
        }

        // Exactly one full period is searched, so both ends of the sweep are in it wherever the
        // LFO stood after the warm-up.
        const auto [lo, hi] = std::minmax_element (delayLeft.begin(), delayLeft.begin() + period);
        EXPECT_NEAR (*lo, c.minDelay, 0.02);
        EXPECT_NEAR (*hi, c.maxDelay, 0.02);
        // At 1 Hz and 48000 Hz a quarter period is 12000 samples, so the right delay at n must
        // equal the left delay at n + 12000.
        double worstLag = 0.0;
        for (int n = 0; n < period; ++n)
            worstLag = std::max (worstLag, std::abs (delayRight[static_cast<size_t> (n)]
                                                     - delayLeft[static_cast<size_t> (n + period / 4)]));
        EXPECT_LT (worstLag, 0.02);
    }
}

TEST (BuiltInFlanger, PrepareRewindsTheLinesButKeepsTheSweepGoing)
{
    BuiltInFlanger flanger;
    float left = 0.0f, right = 0.0f;
    flanger.processSample (left, right, 2.0, 0.5f, 0.5f, 48000.0);  // unprepared: no sweep yet
    EXPECT_EQ (flanger.lfoPhase, 0.0);

    flanger.prepare (48000.0);
    // At 2 Hz these samples cover about 0.03 of a cycle, so the phase has moved but cannot have
    // wrapped back to zero.
    for (int n = 0; n < 777; ++n)
    {
        left = right = 0.25f;
        flanger.processSample (left, right, 2.0, 0.5f, 0.5f, 48000.0);
    }
    const double phase = flanger.lfoPhase;
    EXPECT_GT (phase, 0.0);

    // A different rate makes the lines change size as well: 882 samples are 20 ms at 44100 Hz.
    flanger.prepare (44100.0);
    EXPECT_EQ (flanger.lfoPhase, phase);
    EXPECT_EQ (flanger.writePosition, 0);
    EXPECT_EQ (flanger.leftLine.size(), 882u);
    EXPECT_EQ (flanger.rightLine.size(), 882u);
    EXPECT_TRUE (std::all_of (flanger.leftLine.begin(), flanger.leftLine.end(), [] (float s) { return s == 0.0f; }));
}

} // namespace
} // namespace zarvo
