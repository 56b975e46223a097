/*
 * Checks the scanner, panner and Doppler orbit kernels against values worked out by hand from
 * their tap, gain and geometry formulas. The audio tests prepare a new state, set the letters
 * through slotRecord, run an impulse, constant or sine through runKernel and measure sums, levels
 * or centroids of the output. The rate, path index and geometry helpers are called directly, and
 * the Doppler tests build on them: a delay predicted by dopplerGeometry is compared with the
 * centroid of a real impulse response.
 */
#include "dsp/MathConstants.h"
#include "effects/kernels/spatial/DopplerOrbitKernels.h"
#include "effects/kernels/spatial/PannerKernel.h"
#include "effects/kernels/spatial/ScannerKernel.h"

#include "../modulation/KernelTestSupport.h"
#include "../modulation/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// At this rate a millisecond is 48 samples, the factor that turns delays into sample positions
// below.
constexpr double fs = 48000.0;

TEST (ScannerKernel, RestingHeadsFormAFixedCombInsideTheTapRow)
{
    // B = 0: the first head rests on tap 6, the second at 0.5 + separation.
    struct Case { float c, d, g; double lowMs, highMs, headSum; };
    const double theta = 0.96 * MathConstants<double>::pi / 2.0; // G = 0: separation 0.08 of the row, 0.96 of a tap past tap 6
    // In the first row theta is 86.4 degrees: the second head gives cos 0.063 to tap 6 and sin
    // 0.998 to its neighbour, so the heads sum to about 0.5 + 0.530 = 1.030. In the second row
    // both heads sit on whole taps and add 0.5 each, with the second wrapped round from 1.0 to the
    // start of the row.
    const Case cases[] {
        { 50, 0, 0, 12.6, 13.4, 0.5 + 0.5 * (std::cos (theta) + std::sin (theta)) },
        { 0, 100, 100, 0.15, 11.4, 1.0 },  // separation 0.5: both heads whole taps, 6 and 0
    };
    for (const auto& c : cases)
    {
        ScannerState state;
        prepareScannerState (state, fs);
        const auto p = slotRecord ({ { 'B', 0 }, { 'C', c.c }, { 'D', c.d }, { 'G', c.g }, { 'H', 0 } });
        const auto out = runKernel ([&] (float& l, float& r) { processScanner (state, l, r, p, 1.0f, fs, 120.0f); }, impulse (1200));
        // The window is widened by a sample or two on both sides: 12.6 to 13.4 ms becomes samples
        // 603 to 646. A lowMs below one sample would wrap the unsigned subtraction.
        const auto low = static_cast<std::size_t> (std::floor (c.lowMs * 48.0)) - 1;
        const auto high = static_cast<std::size_t> (std::ceil (c.highMs * 48.0)) + 2;
        EXPECT_NEAR (sum (out.left, low, high), c.headSum, 1e-5) << c.c;
        // Nothing may fall outside the window, so the sum inside it cannot come out right through
        // energy at a wrong delay.
        EXPECT_NEAR (sum (out.left, 0, low) + sum (out.left, high, out.left.size()), 0.0, 1e-6) << c.c;
        EXPECT_NEAR (sum (out.right, low, high), sum (out.left, low, high), 1e-6) << c.c;
    }
}

TEST (ScannerKernel, DirectAmountBlendsTheInputIn)
{
    struct Case { float h; float at0; };
    // The taps are all later than sample 0, so that sample shows the direct part alone. With d = H
    // / 100 the expected value is d / (1 + d): H = 50 gives 0.5 / 1.5.
    const Case cases[] { { 0, 0 }, { 100, 0.5f }, { 50, 0.5f / 1.5f } };
    for (const auto& c : cases)
    {
        ScannerState state;
        prepareScannerState (state, fs);
        const auto p = slotRecord ({ { 'H', c.h } });
        const auto out = runKernel ([&] (float& l, float& r) { processScanner (state, l, r, p, 1.0f, fs, 120.0f); }, impulse (10));
        EXPECT_FLOAT_EQ (out.left[0], c.at0) << c.h;
    }
}

TEST (ScannerKernel, RateFreeAndSynced)
{
    struct Case { float a, e, tempo; double hz; };
    // Synced, 90 beats a minute give 90 / 60 = 1.5 Hz. The free rows keep the same tempo but run
    // at the ends of the range, 0.04 and 5.5 Hz.
    const Case cases[] { { 70, 100, 90, 1.5 }, { 0, 0, 90, 0.04 }, { 100, 0, 90, 5.5 } };
    for (const auto& c : cases)
        EXPECT_NEAR (scannerRateHz (slotRecord ({ { 'A', c.a }, { 'E', c.e } }), c.tempo), c.hz, 1e-9) << c.a;
}

// The state is local, so every call starts from the same point and two results can be compared
// sample by sample.
StereoSignal runPanner (const EffectSlotParameters& p, const std::vector<float>& left, const std::vector<float>& right, float mix = 1.0f)
{
    PannerState state;
    preparePannerState (state, fs);
    return runKernel ([&] (float& l, float& r) { processPanner (state, l, r, p, mix, fs, 120.0f); }, left, &right);
}

TEST (PannerKernel, FixedPansAndCrossfeed)
{
    const double root2 = std::sqrt (2.0);
    struct Case { float b, g, h, i; float inL, inR; double outL, outR; };
    // An angle of 0.075 pi is 13.5 degrees, so the third row expects about 0.688 left and 0.165
    // right, and the fourth is its mirror image. The factor root 2 makes both gains 1 at the
    // centre, where cosine and sine are 0.707. In the last row the inputs 1 and 0 average 0.5,
    // which gives 0.675 and 0.325.
    const Case cases[] {
        { 0, 100, 50, 0, 0.5f, 0.5f, 0.5, 0.5 },                     // centre: both gains 1
        { 100, 0, 50, 0, 0.5f, 0.5f, 0.5, 0.5 },                     // G = 0: no movement
        { 100, 0, 0, 0, 0.5f, 0.5f, 0.5 * root2 * std::cos (0.075 * MathConstants<double>::pi), 0.5 * root2 * std::sin (0.075 * MathConstants<double>::pi) },
        { 100, 0, 100, 0, 0.5f, 0.5f, 0.5 * root2 * std::sin (0.075 * MathConstants<double>::pi), 0.5 * root2 * std::cos (0.075 * MathConstants<double>::pi) },
        { 0, 0, 50, 100, 1.0f, 0.0f, 0.5 * 0.65 + 0.35, 0.5 * 0.65 }, // crossfeed 0.35 of each side's own input
    };
    for (const auto& c : cases)
    {
        const auto out = runPanner (slotRecord ({ { 'B', c.b }, { 'G', c.g }, { 'H', c.h }, { 'I', c.i } }), constant (2000, c.inL), constant (2000, c.inR));
        EXPECT_NEAR (out.left.back(), c.outL, 1e-5) << c.b << " " << c.h << " " << c.i;
        EXPECT_NEAR (out.right.back(), c.outR, 1e-5) << c.b << " " << c.h << " " << c.i;
    }
}

TEST (PannerKernel, AFullScaleHighSineAtTheCentreKeepsItsLevel)
{
    const auto x = sine (9600, 5000, fs);
    const auto out = runPanner (slotRecord ({ { 'B', 0 } }), x, x);
    // The second half of the run is measured, 4800 samples or 500 whole cycles, so the RMS of a
    // full-scale sine is the square root of one half without a partial-cycle error.
    EXPECT_NEAR (rms (out.left, 4800, 9600), std::sqrt (0.5), 0.005);
    EXPECT_NEAR (rms (out.right, 4800, 9600), std::sqrt (0.5), 0.005);
}

TEST (PannerKernel, ShapeChoicesRoundHalvesAway)
{
    // D = 62.5 is half way between "Square" and "Saw Up" and picks "Saw Up".
    const auto x = constant (20000, 0.5f);
    // With a constant input the output traces the gain curve itself, so two settings that pick the
    // same shape must match exactly. D / 25 is 2.5 at 62.5, which rounds up to 3.
    const auto run = [&] (float d) { return runPanner (slotRecord ({ { 'A', 100 }, { 'E', 0 }, { 'B', 100 }, { 'G', 100 }, { 'D', d } }), x, x).left; };
    EXPECT_EQ (run (62.5f), run (75.0f));
    EXPECT_NE (run (62.5f), run (50.0f));
}

TEST (DopplerOrbitKernels, PathIndex)
{
    struct Case { float f; int path; };
    // The index is F x 6 / 100, rounded and held to 0 to 6: 8.3 gives 0.498 and stays 0, 8.4 gives
    // 0.504 and becomes 1, and 250 gives 15, which is cut to 6.
    const Case cases[] { { 0, 0 }, { 8.3f, 0 }, { 8.4f, 1 }, { 16.67f, 1 }, { 50, 3 }, { 100, 6 }, { -5, 0 }, { 250, 6 } };
    for (const auto& c : cases)
        EXPECT_EQ (dopplerPathIndex (c.f), c.path) << c.f;
}

TEST (DopplerOrbitKernels, Geometry)
{
    const auto ahead = dopplerGeometry (0, 0, 0, 0);
    EXPECT_DOUBLE_EQ (ahead.leftDelayMs, 1.2);
    EXPECT_DOUBLE_EQ (ahead.rightDelayMs, 1.2);
    // The ears stay 0.1 apart at width 0, so each is √(0.1² + 0.22²) from the source.
    EXPECT_NEAR (ahead.leftGain, std::sqrt (0.5) * 1.45 / (std::sqrt (0.01 + 0.0484) + 0.62), 1e-6);
    EXPECT_EQ (ahead.leftGain, ahead.rightGain);

    // A source on the middle line is equally far from both ears whatever the other arguments are,
    // so delays and gains must match.
    const auto straight = dopplerGeometry (0, 1, 1, 1);
    EXPECT_DOUBLE_EQ (straight.leftDelayMs, straight.rightDelayMs);
    EXPECT_EQ (straight.leftGain, straight.rightGain);

    const auto right = dopplerGeometry (1.5, 0.5, 1, 1);
    EXPECT_LT (right.rightDelayMs, right.leftDelayMs);
    EXPECT_GT (right.rightGain, right.leftGain);

    // Every clamp at its far end: the longest delay the lines ever need before a stretch.
    const auto far = dopplerGeometry (-9, 9, 9, 9);
    // The source is far to the left, which makes the right ear the distant one. The distance is
    // about 3.353, so the delay is 9.75 x 3.353 + 1.2, or 33.89 ms, just under the bound that
    // follows.
    EXPECT_NEAR (far.rightDelayMs, 1.5 * 6.5 * std::sqrt (1.96 * 1.96 + 2.72 * 2.72) + 1.2, 1e-9);
    EXPECT_LT (far.rightDelayMs, 33.9);
}

StereoSignal runDoppler (int path, const EffectSlotParameters& p, const std::vector<float>& in, double rate = fs)
{
    DopplerOrbitState state;
    prepareDopplerOrbitState (state, rate);
    // The path is chosen after prepare, so nothing prepare writes can replace it.
    state.path = path;
    return runKernel ([&] (float& l, float& r)
                      {
                          state.sampleRate = rate;
                          processDopplerOrbit (state, l, r, p, 1.0f, rate, 120.0f);
                      }, in);
}

TEST (DopplerOrbitKernels, NoDopplerKeepsEveryPathAtOnePointTwoMilliseconds)
{
    // An impulse half a second in, past the passes' fade-in; small enough for the extreme
    // path's output curve to stay linear.
    for (int path = 0; path <= 6; ++path)
    {
        auto in = silence (24400);
        in[24000] = 1e-3f;
        const auto out = runDoppler (path, slotRecord ({ { 'B', 0 }, { 'H', 0 } }), in);
        for (const auto* channel : { &out.left, &out.right })
        {
            if (std::abs (sum (*channel, 24000, 24400)) < 1e-9)
                continue; // the flyby's second source may be silent at its edge
            // The target is 57.6 samples. An interpolated delay spreads the impulse over
            // neighbouring samples, so the centroid is used, which can resolve the fraction.
            EXPECT_NEAR (centroid (*channel, 24000, 24400) - 24000.0, 1.2 * 48.0, 0.01) << path;
        }
    }
}

TEST (DopplerOrbitKernels, RandomOrbitDrawsItsFirstTargetsOnTheFirstSample)
{
    DopplerOrbitState state;
    prepareDopplerOrbitState (state, fs);
    state.path = 5;
    for (int round = 0; round < 2; ++round)
    {
        // The test replays the kernel's two random streams from the same starting values.
        // Reloading them in both rounds means that the reset must restore the seeds too.
        std::uint32_t x = 0x83a51d27u, y = 0x4b729ce1u;
        const float targetX = 2.0f * xorshiftUnit (x) - 1.0f;
        const float targetY = xorshiftUnit (y);
        // xorshiftUnit advances its argument, so this has to be the second draw from x, after
        // targetX. The factor runs from 0.65 to 1.4, which makes the countdown 1248000 to 2688000
        // samples.
        const double countdown = (0.75 * static_cast<double> (xorshiftUnit (x)) + 0.65) * fs / 0.025; // A = 0: slowest
        float l = 0.0f, r = 0.0f;
        processDopplerOrbit (state, l, r, slotRecord ({ { 'A', 0 }, { 'E', 0 } }), 1.0f, fs, 120.0f);
        EXPECT_EQ (state.targetX, targetX);
        EXPECT_EQ (state.targetY, targetY);
        EXPECT_NEAR (state.countdown, countdown, 1e-6);
        resetDopplerOrbitState (state, fs); // and again after a reset
    }
}

TEST (DopplerOrbitKernels, ExtremeDopplerStretchesItsDelays)
{
    // A = 0, free: the source barely moves from u = −1 during the read.
    for (const float h : { 0.0f, 100.0f })
    {
        const auto p = slotRecord ({ { 'A', 0 }, { 'E', 0 }, { 'B', 100 }, { 'C', 50 }, { 'D', 50 }, { 'G', 50 }, { 'H', h } });
        // The third argument is capped: H = 0 gives 0.8, while H = 100 would give 2.2 and is held
        // at 1.5.
        const auto g = dopplerGeometry (-1.5, 0.5 + 0.6, std::min ((h * 0.014 + 0.8) * 1.0, 1.5), 0.625);
        const double stretch = h * 0.025 + 1.0;
        // 8000 samples leave room for the longest case: 33.89 ms stretched 3.5 times is about 116
        // ms, or 5573 samples.
        auto in = silence (8000);
        in[0] = 1e-3f;
        const auto out = runDoppler (6, p, in);
        // The source drifts a little while the impulse travels: within 0.2 %.
        const double expectedL = ((g.leftDelayMs - 1.0) * stretch + 1.0) * 48.0;
        const double expectedR = ((g.rightDelayMs - 1.0) * stretch + 1.0) * 48.0;
        EXPECT_NEAR (centroid (out.left, 0, 8000), expectedL, expectedL * 0.002) << h;
        EXPECT_NEAR (centroid (out.right, 0, 8000), expectedR, expectedR * 0.002) << h;
    }
}

} // namespace
} // namespace zarvo
