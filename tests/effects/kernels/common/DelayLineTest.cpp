#include "effects/kernels/common/DelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{

// A line of n samples holding 0, 1, 2, ... written in order, so the value d samples back
// from the write position is (written − d).
DelayLine rampLine (int n, int written, double rate)
{
    DelayLine line;
    line.setSize (n, rate);
    for (int i = 0; i < written; ++i)
        line.push (static_cast<float> (i));
    return line;
}

TEST (DelayLine, ReadsAreHeldBetweenOneSampleAndSizeMinusFour)
{
    // 1000 Hz: a delay in ms is a delay in samples. 20 ms on a 10-sample line reads at 6.
    const auto line = rampLine (10, 10, 1000.0);
    struct Case { double ms; float expected; };
    const Case cases[] {
        { 20.0, 10.0f - 6.0f },  // clamped to n − 4
        { 0.2, 10.0f - 1.0f },   // clamped to 1
        { -5.0, 10.0f - 1.0f },
        { std::nan (""), 10.0f - 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.readCubicMs (c.ms), c.expected) << c.ms;
    EXPECT_FLOAT_EQ (line.readCubic (0.02), 4.0f);
}

TEST (DelayLine, IntegerDelaysAreExactAndHalfwayIsTheMidpoint)
{
    const auto line = rampLine (64, 100, 48000.0);
    for (int d = 1; d <= 60; ++d)
        EXPECT_EQ (line.readCubicSamples (d), static_cast<float> (100 - d)) << d;
    // From 2 up: below that the newer neighbour is the slot about to be overwritten.
    for (int d = 2; d < 60; ++d)
        EXPECT_FLOAT_EQ (line.readCubicSamples (d + 0.5), 100.0f - static_cast<float> (d) - 0.5f) << d;
}

TEST (DelayLine, ShortEmptyAndClearedLines)
{
    DelayLine empty;
    EXPECT_EQ (empty.readCubic (0.01), 0.0f);

    // Shorter than 5 samples: the upper bound wins, so the read sits at n − 4 (here 0: the
    // oldest sample) and wraps without leaving the line.
    auto tiny = rampLine (4, 6, 1000.0);
    EXPECT_EQ (tiny.readCubicSamples (3.0), tiny.samples[static_cast<std::size_t> (tiny.writePosition)]);
    auto two = rampLine (2, 3, 1000.0);
    EXPECT_TRUE (std::isfinite (two.readCubicSamples (1.0)));

    auto line = rampLine (32, 40, 1000.0);
    line.clear();
    EXPECT_EQ (line.samples.size(), 32u);
    EXPECT_EQ (line.writePosition, 0);
    for (double d : { 1.0, 2.5, 17.0, 28.0 })
        EXPECT_EQ (line.readCubicSamples (d), 0.0f);
}

// Scanner reads from held tap delays are the direct reads bit for bit: across every segment
// and its edges, positions outside a cycle or not finite, the 0.15 ms floor, short lines and
// other rates.
TEST (DelayLine, HeldScannerTapDelaysReadTheSameBits)
{
    struct Case { int size; double rate, centre, spread; int resizedTo; };
    const Case cases[] { { 4800, 48000.0, 10.0, 11.0, 0 }, { 3856, 48000.0, 13.0, 0.8, 0 }, { 656, 8000.0, 22.0, 14.8, 0 },
                         { 15376, 192000.0, 4.0, 14.8, 0 }, { 64, 44100.0, 0.05, 0.0, 0 }, { 3544, 44100.0, 1.0, 4.0, 0 },
                         { 4, 48000.0, 10.0, 11.0, 0 }, { 3856, 48000.0, 13.0, 8.0, 300 }, { 3856, 48000.0, 13.0, 8.0, 3 } };
    std::vector<double> positions { -1.0e-17, -0.25 / 12.0, 1.0 - 1.0e-17, 0.999999999, 3.0, -2.4,
                                    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (int k = 0; k <= 12; ++k)
        for (const double d : { -1.0e-12, 0.0, 1.0e-12, 0.3 / 12.0, 0.5 / 12.0 })
            positions.push_back (k / 12.0 + d);

    for (const auto& c : cases)
    {
        DelayLine line;
        line.setSize (c.size, c.rate);
        for (int i = 0; i < c.size + 77; ++i)
            line.push (std::sin (0.05f * static_cast<float> (i)) + 0.3f * std::sin (0.71f * static_cast<float> (i)));
        DelayLine::ScannerTapDelays delays;
        line.getScannerTapDelays (c.centre, c.spread, delays);
        if (c.resizedTo > 0) // delays formed for another size still read right
        {
            line.setSize (c.resizedTo, c.rate);
            for (int i = 0; i < 2 * c.resizedTo; ++i)
                line.push (std::sin (0.05f * static_cast<float> (i)));
        }
        for (const double p : positions)
            ASSERT_EQ (line.readScannerTapsAt (p, delays), line.readScannerTaps (p, c.centre, c.spread))
                << c.size << " at " << c.rate << ", position " << p;
    }
}

// Reading two lines at once gives each line's own read bit for bit, through the holds at both
// ends, a NaN delay, lines of other sizes and rates, and lines too short for the fast path.
TEST (DelayLine, PairedReadsEqualSingleReads)
{
    struct Case { int sizeA, sizeB; double rateA, rateB; };
    const Case cases[] { { 2416, 2416, 48000.0, 48000.0 }, { 3856, 500, 48000.0, 8000.0 }, { 3, 2416, 48000.0, 48000.0 },
                         { 0, 64, 44100.0, 44100.0 } };
    const double delaysMs[] { 0.0, 0.01, 0.5, 2.0, 7.3, 19.99, 50.0, 1.0e9, -3.0, std::numeric_limits<double>::quiet_NaN() };
    for (const auto& c : cases)
    {
        auto a = rampLine (c.sizeA, 0, c.rateA), b = rampLine (c.sizeB, 0, c.rateB);
        for (int i = 0; i < 3 * std::max (c.sizeA, c.sizeB) + 13; ++i)
        {
            a.push (std::sin (0.021f * static_cast<float> (i)));
            b.push (0.5f * std::cos (0.37f * static_cast<float> (i)));
        }
        for (const double msA : delaysMs)
            for (const double msB : delaysMs)
            {
                float outA = 0.0f, outB = 0.0f;
                DelayLine::readCubicMsPair (a, msA, b, msB, outA, outB);
                ASSERT_EQ (outA, a.readCubicMs (msA)) << c.sizeA << " " << msA;
                ASSERT_EQ (outB, b.readCubicMs (msB)) << c.sizeB << " " << msB;
            }
    }
}

TEST (EqualPowerCrossfade, EndsAndClamping)
{
    struct Case { float amount; float left; float right; };
    const float dryL = 0.25f, dryR = -0.5f, wetL = 0.75f, wetR = 1.0f;
    const float leak = std::cos (1.5707964f); // ≈ −4.4e-8 of the dry signal stays at full wet
    const Case cases[] {
        { 0.0f, dryL, dryR },
        { -2.0f, dryL, dryR },
        { 1.0f, wetL + leak * dryL, wetR + leak * dryR },
        { 3.0f, wetL + leak * dryL, wetR + leak * dryR },
        { 0.5f, 0.70710677f * (wetL + dryL), 0.70710677f * (wetR + dryR) },
    };
    for (const auto& c : cases)
    {
        float outL = 0.0f, outR = 0.0f;
        equalPowerCrossfade (dryL, dryR, wetL, wetR, c.amount, outL, outR);
        EXPECT_NEAR (outL, c.left, 1.0e-7f) << c.amount;
        EXPECT_NEAR (outR, c.right, 1.0e-7f) << c.amount;
    }
    EXPECT_NEAR (leak, -4.4e-8f, 0.1e-8f);
}

} // namespace
} // namespace zarvo
