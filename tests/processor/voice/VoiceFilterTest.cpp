/*
 * Checks the voice filter against independent models: analogue prototypes for the small-signal
 * response, a plainly written ladder for the saturated one, and the single-side core for the
 * stereo version. The lower layer, processFilterCore, steps one side with a caller-owned state;
 * processVoiceFilter runs both sides and crossfades mode and slope changes; processFilterStage
 * adds the envelope and the cut-off ramp. Most tests keep a reference state beside the filter and
 * step both once per sample with the same input, so an extra or missing call would make them drift
 * apart.
 */
#include "processor/voice/FilterSettings.h"
#include "processor/voice/VoiceFilter.h"

#include "VoiceSignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace zarvo
{
namespace
{
namespace voiceFilterTest
{

using test::toDecibels;
using test::toneAmplitude;

constexpr double pi = 3.14159265358979323846;
// Shared by the helpers and most tests; counts such as the 480 samples of a 10 ms crossfade follow
// from it.
constexpr double rate = 48000.0;

// The small-signal response of the cores from their analogue prototypes, mapped by the
// bilinear transform with pre-warping (s = j tan(w/2) / g).
double prototypeGainDb (int mode, int slope, double frequency, double cutoff)
{
    // Pre-warping makes s exactly j at the cut-off, so digital and analogue responses meet there.
    const std::complex<double> s (0.0, std::tan (pi * frequency / rate) / std::tan (pi * cutoff / rate));
    std::complex<double> low, band, high;
    if (slope == filterSlope24)
    {
        // One of four equal one-pole stages. At the cut-off its gain is 0.707, so the low-pass of
        // all four is 0.25, about -12 dB.
        const auto h = 1.0 / (1.0 + s);
        low = h * h * h * h;
        band = h * h - low;
        high = (1.0 - h) * (1.0 - h) * (1.0 - h) * (1.0 - h);
    }
    else
    {
        // Without resonance the damping is 2. At the cut-off d is 2j, so the low-pass gain is 0.5,
        // and the notch, low plus high, cancels to zero.
        const auto d = s * s + 2.0 * s + 1.0;
        low = 1.0 / d;
        band = s / d;
        high = s * s / d;
    }
    // The order must match the mode constants, which index it directly. A mode outside 0 to 3
    // would read past the end, so only measuredGainDb is given such modes.
    const std::complex<double> outputs[] = { low, band, high, low + high };
    return toDecibels (std::abs (outputs[mode]));
}

double measuredGainDb (int mode, int slope, double frequency, double cutoff, double resonance = 0.0)
{
    constexpr double level = 1.0e-3;  // small enough for the saturators to stay linear
    // A new state for each measurement, so that nothing rings over from the one before.
    FilterCoreState state;
    const double g = std::tan (pi * cutoff / rate);
    std::vector<double> out;
    for (int n = 0; n < 24000; ++n)
        out.push_back (processFilterCore (level * std::sin (2.0 * pi * frequency * n / rate), g, resonance, 0.0, mode, slope, state));
    // Dividing by the input level turns the output amplitude into a gain.
    return toDecibels (toneAmplitude (out, frequency, rate, 4000) / level);
}

TEST (VoiceFilter, CoresFollowTheirPrototypesInEveryMode)
{
    constexpr double cutoff = 1000.0;
    const double ratios[] = { 0.25, 0.7, 1.0, 1.5, 4.0 };
    const char* names[] = { "low-pass", "band-pass", "high-pass", "notch" };

    for (int slope : { filterSlope12, filterSlope24 })
        for (int mode = filterLowPass; mode <= filterNotch; ++mode)
            for (double ratio : ratios)
            {
                const double expected = prototypeGainDb (mode, slope, cutoff * ratio, cutoff);
                const double measured = measuredGainDb (mode, slope, cutoff * ratio, cutoff);
                const auto trace = testing::Message() << names[mode] << (slope == filterSlope24 ? " 24" : " 12")
                                                      << " dB at " << ratio << " x cut-off";
                // Near a null the exact depth is down to tiny residues, and a 0.05 dB tolerance
                // would be pointless, so only an upper limit is checked there.
                if (expected < -40.0)
                    EXPECT_LT (measured, -40.0) << trace;
                else
                    EXPECT_NEAR (measured, expected, 0.05) << trace;
            }

    // Out-of-range modes: below 0 the low-pass, above 3 the notch.
    EXPECT_EQ (measuredGainDb (-1, filterSlope24, 1500.0, cutoff), measuredGainDb (filterLowPass, filterSlope24, 1500.0, cutoff));
    // Exact equality is meant: an out-of-range mode must run the very same arithmetic as the mode
    // it falls back to.
    EXPECT_EQ (measuredGainDb (7, filterSlope12, 1500.0, cutoff), measuredGainDb (filterNotch, filterSlope12, 1500.0, cutoff));
}

TEST (VoiceFilter, ResonanceLiftsTheCutOffRegion)
{
    // 24 dB: the feedback around the four stages raises a peak just below the cut-off.
    struct Peak
    {
        double resonance;
        double frequency;
        double minLiftDb;
    };
    for (const Peak& p : { Peak { 0.3, 700.0, 3.0 }, Peak { 0.7, 850.0, 10.0 }, Peak { 1.0, 850.0, 8.0 } })
    {
        // Subtracting the response without resonance removes the ladder's own loss at that
        // frequency and leaves just what the feedback adds.
        const double lift = measuredGainDb (filterLowPass, filterSlope24, p.frequency, 1000.0, p.resonance)
                            - measuredGainDb (filterLowPass, filterSlope24, p.frequency, 1000.0, 0.0);
        EXPECT_GT (lift, p.minLiftDb) << "resonance " << p.resonance;
    }

    // 12 dB: the damping falls by 1.92 r, but the input's feedback of 1.6 r from the
    // band-pass state (2 / (z + 1) times the band-pass output) gives most of it back.
    for (double r : { 0.3, 0.7, 1.0 })
        for (double ratio : { 0.7, 1.0, 1.5 })
        {
            const double omega = 2.0 * pi * 1000.0 * ratio / rate;
            const std::complex<double> s (0.0, std::tan (omega / 2.0) / std::tan (pi * 1000.0 / rate));
            // The feedback is taken from the stored state, not the output, and this factor
            // converts one into the other. At low frequencies it is close to 1.
            const auto stateOfBand = 2.0 / (1.0 + std::polar (1.0, omega));
            // At r = 1 the damping falls from 2 to 0.08 and the feedback returns about 1.6,
            // leaving roughly 1.68. At the cut-off that is a lift of only about 1.5 dB.
            const auto d = s * s + (2.0 - 1.92 * r) * s + 1.0 + 1.6 * r * stateOfBand * s;
            EXPECT_NEAR (measuredGainDb (filterLowPass, filterSlope12, 1000.0 * ratio, 1000.0, r), toDecibels (std::abs (1.0 / d)), 0.05)
                << "resonance " << r << " at " << ratio << " x cut-off";
        }
}

// The ladder with the library's tanh at every saturator, written out plainly: the fast
// saturators must not move the filter's output audibly anywhere, even with full resonance
// and drive on a loud input, where the feedback could magnify small differences.
double referenceLadder (double x, double g, double r, double drive, int mode, FilterCoreState& s)
{
    if (drive > 0.0)
    {
        // Drive 60 gives n = 5.8, and 100 or more gives 9. Dividing by tanh (n) keeps an input of
        // 1 at 1 whatever the drive.
        const double n = 1.0 + 8.0 * std::min (drive * 0.01, 1.0);
        x = std::tanh (n * x) / std::tanh (n);
    }
    // Gain of one stage once its implicit equation is solved; it stays below 1 for positive g.
    const double G = g / (1.0 + g);
    // Taken from the last stage's state before this sample changes it. The same value serves the
    // input feedback here and the fourth stage below, so it must not be recomputed after s3 is
    // written.
    const double feedback = std::tanh (s.s3);
    const double u = std::tanh (std::tanh (x - 4.15 * r * feedback));
    // A trapezoidal one-pole step: v is half the change of the state, the output is the state plus
    // v, and the new state is the output plus v. The old state has to be read before it is
    // overwritten, and each stage feeds the next within the same sample.
    double v = (u - std::tanh (s.s0)) * G;
    const double y1 = v + s.s0;
    s.s0 = y1 + v;
    v = (std::tanh (y1) - std::tanh (s.s1)) * G;
    const double y2 = v + s.s1;
    s.s1 = y2 + v;
    v = (std::tanh (y2) - std::tanh (s.s2)) * G;
    const double y3 = v + s.s2;
    s.s2 = y3 + v;
    v = (std::tanh (y3) - feedback) * G;
    const double y4 = v + s.s3;
    s.s3 = y4 + v;
    // The high-pass weights 1, -4, 6, -4, 1 expand (1 - h)^4, and the notch adds one more y4 for
    // the low-pass. They use x after the drive but before the feedback.
    const double outputs[] = { y4, y2 - y4, x - 4.0 * y1 + 6.0 * y2 - 4.0 * y3 + y4, x - 4.0 * y1 + 6.0 * y2 - 4.0 * y3 + 2.0 * y4 };
    return outputs[mode];
}

TEST (VoiceFilter, LadderMatchesTheLibraryTanhLadder)
{
    struct Case
    {
        int mode;
        double cutoff;
        double resonance;
        double drive;
        double level;
    };
    const Case cases[] = {
        { filterLowPass, 1200.0, 1.0, 100.0, 3.0 }, { filterLowPass, 300.0, 0.5, 60.0, 1.0 },
        { filterBandPass, 5000.0, 0.9, 0.0, 6.0 },  { filterHighPass, 800.0, 0.0, 30.0, 0.5 },
        { filterNotch, 15000.0, 1.0, 100.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        const double g = std::tan (pi * c.cutoff / rate);
        // Each ladder keeps its own state, so a small difference can build up through the feedback
        // as it would in use.
        FilterCoreState fast, reference;
        double worst = 0.0;
        for (int n = 0; n < 24000; ++n)
        {
            const double phase = 110.0 * n / rate;
            // A sawtooth from -level to +level. Its jumps swing the saturators from one end to the
            // other, which a sine would do more gently.
            const double x = c.level * (2.0 * (phase - std::floor (phase)) - 1.0);
            const double y = processFilterCore (x, g, c.resonance, c.drive, c.mode, filterSlope24, fast);
            worst = std::max (worst, std::abs (y - referenceLadder (x, g, c.resonance, c.drive, c.mode, reference)));
        }
        // Below -200 dB of full scale; at 15 kHz with full resonance the ladder rings, and
        // rounding-level differences grow to about 3e-11 there, the rest stay near 1e-14.
        EXPECT_LT (worst, 1.0e-10) << "mode " << c.mode << " at " << c.cutoff << " Hz, resonance " << c.resonance;
    }
}

TEST (FilterSettings, CutOffMapsPercentTrackingAndEnvelope)
{
    struct Case
    {
        const char* name;
        // The fields are, in order, cut-off percent, note, note frequency, key tracking percent
        // and envelope percent.
        FilterCutoffInput input;
        double envelopeLevel;
        double sampleRate;
        double left;
        double right;
    };
    const double twoCents = 1.001155245;
    // The base is 40 + 17000 * c^1.5, so 25 % gives 0.125 * 17000 + 40 = 2165 Hz, and an octave of
    // tracking above note 60 doubles it to 4330. An envelope level of 0.2 at 100 % is 0.2 * 5 = 1
    // octave, also 4330. Note -1 falls back on the frequency: 3.4 semitones above 440 Hz is 72.4,
    // which rounds to 72. Both sides are limited to 0.45 of the rate, so at 32 kHz they meet at
    // 14400.
    const Case cases[] = {
        { "0 % is 40 Hz, the right two cents higher", { 0.0, 60, 261.6, 0.0, 0.0 }, 0.0, 44100.0, 40.0, 40.0462098 },
        { "100 % is 17,040 Hz", { 100.0, 60, 261.6, 0.0, 0.0 }, 0.0, 44100.0, 17040.0, 17040.0 * twoCents },
        { "half way on a c^1.5 curve", { 50.0, 60, 261.6, 0.0, 0.0 }, 0.0, 44100.0, 6050.407640085655, 6050.407640085655 * twoCents },
        { "percent in single precision", { 33.3, 60, 261.6, 0.0, 0.0 }, 0.0, 44100.0, 3306.7451629265793, 3306.7451629265793 * twoCents },
        { "full key tracking an octave up", { 25.0, 72, 523.3, 100.0, 0.0 }, 0.0, 44100.0, 4330.0, 4330.0 * twoCents },
        { "half key tracking an octave down", { 25.0, 48, 130.8, 50.0, 0.0 }, 0.0, 44100.0, 2165.0 / std::sqrt (2.0), 2165.0 / std::sqrt (2.0) * twoCents },
        { "no note: the nearest one to the frequency", { 25.0, -1, 440.0 * std::pow (2.0, 3.4 / 12.0), 100.0, 0.0 }, 0.0, 44100.0, 4330.0, 4330.0 * twoCents },
        { "envelope up to five octaves", { 25.0, 60, 261.6, 0.0, 100.0 }, 0.2, 44100.0, 4330.0, 4330.0 * twoCents },
        { "negative envelope stops at 40 Hz", { 5.0, 60, 261.6, 0.0, -100.0 }, 1.0, 44100.0, 40.0, 40.0462098 },
        { "capped at 0.45 of the rate", { 100.0, 60, 261.6, 0.0, 0.0 }, 0.0, 32000.0, 14400.0, 14400.0 },
        { "8 kHz rate", { 60.0, 60, 261.6, 0.0, 0.0 }, 0.0, 8000.0, 3600.0, 3600.0 },
    };

    for (const auto& c : cases)
    {
        const auto cutoffs = computeFilterCutoffs (c.input, c.envelopeLevel, c.sampleRate);
        // The tolerance is relative, so 40 Hz and 17 kHz are held to the same precision.
        EXPECT_NEAR (cutoffs.left, c.left, 1.0e-9 * c.left) << c.name;
        EXPECT_NEAR (cutoffs.right, c.right, 1.0e-9 * c.right) << c.name;
    }
}

TEST (FilterSettings, CoefficientsJumpAfterResetThenRampOverEightSamples)
{
    EnvelopeGenerator envelope;
    VoiceFilter filter;
    VoiceFilterSettings settings;
    settings.cutoff = { 0.0, 60, 261.6, 0.0, 0.0 };

    // Silence is enough, since only the coefficients are looked at.
    double left = 0.0, right = 0.0;
    processFilterStage (left, right, envelope, filter, settings, rate);
    // The first call has no earlier value to ramp from, so the coefficient must be there at once.
    EXPECT_EQ (filter.leftCoefficient, std::tan (pi * 40.0 / rate));
    EXPECT_DOUBLE_EQ (filter.rightCoefficient, std::tan (pi * 40.0462098 / rate));

    // Uses up the rest of the first interval, so that the new cut-off below is picked up on the
    // very next call.
    for (int n = 1; n < filterCoefficientInterval; ++n)
        processFilterStage (left, right, envelope, filter, settings, rate);
    EXPECT_EQ (filter.leftCoefficient, std::tan (pi * 40.0 / rate)) << "steady until the next update";

    settings.cutoff.cutoffPercent = 25.0;
    // Read before the ramp moves it. The steps are equal: the fourth call lands half way and the
    // eighth on the target.
    const double from = filter.leftCoefficient;
    const double to = std::tan (pi * 2165.0 / rate);
    for (int n = 1; n <= filterCoefficientInterval; ++n)
    {
        processFilterStage (left, right, envelope, filter, settings, rate);
        EXPECT_NEAR (filter.leftCoefficient, from + (to - from) * n / 8.0, 1.0e-15) << "ramp sample " << n;
    }
}

// A filter that has run a 12 dB low-pass over a tone, with its coefficients set.
VoiceFilter runningFilter()
{
    VoiceFilter filter;
    // Coefficients come first, because processVoiceFilter takes them from the filter and is not
    // given a cut-off.
    setFilterCoefficients (filter, { 800.0, 800.0 }, rate);
    for (int n = 0; n < 300; ++n)
    {
        double left = std::sin (2.0 * pi * 300.0 * n / rate), right = -left;
        // Works in place. The outputs are thrown away; what counts is the state left in the cores.
        processVoiceFilter (left, right, filter, 0.3, 0.0, filterLowPass, filterSlope12, rate);
    }
    return filter;
}

TEST (VoiceFilter, SlopeChangeStartsFromRestModeChangeCarriesOn)
{
    struct Case
    {
        const char* name;
        int mode;
        int slope;
        bool fromRest;
    };
    const Case cases[] = {
        { "mode only", filterHighPass, filterSlope12, false },
        { "slope only", filterLowPass, filterSlope24, true },
        { "mode and slope", filterBandPass, filterSlope24, true },
    };

    for (const auto& c : cases)
    {
        auto filter = runningFilter();
        // A full copy, since the call below changes the filter and both the old and the new path
        // have to be recomputed from here.
        const auto before = filter;
        const double g = filter.leftCoefficient;
        constexpr double input = 0.4;

        double left = input, right = input;
        processVoiceFilter (left, right, filter, 0.3, 0.0, c.mode, c.slope, rate);

        // The old setting carries on in the previous cores and is all that sounds at first.
        auto oldCore = before.current.left();
        // Steps a copy of the old core with the old mode and slope. The first crossfade sample
        // gives the new setting no weight, so the output must equal this exactly.
        const double oldOutput = processFilterCore (input, g, 0.3, 0.0, filterLowPass, filterSlope12, oldCore);
        EXPECT_EQ (left, oldOutput) << c.name;
        EXPECT_EQ (filter.previous.left().s0, oldCore.s0) << c.name;
        EXPECT_EQ (filter.previousMode, filterLowPass) << c.name;

        // After a slope change the new core starts from zeros; with only the mode changed it goes
        // on from the old core's state.
        auto newCore = c.fromRest ? FilterCoreState {} : before.current.left();
        processFilterCore (input, g, 0.3, 0.0, c.mode, c.slope, newCore);
        EXPECT_EQ (filter.current.left().s0, newCore.s0) << c.name;
        EXPECT_EQ (filter.current.left().s1, newCore.s1) << c.name;
        EXPECT_EQ (filter.currentMode, c.mode) << c.name;
        EXPECT_EQ (filter.currentSlope, c.slope) << c.name;
    }
}

TEST (VoiceFilter, CrossfadeLastsTenMillisecondsAndQueuesTheNextChange)
{
    auto filter = runningFilter();
    const int crossfadeSamples = static_cast<int> (0.01 * rate);

    int firstBandPassCall = -1;
    for (int n = 0; n < 3 * crossfadeSamples; ++n)
    {
        // Band-pass is first asked for at call 100, while the fade to high-pass is still running,
        // so it has to wait.
        const int requested = n < 100 ? filterHighPass : filterBandPass;
        double left = 0.1, right = 0.1;
        processVoiceFilter (left, right, filter, 0.0, 0.0, requested, filterSlope12, rate);

        // Call 479 is left out, since whether the sum of 480 steps of 1/480 reaches 1 there
        // depends on rounding.
        if (n < crossfadeSamples - 1)
        {
            EXPECT_LT (filter.crossfade, 1.0) << "call " << n;
        }
        if (filter.currentMode == filterBandPass && firstBandPassCall < 0)
        {
            firstBandPassCall = n;
            // Fading from the high-pass proves that the first change was completed and not
            // skipped.
            EXPECT_EQ (filter.previousMode, filterHighPass);
            // The weight advances after it is used: the first sample is mixed at 0 and the filter
            // is left at 1/480.
            EXPECT_DOUBLE_EQ (filter.crossfade, 1.0 / crossfadeSamples);
        }
    }

    // The second request waited for the first crossfade's end (480 or, by rounding, 481 calls).
    EXPECT_GE (firstBandPassCall, crossfadeSamples);
    // A later start would mean the queued request was held back longer than the fade needs.
    EXPECT_LE (firstBandPassCall, crossfadeSamples + 1);
}

// The stereo filter runs both sides together; each side must give exactly what its own
// core gives on its own, in every core, mode and drive, and across a crossfade.
TEST (VoiceFilter, EachStereoSideMatchesItsOwnCoreBitForBit)
{
    struct Case
    {
        int mode;
        int slope;
        double resonance;
        double drive;
    };
    const Case cases[] = {
        { filterLowPass, filterSlope12, 0.0, 0.0 },  { filterBandPass, filterSlope12, 0.6, 40.0 },
        { filterNotch, filterSlope12, 1.0, 100.0 },  { filterLowPass, filterSlope24, 0.0, 0.0 },
        { filterHighPass, filterSlope24, 0.5, 60.0 }, { filterNotch, filterSlope24, 1.0, 100.0 },
        { filterHighPass, filterSlope12, 0.3, 0.0 },  { filterBandPass, filterSlope24, 0.0, 20.0 },
        { 7, filterSlope12, 0.2, 0.0 },  // beyond the notch: the notch
    };
    // Every encoding of the steady cores, whatever the CPU running the tests prefers.
    for (const auto path : { SimdPath::sse2, SimdPath::avx2 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "path " << static_cast<int> (path) << " mode " << c.mode << " slope " << c.slope
                                             << " drive " << c.drive);
            // A filter that has processed nothing takes its first mode and slope without a
            // crossfade, so even sample 0 can be compared with the bare core.
            VoiceFilter filter;
            // Different cut-offs on the two sides, so that swapped or shared coefficients would
            // show up.
            setFilterCoefficients (filter, { 900.0, 2500.0 }, rate);
            FilterCoreState left, right;
            for (int n = 0; n < 400; ++n)
            {
                // Loud enough on the left to reach the saturators' exponential range.
                const double inLeft = 12.0 * std::sin (2.0 * pi * 150.0 * n / rate);
                const double inRight = 0.3 * std::sin (2.0 * pi * 4100.0 * n / rate) - 0.1;
                const auto out = processVoiceFilter (DoublePair { inLeft, inRight }, filter, c.resonance, c.drive, c.mode, c.slope,
                                                     rate, path);
                const double outLeft = out.left(), outRight = out.right();
                // Each comparison also steps the reference state, so it must run exactly once per
                // sample, after the filter has processed that sample.
                ASSERT_EQ (outLeft, processFilterCore (inLeft, filter.leftCoefficient, c.resonance, c.drive, c.mode, c.slope, left)) << n;
                ASSERT_EQ (outRight, processFilterCore (inRight, filter.rightCoefficient, c.resonance, c.drive, c.mode, c.slope, right)) << n;
            }
            // Equal outputs could still hide a differing state, so the first and last state values
            // are compared as well.
            EXPECT_EQ (filter.current.right().s0, right.s0);
            EXPECT_EQ (filter.current.right().s3, right.s3);

            // A mode change: both sides blend from their previous cores.
            const auto before = filter;
            double outLeft = 0.7, outRight = -0.2;
            // Differs from the running mode in every row, so a crossfade always starts; for mode 7
            // it is the low-pass.
            const int newMode = c.mode == filterLowPass ? filterHighPass : filterLowPass;
            processVoiceFilter (outLeft, outRight, filter, c.resonance, c.drive, newMode, c.slope, rate);
            // Both copies start from the same state, because a mode change at an unchanged slope
            // carries it over.
            auto oldRight = before.current.right();
            auto newRight = before.current.right();
            const double fromOld = processFilterCore (-0.2, before.rightCoefficient, c.resonance, c.drive, c.mode, c.slope, oldRight);
            const double fromNew = processFilterCore (-0.2, before.rightCoefficient, c.resonance, c.drive, newMode, c.slope, newRight);
            // The weight is 0 on the first sample. Written as the whole blend, it also requires
            // fromNew to be finite, as infinity times 0 is NaN.
            EXPECT_EQ (outRight, fromOld + (fromNew - fromOld) * 0.0);
            EXPECT_EQ (filter.previous.right().s1, oldRight.s1);
            EXPECT_EQ (filter.current.right().s1, newRight.s1);
        }
    }
}

// Once steady, a filter compares only the request and runs its held coefficients and drive:
// every kind of change (resonance, drive, cut-off ramp, mode, slope) must still reach it as
// on a filter that checks everything on every sample.
TEST (VoiceFilter, SteadyFilterNoticesEveryChange)
{
    // The full set of settings in force from sample "from" until the next row takes over.
    struct Change
    {
        const char* name;
        int from;  // sample
        double resonance;
        double drive;
        int mode;
        int slope;
        double cutoff;
    };
    // The three rows that change mode or slope in mid-run are followed by 700 samples, more than
    // the 480 of the crossfade, so the filter settles before the next change. The last row leaves
    // 800.
    const Change changes[] = {
        { "start", 0, 0.0, 0.0, filterLowPass, filterSlope12, 900.0 },
        { "resonance", 300, 0.4, 0.0, filterLowPass, filterSlope12, 900.0 },
        { "drive", 600, 0.4, 50.0, filterLowPass, filterSlope12, 900.0 },
        { "cut-off up", 900, 0.4, 50.0, filterLowPass, filterSlope12, 2500.0 },
        { "mode", 1200, 0.4, 50.0, filterHighPass, filterSlope12, 2500.0 },
        { "slope", 1900, 0.4, 50.0, filterHighPass, filterSlope24, 2500.0 },
        { "resonance off", 2600, 0.0, 50.0, filterHighPass, filterSlope24, 2500.0 },
        { "drive off, notch", 2900, 0.0, 0.0, filterNotch, filterSlope24, 2500.0 },
        { "cut-off down", 3600, 0.0, 0.0, filterNotch, filterSlope24, 300.0 },
        { "resonance out of range", 3900, 1.7, 0.0, filterNotch, filterSlope24, 300.0 },
        { "all back", 4200, 0.0, 0.0, filterLowPass, filterSlope12, 900.0 },
    };
    constexpr int length = 5000;

    // Both filters get the same coefficients and input. Only the path argument in the calls
    // differs: steady leaves it out, while checked names it.
    VoiceFilter steady, checked;
    const Change* current = &changes[0];
    bool tookTheShortcut = false;
    for (int n = 0; n < length; ++n)
    {
        for (const auto& c : changes)
            if (c.from == n)
                current = &c;
        SCOPED_TRACE (testing::Message() << current->name << ", sample " << n);

        for (auto* filter : { &steady, &checked })
        {
            // A new cut-off is looked at only when an update is due, and the ramp then moves by
            // one step per sample. Both filters must go through this in step or their coefficients
            // would differ.
            if (filterCoefficientsDue (*filter))
                setFilterCoefficients (*filter, { current->cutoff, current->cutoff * 1.001155245 }, rate);
            advanceFilterCoefficients (*filter);
        }
        // Looked at before processing, when the pointer still shows what the previous sample left
        // behind.
        tookTheShortcut = tookTheShortcut || steady.steadyCores != nullptr;

        const double phase = 130.0 * n / rate;
        // The sawtooth spans -1.5 to 1.5 on the left and the sine differs from it in pitch and
        // level, so mixed-up sides would be noticed.
        const DoublePair in { 3.0 * (phase - std::floor (phase)) - 1.5, 0.8 * std::sin (2.0 * pi * 610.0 * n / rate) };
        const auto out = processVoiceFilter (in, steady, current->resonance, current->drive, current->mode, current->slope, rate);
        const auto expected = processVoiceFilter (in, checked, current->resonance, current->drive, current->mode, current->slope,
                                                  rate, widestSimdPath());
        ASSERT_EQ (out.left(), expected.left());
        ASSERT_EQ (out.right(), expected.right());
    }
    // Without this the comparison would also pass if the steady filter had never left the fully
    // checked route.
    EXPECT_TRUE (tookTheShortcut);
}

// Coefficients set by hand beyond any cut-off the settings can reach (a tangent past half
// the rate, so a ladder stage gain above 1): the steady filter must still give what each
// side's own core gives, whatever the values grow to.
TEST (VoiceFilter, CoefficientsBeyondAnyCutOffStillMatchEachSidesCore)
{
    // NaN compares unequal even to itself, so two NaNs are accepted as a match in case the output
    // grows beyond all bounds.
    const auto sameBits = [] (double x, double y) { return x == y || (std::isnan (x) && std::isnan (y)); };
    for (const int slope : { filterSlope12, filterSlope24 })
    {
        SCOPED_TRACE (testing::Message() << "slope " << slope);
        VoiceFilter filter;
        // On the left tan (0.76 pi) is about -0.94, so g / (1 + g) is about -15 and the ladder can
        // run away. The right, at 0.3 of the rate, stays ordinary and must not be disturbed by it.
        setFilterCoefficients (filter, { 0.76 * rate, 0.3 * rate }, rate);
        FilterCoreState left, right;
        for (int n = 0; n < 300; ++n)
        {
            const double inLeft = 2.0 * std::sin (2.0 * pi * 200.0 * n / rate);
            const double inRight = -0.7 * std::sin (2.0 * pi * 3100.0 * n / rate);
            const auto out = processVoiceFilter (DoublePair { inLeft, inRight }, filter, 0.5, 0.0, filterLowPass, slope, rate);
            ASSERT_TRUE (sameBits (out.left(), processFilterCore (inLeft, filter.leftCoefficient, 0.5, 0.0, filterLowPass, slope, left))) << n;
            ASSERT_TRUE (sameBits (out.right(), processFilterCore (inRight, filter.rightCoefficient, 0.5, 0.0, filterLowPass, slope, right))) << n;
        }
    }
}

TEST (FilterSettings, SwitchedOffFilterPassesTheSignalWhileItsEnvelopeRuns)
{
    EnvelopeGenerator envelope;
    VoiceFilter filter;
    VoiceFilterSettings settings;
    settings.cutoff = { 20.0, 60, 261.6, 0.0, 100.0 };
    settings.envelopeAttack = 0.01;  // 480 samples
    settings.envelopeDecay = 1.0;
    settings.filterOn = false;

    for (int n = 1; n <= 240; ++n)
    {
        // The left input changes on every call, so an output held over from the sample before
        // would be caught.
        double left = 0.25 * n, right = -0.5;
        processFilterStage (left, right, envelope, filter, settings, rate);
        ASSERT_EQ (left, 0.25 * n);
        ASSERT_EQ (right, -0.5);
    }
    // 240 of the 480 attack samples have run, so the envelope kept moving while the filter was
    // off.
    EXPECT_NEAR (envelope.level, 0.5, 1.0e-12);
    EXPECT_EQ (filter.currentMode, -1) << "nothing processed";
    EXPECT_EQ (filter.leftCoefficient, 0.0);

    // Back on mid-attack: the cut-off starts from the envelope where it is now.
    settings.filterOn = true;
    double left = 0.1, right = 0.1;
    // The 241st envelope step. The coefficients were never set, so this call jumps straight to the
    // cut-off and does not ramp up from 0.
    processFilterStage (left, right, envelope, filter, settings, rate);
    const double level = 241.0 / 480.0;
    // 20 % gives 0.0894 * 17000 + 40, about 1561 Hz. The envelope adds 241/480 * 5, about 2.51
    // octaves, which comes to roughly 8.9 kHz, well under the cap of 21.6 kHz.
    const double base = 0.2 * std::sqrt (0.2) * 17000.0 + 40.0;
    EXPECT_NEAR (filter.leftCoefficient, std::tan (pi * base * std::pow (2.0, level * 5.0) / rate), 1.0e-9);
    // The signal now goes through the filter, so it can no longer come out unchanged.
    EXPECT_NE (left, 0.1);
}

} // namespace voiceFilterTest
} // namespace
} // namespace zarvo
