/*
 * Checks the filter preset table through its one accessor, which takes a model number or a
 * negative index for the whole list. The first test fixes which entries each index selects, the
 * second which keys a preset sets, and the third how mode, slope and envelope values agree with
 * the preset names. The value checks name only the exceptions to a usual value, so a new preset
 * that departs from it has to be added there, in list order.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/FilterFactoryPresets.h"

#include <climits>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

TEST (FilterFactoryPresets, SelectionByModelWithoutClamping)
{
    // Both negative indexes give all 60 entries, while 6, one past the last model, gives none and
    // does not fall back to model 5.
    const SelectionCase cases[] = {
        { -1, 60, "Lowpass", "Extreme Envelope", blocksOfTen (0, 5) },
        { -3, 60, "Lowpass", "Extreme Envelope", blocksOfTen (0, 5) },
        { 0, 10, "Lowpass", "Extreme", { { 0, 10 } } },
        { 4, 10, "Classic Pedal", "Extreme Quack", { { 4, 10 } } },
        { 5, 10, "Classic Auto Wah", "Extreme Envelope", { { 5, 10 } } },
        { 6, 0, nullptr, nullptr, {} },
        { INT_MAX, 0, nullptr, nullptr, {} },
    };
    for (const auto& c : cases)
        expectSelection (getFilterFactoryPresets, c, "Filter");

    expectModelListsAreSlicesOfTheWhole (getFilterFactoryPresets, 5, "Filter");
    expectResultsAreIndependent (getFilterFactoryPresets, 4, "Filter");
}

TEST (FilterFactoryPresets, WahSetsOnlyMixAToEAndTheOthersMixAToI)
{
    for (const auto& preset : getFilterFactoryPresets (-1))
    {
        // Model 4 stops at E. Reading F from it gives no value, which matters for the exception
        // lists below.
        EXPECT_EQ (keySequence (preset), preset.model == 4 ? "Mix A B C D E" : "Mix A B C D E F G H I") << preset.name;
        EXPECT_TRUE (allValuesWhole (preset)) << preset.name;
    }
}

TEST (FilterFactoryPresets, ModeSlopeAndEnvelopeFollowTheirPresetNames)
{
    const auto all = getFilterFactoryPresets (-1);
    // Ten entries for each of four models. Model 4 must stay out: it has no F, so exceptionsTo
    // would report NaN for it, and NaN equals nothing, not even an expected NaN.
    PresetList classic (all.begin(), all.begin() + 40); // models 0 to 3

    EXPECT_EQ (exceptionsTo (all, "Mix", 100.0f),
               (ValueExceptions { { "Soft Funk", 82.0f }, { "Soft Envelope", 88.0f }, { "Slow Bloom", 92.0f } }));

    // C is the mode choice (0 low, 50 band, 100 high), E the slope (0 is 12 dB), F the envelope.
    EXPECT_EQ (exceptionsTo (classic, "C", 0.0f),
               (ValueExceptions { { "Bandpass", 50.0f }, { "Highpass", 100.0f }, { "Morph BP", 38.0f },
                                  { "Band", 50.0f }, { "High", 100.0f }, { "Band", 50.0f }, { "High", 100.0f },
                                  { "Band", 50.0f }, { "High", 100.0f } }));
    EXPECT_EQ (exceptionsTo (classic, "E", 100.0f),
               (ValueExceptions { { "Bandpass", 0.0f }, { "12dB", 0.0f }, { "12dB", 0.0f }, { "12dB", 0.0f }, { "12dB", 0.0f } }));
    // The up and down values lie evenly around 50: 82 and 18 are 32 away, 85 and 15 are 35 away.
    EXPECT_EQ (exceptionsTo (classic, "F", 50.0f),
               (ValueExceptions { { "Auto Up", 82.0f }, { "Auto Down", 18.0f }, { "Extreme", 100.0f },
                                  { "Auto", 82.0f }, { "Extreme", 100.0f },
                                  { "Auto Up", 85.0f }, { "Auto Down", 15.0f }, { "Extreme", 100.0f },
                                  { "Auto", 82.0f }, { "Extreme", 100.0f } }));
    EXPECT_EQ (exceptionsTo (getFilterFactoryPresets (5), "E", 100.0f),
               (ValueExceptions { { "Down Sweep", 0.0f }, { "Dark Down", 0.0f } }));

    for (int model = 0; model <= 3; ++model)
    {
        // The last entry of each list, which the name check below confirms before its values are
        // read.
        const auto extreme = getFilterFactoryPresets (model).back();
        EXPECT_EQ (extreme.name, "Extreme");
        for (const auto* key : { "B", "D", "E", "F", "H", "I" })
            EXPECT_EQ (presetValue (extreme, key), 100.0f) << model << key;
        for (const auto* key : { "C", "G" })
            EXPECT_EQ (presetValue (extreme, key), 0.0f) << model << key;
    }

    std::vector<std::pair<std::size_t, int>> twelveDb;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name == "12dB")
            twelveDb.emplace_back (i, all[i].model);
    // The name occurs once in each of the four models, so position and model are checked together:
    // 14 is the fifth entry of model 1 (10 + 4).
    EXPECT_EQ (twelveDb, (std::vector<std::pair<std::size_t, int>> { { 7, 0 }, { 14, 1 }, { 26, 2 }, { 36, 3 } }));
    // Searches one model's list, since the same name in the whole list would match four times.
    EXPECT_EQ (onlyNamed (getFilterFactoryPresets (1), "12dB"), all[14]);
}

} // namespace
} // namespace zarvo
