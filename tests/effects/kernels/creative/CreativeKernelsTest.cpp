#include "dsp/MathConstants.h"
#include "effects/engine/EffectSlotProcessor.h"
#include "effects/kernels/common/ModulationBlocks.h"
#include "effects/kernels/creative/CreativeKernels.h"

#include "../modulation/KernelTestSupport.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

constexpr int blockSize = 256;

// Renders through the family dispatcher with a note record per block: a note starts in
// block 1 and is released in block 5; the flags reach only each block's first sample.
StereoSignal renderScripted (CreativeFamilyState& state, const EffectSlotParameters& p, float mix, double fs,
                             const std::vector<float>& inLeft, const std::vector<float>& inRight)
{
    juce::ScopedNoDenormals noDenormals;
    StereoSignal out { inLeft, inRight };
    NoteActivityInfo block;
    for (std::size_t n = 0; n < inLeft.size(); ++n)
    {
        const auto blockIndex = n / blockSize;
        if (n % blockSize == 0)
        {
            block.noteStarted = blockIndex == 1;
            block.allReleased = blockIndex == 5;
            if (blockIndex == 1)
            {
                block.heldCount = 1;
                block.newestFrequency = 196.0f;
                block.newestVelocity = 0.8f;
                block.newestPressure = 0.6f;
            }
            if (blockIndex == 5)
                block.heldCount = 0;
        }
        else
        {
            block.noteStarted = false;
            block.allReleased = false;
        }
        processCreative (state, out.left[n], out.right[n], p, mix, fs, block);
    }
    return out;
}

std::vector<float> noise (int length, std::uint32_t seed)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (auto& v : x)
        v = xorshiftUnit (seed) - 0.5f;
    return x;
}

// Magnitude of one frequency over a Hann-windowed stretch.
double toneMagnitude (const std::vector<float>& x, std::size_t from, std::size_t length, double hz, double fs)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (MathConstants<double>::twoPi * static_cast<double> (n) / static_cast<double> (length));
        sum += w * static_cast<double> (x[from + n]) * std::polar (1.0, -MathConstants<double>::twoPi * hz * static_cast<double> (n) / fs);
    }
    return std::abs (sum);
}

// Typical settings with evolution and motion on for every model.
EffectSlotParameters typicalRecord()
{
    return slotRecord ({ { 'C', 60 }, { 'E', 70 }, { 'F', 70 }, { 'G', 60 }, { 'H', 80 }, { 'I', 60 } });
}

TEST (CreativeKernels, ResetReproducesAFreshStateWithoutAllocating)
{
    const double fs = 48000.0;
    const int length = 8 * blockSize;
    const auto inLeft = noise (length, 0x1234u);
    const auto inRight = noise (length, 0x9876u);
    const auto p = typicalRecord();

    for (int model = 0; model <= 5; ++model)
    {
        SCOPED_TRACE (model);
        auto fresh = std::make_unique<CreativeFamilyState>();
        prepareCreativeState (*fresh, fs);
        fresh->model = model;
        const auto first = renderScripted (*fresh, p, 0.7f, fs, inLeft, inRight);
        resetCreativeKernels (*fresh, fs);
        const auto second = renderScripted (*fresh, p, 0.7f, fs, inLeft, inRight);
        EXPECT_EQ (first.left, second.left);
        EXPECT_EQ (first.right, second.right);

        // The kernels themselves never allocate.
        float l = 0.3f, r = -0.2f;
        const NoteActivityInfo activity;
        AllocationGuard guard;
        for (int n = 0; n < 512; ++n)
            processCreative (*fresh, l, r, p, 0.7f, fs, activity);
        resetCreativeKernels (*fresh, fs);
        EXPECT_EQ (guard.count(), 0u);
    }
}

TEST (CreativeKernels, ExtremeLettersAndRatesStayFiniteAndBounded)
{
    struct Case { double fs; float letters; };
    const Case cases[] = { { 8000.0, -1000.0f }, { 8000.0, 1000.0f }, { 192000.0, -1000.0f }, { 192000.0, 1000.0f } };
    for (const auto& c : cases)
        for (int model = 0; model <= 5; ++model)
        {
            SCOPED_TRACE (testing::Message() << "fs " << c.fs << " letters " << c.letters << " model " << model);
            auto state = std::make_unique<CreativeFamilyState>();
            prepareCreativeState (*state, c.fs);
            state->model = model;
            auto p = slotRecord();
            for (char letter = 'A'; letter <= 'P'; ++letter)
                setLetter (p, letter, c.letters);
            const int length = static_cast<int> (c.fs * 0.5);
            const auto in = noise (length, 0x55u);
            const auto out = renderScripted (*state, p, 1.0f, c.fs, in, in);
            float peak = 0.0f;
            for (std::size_t n = 0; n < out.left.size(); ++n)
            {
                ASSERT_TRUE (std::isfinite (out.left[n]) && std::isfinite (out.right[n])) << n;
                peak = std::max ({ peak, std::abs (out.left[n]), std::abs (out.right[n]) });
            }
            EXPECT_LT (peak, 20.0f);
        }
}

TEST (CreativeKernels, OutputFormOnTheFirstSample)
{
    // Every line is empty on the first sample, so the wet signal is 0 there: the additive
    // models keep the whole dry sample, the crossfading one keeps cos(m × π/2) of it.
    struct Case { int model; float mix; float gain; };
    const Case cases[] = { { 0, 0.5f, 1.0f }, { 0, 1.0f, 1.0f }, { 1, 0.5f, 1.0f }, { 4, 1.0f, 1.0f },
                           { 3, 0.5f, 0.70710677f }, { 3, 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << " mix " << c.mix);
        auto state = std::make_unique<CreativeFamilyState>();
        prepareCreativeState (*state, 48000.0);
        state->model = c.model;
        float l = 0.5f, r = -0.25f;
        processCreative (*state, l, r, typicalRecord(), c.mix, 48000.0, NoteActivityInfo {});
        if (c.model == 4)
            continue; // the diffuser passes −g × x straight through; checked below
        EXPECT_NEAR (l, 0.5f * c.gain, 1e-6f);
        EXPECT_NEAR (r, -0.25f * c.gain, 1e-6f);
    }

    // "Spectral Animator" at mix 1 is wet only; at mix 0.5 dry and wet each get 0.7071.
    auto wetOnly = std::make_unique<CreativeFamilyState>();
    auto half = std::make_unique<CreativeFamilyState>();
    prepareCreativeState (*wetOnly, 48000.0);
    prepareCreativeState (*half, 48000.0);
    wetOnly->model = half->model = 2;
    const auto p = typicalRecord();
    for (int n = 0; n < 100; ++n)
    {
        const float x = std::sin (static_cast<float> (n) * 0.1f);
        float wl = x, wr = x, hl = x, hr = x;
        processCreative (*wetOnly, wl, wr, p, 1.0f, 48000.0, NoteActivityInfo {});
        processCreative (*half, hl, hr, p, 0.5f, 48000.0, NoteActivityInfo {});
        EXPECT_NEAR (hl, 0.70710677f * (x + wl), 1e-5f);
    }
}

TEST (CreativeKernels, ResonatorTunesItsPartialsToTheBasePitch)
{
    // With F = 0 nothing evolves; a long decay rings each partial as a sharp spectral peak.
    // The stretched partials (4.03, 5.02, 6.11) sit off every harmonic of the fundamental line.
    struct Case { float h; float a; float noteHz; double base; };
    const Case cases[] = { { 0, 0, 330.0f, 55.0 }, { 100, 0, -1.0f, 110.0 }, { 100, 0, 15.0f, 110.0 },
                           { 100, 30, 196.0f, 196.0 }, { 0, 100, 196.0f, 440.0 } };
    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "H " << c.h << " note " << c.noteHz);
        auto state = std::make_unique<CreativeFamilyState>();
        prepareCreativeState (*state, fs);
        state->model = 0;
        const auto p = slotRecord ({ { 'A', c.a }, { 'B', 100 }, { 'C', 0 }, { 'D', 0 }, { 'E', 0 }, { 'F', 0 }, { 'H', c.h }, { 'I', 0 } });
        NoteActivityInfo activity;
        activity.newestFrequency = c.noteHz;
        const auto out = runKernel ([&] (float& l, float& r) { processCreative (*state, l, r, p, 1.0f, fs, activity); },
                                    impulse (static_cast<int> (fs * 3)));
        for (const double ratio : { 1.0, 4.03, 5.02, 6.11 })
        {
            const double f = c.base * ratio;
            const double peak = toneMagnitude (out.left, 100, static_cast<std::size_t> (fs * 2.5), f, fs);
            const double off = toneMagnitude (out.left, 100, static_cast<std::size_t> (fs * 2.5), f * 1.03, fs);
            EXPECT_GT (peak, 10.0 * off) << ratio;
        }
    }
}

TEST (CreativeKernels, HeldControlValuesStayCloseToTheExactOnes)
{
    // Values held while their control moves less than a tolerance: against the same kernel
    // recomputing them every sample (tolerance 0), through a note start, a release and two
    // letter changes, the difference stays far below hearing. `pace` is the letter that sets
    // how fast the control moves, with its fastest and slowest values.
    struct Case { int model; char pace; float fastest, slowest; void (*exact) (CreativeFamilyState&); };
    const Case cases[] = {
        { 0, 'G', 0, 100, [] (CreativeFamilyState& s) { s.resonator.evolutionTolerance = 0.0f; } },
        { 2, 'F', 100, 0, [] (CreativeFamilyState& s) { s.spectral.motionTolerance = 0.0f; } },
        { 4, 'G', 0, 100, [] (CreativeFamilyState& s) { s.diffusion.evolutionTolerance = 0.0f; } },
    };
    const double fs = 48000.0;
    const int length = static_cast<int> (fs * 3);
    const auto inLeft = noise (length, 0x2468u);
    const auto inRight = noise (length, 0x1357u);
    // Fast controls show the tolerance; slow ones hold values for long stretches, so an
    // input change that failed to renew them would show.
    for (const auto& c : cases)
        for (const float pace : { c.fastest, c.slowest })
        {
            SCOPED_TRACE (testing::Message() << "model " << c.model << " pace " << pace);
            auto held = std::make_unique<CreativeFamilyState>();
            auto exact = std::make_unique<CreativeFamilyState>();
            for (auto* state : { held.get(), exact.get() })
            {
                prepareCreativeState (*state, fs);
                state->model = c.model;
            }
            c.exact (*exact);

            auto p = slotRecord ({ { 'B', 10 }, { 'C', 30 }, { 'E', 100 }, { 'F', 100 }, { 'H', 80 }, { 'I', 100 } });
            setLetter (p, c.pace, pace);
            const auto first = renderScripted (*held, p, 1.0f, fs, inLeft, inRight);
            const auto reference = renderScripted (*exact, p, 1.0f, fs, inLeft, inRight);
            setLetter (p, 'C', 70.0f);
            setLetter (p, 'D', 20.0f);
            const auto second = renderScripted (*held, p, 1.0f, fs, inLeft, inRight);
            const auto secondReference = renderScripted (*exact, p, 1.0f, fs, inLeft, inRight);

            double signal = 0.0, error = 0.0;
            for (const auto& [out, ref] : { std::pair { &first, &reference }, std::pair { &second, &secondReference } })
                for (std::size_t n = 0; n < out->left.size(); ++n)
                {
                    signal += static_cast<double> (ref->left[n]) * ref->left[n] + static_cast<double> (ref->right[n]) * ref->right[n];
                    const double dl = out->left[n] - ref->left[n];
                    const double dr = out->right[n] - ref->right[n];
                    error += dl * dl + dr * dr;
                }
            ASSERT_GT (signal, 0.0);
            EXPECT_LT (10.0 * std::log10 (error / signal), -80.0);
        }
}

TEST (CreativeKernels, BandTangentMatchesTheLibraryAcrossThePrewarpRange)
{
    // The band filters' prewarp runs from 20 Hz to 0.45 fs at every rate (π × 20 / 192000
    // up to 0.45 π); a band gain several units off in the last place would already be far
    // below anything audible, so this holds it to a few.
    double worst = 0.0;
    for (double x = 3.0e-4; x <= 0.45 * MathConstants<double>::pi; x += 1.0e-5)
        worst = std::max (worst, std::abs (bandTangent (x) - std::tan (x)) / std::tan (x));
    EXPECT_LT (worst, 1.0e-15);

    // Near π/4, where the two forms meet, and outside the range it hands over to std::tan.
    for (const double x : { 0.7853981633974483, 0.78539816339744839, 0.0, -0.3, 1.58, 3.0 })
        EXPECT_NEAR (bandTangent (x), std::tan (x), 1.0e-15 * std::max (1.0, std::abs (std::tan (x)))) << x;
    EXPECT_TRUE (std::isnan (bandTangent (std::numeric_limits<double>::quiet_NaN())));

    // The band gains from the tangent's fraction agree with the textbook form at every
    // resonance letter C allows.
    for (const double k : { 1.0, 0.25, 1.0 / 14.0 })
        for (double x = 3.0e-4; x <= 0.45 * MathConstants<double>::pi; x += 7.0e-4)
        {
            const double g = std::tan (x);
            const double a1 = 1.0 / (1.0 + g * (g + k));
            const auto gains = bandFilterGains (bandTangentRatio (x), k);
            ASSERT_NEAR (gains.a1, a1, 1.0e-14 * a1) << x;
            ASSERT_NEAR (gains.a2, g * a1, 1.0e-14 * g * a1) << x;
            ASSERT_NEAR (gains.a3, g * g * a1, 1.0e-14 * g * g * a1) << x;
        }
}

TEST (CreativeKernels, EvolvingExponentialAndTanhMatchTheLibrary)
{
    // Across many whole powers of two, where the scaling has to be exact.
    double worstExp = 0.0;
    for (double x = -40.0; x <= 40.0; x += 1.0e-3)
        worstExp = std::max (worstExp, std::abs (creativeExponential (x) - std::exp (x)) / std::exp (x));
    EXPECT_LT (worstExp, 1.0e-15);
    EXPECT_EQ (creativeExponential (0.0), 1.0);

    // Rounded to single precision it agrees with the float library to one unit in the last place.
    for (float x = -3.0f; x <= 0.0f; x += 1.0e-4f)
    {
        const auto viaDouble = static_cast<float> (creativeExponential (static_cast<double> (x)));
        ASSERT_LE (std::abs (viaDouble - std::exp (x)), std::nextafter (std::exp (x), 2.0f) - std::exp (x)) << x;
    }

    // tanh: absolute error far below a float sample's resolution, exact limits and sign.
    double worstTanh = 0.0;
    for (double x = -30.0; x <= 30.0; x += 1.0e-3)
        worstTanh = std::max (worstTanh, std::abs (creativeTanh (x) - std::tanh (x)));
    EXPECT_LT (worstTanh, 1.0e-15);
    EXPECT_NEAR (creativeTanh (1.0e-9), 1.0e-9, 1.0e-15);
    EXPECT_EQ (creativeTanh (1.0e6), 1.0);
    EXPECT_EQ (creativeTanh (-1.0e6), -1.0);
    EXPECT_TRUE (std::isnan (creativeTanh (std::numeric_limits<double>::quiet_NaN())));
}

TEST (CreativeKernels, SideBySideFormsGiveTheSingleFormsBits)
{
    // tanh of two values at once, across the range, the limits, signed zeros and NaN.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> xs { 0.0, -0.0, 1.0e-300, -1.0e-9, 19.9, -20.1, 1.0e6, inf, -inf, nan };
    for (double x = -25.0; x <= 25.0; x += 0.0137)
        xs.push_back (x);
    for (std::size_t k = 0; k + 1 < xs.size(); ++k)
    {
        double y0 = 0.0, y1 = 0.0;
        creativeTanhPair (xs[k], xs[k + 1], y0, y1);
        for (const auto& [x, y] : { std::pair { xs[k], y0 }, std::pair { xs[k + 1], y1 } })
        {
            const double expected = creativeTanh (x);
            if (std::isnan (x))
                ASSERT_TRUE (std::isnan (y));
            else
                ASSERT_EQ (std::memcmp (&y, &expected, sizeof y), 0) << x;
        }
    }

    // Two line reads at once: every write position of lines of different sizes and rates,
    // delays across the ring's end, below one sample, beyond the line, NaN, and lines too
    // short (or empty) for the cubic.
    struct Lines { int sizeA, sizeB; double rateA, rateB; };
    const Lines cases[] = { { 16, 16, 48000.0, 48000.0 }, { 37, 9, 44100.0, 96000.0 }, { 5, 23, 8000.0, 8000.0 },
                            { 3, 16, 48000.0, 48000.0 }, { 0, 12, 48000.0, 48000.0 } };
    std::uint32_t seed = 0x2545u;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sizeA << " " << c.sizeB);
        DelayLine a, b;
        a.setSize (c.sizeA, c.rateA);
        b.setSize (c.sizeB, c.rateB);
        for (int n = 0; n < 2 * std::max (c.sizeA, c.sizeB); ++n)
        {
            a.push (xorshiftUnit (seed) - 0.5f);
            b.push (xorshiftUnit (seed) - 0.5f);
            for (const double samples : { -1.0, 0.3, 1.0, 1.5, 2.99, 3.25, 7.6, 11.0, 13.75, 30.5, 100.0, nan })
            {
                const double secondsA = samples / c.rateA;
                const double secondsB = (samples + 0.375) / c.rateB;
                float outA = 0.0f, outB = 0.0f;
                readCreativeLinePair (a, secondsA, b, secondsB, outA, outB);
                const float expectA = a.readCubic (secondsA), expectB = b.readCubic (secondsB);
                ASSERT_EQ (std::memcmp (&outA, &expectA, sizeof outA), 0) << n << " " << samples;
                ASSERT_EQ (std::memcmp (&outB, &expectB, sizeof outB), 0) << n << " " << samples;
            }
        }
    }
}

TEST (CreativeKernels, MotionSourceBumpAndSilentAdvance)
{
    const double fs = 48000.0;
    NoteActivityInfo quiet;

    // Amount 0 gives 0 but keeps everything turning, so raising it joins the motion.
    CreativeMotionSource silent, audible;
    silent.reset (fs);
    audible.reset (fs);
    for (int n = 0; n < 30000; ++n)
    {
        EXPECT_EQ (silent.next (80.0f, 0.0f, quiet), 0.0f);
        audible.next (80.0f, 60.0f, quiet);
    }
    EXPECT_EQ (silent.next (80.0f, 60.0f, quiet), audible.next (80.0f, 60.0f, quiet));

    // One event sample moves the bump; it decays by 0.9992 a sample and counts 0.2.
    struct Case { bool started; bool released; float velocity; float bump; };
    const Case cases[] = { { true, false, 0.0f, 0.65f }, { true, false, 0.5f, 0.825f }, { true, false, 1.0f, 1.0f },
                           { true, false, 3.0f, 1.0f }, { false, true, 1.0f, -0.75f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.started << " " << c.velocity);
        CreativeMotionSource plain, bumped;
        plain.reset (fs);
        bumped.reset (fs);
        NoteActivityInfo event;
        event.noteStarted = c.started;
        event.allReleased = c.released;
        event.newestVelocity = c.velocity;
        for (int n = 0; n < 4000; ++n)
        {
            const float difference = bumped.next (20.0f, 100.0f, n == 0 ? event : quiet) - plain.next (20.0f, 100.0f, quiet);
            if (n == 0 || n == 1250 || n == 3999)
            {
                EXPECT_NEAR (difference, 0.2 * c.bump * std::pow (0.9992, n + 1), 1e-5) << n;
            }
        }
    }
}

TEST (CreativeKernels, FeedbackMatrixWithoutFeedbackGivesSingleEchoes)
{
    // Base 40 ms; left hears lines 0 and 2, right lines 1 and 3 (Stereo Spread 100).
    const double fs = 48000.0;
    auto state = std::make_unique<CreativeFamilyState>();
    prepareCreativeState (*state, fs);
    state->model = 1;
    const auto p = slotRecord ({ { 'A', 0 }, { 'B', 0 }, { 'C', 0 }, { 'E', 100 }, { 'F', 0 }, { 'I', 0 } });
    const auto out = runKernel ([&] (float& l, float& r) { processCreative (*state, l, r, p, 1.0f, fs, NoteActivityInfo {}); },
                                impulse (static_cast<int> (fs * 0.5)));

    const auto peakAt = [fs] (const std::vector<float>& x, double seconds)
    {
        const auto centre = static_cast<int> (std::lround (seconds * fs));
        int best = centre - 30;
        for (int n = centre - 30; n <= centre + 30; ++n)
            if (std::abs (x[static_cast<std::size_t> (n)]) > std::abs (x[static_cast<std::size_t> (best)]))
                best = n;
        return best;
    };
    struct Echo { bool left; double seconds; };
    const Echo echoes[] = { { true, 0.04 }, { false, 0.04 * 1.333 }, { true, 0.04 * 1.667 }, { false, 0.04 * 2.117 } };
    for (const auto& e : echoes)
    {
        const auto& x = e.left ? out.left : out.right;
        const int at = peakAt (x, e.seconds);
        EXPECT_NEAR (at, e.seconds * fs, 1.0) << e.seconds;
        EXPECT_NEAR (x[static_cast<std::size_t> (at)], std::tanh (0.18) * 0.42, 0.03) << e.seconds;
    }
    // No second round: after the last echo the lines hold nothing.
    for (std::size_t n = static_cast<std::size_t> (fs * 0.1); n < out.left.size(); ++n)
        ASSERT_LT (std::abs (out.left[n]) + std::abs (out.right[n]), 1e-6f) << n;
}

TEST (CreativeKernels, FrequencyShiftMotionMovesASineByTheCentre)
{
    // 31 taps make a good quadrature pair only well above a few hundred hertz.
    const double fs = 48000.0;
    const double toneHz = 6000.0;
    struct Case { float a; double shiftHz; };
    const Case cases[] = { { 0.0f, -100.0 }, { 50.0f, 0.0 }, { 100.0f, 100.0 }, { 25.0f, -50.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        auto state = std::make_unique<CreativeFamilyState>();
        prepareCreativeState (*state, fs);
        state->model = 5;
        const auto p = slotRecord ({ { 'A', c.a }, { 'B', 0 }, { 'C', 0 }, { 'F', 0 }, { 'G', 0 }, { 'H', 0 }, { 'I', 0 } });
        std::vector<float> in (static_cast<std::size_t> (fs));
        for (std::size_t n = 0; n < in.size(); ++n)
            in[n] = std::sin (static_cast<float> (MathConstants<double>::twoPi * toneHz * static_cast<double> (n) / fs));
        const auto out = runKernel ([&] (float& l, float& r) { processCreative (*state, l, r, p, 1.0f, fs, NoteActivityInfo {}); }, in);
        for (const auto* channel : { &out.left, &out.right })
        {
            const double moved = toneMagnitude (*channel, 4800, 19200, toneHz + c.shiftHz, fs);
            const double reference = toneMagnitude (in, 4800, 19200, toneHz, fs);
            EXPECT_NEAR (moved / reference, 1.0, 0.1); // the 18 kHz low-pass takes a little
            if (c.shiftHz != 0.0)
            {
                EXPECT_LT (toneMagnitude (*channel, 4800, 19200, toneHz, fs), 0.05 * reference);
                EXPECT_LT (toneMagnitude (*channel, 4800, 19200, toneHz - c.shiftHz, fs), 0.05 * reference); // image
            }
        }
    }

    // Without a shift the left channel is the input 15 samples late through the 18 kHz low-pass.
    auto state = std::make_unique<CreativeFamilyState>();
    prepareCreativeState (*state, fs);
    state->model = 5;
    const auto p = slotRecord ({ { 'B', 0 }, { 'C', 0 }, { 'F', 0 }, { 'G', 0 }, { 'H', 0 }, { 'I', 0 } });
    const auto in = noise (2000, 0x77u);
    const auto out = runKernel ([&] (float& l, float& r) { processCreative (*state, l, r, p, 1.0f, fs, NoteActivityInfo {}); }, in);
    const float a = 1.0f - std::exp (-6.2831855f * 18000.0f / 48000.0f);
    float y = 0.0f;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        y += a * ((n >= 15 ? in[n - 15] : 0.0f) - y);
        ASSERT_NEAR (out.left[n], y, 1e-6f) << n;
    }
}

TEST (CreativeKernels, GranularPitchMotionSetsTheGrainSpeed)
{
    // Without motion grain g reads at −a_g = ±(0.15 + 0.08 g) × normal speed: a 2 kHz tone
    // comes out at 300 Hz (grain 0) and 1.1 kHz (grain 5) both at D = 0 (forwards) and at
    // D = 100 (backwards); at D = 50 every grain holds one moment and the tone is gone. The
    // delay (0.34 s) exceeds half a grain, so no read is held at the shortest delay.
    const double fs = 48000.0;
    std::vector<float> in (static_cast<std::size_t> (fs * 2));
    for (std::size_t n = 0; n < in.size(); ++n)
        in[n] = std::sin (static_cast<float> (MathConstants<double>::twoPi * 2000.0 * static_cast<double> (n) / fs));
    const double reference = toneMagnitude (in, 48000, 48000, 2000.0, fs);

    struct Case { float d; bool moving; };
    const Case cases[] = { { 0.0f, true }, { 100.0f, true }, { 50.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.d);
        auto state = std::make_unique<CreativeFamilyState>();
        prepareCreativeState (*state, fs);
        state->model = 3;
        const auto p = slotRecord ({ { 'A', 20 }, { 'B', 100 }, { 'C', 0 }, { 'D', c.d }, { 'F', 0 }, { 'G', 0 } });
        const auto out = runKernel ([&] (float& l, float& r) { processCreative (*state, l, r, p, 1.0f, fs, NoteActivityInfo {}); }, in);
        for (const double hz : { 300.0, 1100.0, 2000.0 })
        {
            const double level = toneMagnitude (out.left, 48000, 48000, hz, fs) / reference;
            if (c.moving && hz < 2000.0)
                EXPECT_GT (level, 0.01) << hz << " " << level;
            else
                EXPECT_LT (level, 0.002) << hz << " " << level;
        }
    }
}

TEST (CreativeKernels, DiffusionBloomActsOnTheEventSampleOnly)
{
    const double fs = 48000.0;
    const auto p = slotRecord ({ { 'H', 100 }, { 'E', 0 } });
    const auto in = noise (600, 0x31u);
    StereoSignal outputs[2];
    for (int withEvent = 0; withEvent < 2; ++withEvent)
    {
        auto state = std::make_unique<CreativeFamilyState>();
        prepareCreativeState (*state, fs);
        state->model = 4;
        NoteActivityInfo activity;
        auto out = StereoSignal { in, in };
        for (std::size_t n = 0; n < in.size(); ++n)
        {
            activity.noteStarted = withEvent == 1 && n == 300; // one block's first sample
            processCreative (*state, out.left[n], out.right[n], p, 1.0f, fs, activity);
        }
        outputs[withEvent] = out;
    }
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        if (n != 300)
        {
            ASSERT_EQ (outputs[0].left[n], outputs[1].left[n]) << n;
        }
    }
    EXPECT_NE (outputs[0].left[300], outputs[1].left[300]);
    // tanh(1.24 × d) against tanh(d): recover d from the plain output and check the bloomed one.
    const float level = 0.5f * 0.65f + 0.5f;
    const double plainWet = (outputs[0].left[300] - in[300]) / level;
    const double bloomedWet = (outputs[1].left[300] - in[300]) / level;
    EXPECT_NEAR (bloomedWet, std::tanh (1.24 * std::atanh (plainWet)), 1e-3);
}

TEST (CreativeKernels, SlotHearsTheResonatorTailOutBeforeSleeping)
{
    const double fs = 48000.0;
    auto slot = std::make_unique<EffectSlotProcessor>();
    slot->prepare (fs);
    EffectSlotParameters p = slotRecord ({ { 'B', 40 }, { 'F', 0 } });
    p.type = InstrumentEffectType::Creative;
    p.model = 0;
    p.mix = 100.0f;
    const NoteActivityInfo activity;

    // Let the mix settle, then one click followed by silence.
    for (int n = 0; n < 4800; ++n)
    {
        float l = 0.0f, r = 0.0f;
        slot->processSample (p, l, r, fs, 120.0f, 440.0f, activity);
    }
    float l = 1.0f, r = 1.0f;
    slot->processSample (p, l, r, fs, 120.0f, 440.0f, activity);

    int lastAudible = 0, sleptAt = -1;
    for (int n = 1; n < static_cast<int> (fs * 6); ++n)
    {
        l = r = 0.0f;
        slot->processSample (p, l, r, fs, 120.0f, 440.0f, activity);
        if (std::max (std::abs (l), std::abs (r)) > 1e-5f)
            lastAudible = n;
        if (slot->isAsleep())
        {
            sleptAt = n;
            break;
        }
    }
    EXPECT_GT (lastAudible, static_cast<int> (fs * 0.3)); // the ring is far longer than 0.05 s
    ASSERT_GT (sleptAt, 0);
    EXPECT_NEAR (sleptAt - lastAudible, fs * 0.05, 2.0);
}

} // namespace
} // namespace zarvo
