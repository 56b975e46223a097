/*
 * Checks the building blocks that modulation effects share against values worked out by hand or
 * taken from the standard library. Tables of cases pin the rate laws and LFO shapes, while counted
 * samples pushed through a ring or delay line make each read reveal its own delay. The Hilbert
 * tests push sines through the filter one sample at a time and project the outputs back onto a
 * chosen frequency to get gain and phase. The last tests hold the fast sine and cosine to the
 * library and to each other. Each test builds its own state, so they can run in any order.
 */
#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include "effects/kernels/common/DelayLine.h"
#include "effects/kernels/common/SinCosSideBySide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{

// The expected rate is bpm / (beats × 60): a dotted quarter lasts 1.5 beats, or 0.75 s at 120 bpm,
// which gives 1.333 Hz. On whole tens the index is percent / 10 + 1, so 70 gives 8. The two last
// rows show that percentages outside 0 to 100 land on the end divisions.
TEST (SyncableRate, SyncedDivisionsAtOneHundredTwentyBpm)
{
    struct Case { float percent; int index; double hz; };
    const Case cases[] = {
        { 80.0f, 9, 120.0 / (1.5 * 60.0) },   // "1/4."
        { 0.0f, 1, 12.0 },                     // "1/16T"
        { 100.0f, 11, 0.5 },                   // "1 bar"
        { 5.0f, 1, 12.0 },                     // falls just under the half in single precision
        { 15.0f, 2, 8.0 },                     // "1/16"
        { 25.0f, 4, 6.0 },                     // "1/8T", half rounded away from zero
        { 35.0f, 5, 4.0 },                     // "1/8"
        { 45.0f, 6, 120.0 / (0.75 * 60.0) },   // "1/8."
        { 85.0f, 10, 1.0 },                    // "1/2"
        { 70.0f, 8, 2.0 },                     // "1/4"
        { -30.0f, 1, 12.0 },
        { 400.0f, 11, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        EXPECT_EQ (syncableRateDivisionIndex (c.percent), c.index);
        // Every expected rate, from 0.5 to 12 Hz, lies inside the limits of 0.05 and 15 Hz, so
        // holding the result to them could not alter it here.
        EXPECT_NEAR (syncableRateHz (c.percent, true, 120.0f, 0.05, 15.0), c.hz, c.hz * 1e-6); // beats are floats
    }
}

// With sync off the percentage moves the rate exponentially from the low limit to the high one, so
// equal steps multiply the rate by equal factors.
TEST (SyncableRate, FreeLawSpansEachKernelsLimits)
{
    struct Case { double low, high; };
    const Case limits[] = { { 0.05, 5.0 }, { 0.03, 8.0001 }, { 0.05, 15.0 }, { 0.05, 12.0 },
                            { 0.04, 5.5 }, { 0.03, 8.0 }, { 0.03, 12.0 } };
    for (const auto& l : limits)
    {
        SCOPED_TRACE (l.high);
        EXPECT_DOUBLE_EQ (syncableRateHz (0.0f, false, 120.0f, l.low, l.high), l.low);
        // The top is computed rather than copied, so it may miss the limit by a rounding error.
        EXPECT_NEAR (syncableRateHz (100.0f, false, 120.0f, l.low, l.high), l.high, 1e-12);
        // Half way lies the geometric mean, not the average: between 0.05 and 5 Hz that is the
        // root of 0.25, or 0.5 Hz.
        EXPECT_NEAR (syncableRateHz (50.0f, false, 120.0f, l.low, l.high), std::sqrt (l.low * l.high), 1e-12);
        // Percentages are held to 0 and 100 before the law is applied; unclamped, -1000 would give
        // a rate far below the low limit.
        EXPECT_DOUBLE_EQ (syncableRateHz (-1000.0f, false, 120.0f, l.low, l.high), l.low);
        EXPECT_NEAR (syncableRateHz (1000.0f, false, 120.0f, l.low, l.high), l.high, 1e-12);
    }
}

TEST (LfoShapes, ValuesAtQuarterCycles)
{
    // The four shape functions share one signature, an index and a phase in radians, so a single
    // table can drive them all.
    struct Case { const char* name; float (*shape) (int, double); int index; double phase; float expected; };
    const double q = 0.5 * MathConstants<double>::pi;
    // The saw up climbs from -1 to 1 over a turn, so a quarter of the way it stands at -0.5, and
    // the saw down mirrors it. Index 9 must match the last tremolo shape, and -3 the first phase
    // mod shape. The tremolo and panner triangles differ by a quarter cycle, so they are not
    // interchangeable.
    const Case cases[] = {
        { "tremolo sine", tremoloShape, 0, q, 1.0f },
        { "tremolo triangle rises from 0", tremoloShape, 1, 0.5 * q, 0.5f },
        { "tremolo triangle peak", tremoloShape, 1, q, 1.0f },
        { "tremolo square high", tremoloShape, 2, 0.1, 1.0f },
        { "tremolo square low", tremoloShape, 2, MathConstants<double>::pi + 0.1, -1.0f },
        { "tremolo saw up", tremoloShape, 3, q, -0.5f },
        { "tremolo saw down", tremoloShape, 4, q, 0.5f },
        { "tremolo index clamped", tremoloShape, 9, q, 0.5f },
        { "panner triangle starts at -1", pannerShape, 1, 0.0, -1.0f },
        { "panner triangle peak at half", pannerShape, 1, MathConstants<double>::pi, 1.0f },
        { "vibrato soft square", vibratoShape, 2, q, 1.0f },
        { "vibrato bent saw at start", vibratoShape, 3, 0.0, -1.0f },
        { "vibrato bent saw mid", vibratoShape, 3, MathConstants<double>::pi, 0.0f },
        { "phase mod soft square", phaseModShape, 2, q, 1.0f },
        { "phase mod saw", phaseModShape, 3, MathConstants<double>::pi, 0.0f },
        { "phase mod index clamped below", phaseModShape, -3, q, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (c.shape (c.index, c.phase), c.expected, 1e-6f);
    }

    // The soft shapes are bent, not clipped: half way up they sit above the plain sine.
    EXPECT_GT (vibratoShape (2, MathConstants<double>::pi / 6.0), 0.5f + 0.1f);
    // The sine of π / 6 is 0.5, so a plain sine fails this floor of 0.6. The table alone could not
    // tell them apart, since both reach 1 at a quarter cycle.
    EXPECT_GT (phaseModShape (2, MathConstants<double>::pi / 6.0), 0.5f + 0.1f);
}

// The ring carrier takes its phase in cycles, not radians: its sine peaks at 0.25 and its triangle
// at 0.5. Index 3 gives 0 instead of being clamped to the square, which would give 1 at that
// phase.
TEST (LfoShapes, RingCarrierAndVibratoIndex)
{
    EXPECT_NEAR (ringCarrierWave (0, 0.25), 1.0f, 1e-6f);
    EXPECT_NEAR (ringCarrierWave (1, 0.0), -1.0f, 1e-6f);
    EXPECT_NEAR (ringCarrierWave (1, 0.5), 1.0f, 1e-6f);
    EXPECT_EQ (ringCarrierWave (2, 0.2), 1.0f);
    EXPECT_EQ (ringCarrierWave (2, 0.7), -1.0f);
    EXPECT_EQ (ringCarrierWave (3, 0.2), 0.0f);

    struct Case { float percent; int index; };
    // The results fit rounding percent × 3 / 100 to the nearest index: 16 gives 0.48 and stays at
    // 0, 17 gives 0.51 and becomes 1, and 50 gives 1.5 and goes up to 2.
    const Case cases[] = { { 0.0f, 0 }, { 16.0f, 0 }, { 17.0f, 1 }, { 50.0f, 2 }, { 100.0f, 3 }, { -50.0f, 0 }, { 500.0f, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ (vibratoShapeIndex (c.percent), c.index) << c.percent;
}

// A ring written with a ramp, one sample per call, read before each write.
struct RampRing
{
    explicit RampRing (int length) : buffer (static_cast<std::size_t> (length), 0.0f) {}

    void push (float x)
    {
        buffer[static_cast<std::size_t> (position)] = x;
        // Advancing after the write leaves position on the oldest sample, the slot that the next
        // push overwrites. The newest sample is therefore one step behind it, at a delay of 1.
        advanceRingPosition (position, static_cast<std::int32_t> (buffer.size()));
    }

    double read (double ms, double sampleRate) const
    {
        return readModTapMs (buffer.data(), static_cast<int> (buffer.size()), position, ms, sampleRate);
    }

    std::vector<float> buffer;
    std::int32_t position = 0;
};

TEST (ModulationTaps, ModTapReturnsTheInputOfNCallsAgo)
{
    const double fs = 1000.0; // 1 ms per sample
    // 200 pushes go round the 64 slots three times and stop at position 8, so the reads below have
    // to cross the wrap. The ring then holds 137 to 200.
    RampRing ring (64);
    for (int n = 1; n <= 200; ++n)
        ring.push (static_cast<float> (n));
    // The next write would be sample 201: a delay of d samples returns 201 − d.
    struct Case { double ms; double expected; };
    const Case cases[] = {
        { 1.0, 200.0 }, { 2.0, 199.0 }, { 17.0, 184.0 }, { 61.0, 140.0 },
        { 2.5, 198.5 },                 // linear data interpolates exactly
        { 500.0, 140.0 },               // held to length − 3
        { 0.2, 200.0 }, { 0.0, 200.0 }, // held to one sample, never onto the oldest
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ring.read (c.ms, fs), c.expected, 1e-9) << c.ms;
}

TEST (ModulationTaps, DelayLineReadsExactlyAtIntegerDelaysAndPushSkipsEmptyLines)
{
    DelayLine line;
    line.setSize (100, 48000.0);
    for (int n = 1; n <= 300; ++n)
        line.push (static_cast<float> (n));
    // The next push would be 301, so a delay of d samples reads 301 − d: 48 samples, or 1 ms,
    // gives 253.
    for (const int delay : { 1, 2, 3, 10, 48, 96 })
        EXPECT_EQ (line.readCubicMs (delay * 1000.0 / 48000.0), static_cast<float> (301 - delay)) << delay;

    // Until setSize is called the line has no storage, so push must leave the position alone and a
    // read must return silence instead of indexing an empty vector.
    DelayLine empty;
    empty.push (1.0f);
    EXPECT_TRUE (empty.samples.empty());
    EXPECT_EQ (empty.writePosition, 0);
    EXPECT_EQ (empty.readCubicMs (1.0), 0.0f);
}

// Amplitude and phase of a signal at one frequency, by projection on a whole number of cycles.
struct Tone
{
    double amplitude;
    double phase;
};

// Correlates x with a cosine and a sine. A matching tone averages to half its amplitude over whole
// cycles, hence the factor of 2 / n. The samples from start onwards must span whole cycles of hz,
// or other tones leak into the result.
Tone measureTone (const std::vector<float>& x, int start, double hz, double fs)
{
    const int n = static_cast<int> (x.size()) - start;
    double c = 0.0, s = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Angles count from sample 0 rather than from start, so the phases of two signals measured
        // over the same stretch can be subtracted.
        const double w = MathConstants<double>::twoPi * hz * static_cast<double> (start + i) / fs;
        c += static_cast<double> (x[static_cast<std::size_t> (start + i)]) * std::cos (w);
        s += static_cast<double> (x[static_cast<std::size_t> (start + i)]) * std::sin (w);
    }
    // The phase is that of A·cos (wt − phase), so a later signal has a larger phase.
    return { 2.0 * std::hypot (c, s) / n, std::atan2 (s, c) };
}

TEST (HilbertTransformer, QuadratureLagsByNinetyDegreesWithTheTapsGain)
{
    const double fs = 44100.0;
    struct Case { double hz; double minGain, maxGain; };
    // Each frequency needs its own bounds because the quadrature output fades towards the bass:
    // about 0.07 at 100 Hz, and close to 1 from 2 kHz up.
    const Case cases[] = {
        { 100.0, 0.06, 0.08 }, { 500.0, 0.32, 0.34 }, { 1000.0, 0.61, 0.63 },
        { 2000.0, 0.945, 1.013 }, /* 0.949 at exactly 2 kHz */ { 2100.0, 0.95, 1.013 }, { 5000.0, 0.95, 1.013 }, { 11000.0, 0.95, 1.013 }, { 20000.0, 0.95, 1.013 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        FirHilbertTransformer hilbert;
        // 4410 samples are 0.1 s at 44.1 kHz, so any multiple of 10 Hz fits a whole number of
        // times; 100 Hz gives 10 cycles.
        const int warmUp = 64, window = 4410; // whole cycles of every case
        std::vector<float> in, inPhase, quadrature;
        for (int i = 0; i < warmUp + window; ++i)
        {
            const auto x = static_cast<float> (std::sin (MathConstants<double>::twoPi * c.hz * i / fs));
            const auto out = hilbert.process (x);
            in.push_back (x);
            inPhase.push_back (out.inPhase);
            quadrature.push_back (out.quadrature);
        }
        // The in-phase output must be an exact copy of the input from 15 calls ago, the same delay
        // as the filter's centre tap.
        for (int i = warmUp; i < warmUp + window; ++i)
            ASSERT_EQ (inPhase[static_cast<std::size_t> (i)], in[static_cast<std::size_t> (i - 15)]);

        const auto toneI = measureTone (inPhase, warmUp, c.hz, fs);
        const auto toneQ = measureTone (quadrature, warmUp, c.hz, fs);
        const double gain = toneQ.amplitude / toneI.amplitude;
        EXPECT_GE (gain, c.minGain);
        EXPECT_LE (gain, c.maxGain);
        // A lag of 90 degrees: Q(t) = g·I(t − T/4).
        double lag = toneI.phase - toneQ.phase;
        // Both phases come from atan2 and may sit on opposite sides of its jump, which leaves the
        // difference a full turn out: 4.71 is brought back to -1.57.
        lag = std::remainder (lag, MathConstants<double>::twoPi);
        EXPECT_NEAR (lag, -0.5 * MathConstants<double>::pi, 2e-3);
    }
}

TEST (HilbertTransformer, ClearKeepsTapsAndShiftZeroPassesTheDelayedInput)
{
    FirHilbertTransformer hilbert;
    const auto taps = hilbert.getTaps();
    EXPECT_EQ (taps[15], 0.0f);
    EXPECT_EQ (taps[14], -taps[16]);
    // Fills the history with a nonzero value, so anything clear leaves behind would show in the
    // first 15 outputs below.
    for (int i = 0; i < 40; ++i)
        hilbert.process (0.3f);
    hilbert.clear();
    EXPECT_EQ (hilbert.getTaps(), taps);

    double phase = 0.0;
    std::vector<float> in;
    for (int i = 0; i < 100; ++i)
    {
        // This input rises at every sample, so a delay one sample too long or too short cannot
        // match.
        const auto x = static_cast<float> (std::sin (0.05 * i) + 0.1 * i);
        in.push_back (x);
        const auto out = hilbert.process (x);
        const float shifted = shiftQuadrature (out.inPhase, out.quadrature, phase, 0.0, 44100.0);
        EXPECT_EQ (shifted, i >= 15 ? in[static_cast<std::size_t> (i - 15)] : 0.0f);
    }
    EXPECT_EQ (phase, 0.0);
}

TEST (HilbertTransformer, ShiftMovesASineUpAndRotationShiftsPhase)
{
    const double fs = 44100.0;
    FirHilbertTransformer hilbert;
    double phase = 0.0;
    std::vector<float> shifted;
    for (int i = 0; i < 64 + 4410; ++i)
    {
        const auto out = hilbert.process (static_cast<float> (std::sin (MathConstants<double>::twoPi * 5000.0 * i / fs)));
        shifted.push_back (shiftQuadrature (out.inPhase, out.quadrature, phase, 1000.0, fs));
        EXPECT_GE (phase, 0.0);
        EXPECT_LT (phase, MathConstants<double>::twoPi);
    }
    // Shifting 5 kHz by 1 kHz must leave the tone at 6 kHz. The mirror image at 4 kHz cancels only
    // if the quadrature has the right sign and gain.
    EXPECT_GT (measureTone (shifted, 64, 6000.0, fs).amplitude, 0.95);
    EXPECT_LT (measureTone (shifted, 64, 4000.0, fs).amplitude, 0.05);

    // A constant rotation of π flips the delayed input.
    FirHilbertTransformer rotator;
    for (int i = 0; i < 60; ++i)
    {
        // The first 15 outputs come from the empty history, so the comparison waits for them to
        // pass.
        const auto x = static_cast<float> (std::sin (MathConstants<double>::twoPi * 3000.0 * i / fs));
        const float y = rotator.phaseRotate (x, MathConstants<double>::pi);
        if (i >= 15)
        {
            EXPECT_NEAR (y, -static_cast<float> (std::sin (MathConstants<double>::twoPi * 3000.0 * (i - 15) / fs)), 0.06f);
        }
    }
}

TEST (NoiseGenerator, NeverReachesZeroAndMapsIntoUnitRange)
{
    for (std::uint32_t seed : { 0x24931a5bu, 0xb07e39c1u, 0x9152b7c3u, 0x82c13571u, 0x51b942ddu, 0x7ac31e45u,
                                0x3d612bc9u, 0xc8129a73u, 0x5da8c31fu, 0xe14572b9u, 0x293c7a51u, 0x81de36a7u,
                                0x314f7b29u, 0x83a51d27u, 0x4b729ce1u, 0x5c21a7d3u, 1u })
    {
        std::uint32_t state = seed;
        double sum = 0.0;
        for (int i = 0; i < 100000; ++i)
        {
            const float u = xorshiftUnit (state);
            // Zero is a fixed point of xorshift: once there, the state would never leave and the
            // noise would stop.
            ASSERT_NE (state, 0u);
            ASSERT_GE (u, 0.0f);
            ASSERT_LE (u, 1.0f);
            sum += u;
        }
        // The mean of 100000 uniform values strays by about 0.001, so 0.01 leaves room for chance
        // but still catches a skewed mapping.
        EXPECT_NEAR (sum / 100000.0, 0.5, 0.01);
    }
    std::uint32_t s = 1;
    EXPECT_EQ (xorshift32 (s), 270369u); // 1 ^ 1<<13 = 8193; ^ >>17 = 8193; ^ <<5 = 270369
}

// The LFO sine/cosine pair stays within a couple of ulps of the library over the angles the
// kernels form (several turns either way), lands exactly on the axes' values at 0, and
// hands odd inputs to the library.
TEST (LfoShapes, SinCosPairMatchesTheLibrary)
{
    double worst = 0.0;
    for (double x = -40.0; x < 40.0; x += 0.000731)
    {
        double s = 0.0, c = 0.0;
        sinCosRadians (x, s, c);
        worst = std::max ({ worst, std::abs (s - std::sin (x)), std::abs (c - std::cos (x)) });
    }
    // The bound is just over two double epsilons of 2.2e-16.
    EXPECT_LT (worst, 4.5e-16);

    // The starting values are the opposite of the expected ones, so outputs left unwritten fail.
    double s = 1.0, c = 0.0;
    sinCosRadians (0.0, s, c);
    EXPECT_EQ (s, 0.0);
    EXPECT_EQ (c, 1.0);
    sinCosRadians (1.0e12, s, c);
    EXPECT_EQ (s, std::sin (1.0e12));
    sinCosRadians (std::numeric_limits<double>::quiet_NaN(), s, c);
    EXPECT_TRUE (std::isnan (s) && std::isnan (c));
}

// The single sine and cosine, and the pair with its series side by side, are the pair's
// outputs bit for bit: kernels switch between them freely, so any difference would change
// what a stored patch sounds like.
TEST (LfoShapes, SingleSineAndCosineEqualThePair)
{
    // Plain equality would accept 0.0 for -0.0 and reject NaN against NaN, so signs are compared
    // as well and two NaNs count as equal.
    const auto same = [] (double a, double b) { return a == b ? std::signbit (a) == std::signbit (b) : (std::isnan (a) && std::isnan (b)); };
    std::vector<double> angles;
    for (double x = -40.0; x < 40.0; x += 0.000731)
        angles.push_back (x);
    for (int k = -12; k <= 12; ++k) // either side of every quadrant edge, where the series swap
        for (const double d : { -1.0e-15, 0.0, 1.0e-15 })
            angles.push_back (k * (MathConstants<double>::pi / 4.0) + d);
    for (const double x : { 0.0, -0.0, 9.99e8, -9.99e8, 1.0e9, 1.0e12, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN() })
        angles.push_back (x);

    for (const double x : angles)
    {
        double s = 0.0, c = 0.0;
        sinCosRadians (x, s, c);
        ASSERT_TRUE (same (sinRadians (x), s)) << x;
        ASSERT_TRUE (same (cosRadians (x), c)) << x;
        double sideSine = 0.0, sideCosine = 0.0;
        sinCosRadiansSideBySide (x, sideSine, sideCosine);
        ASSERT_TRUE (same (sideSine, s) && same (sideCosine, c)) << x;
    }
}

} // namespace
} // namespace zarvo
