/*
 * Checks the reverb's derived line lengths and feedback gains as well as its sound. prepare
 * allocates the lines and marks the remembered settings as stale; the lengths and gains are then
 * worked out inside processSample, so the tests run at least one sample before reading them. The
 * wet signal is added to an undiminished dry one, which lets the tests isolate the tail by
 * subtracting the input or by feeding silence.
 */
#include "effects/builtin/BuiltInReverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{

using Combs = std::array<int, BuiltInReverb::numCombs>;
using AllPasses = std::array<int, BuiltInReverb::numAllPasses>;

// A comb's length is its base time in samples times 0.55 + 0.95 * size / 100, with the fraction
// dropped. The first comb has a base of 29.7 ms, or 1425.6 samples at 48000 Hz, giving 784 at size
// 0 and 2138 at size 100. Sizes outside 0 to 100 must behave like the nearer end.
TEST (BuiltInReverb, SizeScalesEveryLineBetween055And15TimesItsBaseLength)
{
    struct Case { double sampleRate; float size; Combs combs; AllPasses allPasses; };
    const Case cases[] {
        { 48000.0, 0.0f, { 784, 979, 1085, 1153, 815, 868, 1058, 1195 }, { 132, 44, 161, 60 } },
        { 48000.0, 100.0f, { 2138, 2671, 2959, 3146, 2224, 2368, 2887, 3261 }, { 360, 122, 439, 165 } },
        { 48000.0, 250.0f, { 2138, 2671, 2959, 3146, 2224, 2368, 2887, 3261 }, { 360, 122, 439, 165 } },
        { 48000.0, -5.0f, { 784, 979, 1085, 1153, 815, 868, 1058, 1195 }, { 132, 44, 161, 60 } },
        { 44100.0, 0.0f, { 720, 899, 996, 1059, 749, 797, 972, 1098 }, { 121, 41, 147, 55 } },
        { 44100.0, 100.0f, { 1964, 2454, 2718, 2890, 2044, 2176, 2652, 2996 }, { 330, 112, 403, 152 } },
    };
    // The allocated sizes are twice the base length (2 * 1425.6 gives 2851), which leaves room
    // above the longest delay in use at 1.5 times.
    const Combs lines48k { 2851, 3561, 3945, 4195, 2966, 3158, 3849, 4348 };
    const AllPasses allPassLines48k { 480, 163, 585, 220 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, size " << c.size);
        BuiltInReverb reverb;
        reverb.prepare (c.sampleRate);
        if (c.sampleRate == 48000.0)
        {
            for (size_t k = 0; k < lines48k.size(); ++k)
                EXPECT_EQ (reverb.combLines[k].size(), static_cast<size_t> (lines48k[k])) << "comb " << k;
            for (size_t k = 0; k < allPassLines48k.size(); ++k)
                EXPECT_EQ (reverb.allPassLines[k].size(), static_cast<size_t> (allPassLines48k[k])) << "all-pass " << k;
        }

        // The shortest comb (the first) sets when the first echo arrives.
        std::vector<float> wetLeft;
        // The loop includes index combs[0], so the last stored sample is the one where the first
        // echo is due.
        for (int n = 0; n <= c.combs[0]; ++n)
        {
            float left = n == 0 ? 1.0f : 0.0f, right = left;
            reverb.processSample (left, right, c.size, 2.0f, 1.0f);
            // Even at mix 1 the dry impulse is still in the output, so it is taken off to leave
            // the wet part.
            wetLeft.push_back (left - (n == 0 ? 1.0f : 0.0f));
        }
        EXPECT_EQ (reverb.combLengths, c.combs);
        EXPECT_EQ (reverb.allPassLengths, c.allPasses);
        for (int n = 0; n < c.combs[0]; ++n)
            ASSERT_EQ (wetLeft[static_cast<size_t> (n)], 0.0f) << "sample " << n;
        EXPECT_NE (wetLeft.back(), 0.0f);
    }
}

// A signal passes through a comb's gain once per comb length, so the gain raised to the number of
// passes in the decay time must be 0.001, or -60 dB. For the first comb at size 50 the length is
// 1461; two seconds hold 96000 / 1461 = 65.7 passes, which needs a gain of about 0.900.
TEST (BuiltInReverb, EveryCombFallsSixtyDecibelsOverTheDecayTimeOfAtLeast02Seconds)
{
    struct Case { float decay; double effectiveSeconds; };
    const Case cases[] { { 2.0f, 2.0 }, { 0.5f, 0.5 }, { 0.2f, 0.2 }, { 0.05f, 0.2 }, { -1.0f, 0.2 } };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "decay " << c.decay);
        BuiltInReverb reverb;
        reverb.prepare (rate);
        float left = 0.0f, right = 0.0f;
        reverb.processSample (left, right, 50.0f, c.decay, 0.3f);
        for (size_t k = 0; k < reverb.combGains.size(); ++k)
        {
            const double passes = c.effectiveSeconds * rate / reverb.combLengths[k];
            EXPECT_NEAR (20.0 * std::log10 (std::pow (static_cast<double> (reverb.combGains[k]), passes)), -60.0, 0.01)
                << "comb " << k;
        }
    }
}

TEST (BuiltInReverb, LengthsAndGainsFollowOnlyMovesAboveTheTolerance)
{
    BuiltInReverb reverb;
    reverb.prepare (48000.0);
    float left = 0.0f, right = 0.0f;
    reverb.processSample (left, right, 50.0f, 2.0f, 0.3f);
    const auto gains = reverb.combGains;

    // A change of 0.00005 is ignored, and lastDecay keeps the value in use. Later moves are
    // therefore measured from 2.0, so a slow drift still takes effect once it has added up.
    reverb.processSample (left, right, 50.0f, 2.00005f, 0.3f);
    EXPECT_EQ (reverb.combGains, gains);
    EXPECT_EQ (reverb.lastDecay, 2.0f);

    reverb.processSample (left, right, 50.0f, 2.001f, 0.3f);
    EXPECT_NE (reverb.combGains, gains);

    const auto lengths = reverb.combLengths;
    reverb.processSample (left, right, 60.0f, 2.001f, 0.3f);
    EXPECT_NE (reverb.combLengths, lengths);

    // A new prepare forces a recompute even for unchanged settings.
    reverb.prepare (44100.0);
    // -1 is far from both settings used here, so the next sample sees a change and recomputes for
    // the new rate.
    EXPECT_EQ (reverb.lastSize, -1.0f);
    EXPECT_EQ (reverb.lastDecay, -1.0f);
    reverb.processSample (left, right, 60.0f, 2.001f, 0.3f);
    // Size 60 gives the factor 0.55 + 0.95 * 0.6 = 1.12, and the product 1466.9 is cut to 1466.
    EXPECT_EQ (reverb.combLengths[0], 1466);  // 44100 x 29.7 ms x 1.12
}

TEST (BuiltInReverb, MixZeroIsBitExactDryWhileTheTailKeepsBuilding)
{
    BuiltInReverb silent, audible;
    silent.prepare (48000.0);
    audible.prepare (48000.0);
    std::uint32_t seed = 12345;
    for (int n = 0; n < 4800; ++n)
    {
        // Unsigned arithmetic wraps, so the noise is the same on every run.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly; dividing by 2 to the 24th and shifting gives
        // values from -0.5 up to just under 0.5.
        const float in = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
        float left = in, right = in * 0.5f;
        silent.processSample (left, right, 70.0f, 3.0f, 0.0f);
        ASSERT_EQ (left, in) << "sample " << n;
        ASSERT_EQ (right, in * 0.5f) << "sample " << n;
        float l2 = in, r2 = in * 0.5f;
        audible.processSample (l2, r2, 70.0f, 3.0f, 1.0f);
    }

    // Turning the mix up later reveals the same tail the audible reverb has been playing.
    double tailEnergy = 0.0;
    // With silent input only the tail is heard. Exact equality holds only if mix never influences
    // what is written into the lines during the first loop.
    for (int n = 0; n < 4800; ++n)
    {
        float left = 0.0f, right = 0.0f, l2 = 0.0f, r2 = 0.0f;
        silent.processSample (left, right, 70.0f, 3.0f, 1.0f);
        audible.processSample (l2, r2, 70.0f, 3.0f, 1.0f);
        ASSERT_EQ (left, l2) << "sample " << n;
        ASSERT_EQ (right, r2) << "sample " << n;
        tailEnergy += static_cast<double> (left) * left;
    }
    // Rules out a pass in which both reverbs agree merely because both are silent.
    EXPECT_GT (tailEnergy, 1.0);
}

} // namespace
} // namespace zarvo
