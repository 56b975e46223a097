/*
 * Checks the rotary speaker, ring modulator, tremolo and vibrato preset lists, each read through a
 * function that takes a model index. Case tables fix the size, end names and keys of each list,
 * and column rules fix one value across a list together with its named exceptions. Further tests
 * cover the spacing of shape values, the exact floats of fractional choices and the repetition of
 * names. The last test passes stored presets to completeFactoryPreset and checks which values are
 * kept, filled in or cleared.
 */
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/RotarySpeakerRingModFactoryPresets.h"
#include "effects/presets/TremoloVibratoFactoryPresets.h"
#include "effects/presets/PresetTableTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// Fifteen keys without Mix or P, so completion has to supply both.
constexpr const char* tremoloSteppedKeys = "A B C D E F G H I J K L M N O";
// No Mix here either, unlike vibrato model 0, which sets it.
constexpr const char* vibratoVariantKeys = "A B C D E F G H";

TEST (ModulationFactoryPresets, EachModelHasItsOwnListAndEveryOtherIndexIsEmpty)
{
    // A negative index gives an empty list here, unlike the filter and lo-fi tables, where it
    // gives all models. The index after the last model is empty too: 2 for the rotary speaker, 1
    // for the ring modulator, 4 for tremolo and vibrato.
    const PresetListCase cases[] = {
        { getRotarySpeakerFactoryPresets, -1, 0, "", "", "" },
        { getRotarySpeakerFactoryPresets, INT_MIN, 0, "", "", "" },
        { getRotarySpeakerFactoryPresets, 0, 10, "Chorale", "Full", "Mix A B C" },
        { getRotarySpeakerFactoryPresets, 1, 10, "Gentle", "Extreme", "A B C D E" },
        { getRotarySpeakerFactoryPresets, 2, 0, "", "", "" },
        { getRotarySpeakerFactoryPresets, INT_MAX, 0, "", "", "" },
        { getRingModFactoryPresets, -1, 0, "", "", "" },
        { getRingModFactoryPresets, 0, 10, "Soft Bell", "Driven", "Mix A B C D E F" },
        { getRingModFactoryPresets, 1, 0, "", "", "" },
        { getTremoloFactoryPresets, -1, 0, "", "", "" },
        { getTremoloFactoryPresets, 0, 10, "Sine", "Hard Chop", "Mix A B C D E F" },
        { getTremoloFactoryPresets, 1, 10, "Gentle", "Extreme", tremoloSteppedKeys },
        { getTremoloFactoryPresets, 2, 10, "Soft", "Swell", tremoloSteppedKeys },
        { getTremoloFactoryPresets, 3, 10, "Pulse", "Complex", tremoloSteppedKeys },
        { getTremoloFactoryPresets, 4, 0, "", "", "" },
        { getVibratoFactoryPresets, -1, 0, "", "", "" },
        { getVibratoFactoryPresets, INT_MIN, 0, "", "", "" },
        { getVibratoFactoryPresets, 0, 10, "Gentle", "Extreme", "Mix A B C D E F G" },
        { getVibratoFactoryPresets, 1, 10, "Gentle", "Broken", vibratoVariantKeys },
        { getVibratoFactoryPresets, 2, 10, "Gentle", "Maximum", vibratoVariantKeys },
        { getVibratoFactoryPresets, 3, 10, "Gentle", "Maximum", vibratoVariantKeys },
        { getVibratoFactoryPresets, 4, 0, "", "", "" },
    };

    for (const auto& c : cases)
        expectPresetListCase (c);
}

TEST (ModulationFactoryPresets, ColumnsHoldTheirStatedValues)
{
    // Each rule names a list, its key or keys, the usual value and then the presets that differ.
    // For the ring modulator's C that means 0 everywhere except "Triangle" and "Ratio High" at 50
    // and "Square" and "Driven" at 100. A new preset with another value needs an entry in its
    // rule.
    const ColumnRule rules[] = {
        { "Dual Rotor algorithm", getRotarySpeakerFactoryPresets, 0, "C", 0.0f },
        { "Single Rotor algorithm", getRotarySpeakerFactoryPresets, 1, "C", 16.6667f },
        { "Ring Mod algorithm", getRingModFactoryPresets, 0, "F", 0.0f },
        { "Ring Mod wave", getRingModFactoryPresets, 0, "C", 0.0f,
          { { "Triangle", 50.0f }, { "Ratio High", 50.0f }, { "Square", 100.0f }, { "Driven", 100.0f } } },
        { "Ring Mod mode", getRingModFactoryPresets, 0, "E", 0.0f, { { "Ratio Low", 100.0f }, { "Ratio High", 100.0f } } },
        { "Tremolo Classic algorithm", getTremoloFactoryPresets, 0, "F", 0.0f },
        { "Tremolo Harmonic algorithm", getTremoloFactoryPresets, 1, "F", 16.6667f },
        { "Tremolo Optical algorithm", getTremoloFactoryPresets, 2, "F", 50.0f },
        { "Tremolo Pattern algorithm", getTremoloFactoryPresets, 3, "F", 83.3333f },
        { "Tremolo Classic rate mode", getTremoloFactoryPresets, 0, "E", 0.0f, { { "Sync", 100.0f } } },
        { "Tremolo Classic stereo", getTremoloFactoryPresets, 0, "C", 0.0f, { { "Stereo Hint", 18.0f } } },
        { "Tremolo Harmonic unused steps", getTremoloFactoryPresets, 1, "J K L M N O", 50.0f },
        { "Tremolo Optical unused steps", getTremoloFactoryPresets, 2, "J K L M N O", 50.0f },
        { "Tremolo Pattern shape", getTremoloFactoryPresets, 3, "D", 0.0f },
        { "Tremolo Pattern synced", getTremoloFactoryPresets, 3, "E", 100.0f },
        { "Tremolo Pattern rate", getTremoloFactoryPresets, 3, "A", 55.0f, { { "Gate", 72.0f }, { "Complex", 62.0f } } },
        { "Tremolo Pattern first step", getTremoloFactoryPresets, 3, "I", 100.0f, { { "Rise", 0.0f } } },
        { "Vibrato Classic algorithm", getVibratoFactoryPresets, 0, "F", 0.0f },
        { "Vibrato Tape algorithm", getVibratoFactoryPresets, 1, "F", 16.6667f },
        { "Vibrato BBD algorithm", getVibratoFactoryPresets, 2, "F", 33.3333f },
        { "Vibrato Warped algorithm", getVibratoFactoryPresets, 3, "F", 100.0f },
        { "Vibrato Classic fully wet", getVibratoFactoryPresets, 0, "Mix", 100.0f },
        { "Vibrato Classic rate mode", getVibratoFactoryPresets, 0, "E", 0.0f, { { "Sync", 100.0f } } },
        { "Vibrato Tape rate mode", getVibratoFactoryPresets, 1, "E", 0.0f, { { "Sync", 100.0f } } },
        { "Vibrato BBD rate mode", getVibratoFactoryPresets, 2, "E", 0.0f, { { "Sync", 100.0f } } },
        { "Vibrato Warped rate mode", getVibratoFactoryPresets, 3, "E", 0.0f, { { "Sync", 100.0f } } },
    };

    for (const auto& rule : rules)
        expectColumnRule (rule);
}

TEST (ModulationFactoryPresets, ShapeChoicesSitOnTheirSteps)
{
    // Tremolo Classic walks the five shapes in its first five presets.
    const auto classic = getTremoloFactoryPresets (0);
    // Five choices spread over 0 to 100 lie 25 apart, so preset i holds 25 * i.
    const float shapes[] = { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f };
    for (size_t i = 0; i < std::size (shapes); ++i)
        EXPECT_EQ (presetValue (classic[i], "D"), shapes[i]) << classic[i].name;

    // Vibrato shapes are whole percentages in every model, never thirds.
    for (int model = 0; model < 4; ++model)
        for (const auto& preset : getVibratoFactoryPresets (model))
        {
            // Dereferencing an empty optional is undefined, so this relies on every vibrato list
            // setting D, as the key lists in the first test require.
            const auto shape = *presetValue (preset, "D");
            // The comparison is exact: 33 and 67 pass, while 100 / 3 = 33.33 or 200 / 3 = 66.67
            // would not.
            EXPECT_TRUE (shape == 0.0f || shape == 33.0f || shape == 67.0f || shape == 100.0f) << preset.name << " " << shape;
        }
}

TEST (ModulationFactoryPresets, FractionsAreTheNearestFloatsOfTheWrittenDecimals)
{
    const auto single = *presetValue (getRotarySpeakerFactoryPresets (1).front(), "C");
    EXPECT_EQ (single, 16.6667f);
    // The literal has four decimals, while 50 / 3 continues as 16.66666. The gap of about 0.00003
    // is more than a float's step at this size, so the two are different floats, and computing the
    // fraction in the table would fail here.
    EXPECT_NE (single, 50.0f / 3.0f);

    const auto bbd = *presetValue (getVibratoFactoryPresets (2).front(), "F");
    EXPECT_EQ (bbd, 33.3333f);
    EXPECT_NE (bbd, 100.0f / 3.0f);

    const auto pattern = *presetValue (getTremoloFactoryPresets (3).front(), "F");
    EXPECT_EQ (pattern, 83.3333f);
    EXPECT_NE (pattern, 250.0f / 3.0f);
}

TEST (ModulationFactoryPresets, NamesRepeatAcrossListsOnly)
{
    // Four names occur once in each rotary list, so a name identifies a preset only together with
    // its model.
    const auto dual = getRotarySpeakerFactoryPresets (0);
    const auto single = getRotarySpeakerFactoryPresets (1);
    for (const char* name : { "Slow", "Fast", "Gentle", "Brake" })
    {
        EXPECT_EQ (countNamed (dual, name), 1) << name;
        EXPECT_EQ (countNamed (single, name), 1) << name;
    }

    int tremoloListsWithSync = 0;
    for (int model = 0; model < 4; ++model)
    {
        tremoloListsWithSync += countNamed (getTremoloFactoryPresets (model), "Sync");

        const auto vibrato = getVibratoFactoryPresets (model);
        EXPECT_EQ (vibrato.front().name, "Gentle");
        EXPECT_EQ (countNamed (vibrato, "Sync"), 1);
    }
    // A total over the four tremolo lists, where the vibrato lists must each contain the name
    // exactly once.
    EXPECT_EQ (tremoloListsWithSync, 3);
}

TEST (ModulationFactoryPresets, ResultsAreIndependentCopies)
{
    // One list is taken from the rotary speaker and one from the tremolo, each through a call that
    // can be repeated for a fresh result.
    expectIndependentResults ([] { return getRotarySpeakerFactoryPresets (1); });
    expectIndependentResults ([] { return getTremoloFactoryPresets (3); });
}

TEST (ModulationFactoryPresets, CompletionFillsWhatThePresetLeavesOut)
{
    // "Chorale" sets four values; the rest take the Rotary Speaker defaults.
    const auto chorale = completeFactoryPreset (InstrumentEffectType::RotarySpeaker, getRotarySpeakerFactoryPresets (0).front());
    EXPECT_EQ (chorale.name, "Chorale");
    EXPECT_EQ (chorale.model, 0);
    // The four stored values come first and the loop adds thirteen letters, 17 in all. The vectors
    // are compared as a whole, so completion must also return the keys in this order.
    std::vector<EffectPresetValue> expected { { "Mix", 55.0f }, { "A", 18.0f }, { "B", 58.0f }, { "C", 0.0f } };
    for (const char* letter : { "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" })
        expected.push_back ({ letter, 50.0f });
    EXPECT_EQ (chorale.values, expected);

    struct Row
    {
        InstrumentEffectType type;
        EffectFactoryPreset preset;
        // The one value looked at in the completed preset; several rows reuse a preset to look at
        // different keys.
        const char* key;
        float expected;
    };

    // A preset that sets E keeps it (free running); the stored algorithm choice is cleared; a
    // vibrato without "Mix" runs fully wet.
    const auto harmonicSlow = *findPreset (getTremoloFactoryPresets (1), "Slow");
    const auto tapeGentle = getVibratoFactoryPresets (1).front();
    // "Slow" stores 16.6667 in F, as its column rule requires, yet 0 is expected after completion.
    // Its E and A come through as stored, and Mix, which it does not set, becomes 50. For the
    // vibrato preset the missing Mix becomes 100 instead, so the filled value depends on the type.
    const Row rows[] = {
        { InstrumentEffectType::Tremolo, harmonicSlow, "E", 0.0f },
        { InstrumentEffectType::Tremolo, harmonicSlow, "F", 0.0f },
        { InstrumentEffectType::Tremolo, harmonicSlow, "A", 18.0f },
        { InstrumentEffectType::Tremolo, harmonicSlow, "Mix", 50.0f },
        { InstrumentEffectType::Vibrato, tapeGentle, "Mix", 100.0f },
        { InstrumentEffectType::Vibrato, tapeGentle, "E", 0.0f },
        { InstrumentEffectType::Vibrato, tapeGentle, "A", 38.0f },
    };

    for (const auto& row : rows)
    {
        const auto completed = completeFactoryPreset (row.type, row.preset);
        // Mix and A to P, whichever keys the preset set itself: fifteen for the tremolo preset and
        // eight for the vibrato one.
        EXPECT_EQ (completed.values.size(), 17u);
        EXPECT_EQ (presetValue (completed, row.key), row.expected) << row.preset.name << " " << row.key;
    }
}

} // namespace
} // namespace zarvo
