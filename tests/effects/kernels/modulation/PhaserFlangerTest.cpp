#include "effects/kernels/modulation/FlangerKernel.h"
#include "effects/kernels/modulation/PhaserKernel.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{
namespace phaserFlangerTest
{

using namespace zarvo::test;

constexpr double kPi = 3.141592653589793;

// Low-frequency group delay (samples) of the wet path: the centroid of its impulse response.
struct GroupDelays
{
    double left, right;
};

GroupDelays phaserGroupDelay (const EffectSlotParameters& p, double fs, int silentSamplesFirst = 0, int length = 40000)
{
    PhaserState state;
    resetPhaserState (state, fs);
    auto in = silence (silentSamplesFirst + length);
    in[static_cast<std::size_t> (silentSamplesFirst)] = 1.0f;
    const auto out = runKernel ([&] (float& l, float& r) { processPhaser (state, l, r, p, 1.0f, fs); }, in);

    const auto centroid = [&] (const std::vector<float>& y)
    {
        double sum = 0.0, moment = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double v = y[static_cast<std::size_t> (silentSamplesFirst + n)];
            sum += v;
            moment += n * v;
        }
        return moment / sum;
    };
    return { centroid (out.left), centroid (out.right) };
}

// Break frequency of a chain of equal first-order all-passes from its group delay.
double breakFrequency (double groupDelay, int stages, double fs)
{
    return std::atan (stages / groupDelay) * fs / kPi;
}

TEST (PhaserKernel, StagesFollowLetterD)
{
    const double fs = 44100.0;
    struct Case { float d; int stages; };
    const Case cases[] = { { 0.0f, 4 }, { 33.33f, 6 }, { 66.67f, 8 }, { 100.0f, 10 }, { 16.0f, 4 }, { 17.0f, 6 },
                           { -1000.0f, 4 }, { 1000.0f, 10 } };
    // Without depth every stage breaks at the centre, 100 Hz at E = 0.
    const double perStage = 1.0 / std::tan (kPi * 100.0 / fs);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.d);
        EXPECT_EQ (phaserStageCount (c.d), c.stages);
        const auto delay = phaserGroupDelay (slotRecord ({ { 'B', 0 }, { 'C', 0 }, { 'E', 0 }, { 'D', c.d } }), fs);
        EXPECT_NEAR (delay.left / perStage, c.stages, 0.01);
        EXPECT_NEAR (delay.right / perStage, c.stages, 0.01);
    }
}

TEST (PhaserKernel, SweepRangeAndCentreLimits)
{
    // A = 0 sweeps at 0.05 Hz from the middle of the range: the top is reached after 5 s,
    // the bottom after 15 s. F = 100 puts the right channel half a cycle ahead.
    struct Case { double fs; float e, b; int atSample; double left, right; };
    const Case cases[] = {
        { 44100.0, 100.0f, 100.0f, 5 * 44100, 5700.0, 300.0 },
        { 44100.0, 100.0f, 100.0f, 15 * 44100, 300.0, 5700.0 },
        { 44100.0, 100.0f, 0.0f, 0, 3000.0, 3000.0 },
        { 8000.0, 100.0f, 100.0f, 5 * 8000, 3600.0, 300.0 },  // the top is 0.45 fs
        { 6000.0, 100.0f, 0.0f, 0, 2670.0, 2670.0 },           // the centre stays 30 Hz under the top
        { 44100.0, 0.0f, 100.0f, 5 * 44100, 190.0, -1.0 },     // 100 Hz ± 90 Hz (the bottom is held at 20 Hz)
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        SCOPED_TRACE (c.atSample);
        const auto p = slotRecord ({ { 'A', 0 }, { 'B', c.b }, { 'C', 0 }, { 'D', 0 }, { 'E', c.e }, { 'F', 100 } });
        const auto delay = phaserGroupDelay (p, c.fs, c.atSample, 8000);
        EXPECT_NEAR (breakFrequency (delay.left, 4, c.fs), c.left, c.left * 0.01);
        if (c.right > 0.0)
        {
            EXPECT_NEAR (breakFrequency (delay.right, 4, c.fs), c.right, c.right * 0.01);
        }
    }
}

TEST (PhaserKernel, FeedbackRaisesTheLowFrequencyGainAndMixBlends)
{
    const double fs = 48000.0;
    struct Case { float c; float mix; double gain; };
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0 },
        { 50.0f, 1.0f, 1.0 / (1.0 - 0.475) },
        { 100.0f, 1.0f, 20.0 },
        { 1000.0f, 1.0f, 20.0 },
        { 100.0f, 0.5f, 10.5 },
        { 100.0f, 0.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        PhaserState state;
        resetPhaserState (state, fs);
        const auto p = slotRecord ({ { 'B', 0 }, { 'C', c.c } });
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            l = r = 0.25f;
            processPhaser (state, l, r, p, c.mix, fs);
        }
        EXPECT_NEAR (l / 0.25, c.gain, c.gain * 1e-3);
        EXPECT_NEAR (r / 0.25, c.gain, c.gain * 1e-3);
    }
}

struct FlangerRun
{
    explicit FlangerRun (double rate) : fs (rate) { prepareFlangerState (state, fs); }
    void operator() (float& l, float& r) { processFlanger (state, l, r, p, mix, fs); }

    double fs;
    FlangerState state;
    EffectSlotParameters p = slotRecord();
    float mix = 1.0f;
};

TEST (FlangerKernel, FeedbackSignAndDampingInTheLoop)
{
    // D = 100 with no depth: a fixed 10 ms (480 samples) tap from the very first sample,
    // which also shows that the first sample after a reset adopts the controls as they are.
    struct Case { float c, g; float first, second, third; };
    const Case cases[] = {
        { 50.0f, 0.0f, 1.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f, -0.95f, 0.0f },
        { 100.0f, 0.0f, 1.0f, 0.95f, 0.0f },
        { -1000.0f, 0.0f, 1.0f, -0.95f, 0.0f },
        { 100.0f, 100.0f, 1.0f, 0.095f, 0.0855f }, // a one-pole of coefficient 0.1 on the loop only
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        FlangerRun run (48000.0);
        run.p = slotRecord ({ { 'B', 0 }, { 'C', c.c }, { 'D', 100 }, { 'G', c.g } });
        const auto out = runKernel (run, impulse (1000));
        EXPECT_NEAR (out.left[480], c.first, 1e-6f);
        EXPECT_NEAR (out.right[480], c.first, 1e-6f);
        EXPECT_NEAR (out.left[960], c.second, 1e-5f);
        EXPECT_NEAR (out.left[961], c.third, 1e-5f);
        EXPECT_NEAR (out.left[479], 0.0f, 1e-6f);
    }
}

TEST (FlangerKernel, ShapeSwitchesAtOnceWhileDepthGlides)
{
    const double fs = 48000.0;
    const auto delayAt = [] (const StereoSignal& out, int n) { return static_cast<double> (n + 1) - out.left[static_cast<std::size_t> (n)]; };
    const auto input = ramp (4000);

    // At the start of the slow sweep the sine sits mid-way (delay 0.1 + 4 ms), the triangle
    // at its top (0.1 + 8 ms).
    const auto base = slotRecord ({ { 'A', 0 }, { 'B', 100 }, { 'D', 0 }, { 'E', 0 }, { 'F', 0 } });
    {
        FlangerRun run (fs);
        run.p = base;
        StereoSignal out;
        int n = 0;
        out = runKernel ([&] (float& l, float& r) { if (n++ == 2000) setLetter (run.p, 'F', 100.0f); run (l, r); }, input);
        const double x = 2001.0 * 0.03 / fs; // cycles of the 0.03 Hz sweep by sample 2000
        EXPECT_NEAR (delayAt (out, 1999), ((0.5 * std::sin (2.0 * kPi * x) + 0.5) * 8.0 + 0.1) * 1e-3 * fs, 0.05);
        EXPECT_NEAR (delayAt (out, 2000), ((0.5 * (4.0 * std::abs (x - 0.5) - 1.0) + 0.5) * 8.0 + 0.1) * 1e-3 * fs, 0.05);
    }
    {
        FlangerRun run (fs);
        run.p = base;
        int n = 0;
        const auto out = runKernel ([&] (float& l, float& r) { if (n++ == 2000) setLetter (run.p, 'B', 0.0f); run (l, r); }, input);
        const double before = delayAt (out, 1999), manual = 0.1e-3 * fs;
        EXPECT_NEAR (delayAt (out, 2000), before, 0.5);
        // 30 ms later about 1/e of the way remains.
        EXPECT_NEAR (delayAt (out, 2000 + 1440), manual + (before - manual) * std::exp (-1.0), 2.0);
    }
}

} // namespace phaserFlangerTest
} // namespace
} // namespace zarvo
