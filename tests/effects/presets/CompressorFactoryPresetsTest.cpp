/*
 * Checks the compressor's factory preset table and how a preset is completed before use. The table
 * is 50 entries in five blocks of ten, and the block number is carried in F and not in the model
 * field. The first test covers which entries an index selects, the second the content of the
 * blocks, and the third follows one preset from each of the first two blocks through
 * completeFactoryPreset, which brings both to model 0 with F at 0.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/CompressorFactoryPresets.h"
#include "effects/presets/FactoryPresetCompletion.h"

#include <climits>
#include <tuple>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

TEST (CompressorFactoryPresets, NegativeGivesAllAndAnyOtherIndexAClampedBlockOfAnyModelEntries)
{
    // A row holds the index, the number of entries, the first and last names and the runs of model
    // and count. An index above 4 is held at 4, and INT_MAX also shows that the clamp comes before
    // any multiplication by the block size, which would overflow.
    const SelectionCase cases[] = {
        { -1, 50, "Gentle", "Heavy", { { -1, 50 } } },
        { INT_MIN, 50, "Gentle", "Heavy", { { -1, 50 } } },
        { 0, 10, "Gentle", "Heavy", { { -1, 10 } } },
        { 2, 10, "Gentle", "Extreme", { { -1, 10 } } },
        { 4, 10, "Gentle", "Heavy", { { -1, 10 } } },
        { 5, 10, "Gentle", "Heavy", { { -1, 10 } } },
        { 1000, 10, "Gentle", "Heavy", { { -1, 10 } } },
        { INT_MAX, 10, "Gentle", "Heavy", { { -1, 10 } } },
    };
    for (const auto& c : cases)
        expectSelection (getCompressorFactoryPresets, c, "Compressor");

    // Blocks 0 and 4 share their first and last names; only the content tells them apart.
    const auto all = getCompressorFactoryPresets (-1);
    // Block 4 is entries 40 to 49, the tail of the whole list.
    const PresetList lastBlock (all.begin() + 40, all.end());
    for (const int index : { 4, 5, 1000, INT_MAX })
        EXPECT_EQ (getCompressorFactoryPresets (index), lastBlock) << index;
    expectModelListsAreSlicesOfTheWhole (getCompressorFactoryPresets, 4, "Compressor");

    expectResultsAreIndependent (getCompressorFactoryPresets, -1, "Compressor");
    expectResultsAreIndependent (getCompressorFactoryPresets, INT_MAX, "Compressor");
}

TEST (CompressorFactoryPresets, EveryBlockCarriesItsModelInFAndHasOneParallelPreset)
{
    const auto all = getCompressorFactoryPresets (-1);
    ASSERT_EQ (all.size(), 50u);

    // Exceptions are collected and compared as one list, so an extra preset below full Mix fails
    // just as a missing one does.
    std::vector<std::tuple<std::size_t, std::string, float>> notFullyWet;
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        const auto& preset = all[i];
        const int block = (int) i / 10;
        EXPECT_EQ (keySequence (preset), "Mix A B C D E F G H I") << i;
        EXPECT_TRUE (allValuesWhole (preset)) << i;
        // The five blocks give F = 0, 25, 50, 75 and 100. Adding or moving a block changes these
        // values for the presets after it.
        EXPECT_EQ (presetValue (preset, "F"), 25.0f * (float) block) << i;

        if (presetValue (preset, "Mix") != 100.0f)
            notFullyWet.emplace_back (i, preset.name.toStdString(), *presetValue (preset, "Mix"));

        if (block == 0)
        {
            // In the first block these three letters rest at the middle of their range.
            for (const auto* key : { "G", "H", "I" })
                EXPECT_EQ (presetValue (preset, key), 50.0f) << i << key;
        }
    }

    // The parallel preset sits at position 8 of its block, so the indices are 10 apart.
    const std::vector<std::tuple<std::size_t, std::string, float>> expectedParallel {
        { 8, "Parallel", 55.0f }, { 18, "Parallel", 52.0f }, { 28, "Parallel Smash", 48.0f },
        { 38, "Parallel", 58.0f }, { 48, "Parallel", 58.0f },
    };
    EXPECT_EQ (notFullyWet, expectedParallel);

    // Names repeat across blocks: every block opens with "Gentle" and has one "Bass".
    for (int block = 0; block < 5; ++block)
    {
        const PresetList presets (all.begin() + 10 * block, all.begin() + 10 * block + 10);
        EXPECT_EQ (presets.front().name, "Gentle") << block;
        EXPECT_EQ (onlyNamed (presets, "Bass").name, "Bass") << block;
    }
}

TEST (CompressorFactoryPresets, CompletionAlwaysEndsInTheFirstBlockWithFZero)
{
    const auto first = getCompressorFactoryPresets (0).front();  // "Gentle", "Digital / Modern"
    const auto second = getCompressorFactoryPresets (1).front(); // "Gentle", "VCA"

    const auto keptAsIs = completeFactoryPreset (InstrumentEffectType::Compressor, first);
    EXPECT_EQ (keptAsIs.model, 0);
    // The count is Mix plus the sixteen letters A to P. The table stores ten of these keys, so
    // completion adds the other seven.
    ASSERT_EQ (keptAsIs.values.size(), 17u);
    for (const auto* key : { "Mix", "A", "B", "C", "D", "E", "G", "H", "I" })
        EXPECT_EQ (presetValue (keptAsIs, key), presetValue (first, key)) << key;
    EXPECT_EQ (presetValue (keptAsIs, "F"), 0.0f);

    // A VCA preset reaches the slot as the first-block settings that sound like it.
    const auto converted = completeFactoryPreset (InstrumentEffectType::Compressor, second);
    // The input had model -1 and F at 25; both end at 0, so the difference between the blocks has
    // to survive in A to E.
    EXPECT_EQ (converted.model, 0);
    EXPECT_EQ (presetValue (converted, "Mix"), 100.0f);
    EXPECT_EQ (presetValue (converted, "F"), 0.0f);
    const std::pair<const char*, float> expected[] = {
        { "A", 20.2667f }, { "B", 54.2444f }, { "C", 33.0465f }, { "D", 84.0f }, { "E", 28.5f },
    };
    // The expected values are rounded to four decimals, hence the tolerance.
    for (const auto& [key, value] : expected)
        EXPECT_NEAR (*presetValue (converted, key), value, 1.0e-3f) << key;
}

} // namespace
} // namespace zarvo
