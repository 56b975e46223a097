/*
 * Steps an envelope one sample at a time and checks the levels against ramps worked out by hand in
 * samples at 44.1 kHz. A helper collects the levels, and the tests index them by sample number.
 * The first test goes through a table of attack, decay and release shapes. The second looks at the
 * exact end points and at the stage left in the envelope, which is why the helper works on the
 * caller's object.
 */
#include "processor/voice/EnvelopeGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{
namespace envelopeGeneratorTest
{

constexpr double rate = 44100.0;

struct EnvelopeSettings
{
    double attack, decay, sustain, release, curve;
    int releaseAt;  // the first released sample (counted from 1); 0 never
};

// Levels of samples 1 ... count.
std::vector<double> run (const EnvelopeSettings& s, int count, EnvelopeGenerator& envelope)
{
    // Index 0 holds the level before the first step, so levels[n] is sample n and the tables can
    // use sample numbers without an offset.
    std::vector<double> levels { 0.0 };
    for (int n = 1; n <= count; ++n)
        levels.push_back (stepEnvelope (envelope, s.releaseAt > 0 && n >= s.releaseAt, rate, s.attack, s.decay,
                                        s.sustain, s.release, s.curve));
    return levels;
}

TEST (EnvelopeGenerator, LevelsInSamplesAt44k1)
{
    const double s05 = (1.0 - std::exp (-2.5)) / (1.0 - std::exp (-5.0));  // s(0.5), about 0.92

    struct Check
    {
        int sample;
        double level;
    };
    struct Case
    {
        const char* name;
        EnvelopeSettings settings;
        std::vector<Check> checks;
        double tolerance;
    };
    // The n-th sample of a stage has moved n steps. 0.02 s is 882 samples, so a release starting
    // at 1001 is 1/882 of the way down on 1001 itself, half way on 1441 (the 441st) and at 0 on
    // 1882. A decay after a 1 ms attack counts from sample 45 in the same way.
    const Case cases[] = {
        { "attack 0 counts as 1 ms: 1/44.1 per sample, 1 on the 45th", { 0.0, 1.0, 1.0, 1.0, 0.0, 0 },
          { { 1, 1.0 / 44.1 }, { 22, 22.0 / 44.1 }, { 44, 44.0 / 44.1 }, { 45, 1.0 } }, 1.0e-12 },
        { "curve 1 bends the attack up", { 0.02, 1.0, 1.0, 1.0, 1.0, 0 },
          { { 441, s05 }, { 882, 1.0 } }, 1.0e-9 },
        { "curve 0 attack is straight", { 0.02, 1.0, 1.0, 1.0, 0.0, 0 },
          { { 441, 0.5 }, { 882, 1.0 } }, 1.0e-9 },
        { "decay is curved whatever the curve", { 0.001, 0.02, 0.5, 1.0, 0.0, 0 },
          { { 45 + 441, 1.0 - 0.5 * s05 }, { 45 + 882, 0.5 }, { 2000, 0.5 } }, 1.0e-9 },
        { "release from sustain 0.5 with curve 0 is straight", { 0.001, 0.001, 0.5, 0.02, 0.0, 1001 },
          { { 1000, 0.5 }, { 1001, 0.5 * (1.0 - 1.0 / 882.0) }, { 1441, 0.25 }, { 1882, 0.0 } }, 1.0e-9 },
        { "release with curve 1 falls fast first", { 0.001, 0.001, 0.5, 0.02, 1.0, 1001 },
          { { 1441, 0.5 * (1.0 - s05) }, { 1882, 0.0 } }, 1.0e-9 },
        { "release during the attack leaves from the level reached", { 0.02, 1.0, 1.0, 0.01, 0.0, 221 },
          { { 220, 220.0 / 882.0 }, { 221, 220.0 / 882.0 * (1.0 - 1.0 / 441.0) }, { 661, 0.0 } }, 1.0e-9 },
        { "release of 0 counts as 1 ms", { 0.001, 0.001, 1.0, 0.0, 0.0, 101 },
          { { 100, 1.0 }, { 122, 1.0 - 22.0 / 44.1 }, { 145, 0.0 } }, 1.0e-9 },
    };

    for (const auto& c : cases)
    {
        EnvelopeGenerator envelope;
        int last = 0;
        // The longest check sets the run length, so the checks of a case may stand in any order.
        for (const auto& check : c.checks)
            last = std::max (last, check.sample);
        const auto levels = run (c.settings, last, envelope);

        for (const auto& check : c.checks)
            EXPECT_NEAR (levels[static_cast<std::size_t> (check.sample)], check.level, c.tolerance)
                << c.name << ", sample " << check.sample;
    }
}

TEST (EnvelopeGenerator, AttackEndsOnItsLastSampleAndReleaseIsExactlyZeroOnItsLast)
{
    EnvelopeGenerator envelope;
    const EnvelopeSettings attackOnly { 0.0, 1.0, 1.0, 1.0, 0.0, 0 };
    const auto attack = run (attackOnly, 45, envelope);
    EXPECT_LT (attack[44], 1.0);
    EXPECT_EQ (attack[45], 1.0);
    // The stage changes in the same call that returns 1, so sample 46 is already the first of the
    // decay.
    EXPECT_EQ (envelope.stage, envelopeDecay);

    // Released from 0.5 over 20 ms: falling every sample, then 0 exactly and off.
    EnvelopeGenerator released;
    const EnvelopeSettings settings { 0.001, 0.001, 0.5, 0.02, 0.0, 201 };
    const auto levels = run (settings, 1200, released);
    int lastNonZero = 0;
    for (int n = 201; n <= 1200; ++n)
    {
        if (levels[static_cast<std::size_t> (n)] > 0.0)
        {
            EXPECT_LT (levels[static_cast<std::size_t> (n)], levels[static_cast<std::size_t> (n - 1)]) << "sample " << n;
            lastNonZero = n;
        }
        else
        {
            EXPECT_EQ (levels[static_cast<std::size_t> (n)], 0.0) << "sample " << n;
        }
    }
    // Of the 882 release samples the last is due to be 0, which leaves 881 above it. Rounding in
    // the summed steps may move that by one sample.
    EXPECT_NEAR (lastNonZero - 200, 881, 1);
    EXPECT_EQ (released.stage, envelopeOff);
}

} // namespace envelopeGeneratorTest
} // namespace
} // namespace zarvo
