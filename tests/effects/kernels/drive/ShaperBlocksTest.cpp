/*
 * Pins the numeric behaviour of the oversampled shaper stages and the helpers around them. The
 * stage tests build a fresh OversampledShaperStage, reset it, feed it frame after frame and judge
 * the settled output, because the stage carries its filter state and the previous input from one
 * frame to the next. Expected values come from closed forms worked out beside the checks, so a
 * changed constant in a kernel shows up as a number here. The remaining tests call stateless
 * curves, a high-pass, a delay line and a fast tanh directly.
 */
#include "effects/kernels/drive/ShaperBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <algorithm>
#include <vector>

namespace zarvo
{
namespace
{

using StageCall = std::function<ShaperOutput (OversampledShaperStage&, float, float, float bias)>;

// Wraps a stage function with its parameters already chosen, so that one loop can drive stages
// with different signatures by input and bias alone.
struct StageCase
{
    const char* name;
    StageCall call;
    bool biasCancelledInStage; // false: silence with a bias settles at a constant
};

// The tape stage keeps these two values outside OversampledShaperStage, and StageCall has no
// argument for them, so they live at file scope. They must be zeroed together with each stage
// reset, or one bias run would leak into the next.
std::array<float, 2> tapeMemories {};

// The flag decides which branch of the silence test applies. A stage marked true has to return
// exact zero under any tested bias, while one marked false may hold an offset.
const StageCase stageCases[] {
    { "tube distortion", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeTubeDistortion4x (s, l, r, 4.0f, b, 0.7f, 2.4f, 0.8f, 0.5f); }, true },
    { "fuzz", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeFuzz4x (s, l, r, 8.0f, b, 0.4f, 0.6f); }, false },
    { "rectifier", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeRectifier4x (s, l, r, 3.0f, b, 0, 0.6f, 0.3f); }, false },
    { "wavefolder", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeWavefolder4x (s, l, r, 3.0f, b, 0.0f, 2.0f, 0.4f); }, false },
    { "tape", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeTape2x (s, l, r, tapeMemories, 3.0f, b, 0.6f, 0.9f); }, true },
    { "tube saturation", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeTubeSaturation2x (s, l, r, 3.0f, b, 0.5f, 0.5f, 0.9f); }, true },
    { "tube preamp", [] (OversampledShaperStage& s, float l, float r, float b) { return shapeTubePreamp2x (s, l, r, 3.0f, b, 0.5f, 0.5f, 0.9f); }, true },
};

TEST (ShaperBlocks, StagesKeepSilenceAndTreatTheBiasOffsetAsTheirModelsDo)
{
    for (const auto& c : stageCases)
    {
        SCOPED_TRACE (c.name);
        for (float bias : { 0.0f, 0.2f, -0.15f })
        {
            // A new stage for each bias, so the offset of the previous run cannot be mistaken for
            // this one's.
            OversampledShaperStage stage;
            stage.reset (48000.0);
            tapeMemories.fill (0.0f);
            ShaperOutput out;
            // The bias acts like a step at the first frame and the low-passes need time to follow
            // it, so just the last of the 400 outputs is judged.
            for (int i = 0; i < 400; ++i)
                out = c.call (stage, 0.0f, 0.0f, bias);
            if (bias == 0.0f || c.biasCancelledInStage)
            {
                EXPECT_EQ (out.left, 0.0f);
                EXPECT_EQ (out.right, 0.0f);
            }
            else
            {
                EXPECT_NE (out.left, 0.0f); // left to the kernel's DC blocker
                // One more frame tells a constant from a slow drift: an output still moving by
                // more than 1e-6 per frame has not settled.
                const auto next = c.call (stage, 0.0f, 0.0f, bias);
                EXPECT_NEAR (next.left, out.left, 1.0e-6f); // settled
            }
        }
    }
}

TEST (ShaperBlocks, FrameFeedsInterpolatedSubSamplesThroughFixedLowPasses)
{
    // The reference filter further down uses these rounded coefficients as literals, so they have
    // to match the header's constants first.
    EXPECT_NEAR (shaperAlpha4x, 0.50681f, 1.0e-5f);
    EXPECT_NEAR (shaperAlpha2x, 0.73272f, 1.0e-5f);

    for (int n : { 4, 2 })
    {
        SCOPED_TRACE (n);
        for (double rate : { 8000.0, 192000.0 }) // the frame ignores the rate
        {
            OversampledShaperStage stage;
            stage.reset (rate);
            std::vector<float> seen;
            // An identity shaper: with no curve in the way, the output shows just the
            // interpolation and the filters. Channel 0 alone is logged, which keeps the right
            // input out of the sequence.
            const auto record = [&seen] (float x, int channel) { if (channel == 0) seen.push_back (x); return x; };
            // The factor is a template argument, so the run-time n has to pick between two
            // instantiations.
            const auto out = n == 4 ? runOversampledFrame<4> (stage, 1.0f, -2.0f, record)
                                    : runOversampledFrame<2> (stage, 1.0f, -2.0f, record);
            // After a reset the previous input is 0, so the line from 0 to 1 is cut into n steps
            // and ends on the input itself: k / 4 for k = 1 to 4, or k / 2 for k = 1 and 2.
            const std::vector<float> expected = n == 4 ? std::vector<float> { 0.25f, 0.5f, 0.75f, 1.0f }
                                                       : std::vector<float> { 0.5f, 1.0f };
            EXPECT_EQ (seen, expected);

            // The reference runs two one-poles in series at 4x but a single one at 2x. Traced at
            // 2x: 0.5 × 0.73272 = 0.36636, then 0.36636 + 0.63364 × 0.73272 ≈ 0.83064.
            float s1 = 0.0f, s2 = 0.0f;
            for (float x : expected)
            {
                if (n == 4)
                {
                    s1 += (x - s1) * 0.50681f;
                    s2 += (s1 - s2) * 0.50681f;
                }
                else
                    s2 += (x - s2) * 0.73272f;
            }
            EXPECT_NEAR (out.left, s2, 1.0e-5f); // last filter state, no averaging
            // Interpolation and filters are linear, so an input of −2 gives −2 times the left
            // result, and the tolerance doubles with it.
            EXPECT_NEAR (out.right, -2.0f * s2, 2.0e-5f);

            ShaperOutput settled;
            // From the second frame on, the previous and current input are equal, so the
            // sub-samples are constant and the filters converge on the input: unity gain at DC.
            for (int i = 0; i < 60; ++i)
                settled = n == 4 ? runOversampledFrame<4> (stage, 1.0f, -2.0f, record) : runOversampledFrame<2> (stage, 1.0f, -2.0f, record);
            EXPECT_FLOAT_EQ (settled.left, 1.0f);
            EXPECT_FLOAT_EQ (settled.right, -2.0f);
        }
    }
}

// Steady state of a constant input: the curve's own value at that constant.
TEST (ShaperBlocks, ConstantsSettleOnTheCurve)
{
    struct Case { const char* name; std::function<ShaperOutput (OversampledShaperStage&, float)> call; float in, expected; };
    // With these settings the curve is the identity for 0.8 and −0.6 and mirrors at 1 beyond that:
    // 1.5 becomes 2 − 1.5 = 0.5, and 3 becomes 2 − 3 = −1.
    const auto fold = [] (OversampledShaperStage& s, float x) { return shapeWavefolder4x (s, x, x, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f); };
    // Returns a call bound to one mode. In the full-wave rows −0.4 is expected at the value of
    // +0.4, tanh (2.5 × 0.4) = tanh (1) ≈ 0.7616.
    const auto rect = [] (int mode) { return [mode] (OversampledShaperStage& s, float x) { return shapeRectifier4x (s, x, x, 1.0f, 0.0f, mode, 1.0f, 0.0f); }; };
    const Case cases[] {
        { "fold identity", fold, 0.8f, 0.8f },
        { "fold identity negative", fold, -0.6f, -0.6f },
        { "fold back", fold, 1.5f, 0.5f },
        { "fold to the far side", fold, 3.0f, -1.0f },
        { "positive half drops negatives", rect (1), -0.4f, 0.0f },
        { "positive half keeps positives", rect (1), 0.4f, std::tanh (2.5f * 0.4f) },
        { "negative half drops positives", rect (2), 0.4f, 0.0f },
        { "full wave", rect (0), -0.4f, std::tanh (2.5f * 0.4f) },
        { "unknown modes are full wave", rect (7), -0.4f, std::tanh (2.5f * 0.4f) },
        { "fuzz ceiling", [] (OversampledShaperStage& s, float x) { return shapeFuzz4x (s, x, x, 100.0f, 0.0f, 1.0f, 0.0f); }, 1.0f, 0.9f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OversampledShaperStage stage;
        stage.reset (48000.0);
        ShaperOutput out;
        for (int i = 0; i < 60; ++i)
            out = c.call (stage, c.in);
        EXPECT_NEAR (out.left, c.expected, 1.0e-5f);
        // Both channels got the same input, so they must agree to the bit, not just within the
        // tolerance.
        EXPECT_EQ (out.left, out.right);
    }

    // Wavefolder with softness 0 and silence settles at 0.7 × fold(b + m).
    OversampledShaperStage stage;
    // Here 0.3 + 0.2 = 0.5 lies inside the unfolded range, so the result is 0.7 × 0.5 = 0.35. The
    // 2.0 scales a silent input and does not enter it.
    stage.reset (48000.0);
    ShaperOutput out;
    for (int i = 0; i < 60; ++i)
        out = shapeWavefolder4x (stage, 0.0f, 0.0f, 2.0f, 0.3f, 0.2f, 1.0f, 0.0f);
    EXPECT_NEAR (out.left, 0.7f * 0.5f, 1.0e-6f);
}

TEST (ShaperBlocks, CurveCompensationAndHighPassLaws)
{
    struct CurveCase { float v; int mode; float expected; };
    // Mode 1 is a hard clip at ±1. Mode 2 is lopsided: tanh (v) above zero and 0.7 × tanh (1.6 v)
    // below, so −0.2 gives 0.7 × tanh (−0.32) and −50 ends at −0.7. Modes 0 and 9 both give the
    // plain tanh.
    const CurveCase curves[] {
        { 5.0f, 1, 1.0f }, { -5.0f, 1, -1.0f }, { 0.3f, 1, 0.3f },
        { -50.0f, 2, -0.7f }, { 0.5f, 2, std::tanh (0.5f) }, { -0.2f, 2, 0.7f * std::tanh (-0.32f) },
        { 0.5f, 0, std::tanh (0.5f) }, { 0.5f, 9, std::tanh (0.5f) },
    };
    for (const auto& c : curves)
        EXPECT_NEAR (shapeDistortionCurve (c.v, c.mode), c.expected, 1.0e-6f) << c.v << " mode " << c.mode;
    EXPECT_EQ (shapeDistortionCurve (7.0f, 1), 1.0f);

    struct CompCase { float driveDb, amount, share, expectedDb; };
    // The rows follow −(driveDb − 6) × amount / 100 × share: 33 dB at 100 % and 0.48 gives −27 ×
    // 0.48 = −12.96 dB, and a drive of 0 dB gives a boost of 3 dB. The −1000 of the last row is a
    // marker for zero gain, not a computed level.
    const CompCase comps[] {
        { 30.0f, 0.0f, 0.5f, 0.0f }, { 6.0f, 100.0f, 0.9f, 0.0f }, { 33.0f, 100.0f, 0.48f, -12.96f },
        { 0.0f, 100.0f, 0.5f, 3.0f }, { 36.0f, 50.0f, 0.6f, -9.0f }, { 600.0f, 100.0f, 1.0f, -1000.0f },
    };
    for (const auto& c : comps)
    {
        const float gain = outputCompensationGain (c.driveDb, c.amount, c.share);
        // Such a gain must be exactly 0, and its logarithm would be minus infinity, so it is
        // compared directly.
        if (c.expectedDb <= -100.0f)
            EXPECT_EQ (gain, 0.0f);
        else
            EXPECT_NEAR (20.0f * std::log10 (gain), c.expectedDb, 1.0e-4f) << c.driveDb;
    }

    // A unit step: the first output is 1 − coefficient of the limited corner.
    struct PassCase { float corner; double rate; float usedCorner; };
    // The corner is held between 20 Hz and 0.45 × rate: 0.45 × 48000 = 21600 and 0.45 × 8000 =
    // 3600.
    const PassCase passes[] { { 5.0f, 48000.0, 20.0f }, { 1000.0f, 48000.0, 1000.0f }, { 30000.0f, 48000.0, 21600.0f }, { 5000.0f, 8000.0, 3600.0f } };
    for (const auto& c : passes)
    {
        float state = 0.0f;
        const float y = onePoleHighPass (state, 1.0f, c.corner, c.rate);
        EXPECT_NEAR (y, std::exp (-6.2831855f * c.usedCorner / static_cast<float> (c.rate)), 1.0e-6f) << c.corner;
    }
}

TEST (ShaperBlocks, ScannerTapsBlendNeighboursAtEqualPower)
{
    DelayLine line;
    line.setSize (4800, 48000.0);
    // 3000 samples are 62.5 ms at 48 kHz, so even the longest tap, 15.5 ms, reads ramp and not the
    // empty start.
    for (int i = 0; i < 3000; ++i)
        line.push (static_cast<float> (i) * 0.001f); // a ramp reads exactly at any delay

    const double centre = 10.0, spread = 11.0; // taps at 4.5, 5.5, ... 15.5 ms
    // The first tap sits at centre − spread / 2 = 10 − 5.5 = 4.5 ms, and i = 11 lands on 15.5 ms,
    // which makes twelve taps.
    const auto tap = [&] (int i) { return line.readCubicMs (static_cast<double> (i) - 0.5 + 5.0); };
    EXPECT_FLOAT_EQ (line.readScannerTaps (0.0, centre, spread), tap (0));
    EXPECT_FLOAT_EQ (line.readScannerTaps (3.0, centre, spread), tap (0));
    EXPECT_NEAR (line.readScannerTaps (5.0 / 12.0, centre, spread), tap (5), 1.0e-6f);
    // Halfway between the last tap and the first, both weights are cos 45° = 0.7071, so their
    // squares add to 1.
    EXPECT_NEAR (line.readScannerTaps (11.5 / 12.0, centre, spread), (tap (11) + tap (0)) * 0.70710678f, 1.0e-5f);
    EXPECT_NEAR (line.readScannerTaps (-0.25 / 12.0, centre, spread), // wraps into the last segment
                 tap (11) * std::cos (0.75f * 1.5707964f) + tap (0) * std::sin (0.75f * 1.5707964f), 1.0e-5f);
    // Taps never read under 0.15 ms.
    EXPECT_FLOAT_EQ (line.readScannerTaps (0.0, 0.05, 0.0), line.readCubicMs (0.15));
    // The first tap would fall at 1 − 4 / 2 = −1 ms, and the floor lifts it to 0.15 ms.
    EXPECT_FLOAT_EQ (line.readScannerTaps (0.0, 1.0, 4.0), line.readCubicMs (0.15));
}

TEST (ShaperBlocks, FastTanhStaysWithinAnUlpAndThePackedPathMatchesItBitForBit)
{
    // Arguments from the denormal range up to where tanh is 1, both signs, plus the edges;
    // measured against the double tanh rounded once (the library's float tanh is itself off
    // by an ulp here and there).
    std::vector<float> xs { 0.0f, -0.0f, 1.0e-5f, 9.99999e-6f, 20.0f, 400.0f, 1.0e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    // Growing by a ratio spreads the arguments evenly over the exponents, about 990 per octave; a
    // fixed step would hardly touch the small ones.
    for (float x = 1.0e-30f; x < 12.0f; x *= 1.0007f)
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    // The loop below reads blocks of eight, so a short last block would run past the end of the
    // vector.
    if (xs.size() % 8 != 0)
        xs.resize (xs.size() + 8 - xs.size() % 8, 0.5f);

    int worstUlps = 0;
    for (std::size_t i = 0; i < xs.size(); i += 8)
    {
        float packed[8];
        std::copy (xs.begin() + static_cast<std::ptrdiff_t> (i), xs.begin() + static_cast<std::ptrdiff_t> (i + 8), packed);
        shaperTanhInPlace<8> (packed);
        float pair[2] { xs[i], xs[i + 1] };
        shaperTanhInPlace<2> (pair);
        for (std::size_t j = 0; j < 8; ++j)
        {
            const float x = xs[i + j];
            const float fast = shaperTanh (x);
            // 0.0f and −0.0f compare equal, so the value check alone would miss a lost sign on
            // zero.
            ASSERT_EQ (std::signbit (packed[j]), std::signbit (fast)) << x;
            ASSERT_EQ (packed[j], fast) << x;
            if (j < 2)
            {
                ASSERT_EQ (pair[j], fast) << x;
            }
            const auto exact = static_cast<float> (std::tanh (static_cast<double> (x)));
            // tanh stays within ±1, so aiming at 2 and −2 steps one float up and one float down
            // from any exact value.
            const bool neighbour = fast == std::nextafter (exact, 2.0f) || fast == std::nextafter (exact, -2.0f);
            // The 2 stands for anything further off than one neighbour; it is not a measured
            // distance.
            const int ulps = fast == exact ? 0 : (neighbour ? 1 : 2);
            worstUlps = std::max (worstUlps, ulps);
        }
    }
    EXPECT_LE (worstUlps, 1);
}

} // namespace
} // namespace zarvo
