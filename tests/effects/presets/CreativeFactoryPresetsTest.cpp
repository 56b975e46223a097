/*
 * Checks the creative preset table through getCreativeFactoryPresets: which presets an index
 * selects, which keys and mix values they carry, and where names repeat. A negative index must
 * give all sixty presets, 0 to 5 the ten of one model, and larger indexes an empty list. The tests
 * call the getter afresh and share no state, so they can run in any order.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/CreativeFactoryPresets.h"

#include <algorithm>
#include <climits>
#include <map>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

TEST (CreativeFactoryPresets, SelectionByModelWithoutClamping)
{
    const SelectionCase cases[] = {
        { -1, 60, "Harmonic Glass", "Frequency Collapse", blocksOfTen (0, 5) },
        { INT_MIN, 60, "Harmonic Glass", "Frequency Collapse", blocksOfTen (0, 5) },
        { 0, 10, "Harmonic Glass", "Resonant Metamorphosis", { { 0, 10 } } },
        { 5, 10, "Gentle Drift", "Frequency Collapse", { { 5, 10 } } },
        { 6, 0, nullptr, nullptr, {} },
        { INT_MAX, 0, nullptr, nullptr, {} },
    };
    for (const auto& c : cases)
        expectSelection (getCreativeFactoryPresets, c, "Creative");

    expectModelListsAreSlicesOfTheWhole (getCreativeFactoryPresets, 5, "Creative");
    expectResultsAreIndependent (getCreativeFactoryPresets, 5, "Creative");
}

TEST (CreativeFactoryPresets, KeysMixRangeAndEachModelEndsAtItsWettest)
{
    const float wettest[] = { 58.0f, 60.0f, 58.0f, 60.0f, 60.0f, 62.0f };

    for (int model = 0; model <= 5; ++model)
    {
        const auto presets = getCreativeFactoryPresets (model);
        // Zero lies below the permitted mix range of 28 to 62, so the first preset replaces it.
        float highest = 0.0f;
        for (const auto& preset : presets)
        {
            EXPECT_EQ (keySequence (preset), "Mix A B C D E F G H I") << preset.name;
            EXPECT_TRUE (allValuesWhole (preset)) << preset.name;
            const float mix = *presetValue (preset, "Mix");
            EXPECT_GE (mix, 28.0f) << preset.name;
            EXPECT_LE (mix, 62.0f) << preset.name;
            highest = std::max (highest, mix);
        }
        // The last preset is checked as well as the maximum, because the maximum alone would also
        // match if the wettest preset stood earlier in the list.
        EXPECT_EQ (presetValue (presets.back(), "Mix"), wettest[model]) << model;
        EXPECT_EQ (highest, wettest[model]) << model;
    }
}

TEST (CreativeFactoryPresets, NamesAreUniqueButEventBloomAndTheOrbitsDifferOnlyInA)
{
    std::map<std::string, std::vector<int>> modelsByName;
    for (const auto& preset : getCreativeFactoryPresets (-1))
        modelsByName[preset.name.toStdString()].push_back (preset.model);

    for (const auto& [name, models] : modelsByName)
    {
        // A repeat inside one model fails too: two equal names in model 3 would give { 3, 3 }
        // against the expected { 3 }.
        const auto expected = name == "Event Bloom" ? std::vector<int> { 1, 4 } : std::vector<int> { models.front() };
        EXPECT_EQ (models, expected) << name;
    }

    const auto motion = getCreativeFactoryPresets (5);
    auto negative = onlyNamed (motion, "Negative Orbit");
    const auto positive = onlyNamed (motion, "Positive Orbit");
    EXPECT_EQ (presetValue (negative, "A"), 38.0f);
    EXPECT_EQ (presetValue (positive, "A"), 62.0f);
    // Name and A are made equal on the copy, so the final comparison shows whether anything else
    // differs.
    negative.name = positive.name;
    for (auto& pair : negative.values)
        if (pair.key == "A")
            pair.value = 62.0f;
    EXPECT_EQ (negative, positive);
}

} // namespace
} // namespace zarvo
