/*
 * Pins the values an effect type starts with, along with its knob captions, tempo-sync flag,
 * free-running rate range and preset flag. Parameters sit in an array indexed by letter, with 50
 * as the common default, so the tests describe a type by its differences from 50. Many loops run
 * from -1 to 47, one step beyond each end of the valid types 0 to 46, to show that unknown numbers
 * get the neutral answer. The final test requires the lookups it calls to work without allocating.
 */
#include "effects/catalogue/EffectDefaults.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace zarvo
{
namespace
{

// Gives the array index of a capital letter: 'A' is 0 and 'P' is 15.
int letter (char c) { return c - 'A'; }

EffectParameterValues allFifty()
{
    EffectParameterValues v;
    v.fill (50.0f);
    return v;
}

TEST (EffectDefaults, TypesWithoutOwnDefaultsGiveFiftyEverywhere)
{
    // Valid types without a row of their own and numbers outside the table share this fallback,
    // including both extremes of int.
    for (const int type : { 0, 18, 30, 35, 43, 46, 47, -1, INT_MIN, INT_MAX })
        EXPECT_EQ (getEffectParameterDefaults (type), allFifty()) << type;
}

TEST (EffectDefaults, ListedTypesChangeOnlyTheirOwnLetters)
{
    struct Case
    {
        int type;
        std::map<char, float> changed;
    };
    // Selector values are encoded choice indices. Type 3 has four choices on D, so 33.333332 is
    // index 1, "6" stages; type 5 has seven on I, so the same number is index 2, "Ensemble". The
    // comparison is exact, so the digits matter.
    const Case cases[] = {
        { 1, { { 'A', 40 }, { 'D', 0 }, { 'F', 0 }, { 'H', 0 }, { 'I', 0 }, { 'J', 0 }, { 'K', 0 }, { 'P', 100 } } },
        { 3, { { 'C', 0 }, { 'D', 33.333332f }, { 'E', 60 }, { 'G', 0 } } },
        { 5, { { 'D', 40 }, { 'E', 70 }, { 'G', 20 }, { 'H', 0 }, { 'I', 33.333332f } } },
        { 13, { { 'A', 70 }, { 'B', 25 }, { 'C', 0 }, { 'D', 0 }, { 'E', 0 }, { 'G', 30 }, { 'H', 40 }, { 'J', 0 } } },
        { 17, { { 'A', 0 }, { 'B', 0 } } },
        { 25, { { 'A', 66.667f }, { 'C', 0 }, { 'D', 45 }, { 'E', 30 }, { 'F', 0 }, { 'G', 100 }, { 'H', 40 }, { 'I', 55 } } },
        { 31, { { 'A', 62 }, { 'B', 55 }, { 'C', 58 }, { 'D', 32 }, { 'E', 78 }, { 'F', 48 }, { 'G', 52 }, { 'H', 38 }, { 'I', 55 }, { 'J', 22 }, { 'K', 58 }, { 'L', 0 } } },
        { 32, { { 'A', 18 }, { 'B', 8 }, { 'C', 32 }, { 'D', 18 }, { 'E', 55 }, { 'F', 35 }, { 'G', 8 }, { 'H', 62 }, { 'I', 12 } } },
        { 44, { { 'D', 0 }, { 'E', 100 } } },
        { 45, { { 'A', 0 }, { 'B', 0 }, { 'C', 55 }, { 'D', 35 }, { 'E', 28 }, { 'F', 0 }, { 'G', 48 }, { 'I', 55 } } },
    };
    for (const auto& c : cases)
    {
        // Starting from 50 everywhere and comparing the whole array also catches a letter that
        // changed without being listed.
        auto expected = allFifty();
        for (const auto& [l, value] : c.changed)
            expected[(size_t) letter (l)] = value;
        EXPECT_EQ (getEffectParameterDefaults (c.type), expected) << c.type;
    }
}

TEST (EffectDefaults, ParametricEqBandsSitOnTheLogFrequencyScale)
{
    const auto values = getEffectParameterDefaults (14);
    // The scale runs over three decades from 20 Hz, and 1.30103 is log10 of 20. For D, log10(600)
    // = 2.77815, and (2.77815 - 1.30103) / 3 * 100 = 49.237. By the same law C is 120 Hz, F is
    // 2400 Hz and H is 8000 Hz.
    const std::pair<char, float> bands[] = { { 'C', 25.938f }, { 'D', 49.237f }, { 'F', 69.306f }, { 'H', 86.735f } };
    for (const auto& [l, percent] : bands)
        EXPECT_NEAR (values[(size_t) letter (l)], percent, 0.001f) << l;

    // Bit-exact with the single-precision law, so stored presets compare equal.
    EXPECT_EQ (values[(size_t) letter ('D')], (std::log10 (600.0f) - 1.30103f) / 3.0f * 100.0f);

    // Together with the four bands above, these twelve letters account for all sixteen values.
    const std::pair<char, float> fixed[] = { { 'M', 0 }, { 'N', 0 }, { 'O', 100 }, { 'P', 0 }, { 'A', 50 }, { 'B', 50 },
                                             { 'E', 50 }, { 'G', 50 }, { 'I', 50 }, { 'J', 50 }, { 'K', 50 }, { 'L', 50 } };
    for (const auto& [l, value] : fixed)
        EXPECT_EQ (values[(size_t) letter (l)], value) << l;
}

TEST (EffectDefaults, TempoSyncTypesStartSynced)
{
    for (int type = -1; type <= 47; ++type)
    {
        const bool synced = type == 8 || type == 19 || type == 21 || type == 22 || type == 23 || type == 44;
        EXPECT_EQ (hasTempoSyncSwitch (type), synced) << type;
        if (synced)
        {
            // For these types E holds the sync switch, and 100 is the stored form of the second of
            // two choices.
            EXPECT_EQ (getEffectParameterDefaults (type)[(size_t) letter ('E')], 100.0f) << type;
        }
    }
}

TEST (EffectDefaults, KnobCaptions)
{
    // Types without captions of their own, and numbers outside the table, fall back to "A" and
    // "B". Type 17 instead has a deliberately empty caption for B.
    struct Case
    {
        int type;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        { 0, "A", "B" },
        { -1, "A", "B" },
        { 47, "A", "B" },
        { 1, "Step", "Feedback" },
        { 10, "Oct Up", "Oct Down" },
        { 17, "Bit Depth", "" },
        { 25, "Voice 1 Interval", "Voice 2 Interval" },
        { 26, "Sub -1 Level", "Sub -2 Level" },
        { 30, "31 Hz", "62 Hz" },
        { 32, "Low Boost", "Low Attenuation" },
        { 41, "Polarity", "Delay Side" },
        { 43, "Window", "Hold" },
        { 46, "Time", "Feedback" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (getEffectKnobACaption (c.type), c.a) << c.type;
        EXPECT_EQ (getEffectKnobBCaption (c.type), c.b) << c.type;
    }
}

TEST (EffectDefaults, FreeRateRangesReachTheirTopRates)
{
    // A rate is base * span^x with x from 0 to 1, so base is the slowest rate and base * span the
    // fastest. For type 8 that is 0.05 * 300 = 15 Hz.
    struct Case
    {
        int type;
        double base;
        double span;
        double topRateHz;
    };
    const Case cases[] = {
        { 8, 0.05, 300, 15 },
        { 19, 0.05, 240, 12 },
        { 21, 0.04, 137.5, 5.5 },
        { 22, 0.025, 1.8 / 0.025, 1.8 }, // "Linear Pass", the path of F = 0
        { 23, 0.03, 400, 12 },
        { 44, 0.03, 800.0 / 3.0, 8 },
    };
    for (const auto& c : cases)
    {
        const auto [base, span] = getEffectRateRange (c.type);
        EXPECT_EQ (base, c.base) << c.type;
        EXPECT_EQ (span, c.span) << c.type;
        EXPECT_NEAR (base * std::pow (span, 1.0), c.topRateHz, 1e-12) << c.type;
    }
    EXPECT_EQ (0.03 * (800.0 / 3.0), 8.0) << "the panner tops out at exactly 8 Hz";

    // A base and span of 1 make the same formula give a constant 1, so callers need no special
    // case for types without a range.
    for (const int type : { -1, 0, 1, 7, 20, 24, 45, 46, 47 })
        EXPECT_EQ (getEffectRateRange (type), std::make_pair (1.0, 1.0)) << type;

    // Doppler Orbit: the free range of the path letter F selects (ties away from zero).
    struct PathCase { float f; double low, high; };
    // F picks one of seven paths in steps of 100 / 6. The row with 8.4 lies just past the first
    // halfway point, 8.4 * 6 / 100 = 0.504, and must already select the second path.
    const PathCase paths[] { { 0, 0.025, 1.8 }, { 8.4f, 0.02, 2.8 }, { 100.0f / 3.0f, 0.02, 2.5 }, { 50, 0.018, 2.2 },
                             { 200.0f / 3.0f, 0.025, 2.0 }, { 250.0f / 3.0f, 0.025, 1.4 }, { 100, 0.02, 3.8 } };
    for (const auto& c : paths)
    {
        const auto [base, span] = getEffectRateRange (22, c.f);
        EXPECT_EQ (base, c.low) << c.f;
        EXPECT_NEAR (base * span, c.high, 1e-12) << c.f;
    }
    // For type 21 the second argument must make no difference.
    EXPECT_EQ (getEffectRateRange (21, 100.0f), getEffectRateRange (21));
}

TEST (EffectDefaults, CuratedPresetTypes)
{
    const std::set<int> curated { 1, 2, 3, 4, 5, 7, 8, 9, 11, 17, 20, 22, 30 };
    // count is 1 for members of the set and 0 otherwise, so the flag is checked in both
    // directions: a type wrongly added fails as well as one wrongly dropped.
    for (int type = -1; type <= 47; ++type)
        EXPECT_EQ (hasCuratedEffectPresets (type), curated.count (type) == 1) << type;
}

TEST (EffectDefaults, DefaultsRatesAndTestsAllocateNothing)
{
    float sink = 0;
    {
        // The inner block ends the guard before the final expectation runs. Adding every result to
        // sink keeps the calls in use.
        test::AllocationGuard guard;
        for (int type = -1; type <= 47; ++type)
        {
            sink += getEffectParameterDefaults (type)[15];
            sink += (float) getEffectRateRange (type).first;
            sink += hasTempoSyncSwitch (type) ? 1.0f : 0.0f;
            sink += hasCuratedEffectPresets (type) ? 1.0f : 0.0f;
        }
    }
    EXPECT_GT (sink, 0.0f);
}

} // namespace
} // namespace zarvo
