/*
 * Checks the noise gate and limiter preset tables, which have five models of ten presets each.
 * Shared table checks first confirm which presets a model index selects, then the tests here
 * confirm the keys, the fixed values and the naming patterns inside the models. The last test
 * passes one preset of each effect through completion. Most loops fetch the whole table with index
 * -1, so they rely on the selection rules checked first.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/NoiseGateLimiterFactoryPresets.h"

#include <algorithm>
#include <climits>
#include <set>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

// A negative index selects the whole table and an index past 4 selects nothing. INT_MIN and
// INT_MAX show that the rule holds at the ends of the int range and that a large index does not
// fall back to model 4.
TEST (NoiseGateLimiterFactoryPresets, SelectionByModelWithoutClamping)
{
    // The inner braces read: index, expected size, first name, last name, then the expected runs
    // as model and count. The whole table is five runs of ten, which gives 50. Empty selections
    // have no first or last preset, so their names are null.
    const struct
    {
        TableFunction table;
        const char* tableName;
        SelectionCase c;
    } cases[] = {
        { getNoiseGateFactoryPresets, "Noise Gate", { -1, 50, "Gentle", "Extreme", blocksOfTen (0, 4) } },
        { getNoiseGateFactoryPresets, "Noise Gate", { INT_MIN, 50, "Gentle", "Extreme", blocksOfTen (0, 4) } },
        { getNoiseGateFactoryPresets, "Noise Gate", { 0, 10, "Gentle", "Hard", { { 0, 10 } } } },
        { getNoiseGateFactoryPresets, "Noise Gate", { 4, 10, "Gentle", "Extreme", { { 4, 10 } } } },
        { getNoiseGateFactoryPresets, "Noise Gate", { 5, 0, nullptr, nullptr, {} } },
        { getNoiseGateFactoryPresets, "Noise Gate", { INT_MAX, 0, nullptr, nullptr, {} } },
        { getLimiterFactoryPresets, "Limiter", { -1, 50, "Ceiling", "Extreme", blocksOfTen (0, 4) } },
        { getLimiterFactoryPresets, "Limiter", { INT_MIN, 50, "Ceiling", "Extreme", blocksOfTen (0, 4) } },
        { getLimiterFactoryPresets, "Limiter", { 0, 10, "Ceiling", "Hard", { { 0, 10 } } } },
        { getLimiterFactoryPresets, "Limiter", { 4, 10, "Gentle", "Extreme", { { 4, 10 } } } },
        { getLimiterFactoryPresets, "Limiter", { 5, 0, nullptr, nullptr, {} } },
        { getLimiterFactoryPresets, "Limiter", { INT_MAX, 0, nullptr, nullptr, {} } },
    };
    for (const auto& c : cases)
        expectSelection (c.table, c.c, c.tableName);

    // The 4 is the highest model index, not the number of models.
    expectModelListsAreSlicesOfTheWhole (getNoiseGateFactoryPresets, 4, "Noise Gate");
    expectModelListsAreSlicesOfTheWhole (getLimiterFactoryPresets, 4, "Limiter");
    expectResultsAreIndependent (getNoiseGateFactoryPresets, 2, "Noise Gate");
    expectResultsAreIndependent (getLimiterFactoryPresets, -1, "Limiter");
}

TEST (NoiseGateLimiterFactoryPresets, EveryPresetSetsExactlyAToEGAndH)
{
    for (const auto& preset : getNoiseGateFactoryPresets (-1))
    {
        EXPECT_EQ (keySequence (preset), "A B C D E G H") << preset.name;
        // Whole numbers are required of the noise gate alone, because limiter ceilings such as
        // 91.667 have a fraction.
        EXPECT_TRUE (allValuesWhole (preset)) << preset.name;
    }
    for (const auto& preset : getLimiterFactoryPresets (-1))
        EXPECT_EQ (keySequence (preset), "A B C D E G H") << preset.name;
}

TEST (NoiseGateLimiterFactoryPresets, NoiseGatePatterns)
{
    for (const auto& preset : getNoiseGateFactoryPresets (0))
    {
        EXPECT_EQ (presetValue (preset, "G"), 50.0f) << preset.name;
        EXPECT_EQ (presetValue (preset, "H"), 50.0f) << preset.name;
    }

    for (const auto* name : { "Gentle", "Vocal", "Bass" })
    {
        // Collecting model numbers in a set counts models and not presets, so a name used twice in
        // one model would still count once. Each of these names must appear in four of the five
        // models.
        std::set<int> models;
        for (const auto& preset : getNoiseGateFactoryPresets (-1))
            if (preset.name == name)
                models.insert (preset.model);
        EXPECT_EQ (models.size(), 4u) << name;
    }
}

TEST (NoiseGateLimiterFactoryPresets, LimiterCeilingsAndModelPatterns)
{
    // The allowed ceilings are matched as exact floats. A value written with more decimals, such
    // as 91.6667, would not be found and would fail.
    const float ceilings[] = { 100.0f, 91.667f, 83.333f, 75.0f };
    for (const auto& preset : getLimiterFactoryPresets (-1))
        EXPECT_NE (std::find (std::begin (ceilings), std::end (ceilings), *presetValue (preset, "A")), std::end (ceilings))
            << preset.name << " A " << *presetValue (preset, "A");

    // The values fit a scale where 12 dB spans the full 100: -1 dB gives 100 - 100 / 12, or
    // 91.667, and -3 dB gives 100 - 300 / 12, or 75. Model 2 uses the same numbers but puts "Peak"
    // before the name.
    const struct
    {
        int model;
        const char* name;
        float ceiling;
    } namedCeilings[] = {
        { 0, "-1dB", 91.667f }, { 1, "-1dB", 91.667f }, { 2, "Peak -1dB", 91.667f },
        { 0, "-3dB", 75.0f }, { 1, "-3dB", 75.0f }, { 2, "Peak -3dB", 75.0f },
    };
    for (const auto& c : namedCeilings)
        EXPECT_EQ (presetValue (onlyNamed (getLimiterFactoryPresets (c.model), c.name), "A"), c.ceiling) << c.name;

    // The ceiling is the float nearest the written three-decimal value, not eleven twelfths.
    const float minusOneDb = *presetValue (getLimiterFactoryPresets (0)[1], "A");
    EXPECT_EQ (minusOneDb, 91.667f);
    EXPECT_NE (minusOneDb, 1100.0f / 12.0f);

    // With these five keys held at 50, the presets of model 0 can differ in just "A" and "B".
    for (const auto& preset : getLimiterFactoryPresets (0))
        for (const auto* key : { "C", "D", "E", "G", "H" })
            EXPECT_EQ (presetValue (preset, key), 50.0f) << preset.name << key;

    // Stereo link (E) is on in models 1 and 2 except in their unlinked presets; H holds 100 in
    // the clipping models except where the Soft Clip preset turns it off.
    const struct
    {
        int model;
        const char* key;
        const char* exception;
    } heldAt100[] = {
        { 1, "E", "Unlinked" },
        { 2, "E", "Peak Unlinked" },
        { 3, "H", "Clip Unlinked" },
        { 4, "H", nullptr },
    };
    for (const auto& c : heldAt100)
        for (const auto& preset : getLimiterFactoryPresets (c.model))
        {
            // The null test has to come first, because the row for model 4 names no exception and
            // its name must not be compared. In that row all ten presets must hold 100.
            const bool isException = c.exception != nullptr && preset.name == c.exception;
            EXPECT_EQ (presetValue (preset, c.key), isException ? 0.0f : 100.0f) << preset.name << c.key;
        }

    // The loop starts at model 1, so the name index is model - 1. Model 0 is left out because its
    // last preset, like its others, holds five keys at 50 and cannot be at full scale.
    const char* const lastNames[] = { "Maximum", "Peak Maximum", "Clip Maximum", "Extreme" };
    for (int model = 1; model <= 4; ++model)
    {
        // The last preset is copied, since the list it comes from is a temporary that ends with
        // this statement. A reference would dangle.
        const auto last = getLimiterFactoryPresets (model).back();
        EXPECT_EQ (last.name, lastNames[model - 1]);
        for (const auto& pair : last.values)
            EXPECT_EQ (pair.value, 100.0f) << last.name << pair.key;
    }
}

TEST (NoiseGateLimiterFactoryPresets, CompletionMakesThemFullyWet)
{
    // Presets and types are matched by position, so the two arrays must stay in the same order.
    // The models are 1 and 3, not 0, so a completion that reset the model would be noticed.
    const EffectFactoryPreset presets[] = { getLimiterFactoryPresets (1)[1], getNoiseGateFactoryPresets (3).front() };
    const InstrumentEffectType types[] = { InstrumentEffectType::Limiter, InstrumentEffectType::NoiseGate };

    for (int i = 0; i < 2; ++i)
    {
        const auto completed = completeFactoryPreset (types[i], presets[i]);
        EXPECT_EQ (completed.model, presets[i].model);
        // The tables store seven keys, so completion has to add ten more. "Mix" is not among the
        // stored ones, which means the 100 checked next comes from completion.
        ASSERT_EQ (completed.values.size(), 17u);
        EXPECT_EQ (presetValue (completed, "Mix"), 100.0f) << presets[i].name;
        for (const auto* key : { "A", "B", "C", "D", "E", "G", "H" })
            EXPECT_EQ (presetValue (completed, key), presetValue (presets[i], key)) << presets[i].name << key;
    }
}

} // namespace
} // namespace zarvo
