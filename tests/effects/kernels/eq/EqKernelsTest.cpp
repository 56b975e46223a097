/*
 * Tests what the EQ algorithms have in common: selection by effect type and Device number, start
 * values, resets, kept results, limits and freedom from allocation. A table of type and Device
 * pairs feeds the tests that span algorithms, which run each pair in a rig with its own family
 * state. Renders are compared exactly, so they need identical input, letters and smoothed values.
 * A reset clears the filters' memory but keeps the smoothed letters and the linear-phase taps.
 */
#include "effects/kernels/eq/EqKernels.h"

#include "effects/engine/EffectSlotProcessor.h"

#include "EqTestSupport.h"
#include "support/AllocationGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
using test::EqRig;
using Type = InstrumentEffectType;

// Some tests pick rows of the table below by index: 1 is linear phase, 3 dynamic, 7 tilt and 8
// tone stack, so new rows belong at the end. The index is not the algorithm number, because the
// program EQ takes two rows: row 7 is algorithm 6.
struct AlgorithmCase
{
    Type type;
    int model;
    int algorithm;
};

// The type and Device that select each algorithm, plus the Devices that fall back.
const AlgorithmCase algorithmCases[] {
    { Type::ParametricEQ, 0, 0 },      { Type::ParametricEQ, 3, 1 },      { Type::GraphicEQ, 0, 2 },
    { Type::DynamicEQ, 0, 3 },         { Type::ProgramShelvingEQ, 0, 4 }, { Type::ProgramShelvingEQ, 4, 4 },
    { Type::ProgramShelvingEQ, 5, 5 }, { Type::TiltEQ, 0, 6 },            { Type::ToneStack, 0, 7 },
};

std::vector<float> renderNoise (EqRig& rig, int samples, std::uint32_t seed)
{
    // The noise starts over from the seed in each call while the rig's state carries on, so equal
    // seeds give equal input. Output is interleaved, left then right, and one vector comparison
    // covers both channels.
    test::TestNoise noise;
    noise.seed = seed;
    std::vector<float> out;
    out.reserve (static_cast<std::size_t> (2 * samples));
    for (int i = 0; i < samples; ++i)
    {
        float l = noise.next(), r = noise.next();
        rig.process (l, r);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

TEST (EqFamily, TypeAndDeviceSelectTheAlgorithm)
{
    for (const auto& c : algorithmCases)
        EXPECT_EQ (getEqAlgorithm (static_cast<int> (c.type), c.model), c.algorithm)
            << static_cast<int> (c.type) << " Device " << c.model;

    // Through the slot engine: Parametric EQ Device 3 is the 128-sample linear-phase EQ.
    juce::ScopedNoDenormals noDenormals;
    EffectSlotProcessor slot;
    slot.prepare (48000.0);
    EffectSlotParameters record;
    record.type = Type::ParametricEQ;
    record.model = 3;
    record.mix = 100.0f;
    const auto defaults = getEffectParameterDefaults (static_cast<int> (Type::ParametricEQ));
    for (int i = 0; i < 16; ++i)
        record.*eqLetterMembers[i] = defaults[static_cast<std::size_t> (i)];
    // Set after the loop, which would otherwise put the defaults back over them.
    record.m = 0.0f;
    record.o = 100.0f;
    const NoteActivityInfo notes;
    int peakAt = -1;
    for (int n = 0; n < 400; ++n)
    {
        // A unit impulse at sample 10 should come out at 10 + 128 = 138. The last sample above 0.5
        // is kept, so a second strong peak later on would fail too, and −1 shows that none came
        // out.
        float l = n == 10 ? 1.0f : 0.0f, r = l;
        slot.processSample (record, l, r, 48000.0, 120.0f, 440.0f, notes);
        if (std::abs (l) > 0.5f)
            peakAt = n;
    }
    EXPECT_EQ (peakAt, 138);
}

TEST (EqFamily, ResetPutsEveryAlgorithmBackToItsStartValues)
{
    EqFamilyState state;
    state.minPhase.gain[0] = 80.0f;
    state.reset (96000.0);

    EXPECT_EQ (state.minPhase.sampleRate, 96000.0);
    EXPECT_EQ (state.minPhase.gain[0], 80.0f) << "smoothed values survive a reset";
    // −1 and −999 lie outside the 0 to 100 % of a normal letter, so the first comparison after a
    // reset finds a change and designs anew.
    EXPECT_EQ (state.minPhase.lastGain[0], -1.0f);
    EXPECT_EQ (state.minPhase.lastQ[3], -1.0f);
    EXPECT_EQ (state.minPhase.lastHpStages, 1);
    EXPECT_EQ (state.minPhase.lastLpPercent, 100.0f);
    // No sample has run yet, so these are the start values: 1 at tap 128 and 0 beside it, as in a
    // plain 128-sample delay.
    EXPECT_EQ (state.linearPhase.taps[128], 1.0);
    EXPECT_EQ (state.linearPhase.taps[127], 0.0);
    EXPECT_EQ (state.linearPhase.blockCounter, 63);
    EXPECT_TRUE (state.linearPhase.forceDesign);
    EXPECT_EQ (state.graphic.gain[9], 50.0f);
    EXPECT_EQ (state.graphic.blockCounter, 23);
    EXPECT_EQ (state.program.lastSettings[7], -999.0f);
    EXPECT_EQ (state.program.blockCounter, 23);
    EXPECT_TRUE (state.program.forceDesign);
    EXPECT_EQ (state.baxandall.lastSettings[6], -999.0f);
    EXPECT_EQ (state.baxandall.blockCounter, 23);
    EXPECT_EQ (state.tilt.sampleRate, 96000.0);
    EXPECT_EQ (state.toneStack.sampleRate, 96000.0);

    // The minimum-phase bands at their reset frequencies sit at 120, 600, 2400 and 8000 Hz.
    EXPECT_NEAR (eqFrequencyFromPercent (EqFamilyState {}.minPhase.freq[0]), 120.0f, 0.01f);
    EXPECT_NEAR (eqFrequencyFromPercent (EqFamilyState {}.minPhase.freq[3]), 8000.0f, 0.5f);
}

TEST (EqFamily, AResetReproducesTheOutput)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : algorithmCases)
    {
        EqRig rig (c.type, c.model);
        rig.setAll (70.0f).set ('F', 35.0f).set ('K', 20.0f).set ('N', 60.0f);
        rig.mix = 0.8f;
        renderNoise (rig, 48000, 7u); // the minimum-phase smoothing settles; a reset keeps it
        resetEqState (rig.state, 48000.0);
        const auto first = renderNoise (rig, 4096, 11u);
        // Different noise in between leaves other filter memory behind, which the next reset must
        // wipe for the renders to match.
        renderNoise (rig, 1000, 13u);
        resetEqState (rig.state, 48000.0);
        EXPECT_EQ (renderNoise (rig, 4096, 11u), first) << "algorithm " << c.algorithm;
    }
}

TEST (EqFamily, AResetKeepsTheLinearPhaseDesignOnlyForItsLettersAndRate)
{
    // A reset keeps the designed taps, so a woken slot need not design them again; after one,
    // the EQ must still sound as a fresh one does, which designs from the exact letters at
    // its rate: a move within the redesign tolerance and a change of rate each design anew.
    juce::ScopedNoDenormals noDenormals;
    const AlgorithmCase& linearPhase = algorithmCases[1];
    struct Case
    {
        float letterB;
        double rate;
    };
    for (const Case c : { Case { 70.0f, 48000.0 }, Case { 70.01f, 48000.0 }, Case { 70.0f, 96000.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.letterB << " at " << c.rate);
        EqRig slept (linearPhase.type, linearPhase.model), fresh (linearPhase.type, linearPhase.model, c.rate);
        slept.setAll (70.0f).set ('F', 35.0f);
        fresh.setAll (70.0f).set ('F', 35.0f).set ('B', c.letterB);
        renderNoise (slept, 4096, 7u);
        resetEqState (slept.state, c.rate);
        // The letter moves only after the reset, so whether the kept taps still fit has to be
        // decided when processing resumes, not during the reset.
        slept.set ('B', c.letterB);
        EXPECT_EQ (renderNoise (slept, 4096, 11u), renderNoise (fresh, 4096, 11u));
    }
}

TEST (EqFamily, KeptLawResultsFollowEveryLetterChange)
{
    // The dynamic, tilt and tone stack EQs keep per-sample law results while their letters
    // hold; a twin that forgets them before every sample must sound bit for bit the same.
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : { algorithmCases[3], algorithmCases[7], algorithmCases[8] })
    {
        EqRig kept (c.type, c.model), forgetful (c.type, c.model);
        test::TestNoise noise;
        for (int n = 0; n < 6000; ++n)
        {
            // New letters arrive once per 1000 samples (0, 41, 82, 22, 63, 3) and hold in between,
            // so that kept results get used. B is NaN from sample 3000 until 4000: NaN is unequal
            // even to itself, a hard case for a cache that compares letters.
            if (n % 1000 == 0)
                for (auto* rig : { &kept, &forgetful })
                    rig->setAll (static_cast<float> ((n / 1000 * 41) % 101)).set ('B', n == 3000 ? std::nanf ("") : 60.0f);
            forgetful.state.dynamic.bandCache[0] = {};
            forgetful.state.dynamic.bandCache[1] = {};
            forgetful.state.dynamic.timeCache = {};
            forgetful.state.tilt.terms = {};
            forgetful.state.toneStack.terms = {};
            const float x = noise.next();
            float l1 = x, r1 = -x, l2 = x, r2 = -x;
            kept.process (l1, r1);
            forgetful.process (l2, r2);
            // Plain equality fails for two NaNs, hence the second half, which accepts the pair
            // when both left outputs are NaN.
            ASSERT_TRUE ((l1 == l2 && r1 == r2) || (std::isnan (l1) && std::isnan (l2)))
                << "algorithm " << c.algorithm << " sample " << n;
        }
    }
}

TEST (EqFamily, ExtremeLettersAndRatesStayFinite)
{
    juce::ScopedNoDenormals noDenormals;
    for (const double rate : { 8000.0, 44100.0, 192000.0 })
        for (const float letter : { -1000.0f, 1000.0f })
            for (const auto& c : algorithmCases)
            {
                EqRig rig (c.type, c.model, rate);
                rig.setAll (letter);
                float peak = 0.0f;
                for (int n = 0; n < static_cast<int> (rate / 4); ++n)
                {
                    const float x = 0.5f * std::sin (0.05f * static_cast<float> (n))
                                    + 0.3f * std::sin (1.3f * static_cast<float> (n));
                    float l = x, r = -x;
                    rig.process (l, r);
                    // Checked ahead of the peak, because std::max would pass over a NaN here and
                    // keep the old peak.
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r))
                        << "algorithm " << c.algorithm << " letters " << letter << " at " << rate << " Hz, sample " << n;
                    peak = std::max (peak, std::abs (l));
                }
                // Baxandall reads its gain letters unheld (±285 dB shelves at ±1000); its tanh
                // stage still keeps the output finite. Every other algorithm holds its gains.
                EXPECT_LT (peak, c.algorithm == 5 ? 1.0e25f : 1000.0f)
                    << "algorithm " << c.algorithm << " letters " << letter << " at " << rate;
            }
}

TEST (EqFamily, ProcessingNeverAllocatesEvenWhileRedesigning)
{
    juce::ScopedNoDenormals noDenormals;
    for (const auto& c : algorithmCases)
    {
        EqRig rig (c.type, c.model);
        test::TestNoise noise;
        // Created after the rig and the noise so that their setup is not counted; the reset at the
        // end of the case is.
        test::AllocationGuard guard;
        for (int block = 0; block < 40; ++block)
        {
            // 37 and 101 share no factor, so the 40 blocks get 40 different settings and the
            // designs have to follow them under the guard.
            rig.setAll (static_cast<float> ((block * 37) % 101));
            for (int i = 0; i < 256; ++i)
            {
                float l = noise.next(), r = noise.next();
                rig.process (l, r);
            }
        }
        resetEqState (rig.state, 44100.0);
        EXPECT_EQ (guard.count(), 0u) << "algorithm " << c.algorithm;
    }
}

} // namespace
} // namespace zarvo
