/*
 * Pins two lookups by effect type: getFactoryPresetsForType, which returns the stored presets, and
 * getCuratedFactoryPresets, which returns lists where each preset carries all 17 values and a
 * model of at least 0. Expected results sit in case tables, so a change in a list's size, end
 * names or model order fails under its type number. Types that share a family table are also
 * compared, entry by entry, with a slice of that table. The curated tests then cover the lists
 * that differ from the stored ones, the values completion fills in, and the independence of
 * results a caller has modified.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/CompressorFactoryPresets.h"
#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/EqFactoryPresets.h"
#include "effects/presets/FactoryPresetLists.h"
#include "effects/presets/LoFiFactoryPresets.h"
#include "effects/presets/ReverbFactoryPresets.h"
#include "effects/presets/TremoloVibratoFactoryPresets.h"
#include "effects/presets/UtilityFactoryPresets.h"
#include "effects/presets/generated/CuratedDelayPresetRows.h"

#include <array>
#include <climits>
#include <string>

namespace zarvo
{
namespace
{

using namespace presettablechecks;

// Mix and the sixteen letters A to P, 17 keys. It is compared as one string, so a missing, extra
// or reordered key fails.
const char* const completedKeys = "Mix A B C D E F G H I J K L M N O P";

// The lookup is also called with an InstrumentEffectType; this wrapper fixes the int form that the
// shared checks store in a TableFunction.
PresetList presetsForType (int type) { return getFactoryPresetsForType (type); }

// Keeps list order and duplicates, so comparing two results also compares length and position.
std::vector<juce::String> namesOf (const PresetList& presets)
{
    std::vector<juce::String> names;
    for (const auto& preset : presets)
        names.push_back (preset.name);
    return names;
}

// For lists whose neighbours all carry one model, whatever their number: oneRun (-1, 50) expects
// fifty entries in a single run, which blocksOfTen cannot express.
ModelRuns oneRun (int model, int count) { return { { model, count } }; }

TEST (FactoryPresetsForType, EveryTypeValueGivesItsListOrNothing)
{
    // These lists store model -1 on all ten entries. Curated lists never show it: there the same
    // presets come back with model 0.
    const auto anyModel = oneRun (-1, 10);
    // The model column keeps the numbering of the family table, so it need not start at 0: type 32
    // expects blocksOfTen (4, 5), which is ten entries of model 4 and then ten of model 5. Types
    // 42 and 43 lie between filled types and still give nothing. The null names of empty cases are
    // not read, because expectSelection skips both names when the count is 0.
    const SelectionCase cases[] = {
        { INT_MIN, 0, nullptr, nullptr, {} },
        { -1, 0, nullptr, nullptr, {} },
        { 0, 0, nullptr, nullptr, {} },
        { 1, 70, "Clean Eighth", "Pitch Spiral", blocksOfTen (0, 6) },
        { 2, 80, "Small Room", "Huge", blocksOfTen (0, 7) },
        { 3, 10, "Gentle", "Resonant", anyModel },
        { 4, 10, "Subtle", "Maximum", anyModel },
        { 5, 10, "Gentle Warble", "Deep Ensemble", anyModel },
        { 6, 10, "Subtle", "Maximum", anyModel },
        { 7, 10, "Chorale", "Full", anyModel },
        { 8, 10, "Sine", "Hard Chop", anyModel },
        { 9, 10, "Soft Bell", "Driven", anyModel },
        { 10, 40, "Fifth Up", "Extreme", blocksOfTen (0, 3) },
        { 11, 50, "Gentle", "Heavy", oneRun (-1, 50) },
        { 12, 50, "Soft", "Maximum", blocksOfTen (0, 4) },
        { 13, 60, "Lowpass", "Extreme Envelope", blocksOfTen (0, 5) },
        { 14, 20, "Flat", "Extreme", blocksOfTen (0, 1) },
        { 15, 50, "Gentle", "Extreme", blocksOfTen (0, 4) },
        { 16, 50, "Ceiling", "Extreme", blocksOfTen (0, 4) },
        { 17, 10, "Clean", "1 Bit", blocksOfTen (0, 0) },
        { 18, 40, "Mono", "Extreme", blocksOfTen (0, 3) },
        { 19, 10, "Gentle", "Extreme", anyModel },
        { 20, 10, "-20Hz", "Wide Up", anyModel },
        { 21, 10, "Gentle", "Extreme", anyModel },
        { 22, 10, "Pass Sync", "Extreme Flyby", anyModel },
        { 23, 10, "Gentle", "Maximum", anyModel },
        { 24, 10, "Bright", "Maximum", anyModel },
        { 25, 40, "Third Up", "Wide Stack", blocksOfTen (0, 3) },
        { 26, 40, "Sub", "Broken", blocksOfTen (0, 3) },
        { 27, 40, "Gentle", "Maximum", blocksOfTen (0, 3) },
        { 28, 40, "Neutral", "Maximum", blocksOfTen (0, 3) },
        { 29, 30, "Gentle", "Maximum", blocksOfTen (0, 2) },
        { 30, 10, "Flat", "Extreme", blocksOfTen (2, 2) },
        { 31, 10, "Vocal Control", "Extreme", blocksOfTen (3, 3) },
        { 32, 20, "Gentle", "Extreme", blocksOfTen (4, 5) },
        { 33, 10, "Flat", "Extreme", blocksOfTen (6, 6) },
        { 34, 10, "Neutral", "Extreme", blocksOfTen (7, 7) },
        { 35, 20, "Gentle", "Maximum", blocksOfTen (1, 2) },
        { 36, 30, "Clean", "Maximum", blocksOfTen (3, 5) },
        { 37, 20, "Noise Subtle", "Maximum", blocksOfTen (6, 7) },
        { 38, 20, "Rare", "Maximum", blocksOfTen (8, 9) },
        { 39, 10, "Unity", "Maximum", blocksOfTen (4, 4) },
        { 40, 10, "Stereo", "Mono -6 Law", blocksOfTen (5, 5) },
        { 41, 30, "Normal", "Opposed Four Stage", blocksOfTen (6, 8) },
        { 42, 0, nullptr, nullptr, {} },
        { 43, 0, nullptr, nullptr, {} },
        { 44, 10, "Pan Gentle", "Pan Extreme", anyModel },
        { 45, 40, "Chromatic", "Experimental", blocksOfTen (0, 3) },
        { 46, 60, "Harmonic Glass", "Frequency Collapse", blocksOfTen (0, 5) },
        { 47, 0, nullptr, nullptr, {} },
        { 1000, 0, nullptr, nullptr, {} },
        { INT_MAX, 0, nullptr, nullptr, {} },
    };
    // The ASSERT inside expectSelection leaves only that helper, so a wrong count ends one case
    // and the remaining types still run.
    for (const auto& c : cases)
        expectSelection (presetsForType, c, "type");

    // Ties the enumerator to its number by comparing the whole lists, not just their ends.
    EXPECT_EQ (getFactoryPresetsForType (InstrumentEffectType::Chorus), getFactoryPresetsForType (5));
}

// The selection test sees only the end names and the models; this one compares complete entries,
// values included, with the table they come from.
TEST (FactoryPresetsForType, FamilyTypesAreSlicesOfTheirFamilyTable)
{
    struct FamilyCase
    {
        int type;
        test::PresetTableFunction table;
        // Zero-based position in the whole table. With ten entries per model it is ten times the
        // type's first model, so type 41, which starts at model 6, has 60.
        std::size_t first;
        std::size_t count;
    };
    // Within a family the ranges follow each other without gaps: the Utility rows start at 0, 40,
    // 50 and 60 and end at 90.
    const FamilyCase cases[] = {
        { 14, getEqFactoryPresets, 0, 20 },      { 30, getEqFactoryPresets, 20, 10 },     { 31, getEqFactoryPresets, 30, 10 },
        { 32, getEqFactoryPresets, 40, 20 },     { 33, getEqFactoryPresets, 60, 10 },     { 34, getEqFactoryPresets, 70, 10 },
        { 17, getLoFiFactoryPresets, 0, 10 },    { 35, getLoFiFactoryPresets, 10, 20 },   { 36, getLoFiFactoryPresets, 30, 30 },
        { 37, getLoFiFactoryPresets, 60, 20 },   { 38, getLoFiFactoryPresets, 80, 20 },
        { 18, getUtilityFactoryPresets, 0, 40 }, { 39, getUtilityFactoryPresets, 40, 10 }, { 40, getUtilityFactoryPresets, 50, 10 },
        { 41, getUtilityFactoryPresets, 60, 30 },
    };
    for (const auto& c : cases)
    {
        // Index -1 asks for the entries of every model in one list, which is what the positions
        // refer to.
        const auto whole = c.table (-1);
        // Has to come before the slice, since moving an iterator past the end is undefined. Type
        // 38 needs 80 + 20 = 100 entries. A failure here leaves the test, so later rows are not
        // checked.
        ASSERT_GE (whole.size(), c.first + c.count) << c.type;
        const PresetList slice (whole.begin() + (std::ptrdiff_t) c.first, whole.begin() + (std::ptrdiff_t) (c.first + c.count));
        EXPECT_EQ (getFactoryPresetsForType (c.type), slice) << "type " << c.type;
    }
}

TEST (FactoryPresetsForType, EveryCallGivesItsOwnList)
{
    // A sample that mixes a type with its own models (1), lists with model -1 (5, 22, 44) and
    // slices of a family table (14, 41).
    for (const int type : { 1, 5, 14, 22, 41, 44 })
        expectResultsAreIndependent (presetsForType, type, "type");
}

TEST (CuratedFactoryPresets, DelayIsFourPresetsOfTheCurrentLayout)
{
    using Row = std::array<float, 17>;
    // Each row follows the order of completedKeys: Mix first, then A to P. The fifth number is
    // therefore D, which is 0 for "Delay" and 100 for "Ping Pong", and the eleventh is J, which
    // only "Multi Tap" sets to 100.
    const std::pair<const char*, Row> expected[] = {
        { "Delay", { 30, 40, 35, 35, 0, 100, 0, 50, 0, 0, 0, 0, 50, 50, 50, 50, 100 } },
        { "Ping Pong", { 35, 40, 45, 35, 100, 100, 0, 50, 0, 0, 0, 0, 50, 50, 50, 50, 100 } },
        { "Multi Tap", { 35, 70, 35, 35, 0, 100, 0, 50, 0, 0, 100, 0, 80, 100, 50, 50, 100 } },
        { "Pitch Shift", { 35, 40, 45, 35, 0, 100, 0, 100, 100, 0, 0, 0, 50, 50, 50, 50, 100 } },
    };

    const auto curated = getCuratedFactoryPresets (1);
    // Stops the test before the loop indexes expected with a position it may not have.
    ASSERT_EQ (curated.size(), std::size (expected));
    for (std::size_t i = 0; i < curated.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (curated[i].name, expected[i].first);
        EXPECT_EQ (curated[i].model, 0);
        EXPECT_EQ (keySequence (curated[i]), completedKeys);
        // The bound of 17 keeps a preset with too many values from reading past its row; a wrong
        // number of keys is already reported by the key check above.
        for (std::size_t k = 0; k < curated[i].values.size() && k < 17; ++k)
            EXPECT_EQ (curated[i].values[k].value, expected[i].second[k]) << curated[i].values[k].key;
    }

    // The rows set only the keys they list; the rest comes from completion.
    const auto rows = getPresetsBuiltOnEveryCall (presetrows::curatedDelayPresetRows);
    // The first row leaves out F, K, L, M, N and O, so the 0, 0, 50, 50, 50, 50 expected for them
    // above can only come from completion. "Multi Tap" sets K, L and M itself.
    const char* const rowKeys[] = { "Mix A B C D E G H I J P", "Mix A B C D E G H I J P",
                                    "Mix A B C D E G H I J K L M P", "Mix A B C D E G H I J P" };
    ASSERT_EQ (rows.size(), std::size (rowKeys));
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (keySequence (rows[i]), rowKeys[i]) << rows[i].name;
        EXPECT_EQ (rows[i].model, 0) << rows[i].name;
    }
}

struct CuratedValue
{
    // Zero-based place in the curated list, not in the stored table.
    std::size_t position;
    const char* key;
    float value;
};

struct CuratedCase
{
    int type;
    std::size_t count;
    // Null when count is 0, and then not compared.
    const char* first;
    ModelRuns models;
    // Spot checks only; an empty vector leaves the values of that type to the other tests.
    std::vector<CuratedValue> values;
};

TEST (CuratedFactoryPresets, ReplacedAndCompletedListsByType)
{
    // Reverb shrinks from 80 entries to 30, taken from models 0, 2 and 3, and type 11 from 50 to
    // 10. Where the stored model is -1, as for types 5, 7 and 8, the curated one is 0.
    const CuratedCase cases[] = {
        { INT_MIN, 0, nullptr, {}, {} },
        { -1, 0, nullptr, {}, {} },
        { 0, 0, nullptr, {}, {} },
        { 2, 30, "Hall / Small Room", { { 0, 10 }, { 2, 10 }, { 3, 10 } }, {} },
        { 5, 10, "Gentle Warble", oneRun (0, 10), { { 0, "Mix", 25 }, { 0, "B", 25 } } },
        { 7, 10, "Chorale", oneRun (0, 10),
          { { 0, "Mix", 55 }, { 0, "A", 18 }, { 0, "B", 58 }, { 0, "C", 0 } } },
        { 8, 10, "Sine", oneRun (0, 10),
          { { 0, "Mix", 55 }, { 0, "A", 48 }, { 0, "E", 0 }, { 0, "F", 0 }, { 8, "E", 100 }, { 8, "F", 0 } } },
        { 11, 10, "Gentle", oneRun (0, 10),
          { { 0, "Mix", 100 }, { 0, "A", 22 }, { 0, "E", 55 }, { 0, "F", 0 }, { 8, "Mix", 55 } } },
        { 14, 20, "Flat", blocksOfTen (0, 1), { { 0, "C", 26 }, { 0, "O", 100 } } },
        { 16, 50, "Ceiling", blocksOfTen (0, 4), { { 0, "Mix", 100 }, { 0, "A", 100 }, { 1, "A", 91.667f } } },
        { 22, 10, "Pass Sync", oneRun (0, 10), {} },
        { 42, 0, nullptr, {}, {} },
        { 43, 0, nullptr, {}, {} },
        { 44, 10, "Pan Gentle", oneRun (0, 10), {} },
        { 47, 0, nullptr, {}, {} },
        { INT_MAX, 0, nullptr, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type));
        const auto curated = getCuratedFactoryPresets (c.type);
        ASSERT_EQ (curated.size(), c.count);
        // Calling front() on an empty list is undefined, and c.first is null in those cases.
        if (c.count > 0)
        {
            EXPECT_EQ (curated.front().name, c.first);
        }
        EXPECT_EQ (modelRuns (curated), c.models);
        for (const auto& v : c.values)
        {
            ASSERT_LT (v.position, curated.size());
            // presetValue gives an empty optional for an absent key, which never equals a number,
            // so a missing value fails too.
            EXPECT_EQ (presetValue (curated[v.position], v.key), v.value) << curated[v.position].name << " " << v.key;
        }
    }

    for (const auto& preset : getCuratedFactoryPresets (16))
        EXPECT_EQ (presetValue (preset, "Mix"), 100.0f) << preset.name;

    // "Chorale" sets Mix and A to C only: every other control takes the Rotary Speaker's 50.
    const auto chorale = getCuratedFactoryPresets (7).front();
    for (const auto* key : { "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" })
        EXPECT_EQ (presetValue (chorale, key), 50.0f) << key;
}

TEST (CuratedFactoryPresets, ReverbCopiesAreRenamedAndTheTableKeepsItsNames)
{
    // Taken before the curated call, so that the comparison further down would notice if building
    // the renamed copies changed the table.
    const auto tableBefore = getReverbFactoryPresets (-1);
    const auto curated = getCuratedFactoryPresets (InstrumentEffectType::Reverb);
    ASSERT_EQ (curated.size(), 30u);

    // Ten entries per heading: 0 to 9 Hall, 10 to 19 Spring, 20 to 29 Shimmer. Positions 9 and 10
    // check the border between two headings.
    const std::pair<std::size_t, const char*> named[] = {
        { 0, "Hall / Small Room" }, { 9, "Hall / Long Wash" }, { 10, "Spring / Small" },
        { 20, "Shimmer / Subtle" }, { 29, "Shimmer / Maximum" },
    };
    for (const auto& [position, name] : named)
        EXPECT_EQ (curated[position].name, name) << position;

    EXPECT_EQ (getReverbFactoryPresets (-1), tableBefore);
    EXPECT_EQ (getReverbFactoryPresets (0).front().name, "Small Room");
}

TEST (CuratedFactoryPresets, TremoloKeepsItsStoredSyncSwitch)
{
    const auto table = getTremoloFactoryPresets (0);
    const auto curated = getCuratedFactoryPresets (8);
    ASSERT_EQ (curated.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        // A stored E wins, such as 0 for "Sine"; the 100 applies only to a preset that leaves E
        // out.
        EXPECT_EQ (presetValue (curated[i], "E"), presetValue (table[i], "E").value_or (100.0f)) << table[i].name;
        // Compared with a constant and not with the table, because F is expected to be 0 whatever
        // the preset stores.
        EXPECT_EQ (presetValue (curated[i], "F"), 0.0f) << table[i].name;
    }
}

TEST (CuratedFactoryPresets, EveryEntryIsCompleteAndKeepsItsPlace)
{
    // Runs from -1 up to and including numEffectTypeValues. An empty list passes the inner loop
    // without a check and is then compared by name with the type's own list.
    for (int type = -1; type <= numEffectTypeValues; ++type)
    {
        SCOPED_TRACE ("type " + std::to_string (type));
        const auto curated = getCuratedFactoryPresets (type);
        for (const auto& preset : curated)
        {
            EXPECT_EQ (keySequence (preset), completedKeys) << preset.name;
            EXPECT_GE (preset.model, 0) << preset.name;
        }

        // Delay, Reverb and Compressor have lists of their own; every other type completes
        // the type's list entry by entry.
        if (type != 1 && type != 2 && type != 11)
        {
            EXPECT_EQ (namesOf (curated), namesOf (getFactoryPresetsForType (type)));
        }
    }

    auto first = getCuratedFactoryPresets (1);
    // Changes Mix from 30 to 1 and then drops the last of four presets; the fresh calls below must
    // still give 30 and 4.
    first.front().values.front().value = 1.0f;
    first.pop_back();
    EXPECT_EQ (getCuratedFactoryPresets (1).size(), 4u);
    EXPECT_EQ (getCuratedFactoryPresets (1).front().values.front().value, 30.0f);
}

} // namespace
} // namespace zarvo
