/*
 * Checks the lo-fi preset table, which holds ten presets for each of ten algorithms. The tests go
 * from selection by index, through the keys each algorithm sets, to the values: bit depth is
 * computed from the preset name, and the other nine algorithms must end with a parallel and a
 * maximum preset. Keys a preset leaves out must stay absent here, because completion fills them
 * later.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/LoFiFactoryPresets.h"

#include <climits>
#include <cmath>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

TEST (LoFiFactoryPresets, SelectionByAlgorithmWithoutClamping)
{
    // Index 10 is one past the last algorithm and gives an empty list, while negative indexes give
    // all 100 entries.
    const SelectionCase cases[] = {
        { -1, 100, "Clean", "Maximum", blocksOfTen (0, 9) },
        { INT_MIN, 100, "Clean", "Maximum", blocksOfTen (0, 9) },
        { 0, 10, "Clean", "1 Bit", { { 0, 10 } } },
        { 2, 10, "Gentle", "Maximum", { { 2, 10 } } },
        { 9, 10, "Rare", "Maximum", { { 9, 10 } } },
        { 10, 0, nullptr, nullptr, {} },
        { INT_MAX, 0, nullptr, nullptr, {} },
    };
    for (const auto& c : cases)
        expectSelection (getLoFiFactoryPresets, c, "Lo-fi");

    // Compares a whole entry, so an added key would fail even with the right Mix and A.
    EXPECT_EQ (getLoFiFactoryPresets (-1).front(), EffectFactoryPreset ("Clean", 0, { { "Mix", 100 }, { "A", 0 } }));

    expectModelListsAreSlicesOfTheWhole (getLoFiFactoryPresets, 9, "Lo-fi");
    expectResultsAreIndependent (getLoFiFactoryPresets, 9, "Lo-fi");
}

TEST (LoFiFactoryPresets, EachAlgorithmSetsOnlyItsCaptionedControls)
{
    // Indexed by the preset's model, so it needs one entry for each of the algorithms 0 to 9.
    const char* const keysByAlgorithm[] = {
        "Mix A",
        "Mix A B C D E F",
        "Mix A B C D E F G", "Mix A B C D E F G", "Mix A B C D E F G",
        "Mix A B C D E F G H", "Mix A B C D E F G H", "Mix A B C D E F G H", "Mix A B C D E F G H", "Mix A B C D E F G H",
    };
    for (const auto& preset : getLoFiFactoryPresets (-1))
    {
        EXPECT_EQ (keySequence (preset), keysByAlgorithm[preset.model]) << preset.model << " " << preset.name;
        EXPECT_TRUE (allValuesWhole (preset)) << preset.name;
    }

    // Unset is absent, not zero, so completion can fill the type's default.
    EXPECT_FALSE (presetValue (getLoFiFactoryPresets (0)[4], "B").has_value());
    EXPECT_FALSE (presetValue (getLoFiFactoryPresets (1)[4], "G").has_value());
}

TEST (LoFiFactoryPresets, BitDepthPresetsFollowTheirNames)
{
    for (const auto& preset : getLoFiFactoryPresets (0))
    {
        EXPECT_EQ (presetValue (preset, "Mix"), 100.0f) << preset.name;
        // getIntValue reads the number at the start of the name, so "1 Bit" gives 1. "Clean" has
        // no digits and needs its 16 written out.
        const int bits = preset.name == "Clean" ? 16 : preset.name.getIntValue();
        // Maps 16 bits to 0 and 1 bit to 15 * 100 / 15 = 100. Steps between are rounded, as the
        // table holds whole numbers: 8 bits would be 53.3 and become 53.
        EXPECT_EQ (presetValue (preset, "A"), std::round ((float) (16 - bits) * 100.0f / 15.0f)) << preset.name;
    }
}

TEST (LoFiFactoryPresets, EveryAlgorithmEndsWithParallelAndMaximum)
{
    // The key the Maximum preset keeps at 0 where full scale would silence or invert the effect.
    const char* const keptAtZero[] = { nullptr, nullptr, nullptr, "D", "E", nullptr, "H", nullptr, "G", nullptr };

    // Starts at 1 because algorithm 0 has no F and ends with "1 Bit".
    for (int model = 1; model <= 9; ++model)
    {
        const auto presets = getLoFiFactoryPresets (model);
        SCOPED_TRACE ("algorithm " + std::to_string (model));
        ASSERT_EQ (presets.size(), 10u);

        EXPECT_EQ (exceptionsTo (presets, "F", 50.0f), ValueExceptions {});
        const float parallelMix = (model == 3 || model == 5) ? 55.0f : 58.0f;
        EXPECT_EQ (exceptionsTo (presets, "Mix", 100.0f), (ValueExceptions { { "Parallel", parallelMix } }));
        EXPECT_EQ (presets[8].name, "Parallel");

        const auto& maximum = presets[9];
        EXPECT_EQ (maximum.name, model == 6 ? "Noise Maximum" : "Maximum");
        for (const auto& pair : maximum.values)
        {
            // F comes first and stays at 50 in every algorithm. For algorithm 4, E is then
            // expected at 0 and all other keys at 100. The null test guards the comparison for
            // algorithms that keep no key at zero.
            const float expected = pair.key == "F" ? 50.0f : (keptAtZero[model] != nullptr && pair.key == keptAtZero[model]) ? 0.0f : 100.0f;
            EXPECT_EQ (pair.value, expected) << pair.key;
        }
    }
}

} // namespace
} // namespace zarvo
