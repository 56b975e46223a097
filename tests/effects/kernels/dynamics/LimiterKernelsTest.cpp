/*
 * Checks the limiter models, two of their helper functions and the way an effect slot keeps its
 * delay buffers. Most tests go through LimiterRig, which prepares a LimiterState for a rate,
 * selects a model and then feeds samples in place, so gains and delay contents carry over from one
 * call to the next within a rig. Expected values are ceilings, delays in samples and time
 * constants computed by hand. The last tests turn to memory: reset and sleep must work in the
 * buffers made by prepare.
 */
#include "effects/engine/EffectSlotProcessor.h"
#include "effects/kernels/dynamics/LimiterKernels.h"
#include "KernelRigSupport.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using test::makeLetters;

struct LimiterRig
{
    // The model is written after prepare, so whatever prepare leaves in that field cannot override
    // the choice.
    explicit LimiterRig (int model, double rate = 48000.0) : sampleRate (rate)
    {
        prepareLimiterState (state, rate);
        state.model = model;
    }

    // Model 0 has its own entry point that takes just the A and B letters and no rate; the other
    // models read the whole parameter record.
    void process (float& l, float& r, float mix = 1.0f)
    {
        if (state.model == 0)
            processSafetyLimiter (state, l, r, parameters.a, parameters.b, mix);
        else
            processLimiter (state, l, r, parameters, mix, sampleRate);
    }

    // Left outputs of a left-only input.
    std::vector<float> run (const std::vector<float>& input, float mix = 1.0f)
    {
        // State is not reset here, so a second run continues the signal of the first. The safety
        // and soft-clip tests rely on this to watch a gain recover or settle.
        std::vector<float> out;
        for (float x : input)
        {
            float l = x, r = 0.0f;
            process (l, r, mix);
            out.push_back (l);
        }
        return out;
    }

    double sampleRate;
    LimiterState state;
    // Unlisted letters are 50 by the default of makeLetters. A test that assigns a new record
    // replaces this one whole, so it has to repeat the letters it depends on.
    EffectSlotParameters parameters = makeLetters ({ { 'I', 50.0f } }); // trim 0 dB
};

std::vector<float> impulse (float height, int length)
{
    // The length must be at least 1, since the first element is written unconditionally.
    std::vector<float> x (static_cast<size_t> (length), 0.0f);
    x[0] = height;
    return x;
}

TEST (LimiterKernels, SafetyLimiterClampsOversAtOnceAndPassesTheRest)
{
    LimiterRig limiter (0);
    // A at 100 puts the ceiling at 0 dB, which is 1.0.
    limiter.parameters = makeLetters ({ { 'A', 100.0f }, { 'B', 0.0f } });
    const auto out = limiter.run ({ 0.5f, -1.0f, 1.0f, 2.0f, -2.0f });
    // At 48 kHz a 0.5 ms attack spans 24 samples, too slow to halve the gain at the first over.
    // The exact 1.0 for an input of 2.0 therefore has to come from a clamp at the ceiling.
    EXPECT_EQ (out, (std::vector<float> { 0.5f, -1.0f, 1.0f, 1.0f, -1.0f }));
    EXPECT_LT (limiter.state.safety.gain, 1.0f); // the 0.5 ms attack only begins to ride

    // After the over, the 80 ms release brings the gain back to 1 (single-precision steps
    // stall within a thousandth of a decibel of it).
    limiter.run (std::vector<float> (48000, 0.0f));
    // The probe of 0.9 is under the ceiling, so output over input is the gain itself. The silence
    // before it lasts one second, 12.5 release times.
    EXPECT_NEAR (20.0f * std::log10 (limiter.run ({ 0.9f })[0] / 0.9f), 0.0f, 0.002f);
}

TEST (LimiterKernels, LookaheadDelayIsTruncatedMillisecondsAtLeastOneSample)
{
    struct Case { double rate; float lookahead; int delay; };
    // The delays fit 0.1 ms at C 0 rising in a straight line to 10 ms at C 100. At 48 kHz C 50
    // gives 5.05 × 48 = 242.4, cut to 242; at 8 kHz 0.1 ms is 0.8 of a sample, which would be cut
    // to 0 and is raised to 1.
    const Case cases[] {
        { 44100.0, 0.0f, 4 }, { 44100.0, 100.0f, 441 }, { 48000.0, 50.0f, 242 }, { 8000.0, 0.0f, 1 },
    };
    for (const auto& c : cases)
    {
        LimiterRig limiter (1, c.rate);
        limiter.parameters = makeLetters ({ { 'A', 100.0f }, { 'B', 0.0f }, { 'C', c.lookahead }, { 'I', 50.0f } });
        // 0.25 stays far below the ceiling, so the impulse keeps its height, and 600 samples leave
        // room for the longest delay of 441.
        const auto out = limiter.run (impulse (0.25f, 600));
        const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (peak - out.begin(), c.delay) << "rate " << c.rate << " lookahead " << c.lookahead;
        EXPECT_FLOAT_EQ (*peak, 0.25f);
    }
}

TEST (LimiterKernels, PartialMixTakesTheDryPartUndelayed)
{
    LimiterRig limiter (1, 44100.0);
    limiter.parameters = makeLetters ({ { 'A', 100.0f }, { 'B', 0.0f }, { 'C', 0.0f }, { 'I', 50.0f } });
    // Half of 0.25 appears at once as the dry part, and the wet half follows 4 samples later, the
    // delay of C 0 at 44.1 kHz.
    const auto out = limiter.run (impulse (0.25f, 8), 0.5f);
    EXPECT_EQ (out, (std::vector<float> { 0.125f, 0.0f, 0.0f, 0.0f, 0.125f, 0.0f, 0.0f, 0.0f }));
}

TEST (LimiterKernels, OversStayUnderEveryModelsCeiling)
{
    // A loud two-tone at every model with the ceiling at −6 dB (A 50 %); True Peak's H lowers it.
    struct Case { int model; float detectorHold; float ceilingDb; };
    // −6 dB is a ceiling of about 0.501; with H at 100 the True Peak model gives up another 1.5 dB
    // and ends near 0.422.
    const Case cases[] {
        { 0, 0.0f, -6.0f }, { 1, 0.0f, -6.0f }, { 2, 0.0f, -6.0f }, { 2, 100.0f, -7.5f }, { 3, 0.0f, -6.0f }, { 4, 0.0f, -6.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.model << " H " << c.detectorHold);
        LimiterRig limiter (c.model);
        limiter.parameters = makeLetters ({ { 'A', 50.0f }, { 'B', 50.0f }, { 'H', c.detectorHold }, { 'I', 50.0f } });
        float peak = 0.0f;
        for (int n = 0; n < 48000; ++n)
        {
            // The two tones can add up to 3.5, about 17 dB over the ceiling, so the limiter works
            // hard throughout.
            float l = 2.0f * std::sin (0.03f * static_cast<float> (n)) + 1.5f * std::sin (0.171f * static_cast<float> (n));
            float r = 0.5f * l;
            limiter.process (l, r);
            // Leaves out the start, where delay lines are still filling and gains have not yet
            // come down.
            if (n > 1000)
                peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
        const float ceiling = std::pow (10.0f, c.ceilingDb / 20.0f);
        EXPECT_LE (peak, ceiling * 1.000001f);
        // The lower bound catches a limiter that meets the ceiling by turning the signal down too
        // far or muting it.
        EXPECT_GE (peak, ceiling * 0.9f);
    }
}

TEST (LimiterKernels, InterSamplePeakEstimateAddsTheCurvature)
{
    struct Case { float amount, older, previous, current, estimate; };
    // The curvature is current − 2 × previous + older, and an eighth of it, scaled by the amount,
    // is added to the previous sample. In the last row 0.9 − 1.8 + 0 = −0.9 would pull 0.9 down to
    // 0.7875, but the plain sample peak wins.
    const Case cases[] {
        { 0.0f, 0.1f, 0.5f, -0.3f, 0.5f },     // amount 0: the sample peak of the last two
        { 0.0f, 5.0f, 0.2f, 0.1f, 0.2f },
        { 1.0f, 1.0f, 0.5f, 0.5f, 0.5625f },   // 0.5 + ½ × ¼ × (0.5 − 1 + 1)
        { 0.5f, 1.0f, 0.5f, 0.5f, 0.53125f },
        { 1.0f, 0.0f, -0.5f, -0.5f, 0.5f },    // the same run mirrored bends toward zero
        { 1.0f, 0.0f, 0.9f, 0.9f, 0.9f },      // curvature that bends down never lowers the peak
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (estimateInterSamplePeak (c.amount, c.older, c.previous, c.current), c.estimate)
            << c.amount << " " << c.older << " " << c.previous << " " << c.current;
}

TEST (LimiterKernels, SoftKneeFadesInBelowTheCeiling)
{
    struct Case { float ceiling, kneeDb, level, gain; };
    // Without a knee the gain is ceiling / level above the ceiling, 0.5 / 1 = 0.5, and 1 below it.
    // The row with level 0 covers silence, where that quotient has no finite value.
    const Case cases[] {
        { 0.5f, 0.0f, 1.0f, 0.5f },  { 0.5f, 0.0f, 0.4f, 1.0f },  { 0.5f, 3.0f, 0.0f, 1.0f },
        { 0.5f, 3.0f, 1.0f, 0.5f },  // above the ceiling the knee is complete
        { 0.5f, 3.0f, 0.5f, 1.0f },  // at the ceiling hard is 1 as well
        { 1.0f, 6.0f, 0.3f, 1.0f },  // under the knee
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (softKneeLimiterGain (c.ceiling, c.kneeDb, c.level), c.gain) << c.ceiling << " " << c.kneeDb << " " << c.level;
}

TEST (LimiterKernels, SoftClipWithoutClipIsAGainRiderWithQuarterMillisecondAttack)
{
    LimiterRig limiter (3);
    limiter.parameters = makeLetters ({ { 'A', 100.0f }, { 'B', 0.0f }, { 'C', 100.0f }, { 'G', 0.0f }, { 'H', 0.0f }, { 'I', 50.0f } });
    // Twelve samples are one attack time constant, so the gain has covered 1 − 1/e of its way from
    // 1 to 0.5 and stands at 0.5 + 0.5 × 0.3679 ≈ 0.684.
    for (int n = 0; n < 12; ++n) // 0.25 ms at 48 kHz
    {
        float l = 2.0f, r = 0.5f;
        limiter.process (l, r);
        // During these samples the gain times 2 is still above 1, 1.37 even at the end, so the cap
        // at 1 sets the output while the gain catches up.
        EXPECT_FLOAT_EQ (l, std::min (limiter.state.softClip.gainL * 2.0f, 1.0f));
        // The right channel is under the ceiling and keeps its level although the left is being
        // reduced: this model does not link the channels.
        EXPECT_FLOAT_EQ (r, 0.5f);
    }
    EXPECT_NEAR (limiter.state.softClip.gainL, 0.5f + 0.5f * std::exp (-1.0f), 1.0e-3f);
    // 4800 samples are 400 attack times, enough to reach the target of ceiling / level = 1 / 2.
    limiter.run (std::vector<float> (4800, 2.0f));
    EXPECT_NEAR (limiter.state.softClip.gainL, 0.5f, 1.0e-5f);
}

TEST (LimiterKernels, MaximizerRaisesQuietProgramButNotSilence)
{
    LimiterRig silent (4);
    silent.run (std::vector<float> (48000, 0.0f));
    // Silence would call for an endless boost; the gain has to stay at exactly 1 instead.
    EXPECT_EQ (silent.state.maximizer.autoGain, 1.0f);

    LimiterRig quiet (4);
    quiet.parameters = makeLetters ({ { 'B', 0.0f }, { 'E', 0.0f }, { 'I', 50.0f } }); // density −15 dB
    float peak = 0.0f;
    for (int n = 0; n < 96000; ++n)
    {
        // Judged by its peak, this sine is at −40 dB, so reaching −15 dB would take 25 dB, a
        // factor of about 18. The cap of 4 decides, which gives 4 × 0.01 = 0.04.
        float l = 0.01f * std::sin (0.05f * static_cast<float> (n)), r = l;
        quiet.process (l, r);
        if (n > 48000)
            peak = std::max (peak, std::abs (l));
    }
    EXPECT_NEAR (peak, 0.04f, 0.001f); // the needed gain is held to 4
}

TEST (LimiterKernels, ModelsAboveFourRunTheMaximizer)
{
    auto render = [] (int model)
    {
        LimiterRig limiter (model, 44100.0);
        limiter.parameters = makeLetters ({ { 'B', 80.0f } });
        // The generator starts from a fixed seed in each render, so two renders differ only
        // through the model.
        test::StereoTestSignal signal;
        std::vector<float> out;
        for (int n = 0; n < 3000; ++n)
        {
            float l, r;
            signal.next (n, l, r);
            limiter.process (l, r);
            out.push_back (l - r);
        }
        return out;
    };
    EXPECT_EQ (render (9), render (4));
    // Shows that this signal can tell two models apart; without it the equality above could hold
    // for a trivial reason.
    EXPECT_NE (render (3), render (4));
}

TEST (LimiterKernels, EveryModelStaysFiniteResetsToFreshAndNeverAllocates)
{
    // checkKernelHygiene selects the model once after prepare and not again after reset, so reset
    // has to leave the model field as it is.
    auto select = [] (LimiterState& s, int model) { s.model = model; };
    // Neither lambda may capture anything, because KernelCase stores plain function pointers.
    auto process = [] (LimiterState& s, float& l, float& r, const EffectSlotParameters& p, float mix, double rate)
    {
        if (s.model == 0)
            processSafetyLimiter (s, l, r, p.a, p.b, mix);
        else
            processLimiter (s, l, r, p, mix, rate);
    };
    const test::KernelCase<LimiterState> cases[] {
        { "Safety", 0, select, process },     { "Lookahead Brickwall", 1, select, process },
        { "True Peak", 2, select, process },  { "Soft Clip", 3, select, process },
        { "Maximizer", 4, select, process },
    };
    // The 1.5 must hold for letters far outside 0 to 100 and for isolated input samples of 3.0.
    for (const auto& c : cases)
        test::checkKernelHygiene (c, prepareLimiterState, resetLimiterState, 1.5f);
}

TEST (LimiterKernels, ResetKeepsTheBuffersOfTheLastPrepare)
{
    LimiterState state;
    prepareLimiterState (state, 48000.0);
    const int size = state.brickwall.buffer.size();
    // 720 samples are 15 ms at 48 kHz, more than the longest lookahead of 10 ms, 480 samples.
    EXPECT_EQ (size, 720 + 8);
    {
        test::AllocationGuard guard;
        // Four times the prepared rate would tempt a reset to grow the buffers; it must take over
        // the new rate and keep the old size.
        resetLimiterState (state, 192000.0);
    }
    EXPECT_EQ (state.brickwall.buffer.size(), size);
    EXPECT_EQ (state.truePeak.buffer.size(), size);
    EXPECT_EQ (state.truePeak.sampleRate, 192000.0);
}

TEST (LimiterKernels, SlotsAsleepAndAwakeKeepTheirBufferSizesAndNeverAllocate)
{
    // A sleep at another rate resets in place: the lookahead, Haas and alignment buffers keep
    // the sizes of the last prepare.
    struct Case { InstrumentEffectType type; int model; };
    const Case cases[] { { InstrumentEffectType::Limiter, 1 }, { InstrumentEffectType::Limiter, 2 }, { InstrumentEffectType::StereoWidth, 1 } };
    const NoteActivityInfo notes;
    for (const auto& c : cases)
    {
        // The slot is created and prepared before the guard starts, so allocations are allowed
        // here and nowhere in the renders.
        auto slot = std::make_unique<EffectSlotProcessor>();
        slot->prepare (44100.0);
        // Reads the sizes afresh at each call, so the same lambda serves before and after the
        // sleep.
        auto sizes = [&]
        {
            const auto& f = slot->getFamilyStates();
            return std::array<int, 4> { f.limiter.brickwall.buffer.size(), f.limiter.truePeak.buffer.size(),
                                        f.utility.haas.buffer.size(), f.utility.timeAlignment.buffer.size() };
        };
        const auto prepared = sizes();
        auto record = makeLetters ({});
        record.type = c.type;
        record.model = c.model;
        record.mix = 100.0f;
        auto render = [&] (int samples, float level, double rate)
        {
            // The sine starts again at phase 0 in each render, but the slot's own state runs on.
            for (int n = 0; n < samples; ++n)
            {
                float l = level * std::sin (0.05f * static_cast<float> (n)), r = l;
                slot->processSample (record, l, r, rate, 120.0f, 220.0f, notes);
            }
        };
        {
            test::AllocationGuard guard;
            render (4000, 0.5f, 44100.0);
            render (20000, 0.0f, 96000.0); // falls asleep and resets at 96 kHz
            // Without this the test could pass with a slot that never slept, and the reset at the
            // new rate would go untested.
            EXPECT_TRUE (slot->isAsleep());
            // Waking at 96 kHz runs the kernels on buffers sized for 44.1 kHz, and that too has to
            // work without allocating.
            render (4000, 0.5f, 96000.0);
        }
        EXPECT_EQ (sizes(), prepared) << static_cast<int> (c.type) << " " << c.model;
    }
}

} // namespace
} // namespace zarvo
