#include "effects/kernels/dynamics/CompressorKernel.h"
#include "KernelRigSupport.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using test::makeLetters;

// Settles the compressor on a constant level on both channels and returns the gain it holds.
float settledGain (const EffectSlotParameters& p, float level, double rate = 48000.0)
{
    CompressorState state;
    prepareCompressorState (state, rate);
    for (int n = 0; n < static_cast<int> (rate * 3.0); ++n)
    {
        float l = level, r = level;
        processCompressor (state, l, r, p, 1.0f);
    }
    return state.gain;
}

struct SettledCase
{
    float a, b, e, level, gainDb;
};

// Threshold −12 − 30 t, ratio 2 + 10 t, makeup 8 t + (B − 50) × 0.24, knee 0.24 E.
const SettledCase settledCases[] {
    { 50.0f, 50.0f, 50.0f, 0.0f, 4.0f },     // silence: only the makeup
    { 100.0f, 50.0f, 0.0f, 1.0f, -30.5f },   // 0 dB into −42 dB at 12:1 → −38.5 dB out
    { 0.0f, 50.0f, 0.0f, 1.0f, -6.0f },      // −12 dB at 2:1: 12 dB over → 6 dB down
    { 0.0f, 100.0f, 0.0f, 0.0f, 12.0f },     // silence with the level at the top
    { 0.0f, 0.0f, 0.0f, 0.25f, -12.0f },     // −12.04 dB sits under the threshold: level only
    { 0.0f, 50.0f, 100.0f, 0.2511886f, -1.5f }, // 24 dB knee, level at the threshold: (−½)·12²/48
    { 0.0f, 50.0f, 100.0f, 1.0f, -6.0f },    // … and at its top, where it meets the 2:1 line
};

TEST (CompressorKernel, SettledGainFollowsThresholdRatioKneeAndMakeup)
{
    for (const auto& c : settledCases)
    {
        SCOPED_TRACE (testing::Message() << "A " << c.a << " B " << c.b << " E " << c.e << " level " << c.level);
        const auto p = makeLetters ({ { 'A', c.a }, { 'B', c.b }, { 'E', c.e } });
        EXPECT_NEAR (20.0f * std::log10 (settledGain (p, c.level)), c.gainDb, 0.01f);
    }
}

TEST (CompressorKernel, KneeUnderAHundredthOfADecibelIsTheHardKnee)
{
    // Right at the threshold the hard knee leaves the level alone; the narrowest soft knee
    // already takes (1 − 1/R) × W / 8 off.
    const float atThreshold = std::pow (10.0f, -12.0f / 20.0f);
    const float hard = settledGain (makeLetters ({ { 'A', 0.0f }, { 'C', 0.0f }, { 'E', 0.04f } }), atThreshold);
    const float soft = settledGain (makeLetters ({ { 'A', 0.0f }, { 'C', 0.0f }, { 'E', 0.05f } }), atThreshold);
    EXPECT_NEAR (hard, 1.0f, 1.0e-5f);
    EXPECT_NEAR (20.0f * std::log10 (soft), -0.5f * 0.012f / 8.0f, 2.0e-4f);
    EXPECT_LT (soft, 1.0f - 5.0e-5f);
}

TEST (CompressorKernel, PartialMixBlendsDryWithOneLinkedGain)
{
    CompressorState state;
    prepareCompressorState (state, 48000.0);
    const auto p = makeLetters ({ { 'A', 100.0f } });
    for (int n = 0; n < 48000; ++n)
    {
        const float inL = 0.8f * std::sin (0.01f * static_cast<float> (n));
        const float inR = 0.1f * std::cos (0.013f * static_cast<float> (n));
        float l = inL, r = inR;
        processCompressor (state, l, r, p, 0.5f);
        if (n > 40000 && std::abs (inL) > 0.05f && std::abs (inR) > 0.05f)
        {
            const float gainL = (l - 0.5f * inL) / (0.5f * inL);
            const float gainR = (r - 0.5f * inR) / (0.5f * inR);
            ASSERT_NEAR (gainL, state.gain, 1.0e-4f);
            ASSERT_NEAR (gainR, state.gain, 1.0e-4f);
        }
    }
    EXPECT_LT (state.gain, 0.5f); // the loud left channel compresses the quiet right too
}

TEST (CompressorKernel, ModelAndTheLettersAfterENeverReachTheKernel)
{
    auto render = [] (EffectSlotParameters p)
    {
        CompressorState state;
        prepareCompressorState (state, 44100.0);
        test::StereoTestSignal signal;
        std::vector<float> out;
        for (int n = 0; n < 3000; ++n)
        {
            float l, r;
            signal.next (n, l, r);
            processCompressor (state, l, r, p, 1.0f);
            out.push_back (l + 3.0f * r);
        }
        return out;
    };
    auto p = makeLetters ({ { 'A', 70.0f }, { 'C', 10.0f } });
    const auto reference = render (p);
    p.model = 3;
    for (auto field : { &EffectSlotParameters::f, &EffectSlotParameters::g, &EffectSlotParameters::h, &EffectSlotParameters::i })
        p.*field = 97.0f;
    EXPECT_EQ (render (p), reference);
}

TEST (CompressorKernel, StaysFiniteResetsToFreshAndNeverAllocates)
{
    const test::KernelCase<CompressorState> c {
        "Compressor", 0, [] (CompressorState&, int) {},
        [] (CompressorState& s, float& l, float& r, const EffectSlotParameters& p, float mix, double)
        { processCompressor (s, l, r, p, mix); }
    };
    test::checkKernelHygiene (c, prepareCompressorState, resetCompressorState, 40.0f);
}

} // namespace
} // namespace zarvo
