/*
 * Measures delay times, feedback, tone and noise of the comb, resonator and vibrato kernels. For
 * combs an impulse goes in: the centroid of an echo gives the delay, even between samples, and the
 * ratio of two echo sums gives the feedback whatever the output level. For vibratos a ramp often
 * goes in, and each output sample is turned back into a delay in milliseconds. Two helpers remove
 * the start-up, one by settling on silence and one by dropping the first samples.
 */
#include "effects/kernels/modulation/CombModulatorKernels.h"
#include "effects/kernels/modulation/VibratoKernels.h"

#include "KernelTestSupport.h"
#include "SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace zarvo
{
namespace
{
namespace combVibratoTest
{

using namespace zarvo::test;

constexpr double fs = 48000.0;

// Letters settle the comb's delay glide on silence, then an impulse follows.
StereoSignal combImpulse (const EffectSlotParameters& p, int settle = 24000, int length = 12000)
{
    CombModulatorState state;
    prepareCombModulatorState (state, fs);
    auto in = silence (settle + length);
    in[static_cast<std::size_t> (settle)] = 1.0f;
    auto out = runKernel ([&] (float& l, float& r) { processCombModulator (state, l, r, p, 1.0f, fs); }, in);
    // Cutting off the settling part puts the impulse at index 0, so an index in the result is a
    // delay in samples.
    out.left.erase (out.left.begin(), out.left.begin() + settle);
    out.right.erase (out.right.begin(), out.right.begin() + settle);
    return out;
}

TEST (CombModulatorKernels, BipolarAmount)
{
    struct Case { float percent, limit, expected; };
    // 50 is the zero point: 75 with a limit of 0.94 gives 0.5 × 0.94 = 0.47. Percentages outside
    // 0..100 stop at the limit.
    const Case cases[] { { 0, 0.88f, -0.88f }, { 50, 0.88f, 0 }, { 100, 0.88f, 0.88f }, { 100, 0.94f, 0.94f },
                         { 75, 0.94f, 0.47f }, { -10, 0.88f, -0.88f }, { 300, 0.88f, 0.88f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (bipolarAmount (c.percent, c.limit), c.expected) << c.percent;
}

TEST (CombModulatorKernels, CombDelayAndStereoSpread)
{
    struct Case { float a, d; double leftMs, rightMs; };
    // A runs from 0.5 to 40 ms by equal factors, 0.5 × 80^(A / 100). D moves the sides apart by up
    // to 9 %: at D 100 and 40 ms that is 36.4 ms left and 43.6 ms right, which still fits into the
    // 2400 samples, 50 ms, kept after the impulse.
    const Case cases[] { { 0, 50, 0.5, 0.5 }, { 100, 50, 40, 40 }, { 100, 100, 40 * 0.91, 40 * 1.09 }, { 100, 0, 40 * 1.09, 40 * 0.91 },
                         { 50, 50, 0.5 * std::sqrt (80.0), 0.5 * std::sqrt (80.0) } };
    for (const auto& c : cases)
    {
        // No feedback: the wet signal is one delayed copy.
        const auto out = combImpulse (slotRecord ({ { 'A', c.a }, { 'B', 50 }, { 'D', c.d }, { 'I', 0 } }), 48000, 2400);
        EXPECT_NEAR (centroid (out.left, 0, out.left.size()), c.leftMs * 48.0, 0.02) << c.a << " " << c.d;
        EXPECT_NEAR (centroid (out.right, 0, out.right.size()), c.rightMs * 48.0, 0.02) << c.a << " " << c.d;
        EXPECT_NEAR (sum (out.left, 0, out.left.size()), 0.9, 1e-4) << c.a; // H 50: level 0.9
    }
}

TEST (CombModulatorKernels, FeedbackPolarityAndLevel)
{
    // A = 0: echoes every 24 samples; the ratio of the second echo to the first is the feedback.
    struct Case { float b, g, h; double level, feedback; };
    // H sets the level as 0.5 + 0.8 × H / 100, and G 0 turns its sign. The fourth row shows that
    // this leaves the loop alone: the output is −0.9 but the ratio of the echoes stays +0.88.
    const Case cases[] { { 50, 50, 50, 0.9, 0 }, { 0, 100, 50, 0.9, -0.88 }, { 100, 100, 50, 0.9, 0.88 },
                         { 100, 0, 50, -0.9, 0.88 }, { 50, 100, 100, 1.3, 0 }, { 50, 0, 0, -0.5, 0 } };
    for (const auto& c : cases)
    {
        const auto out = combImpulse (slotRecord ({ { 'A', 0 }, { 'B', c.b }, { 'C', 0 }, { 'G', c.g }, { 'H', c.h } }));
        EXPECT_NEAR (out.left[24], c.level, 1e-4) << c.b << " " << c.g << " " << c.h;
        // Summing over one period, centred on samples 24 and 48, catches an echo even when damping
        // has spread it over several samples.
        const double first = sum (out.left, 12, 36), second = sum (out.left, 36, 60);
        EXPECT_NEAR (second / first, c.feedback, 0.01) << c.b;
    }
}

TEST (CombModulatorKernels, DampingDarkensOnlyTheFedBackSignal)
{
    const auto out = combImpulse (slotRecord ({ { 'A', 0 }, { 'B', 100 }, { 'C', 100 }, { 'H', 50 } }));
    EXPECT_NEAR (out.left[24], 0.9, 1e-4); // the first echo is the read itself
    // Undamped, the second echo would peak at 0.9 × 0.88 = 0.792. The bound asks for less than a
    // fifth of that, 0.158.
    const double peakSecond = *std::max_element (out.left.begin() + 36, out.left.begin() + 60);
    EXPECT_LT (peakSecond, 0.9 * 0.88 * 0.2); // smeared by the 1350 Hz low-pass...
    // The low-pass tail runs on past sample 60, so the window misses part of it and the tolerance
    // has to be wide.
    EXPECT_NEAR (sum (out.left, 36, 60) / sum (out.left, 12, 36), 0.88, 0.12); // ...but not lost
}

TEST (CombModulatorKernels, LineStepHoldsFeedbackWithinPointNineSeven)
{
    for (const float feedback : { 5.0f, -5.0f })
    {
        CombLine line;
        line.line.setSize (1000, fs);
        std::vector<float> out;
        // A feedback of 5 would make the loop grow without end. Held to 0.97 each round is smaller
        // than the last, and the sign survives the limit.
        for (int n = 0; n < 200; ++n)
            out.push_back (combLineStep (line, n == 0 ? 1.0f : 0.0f, 1.0, feedback, 0.0f));
        // 1 ms = 48 samples; the damping's steady gain is 1.
        EXPECT_NEAR (sum (out, 72, 120) / sum (out, 24, 72), std::copysign (0.97, feedback), 0.01) << feedback;
    }
    CombLine empty;
    // A line that was never given a size must return 0 even for a nonzero input.
    EXPECT_EQ (combLineStep (empty, 1.0f, 1.0, 0.5f, 0.0f), 0.0f);
}

TEST (CombModulatorKernels, TunedResonatorFollowsTheNote)
{
    struct Case { float note, a, g, d; double leftMs, rightMs; };
    // The delay is one period of note × ratio, and A picks the ratio: 0.25 at 0, 1 at 27.27, 8 at
    // 100. 55 Hz × 0.25 would need 72.7 ms and is held to 50. A note of 0 plays 110 Hz. G 100
    // raises both sides by 50 cents; D 100 lowers the left and raises the right by 15.
    const Case cases[] {
        { 440, 27.27f, 50, 50, 1000.0 / 440, 1000.0 / 440 },
        { 0, 27.27f, 50, 50, 1000.0 / 110, 1000.0 / 110 },
        { 55, 0, 50, 50, 50, 50 },                              // 13.75 Hz stays at 50 ms
        { 440, 100, 50, 50, 1000.0 / 3520, 1000.0 / 3520 },     // ratio 8
        { 440, 27.27f, 100, 50, 1000.0 / (440 * std::pow (2.0, 50.0 / 1200)), 1000.0 / (440 * std::pow (2.0, 50.0 / 1200)) },
        { 440, 27.27f, 50, 100, 1000.0 / (440 * std::pow (2.0, -15.0 / 1200)), 1000.0 / (440 * std::pow (2.0, 15.0 / 1200)) },
    };
    for (const auto& c : cases)
    {
        // A slow glide: the first sample after the reset still starts on the target.
        CombModulatorState state;
        prepareCombModulatorState (state, fs);
        const auto p = slotRecord ({ { 'A', c.a }, { 'B', 50 }, { 'G', c.g }, { 'D', c.d }, { 'H', 100 }, { 'I', 0 } });
        auto in = impulse (4000);
        in[0] = 1e-4f; // small enough for the drive and output curves to stay linear
        const auto out = runKernel ([&] (float& l, float& r) { processTunedResonator (state, l, r, p, 1.0f, fs, c.note); }, in);
        EXPECT_NEAR (centroid (out.left, 0, out.left.size()), c.leftMs * 48.0, 0.05) << c.note << " " << c.a;
        EXPECT_NEAR (centroid (out.right, 0, out.right.size()), c.rightMs * 48.0, 0.05) << c.note << " " << c.a;
    }
}

TEST (CombModulatorKernels, TunedResonatorFeedbackReachesPointNineFour)
{
    for (const float b : { 0.0f, 100.0f })
    {
        CombModulatorState state;
        prepareCombModulatorState (state, fs);
        const auto p = slotRecord ({ { 'A', 27.27f }, { 'B', b }, { 'C', 0 }, { 'I', 0 } });
        auto in = silence (600);
        in[0] = 1e-4f;
        // 480 Hz: a period of exactly 100 samples.
        const auto out = runKernel ([&] (float& l, float& r) { processTunedResonator (state, l, r, p, 1.0f, fs, 480.0f); }, in);
        // The windows are one period long and centred on samples 100 and 200, the first two
        // echoes. B turns the sign of the feedback between its ends.
        EXPECT_NEAR (sum (out.left, 150, 250) / sum (out.left, 50, 150), b == 0.0f ? -0.94 : 0.94, 0.01) << b;
    }
}

// Vibrato: a ramp through a pure delay of d samples reads n + 1 − d at sample n.
std::vector<double> vibratoDelays (int model, const EffectSlotParameters& p, bool rightChannel, int length = 24000)
{
    VibratoState state;
    prepareVibratoState (state, fs);
    // The kernel takes the model from the state, so it has to be set before the first sample.
    state.model = model;
    const auto out = runKernel ([&] (float& l, float& r) { processVibrato (state, l, r, p, 1.0f, fs, 120.0f); }, ramp (length));
    const auto& channel = rightChannel ? out.right : out.left;
    std::vector<double> delays;
    // The first 4000 samples are dropped, since a tap reads silence until the line has filled and
    // the formula then gives no delay. Entry 0 is therefore sample 4000. Dividing by 48 turns
    // samples into milliseconds.
    for (int n = 4000; n < length; ++n)
        delays.push_back ((n + 1 - static_cast<double> (channel[static_cast<std::size_t> (n)])) / 48.0);
    return delays;
}

TEST (VibratoKernels, ClassicBaseAndSwing)
{
    struct Case { float b, c; double lowMs, highMs; };
    // C moves the base from 2 to 15 ms. B swings it by up to 7 ms, but at a base of 2 ms by only
    // 1.65, which leaves the tap 0.35 ms of delay.
    const Case cases[] { { 0, 0, 2, 2 }, { 0, 100, 15, 15 }, { 100, 0, 2 - 1.65, 2 + 1.65 }, { 100, 100, 8, 22 }, { 50, 100, 11.5, 18.5 } };
    for (const auto& c : cases)
    {
        // A 100 runs at 12 Hz, 4000 samples a cycle, so the 20000 measured samples hold five
        // cycles and reach both extremes.
        const auto delays = vibratoDelays (0, slotRecord ({ { 'A', 100 }, { 'E', 0 }, { 'B', c.b }, { 'C', c.c }, { 'D', 0 } }), false);
        const auto [low, high] = std::minmax_element (delays.begin(), delays.end());
        EXPECT_NEAR (*low, c.lowMs, 0.02) << c.b << " " << c.c;
        EXPECT_NEAR (*high, c.highMs, 0.02) << c.b << " " << c.c;
    }
}

TEST (VibratoKernels, ClassicStereoPhaseOfHalfACycleMovesTheRightInAntiphase)
{
    const auto p = slotRecord ({ { 'A', 100 }, { 'E', 0 }, { 'B', 100 }, { 'C', 100 }, { 'D', 0 }, { 'G', 100 } });
    const auto left = vibratoDelays (0, p, false), right = vibratoDelays (0, p, true);
    double largest = 0.0;
    for (std::size_t n = 0; n < left.size(); n += 13)
    {
        EXPECT_NEAR (left[n] + right[n], 30.0, 0.02) << n;
        largest = std::max (largest, left[n] - 15.0);
    }
    // Two delays resting at 15 ms would also add up to 30, so this makes sure that they move.
    EXPECT_GT (largest, 6.9);
}

TEST (VibratoKernels, RestingDelayPerModel)
{
    // B = 0 and no wow, flutter or warp motion: each kernel rests at its base delay. Tape and
    // BBD tone filters lag a ramp by (1 − a) / a samples, which the expected delays include.
    const auto lag = [] (double hz) { const double a = 1.0 - std::exp (-6.283185307179586 * hz / fs); return (1.0 - a) / a / 48.0; };
    struct Case { int model; float c; double ms; };
    const Case cases[] { { 0, 50, 8.5 }, { 1, 0, 2 + lag (15000) }, { 2, 100, 15 + lag (11500) }, { 3, 0, 3 }, { 3, 100, 23 } };
    for (const auto& c : cases)
    {
        const auto p = slotRecord ({ { 'B', 0 }, { 'C', c.c }, { 'G', 0 }, { 'H', 0 }, { 'I', 0 } });
        for (const bool right : { false, true })
        {
            const auto delays = vibratoDelays (c.model, p, right);
            EXPECT_NEAR (delays.front(), c.ms, 0.01) << c.model << " " << right;
            EXPECT_NEAR (delays.back(), c.ms, 0.01) << c.model << " " << right;
        }
    }
}

TEST (VibratoKernels, TapeAgeSaturatesAndDarkens)
{
    struct Case { float g; float dcOut; };
    // A constant passes the tone filter unchanged, so only the curve tanh(k x) / tanh(k) shows. At
    // G 100 k is 2, which gives tanh(1) / tanh(2) = 0.790 for an input of 0.5.
    const Case cases[] { { 0, 0.5f }, { 100, std::tanh (1.0f) / std::tanh (2.0f) } };
    for (const auto& c : cases)
    {
        VibratoState state;
        prepareVibratoState (state, fs);
        state.model = 1;
        const auto p = slotRecord ({ { 'B', 0 }, { 'G', c.g }, { 'H', 0 }, { 'I', 0 } });
        const auto out = runKernel ([&] (float& l, float& r) { processVibrato (state, l, r, p, 1.0f, fs, 120.0f); }, constant (4800, 0.5f));
        EXPECT_NEAR (out.left.back(), c.dcOut, 1e-5f) << c.g;
    }
    // 8 kHz passes the 15 kHz tone far better than the 3600 Hz one.
    double level[2];
    for (int i = 0; i < 2; ++i)
    {
        VibratoState state;
        prepareVibratoState (state, fs);
        state.model = 1;
        const auto p = slotRecord ({ { 'B', 0 }, { 'G', i == 0 ? 0.0f : 100.0f }, { 'H', 0 }, { 'I', 0 } });
        // At an amplitude of 0.01 the saturation acts as a plain gain, so the two levels can be
        // compared once its slope is divided out.
        const auto out = runKernel ([&] (float& l, float& r) { processVibrato (state, l, r, p, 1.0f, fs, 120.0f); }, sine (9600, 8000, fs, 0.01f));
        level[i] = rms (out.left, 4800, 9600);
    }
    EXPECT_GT (level[0], 0.01 * std::sqrt (0.5) * 0.85);
    // At G = 100 small signals also pass the saturation's slope k / tanh(k) = 2 / tanh(2).
    EXPECT_LT (level[1] / level[0] / (2.0 / std::tanh (2.0)), 0.6);
}

TEST (VibratoKernels, BbdStepsTheLfoAndAddsUncorrelatedClockNoise)
{
    for (const float g : { 0.0f, 100.0f })
    {
        const auto delays = vibratoDelays (2, slotRecord ({ { 'A', 100 }, { 'E', 0 }, { 'B', 100 }, { 'C', 100 }, { 'D', 0 }, { 'G', g }, { 'I', 0 } }), false);
        // Values the delay holds between steps (the tone filter smooths each step's edge).
        std::set<long> distinct;
        // Neighbours that agree within 1e-4 ms count as a held value; the float steps of the ramp
        // are at most about 4e-5 ms. Rounding to 0.01 ms merges repeats of the same level.
        for (std::size_t n = 1; n < delays.size(); ++n)
            if (std::abs (delays[n] - delays[n - 1]) < 1e-4)
                distinct.insert (std::lround (delays[n] * 100.0));
        if (g == 0.0f)
        {
            // 8 levels below the centre, 8 above it and the centre itself make 17.
            EXPECT_LE (distinct.size(), 17u); // 8 steps each way
        }
        else
        {
            EXPECT_GT (distinct.size(), 30u); // 128 steps each way
        }
    }

    for (const float i : { 0.0f, 100.0f })
    {
        VibratoState state;
        prepareVibratoState (state, fs);
        state.model = 2;
        const auto p = slotRecord ({ { 'I', i } });
        const auto out = runKernel ([&] (float& l, float& r) { processVibrato (state, l, r, p, 1.0f, fs, 120.0f); }, silence (20000));
        // Product over energy measures how alike the two sides are. The same noise on both would
        // give 1, while independent noise over 20000 samples stays near 1 / √20000 = 0.007.
        double peak = 0.0, product = 0.0, energy = 0.0;
        for (std::size_t n = 0; n < out.left.size(); ++n)
        {
            peak = std::max ({ peak, std::abs (static_cast<double> (out.left[n])), std::abs (static_cast<double> (out.right[n])) });
            product += static_cast<double> (out.left[n]) * out.right[n];
            energy += static_cast<double> (out.left[n]) * out.left[n];
        }
        if (i == 0.0f)
        {
            EXPECT_EQ (peak, 0.0);
        }
        else
        {
            // The noise must stay within 0.012, and the lower bound proves that at I 100 it comes
            // close to that limit.
            EXPECT_LE (peak, 0.012);
            EXPECT_GT (peak, 0.011);
            EXPECT_LT (std::abs (product) / energy, 0.05);
        }
    }
}

TEST (VibratoKernels, RateFreeAndSynced)
{
    struct Case { float a; bool synced; float tempo; double hz; };
    // Synced, the higher A is the slower one: at 120, A 100 takes four beats per cycle, 0.5 Hz; at
    // 90, A 70 takes one beat, 1.5 Hz. Free, A goes up from 0.05 to 12 Hz.
    const Case cases[] { { 100, true, 120, 0.5 }, { 70, true, 90, 1.5 }, { 0, false, 120, 0.05 }, { 100, false, 120, 12 } };
    for (const auto& c : cases)
        EXPECT_NEAR (vibratoEffectRateHz (c.a, c.synced, c.tempo), c.hz, 1e-9) << c.a;
}

} // namespace combVibratoTest
} // namespace
} // namespace zarvo
