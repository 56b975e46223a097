/*
 * Checks the utility effect's factory preset table, where ten presets belong to each of the
 * algorithms 0 to 8. The tests fetch lists by algorithm number and compare counts, names, keys and
 * exact values, partly by position and partly by deriving the expected value from the preset's
 * name. The last test passes single presets through the completion step, which supplies the Mix
 * that algorithms 0 to 5 leave out. Each test fetches its own lists, so they can run in any order.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/UtilityFactoryPresets.h"

#include <climits>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

TEST (UtilityFactoryPresets, SelectionByAlgorithmWithoutClamping)
{
    // Any negative number selects the whole table, 9 algorithms times 10 presets = 90. Numbers
    // from 9 up must give an empty list, not fall back to algorithm 8.
    const SelectionCase cases[] = {
        { -1, 90, "Mono", "Opposed Four Stage", blocksOfTen (0, 8) },
        { INT_MIN, 90, "Mono", "Opposed Four Stage", blocksOfTen (0, 8) },
        { 0, 10, "Mono", "Maximum", { { 0, 10 } } },
        { 6, 10, "Normal", "Both -3dB", { { 6, 10 } } },
        { 8, 10, "Left Subtle", "Opposed Four Stage", { { 8, 10 } } },
        { 9, 0, nullptr, nullptr, {} },
        { 12, 0, nullptr, nullptr, {} },
        { 100, 0, nullptr, nullptr, {} },
        { INT_MAX, 0, nullptr, nullptr, {} },
    };
    for (const auto& c : cases)
        expectSelection (getUtilityFactoryPresets, c, "Utility");

    EXPECT_EQ (getUtilityFactoryPresets (-1).front(), EffectFactoryPreset ("Mono", 0, { { "A", 0 } }));

    expectModelListsAreSlicesOfTheWhole (getUtilityFactoryPresets, 8, "Utility");
    expectResultsAreIndependent (getUtilityFactoryPresets, 0, "Utility");
}

TEST (UtilityFactoryPresets, OnlyTheLastThreeAlgorithmsSetMix)
{
    // Indexed by preset.model, so a further algorithm needs its own entry here before its presets
    // reach the loop. Order counts as well as presence: where Mix is set, it comes ahead of A.
    const char* const keysByAlgorithm[] = {
        "A", "A B C D E", "A B C D E", "A B C D E", "A B C D", "A B C", "Mix A B", "Mix A B C D", "Mix A B C D",
    };
    for (const auto& preset : getUtilityFactoryPresets (-1))
        EXPECT_EQ (keySequence (preset), keysByAlgorithm[preset.model]) << preset.model << " " << preset.name;
}

// The value a preset's name selects: the first table entry whose text the name contains.
float steppedValue (const juce::String& name, std::initializer_list<std::pair<const char*, float>> steps)
{
    // The first match wins, so a text that is part of another one must come after it in the table.
    for (const auto& [text, value] : steps)
        if (name.contains (text))
            return value;
    // ADD_FAILURE doesn't stop the test; the -1 matches no step in these tables, so the caller's
    // comparison fails too.
    ADD_FAILURE() << "no step for " << name;
    return -1.0f;
}

TEST (UtilityFactoryPresets, SteppedChoicesUseTheirWrittenPrecision)
{
    // Step i is i * 100 / 6 rounded to three decimals: step 4 is 66.6667, written 66.667. The
    // comparison is exact, so 66.67 would fail.
    const float channelSteps[] = { 0.0f, 16.667f, 33.333f, 50.0f, 66.667f, 83.333f, 100.0f };
    const auto channel = getUtilityFactoryPresets (5);
    EXPECT_EQ (channel[0].name, "Stereo");
    EXPECT_EQ (channel[6].name, "Swap");
    for (std::size_t i = 0; i < std::size (channelSteps); ++i)
        EXPECT_EQ (presetValue (channel[i], "A"), channelSteps[i]) << channel[i].name;

    // Three-decimal sixths, not fractions of 100.
    EXPECT_NE (*presetValue (channel[1], "A"), 100.0f / 6.0f);

    // A moves 12.5 for every 6 dB around unity at 50: -12 dB gives 50 - 25 = 25, +6 dB gives 62.5.
    const struct
    {
        const char* name;
        float a;
    } gains[] = { { "Unity", 50.0f }, { "-12 dB", 25.0f }, { "-6 dB", 37.5f }, { "+6 dB", 62.5f }, { "+12 dB", 75.0f } };
    const auto gain = getUtilityFactoryPresets (4);
    for (std::size_t i = 0; i < std::size (gains); ++i)
    {
        EXPECT_EQ (gain[i].name, gains[i].name);
        // Comparing the whole list also catches an added key, such as a Mix, or a changed order.
        EXPECT_EQ (gain[i].values, (std::vector<EffectPresetValue> { { "A", gains[i].a }, { "B", 50 }, { "C", 50 }, { "D", 50 } }));
    }

    // Whole numbers here, 33 and 67, unlike the three-decimal steps of the channel choices.
    const float decorrelatorStages[] = { 0.0f, 0.0f, 33.0f, 67.0f, 100.0f };
    const auto decorrelator = getUtilityFactoryPresets (2);
    for (std::size_t i = 0; i < std::size (decorrelatorStages); ++i)
        EXPECT_EQ (presetValue (decorrelator[i], "C"), decorrelatorStages[i]) << decorrelator[i].name;
    EXPECT_EQ (decorrelator[4].name, "Four Stage");

    for (const auto& preset : getUtilityFactoryPresets (6))
    {
        SCOPED_TRACE (preset.name);
        // For example, "Both -3dB" must have A 100, B 37.5 and Mix 100, while "Left Parallel" has
        // A 33.333, B 50 and Mix 50.
        EXPECT_EQ (presetValue (preset, "A"), steppedValue (preset.name, { { "Normal", 0.0f }, { "Left", 33.333f }, { "Right", 66.667f }, { "Both", 100.0f } }));
        EXPECT_EQ (presetValue (preset, "B"), preset.name.endsWith ("-3dB") ? 37.5f : 50.0f);
        EXPECT_EQ (presetValue (preset, "Mix"), preset.name.contains ("Parallel") ? 50.0f : 100.0f);
    }

    for (const auto& preset : getUtilityFactoryPresets (7))
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (presetValue (preset, "A"), steppedValue (preset.name, { { "Left", 0.0f }, { "Right", 100.0f } }));
        // "0.1ms" has to stand before "1ms", which it contains; the other way round, a 0.1ms
        // preset would be expected at 20 instead of 2.
        EXPECT_EQ (presetValue (preset, "B"), steppedValue (preset.name, { { "Sample", 0.0f }, { "0.1ms", 2.0f }, { "0.5ms", 10.0f }, { "1ms", 20.0f } }));
        EXPECT_EQ (presetValue (preset, "Mix"), 100.0f);
        EXPECT_EQ (presetValue (preset, "D"), 50.0f);
    }

    for (const auto& preset : getUtilityFactoryPresets (8))
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (presetValue (preset, "B"), steppedValue (preset.name, { { "Left", 0.0f }, { "Right", 33.333f }, { "Both", 66.667f }, { "Opposed", 100.0f } }));
        // Strong is 67, not 66.667, although Medium is 33.333; B above does use 66.667 for Both.
        EXPECT_EQ (presetValue (preset, "C"), steppedValue (preset.name, { { "Subtle", 0.0f }, { "Medium", 33.333f }, { "Strong", 67.0f }, { "Four Stage", 100.0f } }));
        EXPECT_EQ (presetValue (preset, "Mix"), 100.0f);
        EXPECT_EQ (presetValue (preset, "D"), 50.0f);
    }
}

TEST (UtilityFactoryPresets, CompletionMakesPresetsWithoutMixFullyWet)
{
    // The first three rows have no Mix in the table and must gain 100; the last shows that
    // completion keeps a Mix already there.
    const struct
    {
        InstrumentEffectType type;
        int algorithm;
        const char* name;
        float mix;
    } cases[] = {
        { InstrumentEffectType::StereoWidth, 0, "Mono", 100.0f },
        { InstrumentEffectType::GainTrim, 4, "-12 dB", 100.0f },
        { InstrumentEffectType::StereoMono, 5, "Swap", 100.0f },
        { InstrumentEffectType::PhasePolarity, 6, "Left Parallel", 50.0f }, // sets its own Mix
    };
    for (const auto& c : cases)
    {
        const auto completed = completeFactoryPreset (c.type, onlyNamed (getUtilityFactoryPresets (c.algorithm), c.name));
        EXPECT_EQ (presetValue (completed, "Mix"), c.mix) << c.name;
        EXPECT_EQ (completed.model, c.algorithm) << c.name;
    }
}

} // namespace
} // namespace zarvo
