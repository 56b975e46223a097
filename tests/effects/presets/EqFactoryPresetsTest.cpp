/*
 * Checks the EQ preset table, whose index is an algorithm from 0 to 7 with ten presets each. A
 * negative index must give all 80 presets and an index of 8 or more an empty list. After
 * selection, the tests look at the table by column: which keys an algorithm sets, which presets
 * depart from a key's usual value, and what the first two algorithms have in common. Changing such
 * a value in the table therefore also means changing the matching row here.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/EqFactoryPresets.h"

#include <climits>
#include <set>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

TEST (EqFactoryPresets, SelectionByAlgorithmWithoutClamping)
{
    const SelectionCase cases[] = {
        { -1, 80, "Flat", "Extreme", blocksOfTen (0, 7) },
        { INT_MIN, 80, "Flat", "Extreme", blocksOfTen (0, 7) },
        { 0, 10, "Flat", "Extreme", { { 0, 10 } } },
        { 5, 10, "Flat", "Extreme", { { 5, 10 } } },
        { 7, 10, "Neutral", "Extreme", { { 7, 10 } } },
        { 8, 0, nullptr, nullptr, {} },
        { INT_MAX, 0, nullptr, nullptr, {} },
    };
    for (const auto& c : cases)
        expectSelection (getEqFactoryPresets, c, "EQ");

    expectModelListsAreSlicesOfTheWhole (getEqFactoryPresets, 7, "EQ");
    expectResultsAreIndependent (getEqFactoryPresets, 1, "EQ");

    // Baxandall is the second device of its type but algorithm 5 of the family.
    const EffectFactoryPreset baxandallFlat ("Flat", 5,
                                             { { "Mix", 100 }, { "A", 50 }, { "B", 40 }, { "C", 50 }, { "D", 60 }, { "E", 50 },
                                               { "F", 50 }, { "G", 50 }, { "H", 0 }, { "I", 50 } });
    EXPECT_EQ (getEqFactoryPresets (5).front(), baxandallFlat);
}

TEST (EqFactoryPresets, EachAlgorithmSetsMixThenItsOwnLetters)
{
    // Indexed by the preset's model number, so the entries must stay in algorithm order. Keys are
    // compared as one text, which makes a missing, extra or misplaced key fail alike.
    const char* const keysByAlgorithm[] = {
        "Mix A B C D E F G H I J K L M N O P",
        "Mix A B C D E F G H I J K L M N O P",
        "Mix A B C D E F G H I J K L M",
        "Mix A B C D E F G H I J K L M N",
        "Mix A B C D E F G H I J",
        "Mix A B C D E F G H I",
        "Mix A B C D E F",
        "Mix A B C D E F G H I",
    };
    for (const auto& preset : getEqFactoryPresets (-1))
    {
        EXPECT_EQ (keySequence (preset), keysByAlgorithm[preset.model]) << preset.model << " " << preset.name;
        EXPECT_TRUE (allValuesWhole (preset)) << preset.name;
    }
}

// Algorithms 0 and 1 must agree in everything but the model number. The loop first checks that
// number on its own and then sets it to 0, so that the complete lists can be compared.
TEST (EqFactoryPresets, BothParametricAlgorithmsShareOneTable)
{
    const auto minimumPhase = getEqFactoryPresets (0);
    auto linearPhase = getEqFactoryPresets (1);
    // Without this check, two empty lists would compare equal and the loop would test nothing.
    ASSERT_EQ (linearPhase.size(), 10u);
    for (auto& preset : linearPhase)
    {
        EXPECT_EQ (preset.model, 1);
        preset.model = 0;
    }
    EXPECT_EQ (linearPhase, minimumPhase);
}

TEST (EqFactoryPresets, ColumnPatternsHoldInEveryAlgorithm)
{
    const auto all = getEqFactoryPresets (-1);
    // A set counts each model once, however many presets share the name. A size of 7 therefore
    // means that one of the eight algorithms has no "Warm" preset.
    std::set<int> warm;
    for (const auto& preset : all)
        if (preset.name == "Warm")
            warm.insert (preset.model);
    EXPECT_EQ (warm.size(), 7u);

    for (int model = 0; model <= 7; ++model)
    {
        const auto presets = getEqFactoryPresets (model);
        // Only algorithms 4 and 7 are expected to have a blended preset. For the others the list
        // is empty, so a mix other than 100 fails.
        const ValueExceptions blended = (model == 4 || model == 7) ? ValueExceptions { { "Parallel", 58.0f } } : ValueExceptions {};
        EXPECT_EQ (exceptionsTo (presets, "Mix", 100.0f), blended) << model;
        EXPECT_EQ (presets.back().name, "Extreme") << model;
    }

    // Each row describes one column: the value presets usually have for a key and the presets that
    // differ. Key O of algorithm 0, for example, is 100 except in "Telephone" at 76 and "Extreme"
    // at 90. An empty exception list requires the usual value in all ten presets.
    const struct
    {
        int model;
        const char* key;
        float usual;
        ValueExceptions exceptions;
    } cases[] = {
        { 0, "M", 0.0f, { { "Bass Focus", 3.0f }, { "Telephone", 28.0f }, { "Tight Low", 8.0f }, { "Extreme", 12.0f } } },
        { 1, "M", 0.0f, { { "Bass Focus", 3.0f }, { "Telephone", 28.0f }, { "Tight Low", 8.0f }, { "Extreme", 12.0f } } },
        { 0, "N", 0.0f, { { "Telephone", 50.0f }, { "Extreme", 50.0f } } },
        { 0, "O", 100.0f, { { "Telephone", 76.0f }, { "Extreme", 90.0f } } },
        { 0, "P", 0.0f, { { "Telephone", 50.0f }, { "Extreme", 50.0f } } },
        { 1, "O", 100.0f, { { "Telephone", 76.0f }, { "Extreme", 90.0f } } },
        { 2, "M", 50.0f, {} },
        { 3, "M", 50.0f, {} },
        { 3, "L", 0.0f, { { "Presence Lift", 100.0f }, { "Low Lift", 100.0f }, { "Below Boost", 100.0f } } },
        { 6, "E", 0.0f, { { "Driven", 72.0f }, { "Extreme", 100.0f } } },
        // "Driven" alone trims its output stage.
        { 4, "J", 50.0f, { { "Driven", 48.0f } } },
        { 5, "I", 50.0f, { { "Driven", 48.0f } } },
        { 6, "F", 50.0f, { { "Driven", 48.0f } } },
        { 7, "H", 50.0f, { { "Driven", 48.0f } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (exceptionsTo (getEqFactoryPresets (c.model), c.key, c.usual), c.exceptions) << c.model << c.key;

    const auto graphicFlat = getEqFactoryPresets (2).front();
    // The values below are expected of this preset only, so another preset in first place stops
    // the test here.
    ASSERT_EQ (graphicFlat.name, "Flat");
    // Starts at 1 to skip Mix, which is 100 in this algorithm. The remaining thirteen keys, A to
    // M, must all be at 50.
    for (std::size_t i = 1; i < graphicFlat.values.size(); ++i)
        EXPECT_EQ (graphicFlat.values[i].value, 50.0f) << graphicFlat.values[i].key;
}

} // namespace
} // namespace zarvo
