/*
 * Tests the thirteen utility algorithms, from the choice by type and device down to the samples
 * they produce. Most tests drive processUtility through UtilityRig, which prepares a state and
 * then fixes the algorithm; the tuner and metering test goes through a whole EffectSlotProcessor
 * instead. Inputs are single samples, impulses, tones or a stereo test signal, depending on
 * whether a gain, a delay or a level is in question. The last two tests cover what the algorithms
 * share: one prepare and one reset for a common state, with buffers that a reset leaves at their
 * size.
 */
#include "effects/engine/EffectSlotProcessor.h"
#include "effects/kernels/utility/UtilityKernels.h"
#include "../dynamics/KernelRigSupport.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using test::makeLetters;

// The constructor prepares first and selects the algorithm afterwards, so the selection is the
// last write. Tests replace parameters before the first call to process, and the state then
// carries on from sample to sample.
struct UtilityRig
{
    explicit UtilityRig (int algorithm, double rate = 48000.0) : sampleRate (rate)
    {
        prepareUtilityState (state, rate);
        state.algorithm = algorithm;
    }

    void process (float& l, float& r, float mix = 1.0f) { processUtility (state, l, r, parameters, mix, sampleRate); }

    double sampleRate;
    UtilityState state;
    EffectSlotParameters parameters = makeLetters ({});
};

TEST (UtilityKernels, TypeAndDeviceSelectTheAlgorithm)
{
    struct Case { int type, device, algorithm; };
    // Out-of-range devices are handled in different ways. Types 18 and 41 fall back to their first
    // algorithm on both sides, so 41 with device 9 gives 6, whereas 43 clamps to the nearest end,
    // so device 13 gives 12.
    const Case cases[] {
        { 18, 0, 0 }, { 18, 1, 1 }, { 18, 2, 2 }, { 18, 3, 3 }, { 18, 4, 0 }, { 18, 12, 0 },
        { 39, 0, 4 }, { 39, 9, 4 }, { 40, 3, 5 },
        { 41, 6, 6 }, { 41, 7, 7 }, { 41, 8, 8 }, { 41, 0, 6 }, { 41, 9, 6 },
        { 42, 0, 9 }, { 42, 12, 9 },
        { 43, 10, 10 }, { 43, 11, 11 }, { 43, 12, 12 }, { 43, 0, 10 }, { 43, 13, 12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getUtilityAlgorithm (c.type, c.device), c.algorithm) << "type " << c.type << " device " << c.device;
}

TEST (UtilityKernels, TunerAndMeteringSlotsPassTheAudioUnchanged)
{
    const double rate = 48000.0;
    const NoteActivityInfo notes;
    // Two types, thirteen devices and five letter values make 130 slots. Letters far out of range
    // and a mix of 60 would show up if the slot let either touch the audio.
    for (const auto type : { InstrumentEffectType::Tuner, InstrumentEffectType::Metering })
        for (int device = 0; device <= 12; ++device)
            for (const float letters : { -1000.0f, 0.0f, 37.0f, 100.0f, 1000.0f })
            {
                auto slot = std::make_unique<EffectSlotProcessor>();
                slot->prepare (rate);
                auto record = makeLetters ({}, letters);
                record.type = type;
                record.model = device;
                record.mix = 60.0f;
                test::StereoTestSignal signal;
                bool unchanged = true;
                for (int n = 0; n < 2000; ++n)
                {
                    float inL, inR;
                    signal.next (n, inL, inR);
                    float l = inL, r = inR;
                    slot->processSample (record, l, r, rate, 120.0f, 220.0f, notes);
                    // Exact equality is meant: even a rounding error from mixing dry and wet would
                    // count as a change. The flag collects the whole run, so a broken slot reports
                    // once and not per sample.
                    unchanged = unchanged && l == inL && r == inR;
                }
                EXPECT_TRUE (unchanged) << "type " << static_cast<int> (type) << " device " << device << " letters " << letters;
            }
}

TEST (UtilityKernels, NeutralSettingsPassTheInput)
{
    struct Case { const char* name; int algorithm; EffectSlotParameters letters; };
    // Letters that a row does not name keep the default of makeLetters, so these rows also rely on
    // that default being neutral for them.
    const Case cases[] {
        { "M/S Width 50 %, no bass mono", 0, makeLetters ({ { 'A', 50.0f }, { 'B', 0.0f } }) },
        { "Multiband Width at unity", 3, makeLetters ({}) },
        { "Gain Utility at 0 dB", 4, makeLetters ({}) },
        { "Channel Utility stereo, centred", 5, makeLetters ({ { 'A', 0.0f } }) },
        { "Polarity Utility off", 6, makeLetters ({ { 'A', 0.0f } }) },
        { "Time Alignment without delay", 7, makeLetters ({ { 'B', 0.0f }, { 'C', 50.0f }, { 'D', 50.0f } }) },
    };
    for (const auto& c : cases)
    {
        UtilityRig rig (c.algorithm);
        rig.parameters = c.letters;
        test::StereoTestSignal signal;
        float worst = 0.0f;
        for (int n = 0; n < 4000; ++n)
        {
            float inL, inR;
            signal.next (n, inL, inR);
            float l = inL, r = inR;
            rig.process (l, r);
            worst = std::max ({ worst, std::abs (l - inL), std::abs (r - inR) });
        }
        // A small tolerance is allowed here, unlike in the slot test, because these algorithms do
        // compute their output and may round on the way.
        EXPECT_LE (worst, 1.0e-6f) << c.name;
    }
}

TEST (UtilityKernels, ChannelRoutingAndBalance)
{
    // Inputs L 0.3, R 0.7; output level D at 50 % (0 dB). Mode n sits at A = n × 100 / 6.
    struct Case { int mode; float balance; float width; float left, right; };
    const float monoLevel = 0.70710678f;
    // Balance lowers the far side alone: at 25 the right keeps half, 0.7 x 0.5 = 0.35, and the
    // left stays at 0.3. In mode 1 the third number sets the level of the sum 1.0, from 0.5 at 0
    // to 0.707 at 100. Mode 6 swaps the sides.
    const Case cases[] {
        { 0, 50.0f, 50.0f, 0.3f, 0.7f },
        { 0, 0.0f, 50.0f, 0.3f, 0.0f },   // balance hard left silences the right
        { 0, 100.0f, 50.0f, 0.0f, 0.7f },
        { 0, 25.0f, 50.0f, 0.3f, 0.35f },
        { 1, 50.0f, 100.0f, 1.0f * monoLevel, 1.0f * monoLevel },
        { 1, 50.0f, 0.0f, 0.5f, 0.5f },
        { 2, 50.0f, 50.0f, 0.3f, 0.0f },
        { 3, 50.0f, 50.0f, 0.0f, 0.7f },
        { 4, 50.0f, 50.0f, 0.3f, 0.3f },
        { 5, 50.0f, 50.0f, 0.7f, 0.7f },
        { 6, 50.0f, 50.0f, 0.7f, 0.3f },
        { 6, 0.0f, 50.0f, 0.7f, 0.0f },   // balance acts after the routing
    };
    for (const auto& c : cases)
    {
        UtilityRig rig (5);
        rig.parameters = makeLetters ({ { 'A', static_cast<float> (c.mode) * 100.0f / 6.0f }, { 'B', c.balance }, { 'C', c.width } });
        float l = 0.3f, r = 0.7f;
        // One sample is enough, and it also requires the gains to be in place from the first
        // sample on, with no ramp.
        rig.process (l, r);
        EXPECT_NEAR (l, c.left, 1.0e-6f) << "mode " << c.mode << " balance " << c.balance;
        EXPECT_NEAR (r, c.right, 1.0e-6f) << "mode " << c.mode << " balance " << c.balance;
    }
}

TEST (UtilityKernels, PolarityModesRoundHalvesAwayFromZero)
{
    struct Case { float a; float left, right; };
    // The mode is A x 3 / 100, rounded: 16 gives 0.48 and changes nothing, 33.3 gives 1 and flips
    // the left, and 100 gives 3 and flips both.
    const Case cases[] {
        { 0.0f, 0.3f, 0.7f }, { 16.0f, 0.3f, 0.7f }, { 100.0f / 3.0f, -0.3f, 0.7f },
        { 50.0f, 0.3f, -0.7f }, // lround(1.5) = 2: the right only
        { 100.0f, -0.3f, -0.7f },
    };
    for (const auto& c : cases)
    {
        UtilityRig rig (6);
        rig.parameters = makeLetters ({ { 'A', c.a } });
        float l = 0.3f, r = 0.7f;
        rig.process (l, r);
        EXPECT_FLOAT_EQ (l, c.left) << c.a;
        EXPECT_FLOAT_EQ (r, c.right) << c.a;
    }
}

// Left and right impulse responses of a rig fed a unit impulse on `channel` (0 left, 1 right).
std::pair<std::vector<float>, std::vector<float>> impulseResponse (UtilityRig& rig, int channel, int length)
{
    // The impulse enters at sample 0, so an index in the result is a delay in samples. The rig is
    // not reset here; a second call on the same rig would start with whatever the first left in
    // its buffers.
    std::vector<float> left, right;
    for (int n = 0; n < length; ++n)
    {
        float l = n == 0 && channel == 0 ? 1.0f : 0.0f;
        float r = n == 0 && channel == 1 ? 1.0f : 0.0f;
        rig.process (l, r);
        left.push_back (l);
        right.push_back (r);
    }
    return { left, right };
}

int loudestIndex (const std::vector<float>& x)
{
    // Compares magnitudes, so an inverted peak is found too. The first of equal peaks wins, and an
    // empty vector gives 0.
    return static_cast<int> (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - x.begin());
}

TEST (UtilityKernels, TimeAlignmentDelaysTheChosenChannel)
{
    struct Case { float side; float delay; int channel; int samples; };
    // B sets the delay in steps of 0.05 ms: 100 is 5 ms or 240 samples, 20 is 1 ms or 48. A at 0
    // delays the left and at 100 the right, and the impulse is sent into that same channel.
    const Case cases[] { { 0.0f, 100.0f, 0, 240 }, { 100.0f, 100.0f, 1, 240 }, { 0.0f, 20.0f, 0, 48 } };
    for (const auto& c : cases)
    {
        UtilityRig rig (7);
        rig.parameters = makeLetters ({ { 'A', c.side }, { 'B', c.delay }, { 'C', 50.0f }, { 'D', 50.0f } });
        const auto [left, right] = impulseResponse (rig, c.channel, 400);
        const auto& delayed = c.channel == 0 ? left : right;
        EXPECT_EQ (loudestIndex (delayed), c.samples) << "side " << c.side << " delay " << c.delay;
        // The peak must also keep its full height, which rules out a delay that falls between
        // samples and smears the impulse.
        EXPECT_NEAR (delayed[static_cast<size_t> (c.samples)], 1.0f, 1.0e-6f);
    }
}

TEST (UtilityKernels, AllPassPhaseRunsOnlyTheChosenChannels)
{
    struct Case { float mode; bool leftChanged, rightChanged; };
    // B picks the mode in thirds: the left, the right, then both for the last two.
    const Case cases[] { { 0.0f, true, false }, { 100.0f / 3.0f, false, true }, { 200.0f / 3.0f, true, true }, { 100.0f, true, true } };
    for (const auto& c : cases)
    {
        UtilityRig rig (8);
        rig.parameters = makeLetters ({ { 'A', 80.0f }, { 'B', c.mode }, { 'C', 100.0f } });
        test::StereoTestSignal signal;
        bool leftSame = true, rightSame = true;
        double energyIn = 0.0, energyOut = 0.0;
        for (int n = 0; n < 8000; ++n)
        {
            float inL, inR;
            signal.next (n, inL, inR);
            float l = inL, r = inR;
            rig.process (l, r);
            // An unselected channel has to come through bit for bit, so a filter that runs on it
            // at all is noticed.
            leftSame = leftSame && l == inL;
            rightSame = rightSame && r == inR;
            energyIn += static_cast<double> (inL * inL + inR * inR);
            energyOut += static_cast<double> (l * l + r * r);
        }
        EXPECT_EQ (! leftSame, c.leftChanged) << c.mode;
        EXPECT_EQ (! rightSame, c.rightChanged) << c.mode;
        EXPECT_NEAR (energyOut / energyIn, 1.0, 0.01) << c.mode; // all-pass: the level stays
    }
}

TEST (UtilityKernels, HaasWidthDelaysTheHighsAndKeepsTheBassMono)
{
    // 25 ms at 48 kHz on the left, fully blended, no crossfeed, 40 Hz crossover, trim 0 dB.
    UtilityRig rig (1);
    rig.parameters = makeLetters ({ { 'A', 100.0f }, { 'B', 100.0f }, { 'C', 100.0f }, { 'D', 0.0f }, { 'E', 0.0f }, { 'F', 50.0f } });
    // The line holds a little over 40 ms at 48 kHz, which leaves room beyond the 1200 samples used
    // here.
    EXPECT_EQ (rig.state.haas.buffer.size(), 1928);
    const auto [left, right] = impulseResponse (rig, 0, 1500);
    // The search skips sample 0, where the undelayed part of the impulse comes out, and the + 1
    // turns the position back into an index of the full response.
    EXPECT_EQ (loudestIndex (std::vector<float> (left.begin() + 1, left.end())) + 1, 1200);
    EXPECT_GT (left[1200], 0.99f);

    // Blend 0 and crossfeed 0: the highs pass undelayed, the side below the crossover folds to mono.
    struct Tone { double hz; float leftSign; float sideGainBelow; float sideGainAbove; };
    for (const auto& t : { Tone { 5000.0, 1.0f, 0.98f, 1.01f }, Tone { 10.0, -1.0f, 0.0f, 0.3f } })
    {
        UtilityRig blendless (1);
        blendless.parameters = makeLetters ({ { 'A', 0.0f }, { 'D', 0.0f }, { 'E', 0.0f }, { 'F', 50.0f } });
        double sideIn = 0.0, sideOut = 0.0;
        for (int n = 0; n < 96000; ++n)
        {
            const float x = 0.5f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * t.hz * n / 48000.0));
            float l = x, r = t.leftSign * x; // 5 kHz on both; 10 Hz as pure side
            blendless.process (l, r);
            // The first second is left for the crossover to settle. The second that is measured
            // holds ten whole cycles of the 10 Hz tone.
            if (n >= 48000)
            {
                sideIn += static_cast<double> ((x - t.leftSign * x) * (x - t.leftSign * x));
                sideOut += static_cast<double> ((l - r) * (l - r));
            }
        }
        // The 5 kHz tone is the same on both sides, so sideIn is 0 and no ratio can be formed; the
        // side output itself must be exactly 0. For the 10 Hz tone the side is 2x, and less than
        // 0.3 of it may remain.
        if (t.hz > 1000.0)
            EXPECT_EQ (sideOut, 0.0); // in-phase highs stay in phase: nothing delayed
        else
            EXPECT_LT (std::sqrt (sideOut / sideIn), t.sideGainAbove); // the bass side is folded down
    }
}

TEST (UtilityKernels, EveryAlgorithmStaysFiniteResetsToFreshAndNeverAllocates)
{
    // select and process are the same for all rows, because the algorithm is a field of the one
    // UtilityState and processUtility branches on it. A new algorithm needs just a row with its
    // number.
    auto select = [] (UtilityState& s, int algorithm) { s.algorithm = algorithm; };
    auto process = [] (UtilityState& s, float& l, float& r, const EffectSlotParameters& p, float mix, double rate)
    { processUtility (s, l, r, p, mix, rate); };
    const test::KernelCase<UtilityState> cases[] {
        { "M/S Width", 0, select, process },          { "Haas Width", 1, select, process },
        { "All-Pass Decorrelator", 2, select, process }, { "Multiband Width", 3, select, process },
        { "Gain Utility", 4, select, process },       { "Channel Utility", 5, select, process },
        { "Polarity Utility", 6, select, process },   { "Time Alignment", 7, select, process },
        { "All-Pass Phase", 8, select, process },     { "Pitch Tuner", 9, select, process },
        { "Level Meter", 10, select, process },       { "Stereo / Correlation Meter", 11, select, process },
        { "Spectrum Analyzer", 12, select, process },
    };
    for (const auto& c : cases)
        test::checkKernelHygiene (c, prepareUtilityState, resetUtilityState, 200.0f);
}

TEST (UtilityKernels, ResetKeepsTheBuffersOfTheLastPrepare)
{
    UtilityState state;
    prepareUtilityState (state, 48000.0);
    {
        test::AllocationGuard guard;
        // The reset is given a lower rate than prepare. It takes over the new rate but leaves the
        // lines at their 48 kHz length, so a rate that needs longer lines has to go through
        // prepare.
        resetUtilityState (state, 8000.0);
    }
    // The checks wait until the guard's scope has closed, so that what the test framework
    // allocates is not held against the reset.
    EXPECT_EQ (state.haas.buffer.size(), 1928);
    EXPECT_EQ (state.timeAlignment.buffer.size(), 488);
    EXPECT_EQ (state.haas.sampleRate, 8000.0);
}

} // namespace
} // namespace zarvo
