/*
 * Feeds the noise gate one stereo sample at a time through processNoiseGate and compares either
 * the output-to-input ratio or the gate's own state with worked-out figures. A rig keeps the
 * state, the letter parameters and the sample rate together; the state is prepared before the
 * model number is set, and it then carries gain and hold from one call to the next. Tests of
 * settled levels read the ratio, while those of hold, hysteresis and onsets read the open flag,
 * gain or hold counter. The last two cover model numbers above four and the shared kernel checks.
 */
#include "effects/kernels/dynamics/NoiseGateKernels.h"
#include "KernelRigSupport.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using test::makeLetters;

struct GateRig
{
    explicit GateRig (int model, double rate = 48000.0) : sampleRate (rate)
    {
        prepareNoiseGateState (state, rate);
        state.model = model;
    }

    // Runs `samples` of a constant level on both channels; returns the last left output.
    float hold (float level, int samples)
    {
        float l = level;
        for (int n = 0; n < samples; ++n)
        {
            // The kernel writes its output into l and r, so the input level has to be put back for
            // each sample. With zero samples the loop is skipped and the level itself is returned.
            l = level;
            float r = level;
            processNoiseGate (state, l, r, parameters, 1.0f, sampleRate);
        }
        return l;
    }

    double sampleRate;
    NoiseGateState state;
    EffectSlotParameters parameters = makeLetters ({});
};

TEST (NoiseGateKernels, ClassicGateRangeSetsTheClosedFloor)
{
    // Range moves the closed gain in decibels: 0 % is 0.001 (−60 dB), 50 % is 0.0316 (−30 dB) and
    // 100 % is 1 (0 dB), where a closed gate no longer attenuates.
    struct Case { float range; float floor; };
    const Case cases[] { { 0.0f, 0.001f }, { 50.0f, 0.0316228f }, { 100.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "Range " << c.range);
        GateRig gate (0);
        gate.parameters = makeLetters ({ { 'A', 50.0f }, { 'E', c.range } }); // threshold −30 dB
        const float level = 0.001f;                                            // −60 dB, stays closed
        // Read after about 2 ms and again 20000 samples later: the gain must be at the floor early
        // on, not still sinking towards it from 1, and must stay there.
        EXPECT_NEAR (gate.hold (level, 100) / level, c.floor, c.floor * 1.0e-4f);
        EXPECT_NEAR (gate.hold (level, 20000) / level, c.floor, c.floor * 1.0e-4f);
    }
}

TEST (NoiseGateKernels, HoldKeepsFullGainForItsLengthLessOneAfterTheClose)
{
    // A gain that does not fall marks a target of 1; count those samples from the closing one.
    // Classic hold is C × 0.005 s, Hysteresis D × 0.0075 s, Frequency-Conscious G × 0.005 s,
    // in single precision: at 10 % that lands just under 0.05 s (0.075 s), one sample short.
    struct Case { int model; double rate; float hold; int samples; };
    // Worked example: C at 10 % is 0.05 s, or 2400 samples at 48 kHz; rounded just under, it
    // truncates to 2399, and one less gives 2398. At 100 % nothing is lost to rounding, so 24000
    // gives 23999.
    const Case cases[] {
        { 0, 48000.0, 0.0f, 0 },     // releases on the closing sample
        { 0, 48000.0, 10.0f, 2398 },
        { 0, 48000.0, 100.0f, 23999 },
        { 0, 44100.0, 1.0f, 219 },   // trunc(220.5) − 1
        { 2, 48000.0, 0.0f, 0 },
        { 2, 48000.0, 10.0f, 3598 },
        { 2, 48000.0, 100.0f, 35999 },
        { 3, 48000.0, 0.0f, 0 },
        { 3, 48000.0, 10.0f, 2398 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << " rate " << c.rate << " hold " << c.hold);
        GateRig gate (c.model, c.rate);
        switch (c.model)
        {
            case 0: gate.parameters = makeLetters ({ { 'B', 0.0f }, { 'C', c.hold }, { 'D', 0.0f } }); break;
            case 2: gate.parameters = makeLetters ({ { 'B', 0.0f }, { 'D', c.hold }, { 'E', 100.0f }, { 'H', 0.0f } }); break;
            default: gate.parameters = makeLetters ({ { 'B', 0.0f }, { 'C', 0.0f }, { 'D', 0.0f }, { 'G', c.hold }, { 'H', 0.0f } }); break;
        }
        // Both readers treat any model other than 0 and 2 as model 3, so a new model in the table
        // needs its own branch here and in the switch.
        auto isOpen = [&] { return c.model == 0 ? gate.state.classic.open : c.model == 2 ? gate.state.hysteresis.open : gate.state.frequencyConscious.open; };
        auto gain = [&] { return c.model == 0 ? gate.state.classic.gain : c.model == 2 ? gate.state.hysteresis.gain : gate.state.frequencyConscious.gain; };
        auto step = [&] (float x)
        {
            float l = x, r = x;
            processNoiseGate (gate.state, l, r, gate.parameters, 1.0f, c.rate);
        };

        for (int n = 0; n < static_cast<int> (c.rate * 0.3); ++n) // a 200 Hz tone opens the gate
            step (0.5f * std::sin (2.0f * 3.14159265f * 200.0f * static_cast<float> (n / c.rate)));
        ASSERT_TRUE (isOpen());

        // The gain is noted ahead of each step, so at the close it is the gain from just before
        // the closing sample. The loop further down then judges that closing sample first, which
        // is how a hold of 0 yields 0. Silence is limited to one second, so a gate that stays open
        // fails the assertion and does not hang.
        float before = gain();
        int silent = 0;
        for (; isOpen() && silent < static_cast<int> (c.rate); ++silent)
        {
            before = gain();
            step (0.0f);
        }
        ASSERT_FALSE (isOpen());

        int held = 0;
        // At least as large, not equal, because the gain may still be creeping up towards 1 while
        // the hold runs.
        while (gain() >= before && held < static_cast<int> (c.rate))
        {
            ++held;
            before = gain();
            step (0.0f);
        }
        EXPECT_EQ (held, c.samples);
    }
}

TEST (NoiseGateKernels, ExpanderReductionFollowsRatioKneeAndRange)
{
    // Threshold A 50 % → −40 dB; reduction read from the settled gain with trim 0 dB.
    struct Case { float ratio; float knee; float range; float levelDb; float reductionDb; };
    // Below the knee the reduction is (ratio − 1) × dB under the threshold: 3.5 × 9 = 31.5. Inside
    // the 18 dB knee, from −31 to −49 dB, that is scaled by the square of the part crossed: at −44
    // dB, 14 × (13/18)² = 7.3 dB. At −32 dB, above the threshold, the same product would be a
    // boost of 0.09 dB, which the expected 0 rules out at a tolerance of 0.02.
    const Case cases[] {
        { 0.0f, 0.0f, 100.0f, -60.0f, 0.0f },     // ratio 1: nothing at any level
        { 0.0f, 100.0f, 100.0f, -80.0f, 0.0f },
        { 50.0f, 0.0f, 100.0f, -49.0f, 31.5f },   // 9 dB under at 4.5:1
        { 50.0f, 100.0f, 100.0f, -40.0f, 0.0f },  // 18 dB knee: nothing at the threshold
        { 50.0f, 100.0f, 100.0f, -49.0f, 31.5f }, // … and the hard value at its bottom
        { 50.0f, 100.0f, 100.0f, -44.0f, 4.0f * 3.5f * (13.0f / 18.0f) * (13.0f / 18.0f) },
        { 50.0f, 100.0f, 100.0f, -32.0f, 0.0f },
        { 100.0f, 0.0f, 100.0f, -60.0f, 60.0f },  // held to the 60 dB range
        { 100.0f, 0.0f, 0.0f, -60.0f, 6.0f },     // … or the 6 dB one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << " knee " << c.knee << " range " << c.range << " level " << c.levelDb);
        GateRig gate (1);
        gate.parameters = makeLetters ({ { 'A', 50.0f }, { 'B', c.ratio }, { 'D', 0.0f }, { 'E', c.range }, { 'G', c.knee }, { 'H', 0.0f }, { 'I', 50.0f } });
        const float level = std::pow (10.0f, c.levelDb / 20.0f);
        EXPECT_NEAR (20.0f * std::log10 (gate.hold (level, 96000) / level), -c.reductionDb, 0.02f);
    }
}

TEST (NoiseGateKernels, ExpanderAtRatioOneOnlyTrims)
{
    GateRig gate (1);
    gate.parameters = makeLetters ({ { 'B', 0.0f }, { 'D', 0.0f }, { 'I', 100.0f } });
    // From −6 to −100 dB the gain must be the same 1.9953, the 6 dB of trim at I 100 %, since a
    // ratio of 1 leaves no reduction to apply.
    for (const float level : { 0.5f, 0.001f, 1.0e-5f })
        EXPECT_NEAR (gate.hold (level, 48000) / level, 1.9952623f, 1.0e-4f) << level;
}

TEST (NoiseGateKernels, HysteresisGateOpensAboveThresholdAndClosesBelowTheGap)
{
    // Threshold A 50 % → −37.5 dB. Each step holds a level for 0.1 s and then reads the gate.
    struct Step { float levelDb; bool open; };
    struct Case { float hysteresis; std::vector<Step> steps; };
    // The steps of a case share one gate because the outcome depends on its history: with
    // hysteresis at 50 %, −38 dB keeps an open gate open but does not open a closed one. Closing
    // between −49 and −50 dB puts the gap at about 12 dB.
    const Case cases[] {
        { 0.0f, { { -37.0f, true }, { -38.0f, false }, { -37.0f, true }, { -38.0f, false } } },
        { 50.0f, { { -37.0f, true }, { -38.0f, true }, { -49.0f, true }, { -50.0f, false }, { -38.0f, false }, { -37.0f, true } } },
    };
    for (const auto& c : cases)
    {
        GateRig gate (2);
        gate.parameters = makeLetters ({ { 'A', 50.0f }, { 'B', c.hysteresis }, { 'D', 0.0f }, { 'H', 0.0f } });
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            gate.hold (std::pow (10.0f, c.steps[i].levelDb / 20.0f), 4800);
            EXPECT_EQ (gate.state.hysteresis.open, c.steps[i].open) << "hysteresis " << c.hysteresis << " step " << i;
        }
    }
}

TEST (NoiseGateKernels, TransientGateHearsOnsetsNotSteadyTones)
{
    const double rate = 48000.0;
    GateRig gate (4, rate);
    gate.parameters = makeLetters ({ { 'C', 0.0f } }); // 5 ms hold
    auto tone = [&] (float amplitude, int samples, int& onsets)
    {
        for (int n = 0; n < samples; ++n)
        {
            // A rise of the hold counter across one sample is counted as an onset, since an onset
            // is what loads it.
            const int holdBefore = gate.state.transient.holdCounter;
            float l = amplitude * std::sin (0.05f * static_cast<float> (n));
            float r = l;
            processNoiseGate (gate.state, l, r, gate.parameters, 1.0f, rate);
            onsets += gate.state.transient.holdCounter > holdBefore ? 1 : 0;
        }
    };

    int onsets = 0;
    tone (0.1f, 48000, onsets);
    int steadyOnsets = 0;
    tone (0.1f, 48000, steadyOnsets);
    EXPECT_EQ (steadyOnsets, 0);

    tone (0.0f, 9600, onsets);
    EXPECT_FALSE (gate.state.transient.open);
    int burstOnsets = 0;
    // 200 samples last about 4.2 ms, less than the 5 ms hold, so the gate must still be open when
    // it is checked after the burst.
    tone (0.8f, 200, burstOnsets);
    EXPECT_GE (burstOnsets, 1);
    EXPECT_TRUE (gate.state.transient.open);
}

TEST (NoiseGateKernels, TransientGateReloadsHoldOnlyWithRetriggerAboveHalf)
{
    struct Case { float retrigger; bool reloads; };
    // 50 and 51 % pin the switch point: exactly half still counts as off.
    const Case cases[] { { 0.0f, false }, { 50.0f, false }, { 51.0f, true }, { 100.0f, true } };
    for (const auto& c : cases)
    {
        GateRig gate (4);
        gate.parameters = makeLetters ({ { 'C', 100.0f }, { 'H', c.retrigger } }); // 0.5 s hold
        int reloads = 0;
        for (int n = 0; n < 4800; ++n)
        {
            // Two bursts 30 ms apart, well inside the hold.
            const bool burst = n < 480 || (n >= 1920 && n < 2400);
            float l = burst ? 0.8f * std::sin (0.2f * static_cast<float> (n)) : 0.0f;
            float r = l;
            const int before = gate.state.transient.holdCounter;
            processNoiseGate (gate.state, l, r, gate.parameters, 1.0f, 48000.0);
            // Rises before sample 1920 belong to the first burst, which loads the counter whatever
            // the retrigger setting, so they are left out.
            reloads += n >= 1920 && gate.state.transient.holdCounter > before ? 1 : 0;
        }
        EXPECT_EQ (reloads > 0, c.reloads) << "retrigger " << c.retrigger;
    }
}

TEST (NoiseGateKernels, ModelsAboveFourRunTheTransientGate)
{
    auto render = [] (int model)
    {
        NoiseGateState state;
        prepareNoiseGateState (state, 44100.0);
        state.model = model;
        const auto p = makeLetters ({ { 'A', 80.0f } });
        test::StereoTestSignal signal;
        std::vector<float> out;
        for (int n = 0; n < 3000; ++n)
        {
            float l, r;
            signal.next (n, l, r);
            processNoiseGate (state, l, r, p, 1.0f, 44100.0);
            out.push_back (l - r);
        }
        return out;
    };
    EXPECT_EQ (render (7), render (4));
    // Backs up the line above: if models 3 and 4 sounded alike, equal output for 7 would prove
    // little.
    EXPECT_NE (render (3), render (4));
}

TEST (NoiseGateKernels, EveryModelStaysFiniteResetsToFreshAndNeverAllocates)
{
    auto select = [] (NoiseGateState& s, int model) { s.model = model; };
    auto process = [] (NoiseGateState& s, float& l, float& r, const EffectSlotParameters& p, float mix, double rate)
    { processNoiseGate (s, l, r, p, mix, rate); };
    const test::KernelCase<NoiseGateState> cases[] {
        { "Classic Gate", 0, select, process },
        { "Downward Expander", 1, select, process },
        { "Hysteresis Gate", 2, select, process },
        { "Frequency-Conscious Gate", 3, select, process },
        { "Transient Gate", 4, select, process },
    };
    for (const auto& c : cases)
        test::checkKernelHygiene (c, prepareNoiseGateState, resetNoiseGateState, 8.0f);
}

} // namespace
} // namespace zarvo
