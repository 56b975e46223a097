/*
 * Drives the parametric, graphic and dynamic EQ kernels one sample at a time and checks them in
 * three ways: the gain measured on a sine, the coefficients or taps held in the state, and exact
 * agreement with a reference calculation. Frequency checks go through one table-driven helper,
 * which builds a rig for each row, so no filter memory passes between rows. The other tests reach
 * into the rig's state, because smoothing, redesign timing and stale memory are hard to see in a
 * gain figure alone. Order matters in those: letters reach the state only while samples are
 * processed, so each change is followed by a run before anything is read.
 */
#include "effects/kernels/eq/EqKernels.h"

#include "EqTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{
using test::EqRig;
using test::Letter;
using Type = InstrumentEffectType;

// One row of a response table. The letters are only the ones that differ from the type's defaults,
// so an empty list measures the defaults themselves.
struct PointCase
{
    const char* name;
    std::vector<Letter> letters;
    double probeHz, expectedDb, toleranceDb;
};

void expectFrequencyPoints (Type type, int model, const std::vector<PointCase>& cases)
{
    // Decaying filter tails sink into denormal floats, which are slow on many processors; they are
    // flushed to zero until this object leaves scope.
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : cases)
    {
        EqRig rig (type, model);
        rig.set (c.letters);
        EXPECT_NEAR (rig.gainDb (c.probeHz), c.expectedDb, c.toleranceDb) << c.name << " at " << c.probeHz << " Hz";
    }
}

// ---------------------------------------------------------------------------------------
// Minimum-Phase IIR

TEST (MinPhaseEq, DefaultsPassAudioApartFromTheEdgeFilters)
{
    // A corner at −3.01 dB is 20·log10(1/√2), the level of one stage at its own cutoff. Two equal
    // stages in series double it to −6.02 dB, which is how the rows tell one stage from two.
    expectFrequencyPoints (Type::ParametricEQ, 0, {
        { "defaults", {}, 100.0, 0.0, 0.05 },
        { "defaults", {}, 1000.0, 0.0, 0.02 },
        { "defaults", {}, 8000.0, 0.0, 0.05 },
        { "one high-pass stage", { { 'N', 0.0f } }, 20.0, -3.01, 0.1 },
        { "two high-pass stages", { { 'N', 100.0f } }, 20.0, -6.02, 0.1 },
        { "low-pass at 20 kHz", { { 'P', 0.0f } }, 20000.0, -3.01, 0.1 },
    });
}

TEST (MinPhaseEq, BandsAndEdgeFiltersLandWhereTheirControlsPutThem)
{
    // Gain letters are linear around 50: (100 − 50) × 0.24 = +12 dB, 75 gives +6 dB and 0 gives
    // −12 dB. Frequency letters are exponential, 20 Hz × 1000^(value/100), so 50 lands on 20 ×
    // √1000 = 632.456 Hz.
    expectFrequencyPoints (Type::ParametricEQ, 0, {
        { "band 1 full boost at 120 Hz", { { 'A', 100.0f } }, 120.0, 12.0, 0.3 },
        { "band 4 full cut at 8 kHz", { { 'G', 0.0f } }, 8000.0, -12.0, 0.3 },
        { "band 3 moved to 632 Hz", { { 'E', 75.0f }, { 'F', 50.0f } }, 632.456, 6.0, 0.3 },
        { "wide band 2 still reaches its gain", { { 'B', 0.0f }, { 'J', 0.0f } }, 600.0, -12.0, 0.3 },
        { "high-pass at 632 Hz", { { 'M', 50.0f }, { 'N', 0.0f } }, 632.456, -3.01, 0.1 },
        { "low-pass at 632 Hz, two stages", { { 'O', 50.0f }, { 'P', 100.0f } }, 632.456, -6.02, 0.1 },
    });
}

TEST (MinPhaseEq, AWokenSlotRedesignsFromItsSmoothedSettings)
{
    EqRig rig (Type::ParametricEQ, 0);
    rig.set ('A', 100.0f);
    float l = 0.0f, r = 0.0f;
    // One second at 48 kHz, long enough for the smoothed gain to settle on its letter, so the
    // design copied below is the final one.
    for (int i = 0; i < 48000; ++i)
        rig.process (l, r);
    // Taken by value, since the reset below overwrites the section and a reference would then
    // compare the new design with itself.
    const StereoBiquad boosted = rig.state.minPhase.bands[0];
    const float smoothedGain = rig.state.minPhase.gain[0];

    // The reset drops the coefficients to a flat section but keeps the smoothed gain, so the band
    // returns at its setting without gliding up from the middle again.
    resetEqState (rig.state, 48000.0);
    EXPECT_EQ (rig.state.minPhase.gain[0], smoothedGain);
    EXPECT_EQ (rig.state.minPhase.bands[0].b0, 1.0); // flat until the next sample
    rig.process (l, r);
    // Designed anew from the settled value, which may sit up to 0.001 % from the last design.
    EXPECT_NEAR (rig.state.minPhase.bands[0].b0, boosted.b0, 1e-6);
    EXPECT_NEAR (rig.state.minPhase.bands[0].a2, boosted.a2, 1e-6);
    // Only 0.05 s of settling, six periods of 120 Hz.
    EXPECT_NEAR (rig.gainDb (120.0, 0.01, 0.05), 12.0, 0.3);
}

TEST (MinPhaseEq, ASleepClearsSmoothingSpoiledByANonFiniteLetter)
{
    // A NaN letter leaves its smoothed value NaN for good, and a reset keeps smoothed values;
    // only the spoiled one restarts, so the band answers its control again after a sleep.
    EqRig rig (Type::ParametricEQ, 0);
    // Two kinds of smoothed value are spoiled, a band gain and the high-pass position, because
    // each has its own restart value.
    rig.set ('A', std::nanf ("")).set ('M', std::nanf (""));
    float l = 0.1f, r = 0.1f;
    rig.process (l, r);
    ASSERT_TRUE (std::isnan (rig.state.minPhase.gain[0]));
    // The letters are finite again, yet the two spoiled values cannot recover by smoothing, as NaN
    // plus anything is NaN. B moves to 75 so that the healthy band holds something other than the
    // restart value of 50; otherwise keeping and restarting would look alike.
    rig.set ('A', 100.0f).set ('M', 0.0f).set ('B', 75.0f);
    for (int i = 0; i < 24000; ++i)
        rig.process (l, r);
    const float keptGain = rig.state.minPhase.gain[1];

    resetEqState (rig.state, 48000.0);
    // A spoiled gain restarts at 50, which is 0 dB, and the high-pass position at 0, the bottom of
    // its range.
    EXPECT_EQ (rig.state.minPhase.gain[0], 50.0f);
    EXPECT_EQ (rig.state.minPhase.hpPercent, 0.0f);
    EXPECT_EQ (rig.state.minPhase.gain[1], keptGain);
    EXPECT_NEAR (rig.gainDb (120.0), 12.0, 0.3);
}

TEST (MinPhaseEq, ASecondPassStageJoinsFromRest)
{
    juce::ScopedNoDenormals noDenormals;
    for (const char slopeLetter : { 'N', 'P' })
    {
        EqRig rig (Type::ParametricEQ, 0);
        // The corners fall at about 317 Hz and 1262 Hz, well inside the noise, so both filters
        // have real work to do and their stages hold non-zero memory.
        rig.set ('M', 40.0f).set ('O', 60.0f).set (slopeLetter, 100.0f);
        test::TestNoise noise;
        auto run = [&] (int n)
        {
            for (int i = 0; i < n; ++i)
            {
                float l = noise.next(), r = noise.next();
                rig.process (l, r);
            }
        };
        run (4800);
        rig.set (slopeLetter, 0.0f);
        run (4800);
        const auto& second = slopeLetter == 'N' ? rig.state.minPhase.highPass[1] : rig.state.minPhase.lowPass[1];
        // Guards the test itself: if the idle stage held nothing, joining from rest and joining
        // with stale memory would give the same output and the comparison below would prove
        // nothing.
        ASSERT_NE (second.z1L, 0.0) << "the stage kept what it held when it left the chain";

        // A full copy of the running state, differing from the original only in the second stage
        // being cleared by hand. Both then receive the same samples, so exact equality means the
        // kernel cleared that stage itself when it rejoined.
        auto expected = rig.state;
        auto& expectedSecond = slopeLetter == 'N' ? expected.minPhase.highPass[1] : expected.minPhase.lowPass[1];
        expectedSecond.clearState();
        rig.set (slopeLetter, 100.0f);
        for (int i = 0; i < 64; ++i)
        {
            float l = noise.next(), r = noise.next();
            float el = l, er = r;
            rig.process (l, r);
            processEq (expected, el, er, rig.parameters, rig.mix);
            ASSERT_EQ (l, el) << slopeLetter << " sample " << i;
            ASSERT_EQ (r, er) << slopeLetter << " sample " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Linear-Phase FIR

TEST (LinearPhaseEq, FlatSettingsDelayByExactly128SamplesAtAnyMix)
{
    for (const float mix : { 0.0f, 0.3f, 1.0f })
    {
        EqRig rig (Type::ParametricEQ, 3);
        // This is the mix passed to the kernel on each call. The dry part must be delayed as much
        // as the wet part, or a mix of 0.3 would add two copies of the input 128 samples apart.
        rig.mix = mix;
        rig.set ('M', 0.0f).set ('O', 100.0f);
        test::TestNoise noise;
        std::vector<float> input;
        for (int n = 0; n < 2048; ++n)
        {
            const float x = n == 300 ? 1.0f : noise.next();
            input.push_back (x);
            // The right channel is the inverted left, so swapped, shared or summed channel
            // histories would fail one of the two checks.
            float l = x, r = -x;
            rig.process (l, r);
            const float expected = n >= 128 ? input[static_cast<std::size_t> (n - 128)] : 0.0f;
            ASSERT_NEAR (l, expected, 1e-6f) << "mix " << mix << " sample " << n;
            ASSERT_NEAR (r, -expected, 1e-6f) << "mix " << mix << " sample " << n;
        }
    }
}

TEST (LinearPhaseEq, OutputMatchesTheInOrderSumOfTheTaps)
{
    EqRig rig (Type::ParametricEQ, 1);
    rig.set ('A', 90.0f).set ('B', 5.0f).set ('E', 80.0f).set ('M', 30.0f).set ('N', 100.0f).set ('O', 75.0f);
    test::TestNoise noise;
    std::vector<float> input;
    int differing = 0;
    for (int n = 0; n < 20000; ++n)
    {
        // Every 1500 samples the level drops by 80 dB or returns. That is longer than the 257
        // taps, so the history is at times all loud, all quiet or mixed, which exercises rounding
        // at very different sizes.
        const float x = noise.next() * (n % 3000 < 1500 ? 1.0f : 1e-4f);
        input.push_back (x);
        float l = x, r = x;
        rig.process (l, r);
        double inOrder = 0.0;
        // The sum stops at i = n because the history before the first sample is silence. The taps
        // are read after the call, so they are the ones in force for this sample.
        for (int i = 0; i <= 256 && i <= n; ++i)
            inOrder += rig.state.linearPhase.taps[i] * static_cast<double> (input[static_cast<std::size_t> (n - i)]);
        const float expected = static_cast<float> (inOrder);
        if (l != expected)
        {
            ++differing;
            ASSERT_LE (std::abs (l - expected), std::nextafter (std::abs (expected), 1.0f) - std::abs (expected)) << n;
        }
    }
    EXPECT_LT (differing, 20); // a rare last-bit tie, never more than one step of the float
}

TEST (LinearPhaseEq, BandsAndSlopesShapeTheResponse)
{
    // M at 80 puts the corner at 20 × 1000^0.8 = 5023.8 Hz, and the probe at 2511.89 Hz is half of
    // that. O at 70 gives 2517.98 Hz, and 5035.97 Hz is its double.
    expectFrequencyPoints (Type::ParametricEQ, 3, {
        { "band 4 full boost", { { 'G', 100.0f } }, 8000.0, 12.0, 0.4 },
        { "band 3 full cut", { { 'E', 0.0f } }, 2400.0, -12.0, 0.4 },
        { "flat between bands", { { 'M', 0.0f }, { 'O', 100.0f } }, 1000.0, 0.0, 0.02 },
        { "12 dB/oct high-pass an octave below 5 kHz", { { 'M', 80.0f }, { 'N', 0.0f } }, 2511.89, -12.0, 0.3 },
        { "24 dB/oct high-pass an octave below 5 kHz", { { 'M', 80.0f }, { 'N', 100.0f } }, 2511.89, -24.0, 0.5 },
        { "24 dB/oct low-pass an octave above 2.5 kHz", { { 'O', 70.0f }, { 'P', 100.0f } }, 5035.97, -24.0, 0.5 },
    });
}

TEST (LinearPhaseEq, SlopesSwitchOffAtTheEndsOfTheirRange)
{
    struct Case { char letter; float off, alsoOff, on; };
    const Case cases[] { { 'M', 0.0f, 0.05f, 0.06f }, { 'O', 100.0f, 99.95f, 99.9f } };
    // Both slopes are first switched off and then the tested letter is written last, so it
    // overrides its own off value while the other slope stays out of the taps. One sample is
    // enough, as the first one designs.
    auto tapsFor = [] (char letter, float value)
    {
        EqRig rig (Type::ParametricEQ, 3);
        rig.set ('M', 0.0f).set ('O', 100.0f).set (letter, value);
        float l = 0.0f, r = 0.0f;
        rig.process (l, r);
        return std::vector<double> (std::begin (rig.state.linearPhase.taps), std::end (rig.state.linearPhase.taps));
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tapsFor (c.letter, c.off), tapsFor (c.letter, c.alsoOff)) << c.letter;
        EXPECT_NE (tapsFor (c.letter, c.off), tapsFor (c.letter, c.on)) << c.letter;
    }
}

TEST (LinearPhaseEq, TapsChangeOnlyOnTheGridAndOnlyForRealMoves)
{
    EqRig rig (Type::ParametricEQ, 3);
    auto taps = [&] { return std::vector<double> (std::begin (rig.state.linearPhase.taps), std::end (rig.state.linearPhase.taps)); };
    auto run = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            float l = 0.1f, r = 0.1f;
            rig.process (l, r);
        }
    };
    run (1); // the first sample designs
    const auto first = taps();

    run (10);
    rig.set ('A', 70.0f);
    // 1 + 10 + 53 = 64 samples so far, with the letter changed after the 11th. The following
    // single sample is the 65th, where the redesign is due.
    run (53); // 64 samples in: the next grid point is the 65th
    EXPECT_EQ (taps(), first);
    run (1);
    const auto moved = taps();
    EXPECT_NE (moved, first);

    rig.set ('A', 70.015f);
    // From here each run of 64 ends exactly on the next grid point, the 129th sample and then the
    // 193rd, so each letter change gets one chance to redesign.
    run (64);
    EXPECT_EQ (taps(), moved) << "a move within 0.02 is not a move";
    rig.set ('A', 70.05f);
    run (64);
    EXPECT_NE (taps(), moved);
}

TEST (LinearPhaseEq, CosineTableTapsMatchTheDirectFormula)
{
    // The direct synthesis, term for term in the same order as the table version.
    auto directTaps = [] (const double* magnitude, double* taps)
    {
        const double pi = 3.141592653589793;
        for (int j = 0; j <= 256; ++j)
        {
            const double t = static_cast<double> (j - 128);
            // Bins 0 and 256 occur once in a 512-point spectrum, while bins 1 to 255 have a mirror
            // image and count twice. For a flat magnitude of 1 the centre tap sums to 1 + 1 + 2 ×
            // 255 = 512.
            double s = magnitude[0] + magnitude[256] * std::cos (pi * t);
            for (int k = 1; k <= 255; ++k)
                s += 2.0 * magnitude[k] * std::cos (2.0 * pi * static_cast<double> (k) * t / 512.0);
            // The Hann window is 0 at both end taps and 1 at tap 128, and the division by 512
            // scales the inverse transform. The flat example gives 512 / 512 = 1 at the centre and
            // 0 elsewhere, a pure delay of 128 samples.
            taps[j] = (0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (j) / 256.0)) * s / 512.0;
        }
    };

    // Magnitudes of real designs and of noise, so every bin and sign pattern is used.
    std::vector<std::vector<double>> responses;
    for (const float letter : { 0.0f, 37.0f, 100.0f })
    {
        EqRig rig (Type::ParametricEQ, 1, 44100.0);
        // The common value goes in first because the later calls override it. M and O end up away
        // from the ends of their range, so both slopes take part in the design.
        rig.setAll (letter).set ('C', 10.0f).set ('H', 90.0f).set ('M', 20.0f).set ('O', 80.0f);
        float letters[16];
        for (int i = 0; i < 16; ++i)
            letters[i] = rig.parameters.*eqLetterMembers[i];
        responses.emplace_back (257);
        rig.state.linearPhase.designMagnitudes (letters, responses.back().data());
    }
    test::TestNoise noise;
    noise.amplitude = 8.0f;
    responses.emplace_back();
    for (int i = 0; i < 257; ++i)
        responses.back().push_back (std::abs (static_cast<double> (noise.next())) + 1e-6);

    for (const auto& magnitude : responses)
    {
        LinearPhaseEqState state;
        state.synthesiseTaps (magnitude.data());
        double direct[257];
        directTaps (magnitude.data(), direct);
        double largest = 0.0;
        for (int j = 0; j <= 256; ++j)
        {
            largest = std::max (largest, std::abs (direct[j]));
            // The direct arguments reach 2π × 255 × 128 / 512, where cos itself loses a few
            // bits of its argument; the two syntheses must still agree to the last bits.
            EXPECT_NEAR (state.taps[j], direct[j], 2e-14) << "tap " << j;
        }
        // Rules out a pass in which both syntheses agree merely because all taps are close to
        // zero.
        EXPECT_GT (largest, 0.01);
    }
}

// ---------------------------------------------------------------------------------------
// Graphic EQ

TEST (GraphicEq, FullBoostFollowsRangeAndBandsSitAnOctaveApart)
{
    // K sets the range, from ±6 dB at 0 to ±18 dB at 100. The letters A to J step by octaves from
    // 31.25 Hz: F is five doublings up at 1000 Hz and J nine at 16 kHz.
    expectFrequencyPoints (Type::GraphicEQ, 0, {
        { "31 Hz full boost, range 0", { { 'A', 100.0f }, { 'K', 0.0f } }, 31.25, 6.0, 0.4 },
        { "1 kHz full boost, range 0", { { 'F', 100.0f }, { 'K', 0.0f } }, 1000.0, 6.0, 0.3 },
        { "1 kHz full boost, range 100", { { 'F', 100.0f }, { 'K', 100.0f } }, 1000.0, 18.0, 0.3 },
        { "16 kHz full cut, range 100", { { 'J', 0.0f }, { 'K', 100.0f } }, 16000.0, -18.0, 0.4 },
        { "bands at 50 % are flat", { { 'K', 100.0f } }, 1000.0, 0.0, 0.02 },
        { "output from M", { { 'M', 100.0f } }, 1000.0, 12.0, 0.02 },
        // An octave above a full +18 dB boost: Q 1.35, and 1.35 × 3.75 with "Q Behavior" 100.
        { "Q behaviour 0: wide", { { 'F', 100.0f }, { 'K', 100.0f }, { 'L', 0.0f } }, 2000.0, 4.51, 0.05 },
        { "Q behaviour 100: narrow", { { 'F', 100.0f }, { 'K', 100.0f }, { 'L', 100.0f } }, 2000.0, 0.54, 0.05 },
    });
}

// With every band at full boost, the top of the response is where neighbouring bells
// overlap. At a low rate the bands above the highest corner are left out rather than
// held to it, so three boosts never stack on one frequency and the peak stays as designed.
TEST (GraphicEq, FullBoostPeakIsTheSameAtEveryRate)
{
    const auto peakDb = [] (double rate, float qBehaviour)
    {
        EqRig rig (Type::GraphicEQ, 0, rate);
        rig.setAll (100.0f).set ('L', qBehaviour).set ('M', 50.0f);
        // Writes the smoothed gains directly, so the design sees full boost at once without any
        // audio being run.
        std::fill (std::begin (rig.state.graphic.gain), std::end (rig.state.graphic.gain), 100.0f);
        rig.state.graphic.designBands (rig.parameters);

        double peak = -1000.0;
        // Steps of 0.5 % give about 139 points per octave, fine enough not to miss a narrow peak,
        // and end below half the rate.
        for (double hz = 20.0; hz < 0.5 * rate; hz *= 1.005)
        {
            // Adding decibels multiplies the gains, which is the response of the sections in
            // series.
            double total = 0.0;
            for (const auto& band : rig.state.graphic.bands)
                total += test::sectionGainDb (band, hz, rate);
            peak = std::max (peak, total);
        }
        return peak;
    };

    for (const float qBehaviour : { 0.0f, 100.0f })
    {
        const double designed = peakDb (48000.0, qBehaviour);
        // One band alone reaches 18 dB, so a higher peak confirms that neighbouring bells really
        // overlap in the reference.
        EXPECT_GT (designed, 18.0);
        for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 })
            EXPECT_LE (peakDb (rate, qBehaviour), designed + 0.2) << rate << " Hz, Q behaviour " << qBehaviour;
    }
}

// ---------------------------------------------------------------------------------------
// Dynamic Parametric

TEST (DynamicEq, TriggerRatioAndRangeDecideTheGainChange)
{
    juce::ScopedNoDenormals noDenormals;
    struct Case { const char* name; float trigger, ratio, range; double amplitude, expectedDb; };
    // An amplitude of 0.5 is about −6 dB and 0.0005 about −66 dB, one well above and one just
    // below the −60 dB threshold. Range works like a gain letter: 0 is −12 dB, 50 is none and 100
    // is +12 dB.
    const Case cases[] {
        { "above: loud band is cut", 0.0f, 100.0f, 0.0f, 0.5, -12.0 },
        { "above: quiet band stays", 0.0f, 100.0f, 0.0f, 0.0005, 0.0 },
        { "below: quiet band is cut", 100.0f, 100.0f, 0.0f, 0.0005, -12.0 },
        { "below: loud band stays", 100.0f, 100.0f, 0.0f, 0.5, 0.0 },
        { "above, boost range", 0.0f, 100.0f, 100.0f, 0.5, 12.0 },
        { "ratio 0: no change", 0.0f, 0.0f, 0.0f, 0.5, 0.0 },
        { "range 50 %: no change", 0.0f, 100.0f, 50.0f, 0.5, 0.0 },
    };
    for (const auto& c : cases)
    {
        EqRig rig (Type::DynamicEQ, 0);
        rig.set ('A', 50.0f).set ('B', 50.0f).set ('C', 0.0f).set ('D', c.range); // threshold −60 dB
        rig.set ('H', 50.0f).set ('I', c.ratio).set ('J', 0.0f).set ('K', 0.0f);
        rig.set ('L', c.trigger).set ('M', 50.0f).set ('N', 50.0f);
        const double measured = rig.gainDb (632.456, c.amplitude, 0.5);
        // Read after the measurement, which is what runs the audio. Checking the computed gain
        // apart from the measured one shows whether a failure lies in the level detection or in
        // the filter that applies it.
        EXPECT_NEAR (rig.state.dynamic.gainDb[0], c.expectedDb, 0.05) << c.name;
        EXPECT_NEAR (measured, c.expectedDb, 0.3) << c.name;
    }
}

} // namespace
} // namespace zarvo
