#include "effects/kernels/lofi/LoFiKernels.h"

#include "../modulation/KernelTestSupport.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// The family state carries the Glitch Hold capture buffers; keep it on the heap.
std::unique_ptr<LoFiFamilyState> preparedFamily (int algorithm, double rate)
{
    auto state = std::make_unique<LoFiFamilyState>();
    state->prepare (rate);
    state->algorithm = algorithm;
    return state;
}

EffectSlotParameters lettersAt (float value, std::initializer_list<std::pair<char, float>> letters = {})
{
    auto p = slotRecord (letters);
    for (char letter = 'A'; letter <= 'P'; ++letter)
    {
        bool named = false;
        for (const auto& l : letters)
            named = named || l.first == letter;
        if (! named)
            setLetter (p, letter, value);
    }
    return p;
}

StereoSignal renderFamily (LoFiFamilyState& state, const EffectSlotParameters& p, const std::vector<float>& left,
                           const std::vector<float>& right, float mix = 1.0f)
{
    return runKernel ([&] (float& l, float& r) { state.processSample (l, r, p, mix, state.sampleRate); }, left, &right);
}

std::vector<float> noise (int length, unsigned seed, float level = 0.5f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> d (-level, level);
    std::vector<float> x (static_cast<std::size_t> (length));
    for (auto& v : x)
        v = d (random);
    return x;
}

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return std::sqrt (sum / static_cast<double> (x.size()));
}

// Amplitude of the component at `hz` (a whole number of cycles in the signal).
double amplitudeAt (const std::vector<float>& x, double hz, double rate)
{
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double w = 6.283185307179586 * hz * static_cast<double> (n) / rate;
        re += x[n] * std::cos (w);
        im += x[n] * std::sin (w);
    }
    return 2.0 * std::hypot (re, im) / static_cast<double> (x.size());
}

// Settings under which every algorithm draws, holds, replays or drops out within a second.
EffectSlotParameters busyLetters (int algorithm)
{
    switch (algorithm)
    {
        case 7: return lettersAt (70.0f);
        case 8: return lettersAt (90.0f, { { 'G', 0.0f } });
        case 9: return lettersAt (90.0f, { { 'H', 0.0f }, { 'D', 100.0f } });
        default: return lettersAt (60.0f);
    }
}

TEST (LoFiFamily, ResetReproducesTheFreshOutputBitForBitForEveryAlgorithm)
{
    constexpr double rate = 48000.0;
    const auto left = noise (48000, 1), right = noise (48000, 2);
    for (int algorithm = 0; algorithm <= 9; ++algorithm)
    {
        auto state = preparedFamily (algorithm, rate);
        const auto p = busyLetters (algorithm);
        const auto first = renderFamily (*state, p, left, right, 0.8f);
        {
            AllocationGuard guard;
            state->reset (rate);
        }
        const auto second = renderFamily (*state, p, left, right, 0.8f);
        EXPECT_EQ (first.left, second.left) << algorithm;
        EXPECT_EQ (first.right, second.right) << algorithm;
        EXPECT_NE (first.left, left) << algorithm; // the algorithm did act
    }
}

TEST (LoFiFamily, FiniteAtExtremeRatesAndLettersWithoutAllocating)
{
    for (double rate : { 8000.0, 192000.0 })
        for (float value : { 0.0f, 100.0f })
            for (int algorithm = 0; algorithm <= 9; ++algorithm)
            {
                auto state = preparedFamily (algorithm, rate);
                const auto p = lettersAt (value);
                const auto in = noise (static_cast<int> (rate / 4), 5, 1.0f);
                juce::ScopedNoDenormals noDenormals;
                AllocationGuard guard;
                for (std::size_t i = 0; i < in.size(); ++i)
                {
                    float l = in[i], r = -in[i];
                    state->processSample (l, r, p, 1.0f, rate);
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r))
                        << algorithm << " at " << rate << " letters " << value << " sample " << i;
                }
            }
}

TEST (LoFiFamily, DispatchRunsTheAlgorithmStateAndLeavesUnknownWordsAlone)
{
    constexpr double rate = 44100.0;
    const auto left = noise (4000, 3), right = noise (4000, 4);
    const auto p = busyLetters (0);

    for (int word : { -1, 10, 1000 })
    {
        auto state = preparedFamily (word, rate);
        const auto out = renderFamily (*state, p, left, right);
        EXPECT_EQ (out.left, left) << word;
        EXPECT_EQ (out.right, right) << word;
    }

    // Switching Device back and forth: each algorithm continues from its own last state, as
    // if the other had never run.
    auto family = preparedFamily (1, rate);
    SampleHoldState hold;
    hold.sampleRate = rate;
    ClockedResamplerState resampler;
    resampler.sampleRate = rate;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        family->algorithm = (i / 500) % 2 == 0 ? 1 : 2;
        float l = left[i], r = right[i];
        family->processSample (l, r, p, 1.0f, rate);
        float el = left[i], er = right[i];
        if (family->algorithm == 1)
            processSampleAndHold (hold, el, er, p, 1.0f, rate);
        else
            processClockedResampler (resampler, el, er, p, 1.0f, rate);
        ASSERT_EQ (l, el) << i;
        ASSERT_EQ (r, er) << i;
    }
}

TEST (DigitalCrusher, QuantisesToTheBitDepthWithoutClipping)
{
    struct Case { float a; float mix; float in; float expected; };
    const Case cases[] {
        { 0.0f, 1.0f, 0.3f, std::floor (32768.0f * 0.3f + 0.5f) / 32768.0f }, // 16 bits
        { 50.0f, 1.0f, 0.3f, 77.0f / 256.0f },                                   // 8.5 rounds away to 9 bits
        { 50.0f, 1.0f, -0.3f, -77.0f / 256.0f },
        { 100.0f, 1.0f, 0.4f, 0.0f },                                            // one bit
        { 100.0f, 1.0f, 0.6f, 1.0f },
        { 100.0f, 1.0f, 1.7f, 2.0f },                                            // no clipping at ±1
        { 100.0f, 0.5f, 0.6f, 0.8f },                                            // half the quantised, half dry
        { 100.0f, 0.0f, 0.6f, 0.6f },
    };
    for (const auto& c : cases)
    {
        auto p = lettersAt (0.0f, { { 'A', c.a } });
        float l = c.in, r = c.in;
        processDigitalCrusher (l, r, p, c.mix);
        EXPECT_FLOAT_EQ (l, c.expected) << c.a << " " << c.in;
        EXPECT_EQ (r, l);
    }
}

// Samples between successive new pick-ups of each channel, read off the held values while
// the input rises every sample.
std::pair<std::vector<int>, std::vector<int>> holdPeriods (const EffectSlotParameters& p, int samples)
{
    SampleHoldState s;
    std::vector<int> left, right;
    int lastLeft = 0, lastRight = 0;
    for (int i = 1; i <= samples; ++i)
    {
        const float beforeLeft = s.heldLeft, beforeRight = s.heldRight;
        float l = static_cast<float> (i), r = static_cast<float> (i);
        processSampleAndHold (s, l, r, p, 1.0f, 48000.0);
        if (s.heldLeft != beforeLeft)
        {
            if (lastLeft > 0)
                left.push_back (i - lastLeft);
            lastLeft = i;
        }
        if (s.heldRight != beforeRight)
        {
            if (lastRight > 0)
                right.push_back (i - lastRight);
            lastRight = i;
        }
    }
    return { left, right };
}

TEST (SampleAndHold, HoldPeriodsPerChannel)
{
    struct Case { float a, b, c; int left, right; };
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f, 1, 1 },
        { 0.0f, 66.0f, 100.0f, 1, 1 },  // offset 0.495 and jitter under 0.45 both round to 0
        { 0.0f, 67.0f, 0.0f, 1, 2 },
        { 50.0f, 0.0f, 0.0f, 11, 11 },   // 128^0.5 = 11.3
        { 100.0f, 100.0f, 0.0f, 128, 224 },
    };
    for (const auto& c : cases)
    {
        const auto [left, right] = holdPeriods (lettersAt (50.0f, { { 'A', c.a }, { 'B', c.b }, { 'C', c.c } }), 3000);
        ASSERT_GE (left.size(), 5u);
        ASSERT_GE (right.size(), 5u);
        for (int n : left)
            EXPECT_EQ (n, c.left) << c.a << " " << c.b;
        for (int n : right)
            EXPECT_EQ (n, c.right) << c.a << " " << c.b;
    }

    // Jitter varies every period within ±45 % of N.
    const auto [left, right] = holdPeriods (lettersAt (50.0f, { { 'A', 100.0f }, { 'B', 0.0f }, { 'C', 100.0f } }), 20000);
    EXPECT_GT (*std::max_element (left.begin(), left.end()), 150);
    EXPECT_LT (*std::min_element (left.begin(), left.end()), 100);
    EXPECT_GE (*std::min_element (left.begin(), left.end()), 128 - 58);
    EXPECT_LE (*std::max_element (right.begin(), right.end()), 128 + 58);
}

TEST (ClockedResampler, ClocksStartApartDriftOnScheduleAndTheRightRunsSlower)
{
    constexpr double rate = 48000.0;
    auto ticks = [] (ClockedResamplerState& s, const EffectSlotParameters& p, int samples)
    {
        std::vector<int> left, right;
        for (int i = 1; i <= samples; ++i)
        {
            float l = static_cast<float> (i), r = static_cast<float> (i);
            const float beforeLeft = s.currentLeft, beforeRight = s.currentRight;
            processClockedResampler (s, l, r, p, 1.0f, rate);
            if (s.currentLeft != beforeLeft)
                left.push_back (i);
            if (s.currentRight != beforeRight)
                right.push_back (i);
        }
        return std::pair { left, right };
    };

    // No jitter or drift, R = 128^0.5 = 11.31: the left clock ticks on sample 12, the right,
    // starting at phase 0.37, on sample 8.
    {
        ClockedResamplerState s;
        const auto [left, right] = ticks (s, lettersAt (0.0f, { { 'A', 50.0f } }), 100);
        ASSERT_FALSE (left.empty());
        ASSERT_FALSE (right.empty());
        EXPECT_EQ (left.front(), 12);
        EXPECT_EQ (right.front(), 8);
    }
    // G = 100 slows the right clock by 3.6 %.
    {
        ClockedResamplerState s;
        const auto [left, right] = ticks (s, lettersAt (0.0f, { { 'A', 30.0f }, { 'G', 100.0f } }), 200000);
        EXPECT_NEAR (static_cast<double> (left.size()) / static_cast<double> (right.size()), 1.036, 0.001);
    }
    // A new drift target every 50000 samples at C = 0, about every 4167 at C = 100.
    struct Case { float c; int first; };
    for (const Case& c : { Case { 0.0f, 50000 }, Case { 100.0f, 4167 } })
    {
        ClockedResamplerState s;
        const auto p = lettersAt (0.0f, { { 'C', c.c } });
        int first = 0;
        for (int i = 1; i <= 60000 && first == 0; ++i)
        {
            float l = 0.0f, r = 0.0f;
            processClockedResampler (s, l, r, p, 1.0f, rate);
            if (s.driftTarget != 0.0f)
                first = i;
        }
        EXPECT_NEAR (first, c.first, 1) << c.c;
    }
}

TEST (ClockedResampler, InterpolationRampsBetweenPickUps)
{
    // A slow rise with a 16-sample clock: at B = 0 the output steps with the clock, at
    // B = 100 it moves on every sample.
    for (float b : { 0.0f, 100.0f })
    {
        ClockedResamplerState s;
        const auto p = lettersAt (0.0f, { { 'A', 100.0f * std::log (16.0f) / std::log (128.0f) }, { 'B', b }, { 'E', 100.0f }, { 'F', 50.0f } });
        std::vector<float> out;
        for (int i = 0; i < 4000; ++i)
        {
            float l = 0.001f * static_cast<float> (i), r = l;
            processClockedResampler (s, l, r, p, 1.0f, 48000.0);
            out.push_back (l);
        }
        int distinct = 0;
        for (std::size_t i = 1; i < 200; ++i)
            distinct += out[i] != out[i - 1] ? 1 : 0;
        if (b == 0.0f)
            EXPECT_LT (distinct, 20); // a new value every 16 samples
        else
            EXPECT_GT (distinct, 150);
        EXPECT_NEAR (out.back(), 3.999f, 0.04f); // a clock period behind
    }
}

TEST (LoFiCodecs, BitDepthsAndFrameLengths)
{
    struct Case { float a, b, c; int companded, adpcm, low, high, frame; };
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f, 14, 6, 12, 11, 16 },
        { 50.0f, 50.0f, 50.0f, 9, 4, 8, 5, 91 },     // halves away: 5, 2, 3.5 and 1.5; 16 × 32^0.5 = 90.5
        { 100.0f, 100.0f, 100.0f, 4, 2, 5, 2, 512 }, // C = 100: high = low − 4, at least 2
        { 0.0f, 100.0f, 100.0f, 14, 6, 12, 8, 512 },
        { 25.0f, 10.0f, 0.0f, 11, 5, 10, 9, 23 },
    };
    for (const auto& c : cases)
    {
        const auto p = lettersAt (0.0f, { { 'A', c.a }, { 'B', c.b }, { 'C', c.c } });
        EXPECT_EQ (compandedCodecBits (p), c.companded) << c.a;
        EXPECT_EQ (adpcmCodecBits (p), c.adpcm) << c.a;
        EXPECT_EQ (lowBitrateDepths (p).low, c.low) << c.a;
        EXPECT_EQ (lowBitrateDepths (p).high, c.high) << c.a << " " << c.c;
        EXPECT_EQ (lowBitrateFrameLength (p), c.frame) << c.b;
    }
}

TEST (CompandedCodec, CompanderAndOutputGains)
{
    struct Case { float x; int bits; float mu; float drive; float expected; };
    const Case cases[] {
        { 1.0f, 14, 1.0f, 1.0f, 1.0f },      // μ = 1: full scale comes back at full scale
        { -1.0f, 4, 255.0f, 1.0f, -1.0f },
        { 0.5f, 14, 1.0f, 7.943282f, 1.0f }, // 18 dB of drive clips at 1; the drive stays in
        { 3.0f, 8, 100.0f, 1.0f, 1.0f },
        { 0.0f, 4, 255.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (companderQuantise (c.x, { c.bits, c.mu, c.drive }), c.expected, 1.0e-5f) << c.x;

    // Coarse bits with strong companding keep small signals finer than large ones.
    const float small = companderQuantise (0.01f, { 4, 255.0f, 1.0f });
    const float large = companderQuantise (0.3f, { 4, 255.0f, 1.0f });
    EXPECT_LT (std::abs (small - 0.01f), 0.005f);
    EXPECT_GT (std::abs (large - 0.3f), 0.02f);

    // Steady DC through the kernel: full band, μ = 1, 14 bits; the output gain takes back
    // 28 % of the drive, 6 − 5.04 = +0.96 dB at F = 100 and C = 100.
    struct KernelCase { float c, f, in, expected; };
    const KernelCase kernelCases[] {
        { 0.0f, 50.0f, 0.5f, 0.5f },
        { 100.0f, 100.0f, 0.5f, std::pow (10.0f, 0.96f / 20.0f) },
        { 0.0f, 0.0f, 1.0f, std::pow (10.0f, -6.0f / 20.0f) },
    };
    for (const auto& c : kernelCases)
    {
        CompandedCodecState s;
        const auto p = lettersAt (0.0f, { { 'C', c.c }, { 'D', 100.0f }, { 'F', c.f } });
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 2000; ++i)
        {
            l = c.in;
            r = c.in;
            processCompandedCodec (s, l, r, p, 1.0f, 48000.0);
        }
        EXPECT_NEAR (l, c.expected, 2.0e-3f) << c.c << " " << c.f;
    }
}

TEST (LoFiNoiseFloors, SilentInputAtZeroSettings)
{
    // RMS of the noise an algorithm adds to silence with every letter at 0 except those named
    // (F = 50: unity output).
    constexpr double rate = 48000.0;
    constexpr double uniformRms = 0.5773502691896258; // of a bipolar draw
    struct Case { int algorithm; std::initializer_list<std::pair<char, float>> letters; double expectedRms; double tolerance; };
    const Case cases[] {
        { 3, { { 'F', 50.0f }, { 'D', 100.0f } }, std::pow (10.0, -90.0 / 20.0) * uniformRms, 0.03 },
        { 3, { { 'F', 50.0f }, { 'D', 100.0f }, { 'E', 100.0f } }, std::pow (10.0, -42.0 / 20.0) * uniformRms, 0.03 },
        // Surface noise of independent channels (G = 100), dulled a little by the 18 kHz age filter.
        { 7, { { 'F', 50.0f }, { 'G', 100.0f } }, std::pow (10.0, -92.0 / 20.0) * uniformRms, 0.15 },
        { 3, { { 'F', 100.0f }, { 'D', 100.0f } }, std::pow (10.0, -84.0 / 20.0) * uniformRms, 0.03 },
    };
    for (const auto& c : cases)
    {
        auto state = preparedFamily (c.algorithm, rate);
        const std::vector<float> silence (96000, 0.0f);
        const auto out = renderFamily (*state, lettersAt (0.0f, c.letters), silence, silence);
        EXPECT_NEAR (rms (out.left), c.expectedRms, c.expectedRms * c.tolerance) << c.algorithm;
        EXPECT_NEAR (rms (out.right), c.expectedRms, c.expectedRms * c.tolerance) << c.algorithm;
    }
}

TEST (TapeNoise, FloorsAtZeroAddToTheInputAndFollowSilenceAway)
{
    constexpr double rate = 48000.0;
    const std::vector<float> silence (48000, 0.0f), dc (48000, 0.25f);
    const auto zero = lettersAt (0.0f, { { 'F', 50.0f }, { 'G', 100.0f } });

    TapeNoiseState quiet, loud;
    const auto onSilence = runKernel ([&] (float& l, float& r) { processTapeNoise (quiet, l, r, zero, 1.0f, rate); }, silence);
    const auto onDc = runKernel ([&] (float& l, float& r) { processTapeNoise (loud, l, r, zero, 1.0f, rate); }, dc);

    // Input plus the same noise: with H = 0 the noise ignores the input.
    for (std::size_t i = 0; i < silence.size(); ++i)
        ASSERT_NEAR (onDc.left[i] - 0.25f, onSilence.left[i], 1.0e-7f) << i;

    // Hum at −96 dB: 50 Hz, the same in both channels.
    EXPECT_NEAR (amplitudeAt (onSilence.left, 50.0, rate), std::pow (10.0, -96.0 / 20.0), 0.5e-6);
    EXPECT_NEAR (amplitudeAt (onSilence.left, 100.0, rate), 0.28 * std::pow (10.0, -96.0 / 20.0), 0.3e-6);

    // Hiss at −90 dB: the channels' hiss differs, hum and rumble cancel in the difference.
    // White noise band-passed between about 900 Hz and 2.5 kHz keeps about a fifth of its RMS.
    std::vector<float> side (silence.size());
    for (std::size_t i = 0; i < side.size(); ++i)
        side[i] = (onSilence.left[i] - onSilence.right[i]) / std::sqrt (2.0f);
    const double hissRms = rms (side) / (std::pow (10.0, -90.0 / 20.0) * 0.5773502691896258);
    EXPECT_GT (hissRms, 0.15);
    EXPECT_LT (hissRms, 0.45);

    // Follow at 100 on a silent input: nothing at all is added.
    TapeNoiseState followed;
    const auto follow = lettersAt (60.0f, { { 'F', 50.0f }, { 'H', 100.0f } });
    const auto out = runKernel ([&] (float& l, float& r) { processTapeNoise (followed, l, r, follow, 1.0f, rate); }, silence);
    EXPECT_EQ (rms (out.left) + rms (out.right), 0.0);
}

TEST (VinylCrackle, AgeFilterDullsTheMusicAndCrackleIsUncorrelated)
{
    constexpr double rate = 48000.0;
    // H = 0 still low-passes everything at 18 kHz: the gain of the one-pole at 10 kHz.
    {
        VinylCrackleState s;
        const auto p = lettersAt (0.0f, { { 'F', 50.0f } });
        std::vector<float> sine (48000);
        for (std::size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.5f * static_cast<float> (std::sin (6.283185307179586 * 10000.0 * static_cast<double> (i) / rate));
        const auto out = runKernel ([&] (float& l, float& r) { processVinylCrackle (s, l, r, p, 1.0f, rate); }, sine);
        const double a = 1.0 - std::exp (-6.283185307179586 * 18000.0 / rate);
        const double w = 6.283185307179586 * 10000.0 / rate;
        const double expected = a / std::hypot (1.0 - (1.0 - a) * std::cos (w), (1.0 - a) * std::sin (w));
        EXPECT_NEAR (amplitudeAt (out.left, 10000.0, rate) / 0.5, expected, 0.005);
        EXPECT_LT (expected, 0.97);
    }
    // Full crackle and dust, no pops or rumble, on silence: both channels crackle, apart.
    {
        VinylCrackleState s;
        const auto p = lettersAt (0.0f, { { 'B', 100.0f }, { 'E', 100.0f }, { 'F', 50.0f }, { 'G', 100.0f } });
        const std::vector<float> silence (96000, 0.0f);
        const auto out = runKernel ([&] (float& l, float& r) { processVinylCrackle (s, l, r, p, 1.0f, rate); }, silence);
        const double cross = std::inner_product (out.left.begin(), out.left.end(), out.right.begin(), 0.0);
        const double correlation = cross / (rms (out.left) * rms (out.right) * static_cast<double> (silence.size()));
        EXPECT_GT (rms (out.left), 0.01);
        EXPECT_LT (std::abs (correlation), 0.05);
    }
}

TEST (TapeDropout, GainDipsToTheDepthAndRecoversWithTheRecoveryTime)
{
    constexpr double rate = 48000.0;
    TapeDropoutState s;
    // Many long, full-depth dropouts; no dulling or flutter.
    auto p = lettersAt (0.0f, { { 'A', 100.0f }, { 'B', 100.0f }, { 'C', 100.0f }, { 'F', 50.0f }, { 'G', 100.0f }, { 'E', 100.0f } });
    auto step = [&] { float l = 0.5f, r = 0.5f; processTapeDropout (s, l, r, p, 1.0f, rate); return l; };

    int guard = 0;
    while (s.remaining == 0 && ++guard < 10 * 48000)
        step();
    ASSERT_GT (s.remaining, 0);
    const int length = s.length;
    EXPECT_NEAR (length, 0.428 * rate, 1.0); // H = 0: no irregularity

    for (int i = 0; i < length / 2; ++i)
        step();
    // Mid-dropout the target is 1 − depth with depth 0.65 to 1; the 2 ms fall has reached it.
    EXPECT_GE (s.smoothedGain, -0.001f);
    EXPECT_LE (s.smoothedGain, 0.36f);

    p.a = 0.0f; // no new dropout for the recovery
    while (s.remaining > 0)
        step();
    const float atEnd = s.smoothedGain;
    for (int i = 0; i < static_cast<int> (0.185 * rate); ++i)
        step();
    // One 185 ms time constant of recovery.
    EXPECT_NEAR (s.smoothedGain, 1.0f - (1.0f - atEnd) * std::exp (-1.0f), 0.01f);
}

TEST (TapeDropout, StereoLinkSwitchesTheLevelFlutter)
{
    constexpr double rate = 48000.0;
    for (float g : { 100.0f, 0.0f })
    {
        TapeDropoutState s;
        const auto p = lettersAt (0.0f, { { 'F', 50.0f }, { 'G', g } });
        double largest = 0.0;
        bool channelsDiffer = false;
        for (int i = 0; i < 48000; ++i)
        {
            float l = 0.5f, r = 0.5f;
            processTapeDropout (s, l, r, p, 1.0f, rate);
            if (i > 4800)
            {
                largest = std::max (largest, std::abs (l / 0.5 - 1.0));
                channelsDiffer = channelsDiffer || l != r;
            }
        }
        if (g == 100.0f)
        {
            EXPECT_LT (largest, 1.0e-6);
            EXPECT_FALSE (channelsDiffer);
        }
        else
        {
            EXPECT_LE (largest, 0.0151);
            EXPECT_GT (largest, 0.014);
            EXPECT_TRUE (channelsDiffer);
        }
    }
}

TEST (GlitchHold, CaptureLengthSegmentLengthAndClockedStart)
{
    struct Case { double rate; float b; int capture; int segment; };
    const Case cases[] {
        { 44100.0, 100.0f, 26460, 11025 },
        { 44100.0, 0.0f, 26460, 176 },   // 4 ms
        { 48000.0, 50.0f, 28800, 1517 },  // 62.5^0.5 × 4 ms
        { 400.0, 100.0f, 512, 100 },     // the capture never drops below 512 samples
    };
    for (const auto& c : cases)
    {
        GlitchHoldState s;
        prepareGlitchHoldState (s, c.rate);
        EXPECT_EQ (static_cast<int> (s.captureLeft.size()), c.capture) << c.rate;
        startGlitchSegment (s, lettersAt (0.0f, { { 'B', c.b } }), c.rate);
        EXPECT_EQ (s.segmentLength, c.segment) << c.rate << " " << c.b;
    }

    // Trigger Mode: a segment starts on the first sample after a reset, and the clock only
    // counts once it has ended.
    GlitchHoldState s;
    prepareGlitchHoldState (s, 48000.0);
    const auto p = lettersAt (0.0f, { { 'A', 100.0f }, { 'F', 50.0f }, { 'H', 100.0f } });
    float l = 0.5f, r = 0.5f;
    processGlitchHold (s, l, r, p, 1.0f, 48000.0);
    EXPECT_TRUE (s.active);
    EXPECT_EQ (l, 0.0f); // replays the empty capture
    EXPECT_EQ (s.clockCountdown, 3840);
    for (int i = 0; i < 191; ++i)
        processGlitchHold (s, l, r, p, 1.0f, 48000.0);
    EXPECT_FALSE (s.active);
    EXPECT_EQ (s.clockCountdown, 3840);
}

TEST (GlitchHold, ReplaysTheSegmentJustBeforeItForwardsOrReversed)
{
    constexpr double rate = 48000.0;
    for (bool reverse : { false, true })
    {
        GlitchHoldState s;
        prepareGlitchHoldState (s, rate);
        const auto p = lettersAt (0.0f, { { 'A', 100.0f }, { 'C', 10.0f }, { 'D', reverse ? 100.0f : 0.0f },
                                          { 'F', 50.0f }, { 'G', 100.0f }, { 'H', 100.0f } });
        const int length = 192; // 4 ms
        const int passes = 480;  // 2.5 passes
        const auto in = ramp (8000);
        std::vector<float> inRight (in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            inRight[i] = -in[i];
        const auto out = runKernel ([&] (float& l, float& r) { processGlitchHold (s, l, r, p, 1.0f, rate); }, in, &inRight);

        // The first segment replays the empty capture; then the clock counts its 3840
        // samples, and the segment starts on the last of them.
        const int start = passes + 3840 - 1;
        for (int i = passes; i < start; ++i)
            ASSERT_EQ (out.left[static_cast<std::size_t> (i)], in[static_cast<std::size_t> (i)]) << i;
        for (int k = 0; k < passes; ++k)
        {
            const int i = k % length;
            const int source = start - length + (reverse ? length - 1 - i : i);
            // Stereo Swap: the left output replays the right capture.
            ASSERT_EQ (out.left[static_cast<std::size_t> (start + k)], inRight[static_cast<std::size_t> (source)]) << k;
            ASSERT_EQ (out.right[static_cast<std::size_t> (start + k)], in[static_cast<std::size_t> (source)]) << k;
        }
        EXPECT_EQ (out.left[static_cast<std::size_t> (start + passes)], in[static_cast<std::size_t> (start + passes)]);
    }
}

TEST (GlitchHold, RandomStartsAtDensityZeroAboutEveryFiftySeconds)
{
    constexpr double rate = 8000.0;
    GlitchHoldState s;
    prepareGlitchHoldState (s, rate);
    const auto p = lettersAt (0.0f, { { 'F', 50.0f } });
    int starts = 0;
    for (int i = 0; i < static_cast<int> (1000.0 * rate); ++i)
    {
        const bool before = s.active;
        float l = 0.1f, r = 0.1f;
        processGlitchHold (s, l, r, p, 1.0f, rate);
        starts += (s.active && ! before) ? 1 : 0;
    }
    EXPECT_GE (starts, 8);  // 20 expected
    EXPECT_LE (starts, 34);
}

} // namespace
} // namespace zarvo
