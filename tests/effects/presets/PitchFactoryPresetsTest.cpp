/*
 * Checks the preset tables of four pitch effects: shift, harmony, octaver and correction, with
 * four models of ten presets each. The first test fixes how an index selects presets, and the
 * later ones build on that by fetching one model or, with -1, a whole table. They then check that
 * names agree with stored values, for example that a preset named after a note holds that note's
 * key. Stored values are mostly compared as exact floats, so the literals here must have the same
 * decimals as the tables. The final test covers what completion adds.
 */
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/OctaverPitchCorrectionFactoryPresets.h"
#include "effects/presets/PitchHarmonyFactoryPresets.h"
#include "effects/presets/PitchShiftFactoryPresets.h"
#include "effects/presets/PresetTableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <iterator>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// Sizes the name arrays and drives the loops over models. The out-of-range indexes 4 and 5, the
// total of 70 keyed presets and the counts of repeated names are written as plain numbers and have
// to be updated with it.
constexpr int numPitchModels = 4;

struct PitchTable
{
    const char* what;
    PresetTableFunction table;
    // Both arrays are indexed by model number, so their order must follow the models.
    std::array<const char*, numPitchModels> firstNames;
    std::array<const char*, numPitchModels> lastNames;
};

const PitchTable pitchTables[] = {
    { "Pitch Shift", getPitchShiftFactoryPresets,
      { "Fifth Up", "Fifth Up", "Fifth Up", "Fifth Up" },
      { "Wide Interval", "Spectral Extreme", "Broken Varispeed", "Extreme" } },
    { "Pitch Harmony", getPitchHarmonyFactoryPresets,
      { "Third Up", "C Major Third", "C Major Above", "C Major Up" },
      { "Detuned Stack", "Diatonic Stack", "Stack", "Wide Stack" } },
    { "Octaver", getOctaverFactoryPresets,
      { "Sub", "Sub", "Sine Sub", "Sub" },
      { "Extreme", "Extreme", "Maximum", "Broken" } },
    { "Pitch Correction", getPitchCorrectionFactoryPresets,
      { "Chromatic", "Chromatic", "Chromatic", "Chromatic" },
      { "Full", "Maximum", "Maximum", "Experimental" } },
};

// Gives the model number of each preset in list order. Comparing the result with ten copies of one
// number checks the length and the tag of every entry at once.
std::vector<int> modelsOf (const PresetList& presets)
{
    std::vector<int> models;
    for (const auto& preset : presets)
        models.push_back (preset.model);
    return models;
}

TEST (PitchFactoryPresets, NegativeIndexGivesAllFortyAndEachModelItsTen)
{
    for (const auto& t : pitchTables)
    {
        SCOPED_TRACE (t.what);

        // Collects the four model lists in order 0 to 3. A negative index must return exactly this
        // sequence, so the order of the models in the whole table is checked too.
        PresetList joined;
        for (int model = 0; model < numPitchModels; ++model)
        {
            const auto presets = t.table (model);
            // Must stop the test on a wrong size, because front() and back() on an empty list are
            // undefined.
            ASSERT_EQ (presets.size(), 10u) << model;
            EXPECT_EQ (presets.front().name, t.firstNames[(size_t) model]);
            EXPECT_EQ (presets.back().name, t.lastNames[(size_t) model]);
            EXPECT_EQ (modelsOf (presets), std::vector<int> (10, model));
            EXPECT_TRUE (namesAreUnique (presets)) << model;
            joined.insert (joined.end(), presets.begin(), presets.end());
        }

        for (int index : { -1, -2, INT_MIN })
            EXPECT_EQ (t.table (index), joined) << index;

        // 4 is the first index past the last model. It must give an empty list and not the presets
        // of model 3.
        for (int index : { 4, 5, INT_MAX })
            EXPECT_TRUE (t.table (index).empty()) << index;

        for (const auto& preset : joined)
            EXPECT_EQ (keySequence (preset), "A B C D E G H") << preset.name;
    }
}

struct NameCount
{
    PresetTableFunction table;
    const char* name;
    int count;
};

// Names are unique inside a model, so a count here is the number of models that use the name.
// "Dual Fifth" gives 3 because shift model 2 calls that preset "Dual", and "G Mixo" gives 3
// because correction model 0 spells it "G Mixolydian".
TEST (PitchFactoryPresets, NamesRepeatAcrossModelsAsListed)
{
    const NameCount counts[] = {
        { getPitchShiftFactoryPresets, "Fifth Up", 4 },
        { getPitchShiftFactoryPresets, "Octave Up", 4 },
        { getPitchShiftFactoryPresets, "Fifth Down", 4 },
        { getPitchShiftFactoryPresets, "Octave Down", 4 },
        { getPitchShiftFactoryPresets, "Dual Fifth", 3 },
        { getOctaverFactoryPresets, "Sub", 3 },
        { getOctaverFactoryPresets, "Deep", 3 },
        { getOctaverFactoryPresets, "Dark", 3 },
        { getOctaverFactoryPresets, "Two Down", 3 },
        { getOctaverFactoryPresets, "Bright", 2 },
        { getOctaverFactoryPresets, "Tight", 2 },
        { getOctaverFactoryPresets, "Bass", 2 },
        { getOctaverFactoryPresets, "Extreme", 2 },
        { getOctaverFactoryPresets, "Wide", 2 },
        { getOctaverFactoryPresets, "Square", 2 },
        { getOctaverFactoryPresets, "Triangle", 2 },
        { getPitchCorrectionFactoryPresets, "Chromatic", 4 },
        { getPitchCorrectionFactoryPresets, "C Major", 4 },
        { getPitchCorrectionFactoryPresets, "A Minor", 4 },
        { getPitchCorrectionFactoryPresets, "D Dorian", 4 },
        { getPitchCorrectionFactoryPresets, "G Mixo", 3 },
        { getPitchCorrectionFactoryPresets, "Gentle", 3 },
        { getPitchCorrectionFactoryPresets, "Tight", 3 },
        { getPitchCorrectionFactoryPresets, "Wide Window", 2 },
        { getPitchCorrectionFactoryPresets, "Maximum", 2 },
    };

    for (const auto& c : counts)
        EXPECT_EQ (countNamed (c.table (-1), c.name), c.count) << c.name;

    // The harmony table has no repeated names even across its models, so it needs no rows above.
    EXPECT_TRUE (namesAreUnique (getPitchHarmonyFactoryPresets (-1)));
}

// The kernels read a key as round(A * 0.11): a stored key must sit on that grid, and a preset
// named after a note must play in that note.
TEST (PitchFactoryPresets, KeyValuesSelectTheNamedNote)
{
    // Keys count semitones up from C, so D is 2, G is 7 and B is 11.
    const std::pair<juce::String, int> noteKeys[] = { { "C", 0 }, { "D", 2 }, { "G", 7 }, { "A", 9 }, { "B", 11 } };

    // Harmony models 1 to 3 give 30 presets and the four correction models give 40, hence the 70
    // below. Harmony model 0 is left out. Moving the presets is fine because each call returns a
    // fresh list.
    std::vector<EffectFactoryPreset> keyed;
    for (int model = 1; model < numPitchModels; ++model)
        for (auto& preset : getPitchHarmonyFactoryPresets (model))
            keyed.push_back (std::move (preset));
    for (auto& preset : getPitchCorrectionFactoryPresets (-1))
        keyed.push_back (std::move (preset));
    ASSERT_EQ (keyed.size(), 70u);

    int named = 0;
    for (const auto& preset : keyed)
    {
        const auto value = *presetValue (preset, "A");
        const auto key = (int) std::lround (value * 0.11f);
        // Rounding alone would accept a value that is slightly off, so the distance to the exact
        // grid point is checked as well. 81.818 gives 8.99998, so key 9, and the grid point 900 /
        // 11 is less than 0.001 away. A stored 82 would also round to 9 but is 0.18 off and fails.
        EXPECT_LT (std::abs (value - 100.0f * (float) key / 11.0f), 0.01f) << preset.name << " " << value;

        // Comparing the whole first word keeps "Chromatic" from being taken for the note C. It has
        // no space, so the full name is returned and matches no note.
        const auto firstWord = preset.name.upToFirstOccurrenceOf (" ", false, false);
        for (const auto& [note, noteKey] : noteKeys)
            if (firstWord == note)
            {
                EXPECT_EQ (key, noteKey) << preset.name << " model " << preset.model;
                ++named;
            }
    }
    // Guards against the note check passing because no name matched. At least sixteen of the 35
    // come from the correction lists, whose second to fifth presets in each of the four models
    // start with C, A, D and G.
    EXPECT_EQ (named, 35);

    // These hold the key A without saying so in their names.
    EXPECT_EQ (presetValue (*findPreset (keyed, "Dual"), "A"), 81.818f);
    EXPECT_EQ (presetValue (*findPreset (keyed, "Diatonic Stack"), "A"), 81.818f);
}

TEST (PitchFactoryPresets, ColumnsHoldTheirStatedValues)
{
    // The key field may list several keys separated by spaces, as in the first row, where "D E G
    // H" must hold 50 throughout model 0. The trailing pairs name the presets that hold another
    // value.
    const ColumnRule rules[] = {
        { "Granular unused controls", getPitchShiftFactoryPresets, 0, "D E G H", 50.0f },
        { "Phase Vocoder unused control", getPitchShiftFactoryPresets, 1, "H", 50.0f },
        { "Harmony Classic voice 1 level", getPitchHarmonyFactoryPresets, 0, "G", 100.0f },
        { "Chord Aware voice 2 target", getPitchHarmonyFactoryPresets, 2, "D", 100.0f, { { "Below", 33.333f } } },
        { "Adaptive direction", getPitchHarmonyFactoryPresets, 3, "C", 100.0f, { { "C Major Down", 0.0f }, { "A Minor Down", 0.0f } } },
        { "Classic Divider sub level", getOctaverFactoryPresets, 0, "A", 100.0f, { { "Soft Gate", 82.0f }, { "Two Down", 62.0f } } },
        { "Polyphonic dry reinforcement", getOctaverFactoryPresets, 1, "G", 0.0f, { { "Dry Reinforced", 65.0f }, { "Extreme", 35.0f } } },
        { "Vintage Tracker sub level", getOctaverFactoryPresets, 3, "A", 100.0f, { { "Two Down", 58.0f } } },
        { "Natural smoothing", getPitchCorrectionFactoryPresets, 0, "H", 50.0f },
        { "Hard Tune snap", getPitchCorrectionFactoryPresets, 1, "H", 50.0f },
        { "Hard Tune strength", getPitchCorrectionFactoryPresets, 1, "C", 100.0f, { { "Medium", 88.0f } } },
    };

    for (const auto& rule : rules)
        expectColumnRule (rule);

    for (const auto& preset : getOctaverFactoryPresets (-1))
    {
        // The name occurs in three of the four octaver models, and "B" must be at full scale in
        // each of them, whatever the sub level in "A" is.
        if (preset.name == "Two Down")
        {
            EXPECT_EQ (presetValue (preset, "B"), 100.0f) << preset.model;
        }
    }

    for (const auto& preset : getOctaverFactoryPresets (2))
    {
        // The wave is a choice among four, spread over 0 to 100 in thirds. Exact comparison works
        // because the tables store the same three-decimal literals; 33.3333 would fail.
        const auto wave = *presetValue (preset, "D");
        EXPECT_TRUE (wave == 0.0f || wave == 33.333f || wave == 66.667f || wave == 100.0f) << preset.name << " " << wave;
    }

    // A fifth is 7 of the 12 semitones in an octave, and 700 / 12 is 58.333 when written with
    // three decimals. The stored float is that literal, which differs from the computed 175 / 3 by
    // about 0.0003.
    const auto fifth = *presetValue (getPitchShiftFactoryPresets (0).front(), "A");
    EXPECT_EQ (fifth, 58.333f);
    EXPECT_NE (fifth, 175.0f / 3.0f);
}

using ValuePair = std::pair<float, float>;

// Reads "A" and "B" as a pair. The name fits pitch correction; for pitch shift the same two values
// are the amounts up and down, so "Fifth Down" is 0 and 58.333. Both keys must be present, because
// the lookups are dereferenced without a check.
ValuePair keyAndScale (const EffectFactoryPreset& preset)
{
    return { *presetValue (preset, "A"), *presetValue (preset, "B") };
}

// The first five places of the shift and correction lists have fixed meanings in all four models,
// so inserting or reordering presets there breaks this test even if the values are right.
TEST (PitchFactoryPresets, EveryModelOpensWithTheSameFivePresets)
{
    const ValuePair shifts[] = { { 58.333f, 0.0f }, { 100.0f, 0.0f }, { 0.0f, 58.333f }, { 0.0f, 100.0f }, { 58.333f, 58.333f } };
    const char* shiftNames[] = { "Fifth Up", "Octave Up", "Fifth Down", "Octave Down", "Dual Fifth" };

    // The first number is the key: 18.182 is 200 / 11, key 2 or D, and 63.636 is 700 / 11, key 7
    // or G. The second is the scale in steps of 25, from chromatic at 0 to Mixolydian at 100.
    const ValuePair scales[] = { { 0.0f, 0.0f }, { 0.0f, 25.0f }, { 81.818f, 50.0f }, { 18.182f, 75.0f }, { 63.636f, 100.0f } };
    const char* scaleNames[] = { "Chromatic", "C Major", "A Minor", "D Dorian", "G Mixo" };

    for (int model = 0; model < numPitchModels; ++model)
    {
        SCOPED_TRACE (model);
        const auto shift = getPitchShiftFactoryPresets (model);
        const auto correction = getPitchCorrectionFactoryPresets (model);

        for (size_t i = 0; i < 5; ++i)
        {
            // Two models spell their fifth preset differently, while the values must still match
            // the shared row.
            const juce::String shiftName = model == 2 && i == 4 ? "Dual" : shiftNames[i];
            const juce::String scaleName = model == 0 && i == 4 ? "G Mixolydian" : scaleNames[i];
            EXPECT_EQ (shift[i].name, shiftName);
            EXPECT_EQ (keyAndScale (shift[i]), shifts[i]) << shift[i].name;
            EXPECT_EQ (correction[i].name, scaleName);
            EXPECT_EQ (keyAndScale (correction[i]), scales[i]) << correction[i].name;
        }

        // The rest of a correction list reuses one of the five key and scale settings.
        for (size_t i = 5; i < correction.size(); ++i)
            EXPECT_NE (std::find (std::begin (scales), std::end (scales), keyAndScale (correction[i])), std::end (scales))
                << correction[i].name;
    }
}

TEST (PitchFactoryPresets, HarmonyFollowsItsNamesAndVoices)
{
    const auto classic = getPitchHarmonyFactoryPresets (0);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (keyAndScale (classic[i]).second, 50.0f) << classic[i].name;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (presetValue (classic[i], "C"), 0.0f) << classic[i].name;

    // Harmony has four scales in steps of a third, without a chromatic one, so its numbers differ
    // from those of pitch correction. Major is 0 here but 25 there, and a value must not be copied
    // from one effect to the other.
    const std::pair<juce::String, float> scaleWords[] = { { "Major", 0.0f }, { "Minor", 33.333f }, { "Dorian", 66.667f }, { "Mixolydian", 100.0f } };
    // Model 2 also has names with scale words, such as "C Major Above", but this check covers
    // models 1 and 3.
    for (int model : { 1, 3 })
        for (const auto& preset : getPitchHarmonyFactoryPresets (model))
            for (const auto& [word, scale] : scaleWords)
            {
                // Presets without a scale word, such as "Diatonic Stack", are passed over and may
                // hold a different "B".
                if (preset.name.contains (word))
                {
                    EXPECT_EQ (presetValue (preset, "B"), scale) << preset.name;
                }
            }

    int quietSecondVoices = 0;
    for (const auto& preset : getPitchHarmonyFactoryPresets (1))
    {
        const bool endsInThirdOrBelow = preset.name.endsWith ("Third") || preset.name.endsWith ("Below");
        // The comparison works in both directions. A name ending in "Third" or "Below" must have
        // "E" at 0, and a preset with another ending, such as "Diatonic Stack", must not have it
        // at 0.
        EXPECT_EQ (presetValue (preset, "E") == 0.0f, endsInThirdOrBelow) << preset.name;
        quietSecondVoices += endsInThirdOrBelow ? 1 : 0;
    }
    EXPECT_EQ (quietSecondVoices, 5);
}

TEST (PitchFactoryPresets, VintageTrackerSquareAndTriangleDifferOnlyInWaveBlend)
{
    const auto tracker = getOctaverFactoryPresets (3);
    // These are copies of the presets, so they do not depend on the list they were found in.
    auto square = *findPreset (tracker, "Square");
    auto triangle = *findPreset (tracker, "Triangle");

    EXPECT_EQ (presetValue (square, "G"), 0.0f);
    EXPECT_EQ (presetValue (triangle, "G"), 100.0f);

    // Takes its preset by value, so "G" is removed from a copy. Whatever is left must agree in
    // keys, values and order.
    auto withoutBlend = [] (EffectFactoryPreset preset) {
        preset.values.erase (std::remove_if (preset.values.begin(), preset.values.end(), [] (const auto& pair) { return pair.key == "G"; }),
                             preset.values.end());
        return preset.values;
    };
    EXPECT_EQ (withoutBlend (square), withoutBlend (triangle));
}

// Covers both ways of selecting: the whole harmony table through a negative index and a single
// correction model.
TEST (PitchFactoryPresets, ResultsAreIndependentCopies)
{
    expectIndependentResults ([] { return getPitchHarmonyFactoryPresets (-1); });
    expectIndependentResults ([] { return getPitchCorrectionFactoryPresets (2); });
}

TEST (PitchFactoryPresets, CompletionKeepsTheModelAndOnlyCorrectionRunsFullyWet)
{
    struct Row
    {
        InstrumentEffectType type;
        EffectFactoryPreset preset;
        float mix;
    };

    // The tables store no "Mix", so the value expected here is filled in by completion and depends
    // on the effect type: 100 for correction and 50 for the other three. The rows use models other
    // than 0, so losing the model number would show up.
    const Row rows[] = {
        { InstrumentEffectType::PitchShift, getPitchShiftFactoryPresets (1).front(), 50.0f },
        { InstrumentEffectType::PitchHarmony, getPitchHarmonyFactoryPresets (3).front(), 50.0f },
        { InstrumentEffectType::Octaver, getOctaverFactoryPresets (2).front(), 50.0f },
        { InstrumentEffectType::PitchCorrection, getPitchCorrectionFactoryPresets (3).front(), 100.0f },
    };

    for (const auto& row : rows)
    {
        const auto completed = completeFactoryPreset (row.type, row.preset);
        EXPECT_EQ (completed.model, row.preset.model) << row.preset.name;
        EXPECT_EQ (presetValue (completed, "Mix"), row.mix) << row.preset.name;
        // Checks that a value the preset did store survives completion. Both sides are optionals,
        // so this compares presence as well as the number.
        EXPECT_EQ (presetValue (completed, "A"), presetValue (row.preset, "A")) << row.preset.name;
    }
}

} // namespace
} // namespace zarvo
