/*
 * Measures the program, Baxandall, tilt and tone stack EQs through a rig that hands percent
 * letters to one kernel. Many checks send a small sine through and compare its gain with a figure
 * worked out by hand; others compare samples with the bare tanh stage, read designed sections from
 * the state, or call the tone stack's gain arithmetic directly. Later calls to set override
 * earlier ones, so neutral settings go in first and a case's own letters last.
 */
#include "effects/kernels/eq/EqKernels.h"

#include "EqTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{
namespace characterEqKernelsTest
{
using test::EqRig;
using test::Letter;
using Type = InstrumentEffectType;

struct PointCase
{
    const char* name;
    Type type;
    int model;
    std::vector<Letter> letters;
    double probeHz, expectedDb, toleranceDb;
};

TEST (CharacterEq, FrequencyPoints)
{
    juce::ScopedNoDenormals noDenormals;
    // Small sines, so the tanh stage is linear to well under 0.01 dB.
    const PointCase cases[] {
        { "Baxandall mid gain 0 % at the mid pivot", Type::ProgramShelvingEQ, 5, { { 'E', 0.0f }, { 'F', 50.0f } }, 1095.45, -6.0, 0.05 },
        { "Baxandall mid gain 50 % is flat", Type::ProgramShelvingEQ, 5, { { 'E', 50.0f }, { 'F', 50.0f } }, 1095.45, 0.0, 0.01 },
        { "Baxandall low shelf plateau", Type::ProgramShelvingEQ, 5, { { 'A', 100.0f }, { 'B', 100.0f }, { 'G', 50.0f } }, 25.0, 15.0, 0.3 },
        { "Baxandall high shelf plateau", Type::ProgramShelvingEQ, 5, { { 'C', 0.0f }, { 'D', 0.0f }, { 'G', 50.0f } }, 18000.0, -15.0, 0.3 },
        { "Baxandall output and drive compensation", Type::ProgramShelvingEQ, 5, { { 'H', 100.0f }, { 'I', 75.0f } }, 1000.0, 12.0 + 6.0 - 2.4, 0.05 },
        { "Program high boost at 2 kHz", Type::ProgramShelvingEQ, 0, { { 'D', 100.0f }, { 'E', 0.0f }, { 'G', 0.0f } }, 2000.0, 18.0, 0.1 },
        { "Program high attenuation plateau", Type::ProgramShelvingEQ, 4, { { 'D', 0.0f }, { 'G', 100.0f }, { 'H', 0.0f } }, 22000.0, -12.0, 0.5 },
        { "Program drive compensation", Type::ProgramShelvingEQ, 0, { { 'D', 0.0f }, { 'G', 0.0f }, { 'I', 100.0f }, { 'J', 50.0f } }, 1000.0, 18.0 - 5.4, 0.05 },
        { "Tilt full, depth 100: highs", Type::TiltEQ, 0, { { 'A', 100.0f }, { 'B', 50.0f }, { 'C', 100.0f }, { 'D', 100.0f } }, 18000.0, 6.0, 0.1 },
        { "Tilt full, depth 100: lows", Type::TiltEQ, 0, { { 'A', 100.0f }, { 'B', 50.0f }, { 'C', 100.0f }, { 'D', 100.0f } }, 15.0, -6.0, 0.15 },
        { "Tilt full, depth 0: highs", Type::TiltEQ, 0, { { 'A', 100.0f }, { 'B', 50.0f }, { 'C', 100.0f }, { 'D', 0.0f } }, 18000.0, 1.5, 0.1 },
        { "Tilt full, depth 0: lows", Type::TiltEQ, 0, { { 'A', 100.0f }, { 'B', 50.0f }, { 'C', 100.0f }, { 'D', 0.0f } }, 15.0, -1.5, 0.15 },
        { "Tilt 50 % is flat", Type::TiltEQ, 0, { { 'A', 50.0f } }, 3000.0, 0.0, 0.01 },
        { "Tone stack bass", Type::ToneStack, 0, { { 'A', 100.0f }, { 'D', 0.0f }, { 'F', 0.0f } }, 8.0, 12.0, 0.3 },
        // The one-pole split lets a little of the mid band into the top octave.
        { "Tone stack treble", Type::ToneStack, 0, { { 'C', 0.0f }, { 'E', 0.0f }, { 'F', 0.0f }, { 'I', 0.0f } }, 20000.0, -10.9, 0.2 },
        { "Tone stack flat", Type::ToneStack, 0, { { 'A', 50.0f }, { 'B', 50.0f }, { 'C', 50.0f } }, 700.0, 0.0, 0.01 },
    };
    // The drive cases add drive, output trim and a partial give-back: 12 + 6 − 2.4 = 15.6 dB for
    // the Baxandall, 18 + 0 − 5.4 = 12.6 dB for the program EQ. In the tilt cases, depth scales
    // the swing from a quarter (1.5 dB) at 0 % to the full 6 dB at 100 %.
    for (const auto& c : cases)
    {
        EqRig rig (c.type, c.model);
        rig.set ('A', 50.0f).set ('C', 50.0f).set ('E', 50.0f); // flat gains unless the case says so
        // In the program EQ, A and B are amounts that start from nothing, so their neutral value
        // is 0, and A must be moved back from the 50 set above. D and G are left to the cases,
        // which set both.
        if (c.type == Type::ProgramShelvingEQ && c.model != 5)
            rig.set ('A', 0.0f).set ('B', 0.0f).set ('I', 0.0f).set ('J', 50.0f);
        if (c.type == Type::ProgramShelvingEQ && c.model == 5)
            rig.set ('H', 0.0f).set ('I', 50.0f);
        if (c.type == Type::TiltEQ)
            rig.set ('E', 0.0f).set ('F', 50.0f);
        if (c.type == Type::ToneStack)
            rig.set ('B', 50.0f).set ('G', 0.0f).set ('H', 50.0f);
        rig.set (c.letters);
        EXPECT_NEAR (rig.gainDb (c.probeHz, 0.001, 1.0), c.expectedDb, c.toleranceDb) << c.name << " at " << c.probeHz << " Hz";
    }
}

TEST (CharacterEq, FlatProgramEqIsTheTanhStageAlone)
{
    EqRig rig (Type::ProgramShelvingEQ, 0);
    rig.setAll (0.0f).set ('J', 50.0f);
    test::TestNoise noise;
    // Peaks near 3 reach well into the bend of tanh (tanh 3 = 0.995), where leftover gain or
    // filtering would show. The right channel runs at half level, so output copied from the left
    // would not match.
    noise.amplitude = 3.0f;
    for (int n = 0; n < 4800; ++n)
    {
        const float x = noise.next();
        float l = x, r = 0.5f * x;
        rig.process (l, r);
        ASSERT_NEAR (l, std::tanh (x), 2e-6f) << n;
        ASSERT_NEAR (r, std::tanh (0.5f * x), 2e-6f) << n;
    }
}

TEST (CharacterEq, ProgramLowBoostAndAttenuationOverlap)
{
    EqRig rig (Type::ProgramShelvingEQ, 0);
    rig.setAll (0.0f).set ('A', 100.0f).set ('B', 100.0f).set ('C', 50.0f).set ('J', 50.0f);
    float l = 0.0f, r = 0.0f;
    // One silent sample makes the kernel design its sections, so that the coefficients read below
    // belong to these letters.
    rig.process (l, r);
    // C at 50 % gives 30 × √10 = 94.87 Hz for the boost, and the cut's corner is 1.35 times that,
    // 128.07 Hz. Both shelves have half of their 12 dB at their own corner.
    const double lowHz = 30.0 * std::sqrt (10.0);
    const auto& p = rig.state.program;
    EXPECT_NEAR (test::sectionGainDb (p.lowBoost, 0.5, 48000.0), 12.0, 0.05);
    EXPECT_NEAR (test::sectionGainDb (p.lowBoost, lowHz, 48000.0), 6.0, 0.05);
    EXPECT_NEAR (test::sectionGainDb (p.lowCut, 0.5, 48000.0), -12.0, 0.05);
    EXPECT_NEAR (test::sectionGainDb (p.lowCut, lowHz * 1.35, 48000.0), -6.0, 0.05);
    // Heard together the plateaus cancel and the later cut leaves a 2 dB dip at the corner.
    EXPECT_NEAR (rig.gainDb (10.0, 0.001, 1.0), -0.05, 0.1);
    EXPECT_NEAR (rig.gainDb (lowHz, 0.001, 0.5), -2.09, 0.1);
}

TEST (CharacterEq, ToneStackInteractionRunsBassMidTreble)
{
    struct Case { double bass, mid, treble, k, expectedBass, expectedMid, expectedTreble; };
    // Each gain loses a share of the sum of the other two, scaled by k. In the second row the mid
    // loses 12 × 0.22 = 2.64 dB, then the treble loses (12 − 2.64) × 0.18 = 1.68 dB. In the last
    // row k halves the shares to 0.09 and 0.11, and the negative bass of −1.08 dB raises the mid.
    const Case cases[] {
        { 12.0, -6.0, 9.0, 0.0, 12.0, -6.0, 9.0 },
        { 12.0, 0.0, 0.0, 1.0, 12.0, -2.64, -(12.0 - 2.64) * 0.18 },
        // Each step uses the corrections already made: mid sees the new bass, treble both.
        { 12.0, 0.0, 12.0, 1.0, 9.84, -(9.84 + 12.0) * 0.22, 12.0 - (9.84 - (9.84 + 12.0) * 0.22) * 0.18 },
        { 0.0, 12.0, 0.0, 0.5, -1.08, 12.0 + 1.08 * 0.11, -(-1.08 + 12.0 + 1.08 * 0.11) * 0.09 },
    };
    for (const auto& c : cases)
    {
        const auto g = interactToneStackGains (c.bass, c.mid, c.treble, c.k);
        EXPECT_NEAR (g.bassDb, c.expectedBass, 1e-12);
        EXPECT_NEAR (g.midDb, c.expectedMid, 1e-12);
        EXPECT_NEAR (g.trebleDb, c.expectedTreble, 1e-12);
    }

    // What that sounds like: a bass boost with full interaction pulls the treble down.
    juce::ScopedNoDenormals noDenormals;
    auto trebleDb = [] (float interaction)
    {
        EqRig rig (Type::ToneStack, 0);
        rig.set ('A', 100.0f).set ('B', 50.0f).set ('C', 50.0f).set ('F', interaction).set ('G', 0.0f).set ('H', 50.0f);
        return rig.gainDb (20000.0, 0.001, 0.2);
    };
    // The difference of two renders cancels what they share, such as the mid band's spill into the
    // top octave, and leaves the 1.68 dB that the interaction takes.
    EXPECT_NEAR (trebleDb (100.0f) - trebleDb (0.0f), -(12.0 - 2.64) * 0.18, 0.3);
}

} // namespace characterEqKernelsTest
} // namespace
} // namespace zarvo
