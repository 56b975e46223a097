/*
 * Runs sixteen drive models from four kernel families and checks their level laws, static curves,
 * gate and slew behaviour, and their stability. Most tests go through render(), which prepares
 * fresh state at the given rate and pushes a whole signal through it, so two renders can differ
 * only in their settings and input. Tests that read internal values, such as the gate gain or the
 * slew output, prepare a family state once, copy the sub-state of one model out of it and call
 * that model's function directly. The last test reuses one state across a reset, because that is
 * what it checks.
 */
#include "dsp/MathConstants.h"
#include "effects/kernels/drive/AmpPreampKernels.h"
#include "effects/kernels/drive/DistortionKernels.h"
#include "effects/kernels/drive/ExciterKernels.h"
#include "effects/kernels/drive/SaturationKernels.h"

#include "../modulation/KernelTestSupport.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zarvo
{
namespace
{

using test::slotRecord;

enum class Family { distortion, saturation, amp, exciter };

// The name is both the lookup key for model() and the label in failure traces. The number is the
// index inside the family, so it starts again at 0 for each family and means nothing without it.
struct Model
{
    const char* name;
    Family family;
    int model;
};

// Names must stay unique, since model() returns the first match. The silence and extreme-letter
// tests walk this whole table, so a row added here is covered by both.
const Model allModels[] {
    { "Modern Waveshaper", Family::distortion, 0 }, { "Tube Distortion", Family::distortion, 1 },
    { "Fuzz", Family::distortion, 2 },              { "Rectifier", Family::distortion, 3 },
    { "Wavefolder", Family::distortion, 4 },        { "Tape", Family::saturation, 0 },
    { "Tube Saturation", Family::saturation, 1 },   { "Console", Family::saturation, 2 },
    { "Transformer", Family::saturation, 3 },       { "Clean Preamp", Family::amp, 0 },
    { "Tube Preamp", Family::amp, 1 },              { "Solid-State Preamp", Family::amp, 2 },
    { "Overdrive Amp", Family::amp, 3 },            { "Harmonic Exciter", Family::exciter, 0 },
    { "Presence Exciter", Family::exciter, 1 },     { "Air Exciter", Family::exciter, 2 },
};

// Holds the state of all four families and prepares all of them, so any row of allModels can run
// on one instance.
struct DriveStates
{
    DistortionState distortion;
    SaturationState saturation;
    AmpPreampState amp;
    ExciterState exciter;

    void prepare (double rate)
    {
        prepareDistortionState (distortion, rate);
        prepareSaturationState (saturation, rate);
        prepareAmpPreampState (amp, rate);
        prepareExciterState (exciter, rate);
    }

    // Must not allocate: the last test calls it under an AllocationGuard.
    void reset (double rate) noexcept
    {
        resetDistortionState (distortion, rate);
        resetSaturationState (saturation, rate);
        resetAmpPreampState (amp, rate);
        resetExciterState (exciter, rate);
    }

    // Writes the model number into the family state on every call, so the caller never selects a
    // model beforehand. The mix letter is a percentage and reaches the kernel as a factor: 100
    // becomes 1.0, and the -1000 of the extreme test becomes -10, unclamped.
    void process (const Model& m, float& l, float& r, const EffectSlotParameters& p, double rate) noexcept
    {
        switch (m.family)
        {
            case Family::distortion: distortion.model = m.model; processDistortion (distortion, l, r, p, p.mix * 0.01f, rate); return;
            case Family::saturation: saturation.model = m.model; processSaturation (saturation, l, r, p, p.mix * 0.01f, rate); return;
            case Family::amp:        amp.model = m.model; processAmpPreamp (amp, l, r, p, p.mix * 0.01f, rate); return;
            case Family::exciter:    exciter.model = m.model; processExciter (exciter, l, r, p, p.mix * 0.01f, rate); return;
        }
    }
};

// Compares text rather than pointers. The reference points into the static table, so it stays
// valid for the whole run.
const Model& model (const char* name)
{
    for (const auto& m : allModels)
        if (std::string (m.name) == name)
            return m;
    // A misspelt name in a case table ends the test with an exception instead of quietly measuring
    // another model.
    throw std::runtime_error (name);
}

// The phase is worked out from the sample index in double, so rounding does not build up along the
// signal.
std::vector<float> sine (double hz, float amplitude, int length, double rate = 48000.0)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        x[static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (MathConstants<double>::twoPi * hz * i / rate));
    return x;
}

test::StereoSignal render (const Model& m, const EffectSlotParameters& p, const std::vector<float>& left,
                           const std::vector<float>* right = nullptr, double rate = 48000.0)
{
    auto states = std::make_unique<DriveStates>();
    states->prepare (rate);
    return test::runKernel ([&] (float& l, float& r) { states->process (m, l, r, p, rate); }, left, right);
}

// Level of the signal from sample "from" on, which leaves the start-up of filters out of the
// measurement. "from" must be below the size: at the size the division is 0 / 0, and above it the
// unsigned subtraction wraps.
double rmsTail (const std::vector<float>& x, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

// The compensation and trim laws, read as the level change of one control between two
// settings with everything else fixed; both laws are plain gains after the shaping.
TEST (DriveKernels, CompensationAndTrimLawsMoveTheLevelByTheirDecibels)
{
    // expectedDb is the level at "high" relative to "low", so it is negative where raising the
    // letter lowers the output. For example, -12.96 dB means the second render has about 0.225
    // times the level of the first.
    struct Case { const char* model; char letter; float low, high; std::initializer_list<std::pair<char, float>> fixed; double expectedDb; };
    const Case cases[] {
        { "Tube Distortion", 'C', 0, 100, { { 'A', 100 } }, -12.96 },
        { "Modern Waveshaper", 'C', 0, 100, { { 'A', 100 } }, -0.6 * 30 },
        { "Fuzz", 'C', 0, 100, { { 'A', 0 } }, -0.62 * 6 },
        { "Wavefolder", 'C', 0, 100, { { 'A', 0 } }, 0.42 * 6 }, // drive under 6 dB raises the level
        { "Tape", 'H', 0, 100, { { 'A', 100 } }, -10.08 },
        { "Tube Saturation", 'H', 0, 100, { { 'A', 100 } }, -6.12 },
        { "Console", 'H', 0, 100, { { 'A', 100 } }, -4.5 },
        { "Transformer", 'H', 0, 100, { { 'A', 100 } }, -7.2 },
        { "Overdrive Amp", 'H', 0, 100, { { 'A', 100 } }, -17.28 },
        { "Clean Preamp", 'H', 0, 100, { { 'A', 100 } }, -0.3 * 18 },
        { "Tube Distortion", 'I', 0, 100, {}, 12.0 },
        { "Rectifier", 'I', 0, 100, {}, 14.0 },
        { "Tape", 'I', 0, 100, {}, 12.0 },
        { "Overdrive Amp", 'I', 0, 100, {}, 16.0 },
        { "Harmonic Exciter", 'H', 0, 100, {}, 8.0 },
    };
    // The tail of 4800 samples holds 99.7 periods of 997 Hz. The broken period does not matter,
    // because both renders are measured over the same window and the shared shaping cancels in the
    // ratio.
    const auto input = sine (997.0, 0.05f, 9600);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.model << " " << c.letter);
        // One record serves both renders, so the tested letter is the only thing that changes
        // between them.
        auto p = slotRecord (c.fixed);
        test::setLetter (p, c.letter, c.low);
        const double low = rmsTail (render (model (c.model), p, input).left, 4800);
        test::setLetter (p, c.letter, c.high);
        const double high = rmsTail (render (model (c.model), p, input).left, 4800);
        EXPECT_NEAR (20.0 * std::log10 (high / low), c.expectedDb, 0.01);
    }
}

// Choice letters: a setting renders like the one it rounds to and unlike its neighbour.
TEST (DriveKernels, ModeAndStageCountLettersRoundByTheirRules)
{
    struct Case { const char* model; char letter; float value, sameAs, differentFrom; };
    // The percentage is scaled to the highest index and then rounded. Letter E has three modes, so
    // 25 gives 0.25 x 2 = 0.5, which becomes 0 with ties to even and 1 with ties away from zero.
    // At 75 the value is 1.5 and both rules give 2, so the rows at 25 tell them apart. Letter D
    // has four settings: 17 gives 0.51 and 50 gives 1.5.
    const Case cases[] {
        { "Modern Waveshaper", 'E', 25, 0, 50 },   // 0.5 ties to even: soft
        { "Modern Waveshaper", 'E', 75, 100, 50 }, // 1.5 ties to even: diode
        { "Rectifier", 'E', 25, 50, 0 },           // 0.5 away from zero: positive half
        { "Rectifier", 'E', 75, 100, 50 },
        { "Console", 'D', 17, 100.0f / 3.0f, 0 },  // 0.51: two stages
        { "Console", 'D', 50, 200.0f / 3.0f, 100 }, // 1.5 away: three stages
    };
    const auto input = sine (330.0, 0.6f, 2000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.model << " " << c.letter << "=" << c.value);
        const auto with = [&] (float v) { auto p = slotRecord ({ { 'A', 60 } }); test::setLetter (p, c.letter, v); return render (model (c.model), p, input).left; };
        // Equality is bit for bit over the whole render, so it holds only while the letter acts
        // through its rounded value alone.
        EXPECT_EQ (with (c.value), with (c.sameAs));
        EXPECT_NE (with (c.value), with (c.differentFrom));
    }
}

// A constant input passes the tone low-pass unchanged, exposing the static curve.
TEST (DriveKernels, ConsoleAndTransformerReduceToPlainTanhCurves)
{
    // The last of 4000 samples is read, after the filters have settled. The drive factor 10^0.75
    // is about 5.62, so the expected value is 0.94 x tanh(2.81), about 0.933.
    const std::vector<float> input (4000, 0.5f);
    const auto console = render (model ("Console"), slotRecord ({ { 'A', 100 }, { 'C', 0 }, { 'D', 0 }, { 'E', 0 }, { 'G', 0 }, { 'H', 0 } }), input);
    EXPECT_NEAR (console.left.back(), 0.94f * std::tanh (std::pow (10.0f, 0.75f) * 0.5f), 1.0e-5f);

    // The argument of tanh is 16, where the result is 1.0 in float, so this case pins the ceiling
    // of the curve.
    const auto transformer = render (model ("Transformer"), slotRecord ({ { 'A', 100 }, { 'C', 100 }, { 'D', 0 }, { 'E', 0 }, { 'H', 0 } }), input);
    EXPECT_NEAR (transformer.left.back(), std::tanh (3.2f * 10.0f * 0.5f), 1.0e-5f);

    // Clean Preamp headroom: amplitude 1 at unity drive leaves the curve at h·tanh(1/h).
    for (auto [headroom, expected] : { std::pair { 100.0f, 7.0f * std::tanh (1.0f / 7.0f) }, std::pair { 0.0f, 1.2f * std::tanh (1.0f / 1.2f) } })
    {
        const auto out = render (model ("Clean Preamp"), slotRecord ({ { 'A', 0 }, { 'B', 100 }, { 'C', headroom }, { 'D', 0 }, { 'E', 0 }, { 'H', 0 } }),
                                 sine (250.0, 1.0f, 4800));
        // A period of 250 Hz is 192 samples, so the input has a sample exactly on each crest. The
        // expected peaks are about 0.993 for h = 7 and 0.819 for h = 1.2.
        float peak = 0.0f;
        for (std::size_t i = 2400; i < out.left.size(); ++i)
            peak = std::max (peak, std::abs (out.left[i]));
        EXPECT_NEAR (peak, expected, 0.01f) << headroom;
    }
}

// Dividing by the render at G = 0 cancels everything but the bump, and the tiny amplitude keeps
// the shaping close to linear. The limits 1.2 and 1.28 are about 1.6 and 2.1 dB. The 12000-sample
// tail holds 7.5 periods of 30 Hz, a whole number of half periods, so its RMS is not skewed by a
// cut-off cycle.
TEST (DriveKernels, TapeHeadBumpLiftsOnlyTheLowBand)
{
    const auto ratio = [] (double hz)
    {
        const auto input = sine (hz, 0.001f, 24000);
        const auto flat = render (model ("Tape"), slotRecord ({ { 'G', 0 } }), input);
        const auto bumped = render (model ("Tape"), slotRecord ({ { 'G', 100 } }), input);
        return rmsTail (bumped.left, 12000) / rmsTail (flat.left, 12000);
    };
    EXPECT_GT (ratio (30.0), 1.2);
    EXPECT_LT (ratio (30.0), 1.28);
    EXPECT_LT (ratio (5000.0), 1.01);
}

TEST (DriveKernels, FuzzGateClosesOnQuietInputAndReopensFast)
{
    StageDistortionState fuzz;
    DistortionState family;
    prepareDistortionState (family, 48000.0);
    // The copy is taken after prepare so that it carries prepared values. family.fuzz itself stays
    // untouched and gives the G = 0 case below a fresh start.
    fuzz = family.fuzz;
    EXPECT_EQ (fuzz.gateGain, 1.0f); // starts open

    const auto p = slotRecord ({ { 'G', 100 } });
    // Every call continues from the same fuzz state, so the loud run starts from the gate that the
    // quiet run closed.
    const auto run = [&] (float level, int samples) { for (int i = 0; i < samples; ++i) { float l = level, r = level; processFuzz (fuzz, l, r, p, 1.0f, 48000.0); } };
    run (0.09f, 48 * 100); // under the 0.101 threshold for 100 ms
    EXPECT_LT (fuzz.gateGain, 0.01f);
    // 144 samples, or 3 ms, must bring the gain from below 0.01 to above 0.9.
    run (0.5f, 48 * 3);
    EXPECT_GT (fuzz.gateGain, 0.9f);

    // G = 0: the gate never acts.
    StageDistortionState open = family.fuzz;
    const auto p0 = slotRecord ({ { 'G', 0 } });
    // Silence is the strongest reason for a gate to close. The exact comparison afterwards also
    // rules out a small drift of the gain.
    for (int i = 0; i < 4800; ++i) { float l = 0.0f, r = 0.0f; processFuzz (open, l, r, p0, 1.0f, 48000.0); }
    EXPECT_EQ (open.gateGain, 1.0f);
}

TEST (DriveKernels, SolidStateSlewLimitsAndEdgeClips)
{
    AmpPreampState family;
    prepareAmpPreampState (family, 48000.0);

    // D = 100: a full-scale square becomes a ramp of 0.005 per sample.
    auto slow = family.solidState;
    const auto pSlow = slotRecord ({ { 'A', 0 }, { 'C', 100 }, { 'D', 100 }, { 'E', 100 }, { 'G', 0 } });
    float previous = 0.0f;
    for (int i = 0; i < 180; ++i) // the square flips at 100, while the ramp is still on its way up
    {
        float l = i < 100 ? 1.0f : -1.0f, r = l;
        processSolidStatePreamp (slow, l, r, pSlow, 1.0f, 48000.0);
        // The ramp climbs 100 steps to 0.5 and then falls 80 steps to 0.1. It never reaches its
        // target, so every step has the full size, and the absolute value lets one check serve
        // both directions.
        EXPECT_NEAR (std::abs (slow.slew[0] - previous), 0.005f, 1.0e-6f) << i;
        previous = slow.slew[0];
    }

    // D = 0: a jump of 1 takes two samples.
    auto fast = family.solidState;
    const auto pFast = slotRecord ({ { 'A', 0 }, { 'C', 100 }, { 'D', 0 }, { 'E', 100 }, { 'G', 0 } });
    float l = 1.0f, r = 1.0f;
    processSolidStatePreamp (fast, l, r, pFast, 1.0f, 48000.0);
    EXPECT_FLOAT_EQ (fast.slew[0], 0.5f);
    // The kernel overwrites l and r with its output, so the input must be set again before the
    // second sample.
    l = r = 1.0f;
    processSolidStatePreamp (fast, l, r, pFast, 1.0f, 48000.0);
    EXPECT_NEAR (fast.slew[0], 1.0f, 0.01f);

    // E = 100 clips hard at ±h (h = 0.55 at C = 0).
    auto hard = family.solidState;
    const auto pHard = slotRecord ({ { 'A', 100 }, { 'C', 0 }, { 'D', 0 }, { 'E', 100 } });
    float peak = 0.0f;
    // At D = 0 the slew stage moves up to 0.5 per sample, so a swing from -0.55 to 0.55 takes
    // three steps. Half a period of 200 Hz is 120 samples, which leaves ample time to reach the
    // clip level.
    for (float x : sine (200.0, 1.0f, 2400)) { float a = x, b = x; processSolidStatePreamp (hard, a, b, pHard, 1.0f, 48000.0); peak = std::max (peak, std::abs (hard.slew[0])); }
    EXPECT_FLOAT_EQ (peak, 0.55f);
}

TEST (DriveKernels, ExciterAddsToTheDryAndKeepsMonoCentred)
{
    const auto left = sine (6000.0, 0.4f, 4800);
    const auto right = sine (3100.0, 0.3f, 4800);
    // H spans 8 dB around unity at 50, so 100 is +4 dB, a factor of about 1.585. The checks below
    // that subtract or compare the plain input therefore set H to 50.
    const double trimUp = std::pow (10.0, 4.0 / 20.0);
    struct Case { const char* model; char stereo; double widening; };
    const Case cases[] { { "Harmonic Exciter", 'G', 1.8 }, { "Presence Exciter", 'G', 1.65 }, { "Air Exciter", 'E', 2.25 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        const auto& m = model (c.model);

        // Amount 0: trim × dry, whatever else.
        const auto silentAmount = render (m, slotRecord ({ { 'A', 0 }, { 'H', 100 }, { 'C', 100 } }), left, &right);
        // The 6 kHz input repeats every 8 samples and is zero at every fourth. A stride of 97
        // shares no factor with 8, so the checked samples visit all phases.
        for (std::size_t i = 0; i < left.size(); i += 97)
            EXPECT_NEAR (silentAmount.left[i], trimUp * left[i], 1.0e-6);

        // A mono input stays mono.
        const auto mono = render (m, slotRecord ({ { 'A', 100 }, { c.stereo, 100 } }), left);
        EXPECT_EQ (mono.left, mono.right);

        // The side part grows by the widening factor from stereo 0 to 100.
        const auto sideOf = [&] (float stereo)
        {
            // Subtracting the input leaves only what the exciter added, and left minus right is
            // its side part. The two channels carry different tones, so the side part is not zero
            // at stereo 0, where it serves as the divisor.
            const auto out = render (m, slotRecord ({ { 'A', 100 }, { 'H', 50 }, { c.stereo, stereo } }), left, &right);
            double sum = 0.0;
            for (std::size_t i = 0; i < left.size(); ++i)
                sum += std::abs ((out.left[i] - left[i]) - (out.right[i] - right[i]));
            return sum;
        };
        EXPECT_NEAR (sideOf (100) / sideOf (0), c.widening, 1.0e-3);
    }

    // Harmonic Mix 0: nothing is added.
    const auto none = render (model ("Harmonic Exciter"), slotRecord ({ { 'A', 100 }, { 'H', 50 }, { 'I', 0 } }), left, &right);
    for (std::size_t i = 0; i < left.size(); i += 97)
        EXPECT_NEAR (none.left[i], left[i], 1.0e-6);
}

// Whatever the bias, silence leads back below the slot's sleep threshold, so the slot can sleep.
TEST (DriveKernels, SilenceSettlesToSilenceForEveryModel)
{
    // The tone lasts 4800 samples and silence follows. The check starts at sample 47000, so each
    // model has about 0.88 s to settle.
    auto input = sine (440.0, 0.8f, 48000);
    std::fill (input.begin() + 4800, input.end(), 0.0f);
    for (const auto& m : allModels)
        for (float letters : { 0.0f, 100.0f })
        {
            SCOPED_TRACE (testing::Message() << m.name << " letters " << letters);
            auto p = slotRecord();
            for (char letter = 'A'; letter <= 'I'; ++letter)
                test::setLetter (p, letter, letters);
            const auto out = render (m, p, input);
            for (std::size_t i = 47000; i < out.left.size(); ++i)
                ASSERT_LE (std::abs (out.left[i]), 1.0e-5f) << i;
        }
}

TEST (DriveKernels, ExtremeLettersAndRatesStayFiniteAndResetRepeats)
{
    for (const auto& m : allModels)
        for (double rate : { 8000.0, 192000.0 })
            for (float letters : { -1000.0f, 1000.0f, 37.0f })
            {
                SCOPED_TRACE (testing::Message() << m.name << " " << rate << " " << letters);
                auto p = slotRecord();
                for (char letter = 'A'; letter <= 'P'; ++letter)
                    test::setLetter (p, letter, letters);
                p.mix = letters;
                // The frequency follows the rate, 880 Hz at 8 kHz and 21120 Hz at 192 kHz, so the
                // phase step per sample is the same at both.
                const auto input = sine (rate * 0.11, 1.0f, 2000, rate);

                auto states = std::make_unique<DriveStates>();
                states->prepare (rate);
                std::vector<float> first, second;
                second.reserve (input.size()); // nothing but the kernel may allocate under the guard
                // The right channel is the inverted left, so the input is pure side signal. A
                // failing ASSERT_TRUE leaves the test at once and skips the remaining models.
                for (float x : input) { float l = x, r = -x; states->process (m, l, r, p, rate); first.push_back (l); ASSERT_TRUE (std::isfinite (l) && std::abs (l) < 100.0f); }
                {
                    test::AllocationGuard guard;
                    states->reset (rate);
                    for (float x : input) { float l = x, r = -x; states->process (m, l, r, p, rate); second.push_back (l); }
                }
                // Equal bit for bit only if the reset restores everything the first pass changed
                // that can reach the left output.
                EXPECT_EQ (first, second);
            }
}

} // namespace
} // namespace zarvo
