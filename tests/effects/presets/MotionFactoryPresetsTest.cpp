/*
 * Compares the factory preset lists of six motion effects with names, counts, keys and values
 * written out by hand. Many tests build a table of rows and pass them to shared helpers, which
 * call the list function named in the row, so a new preset usually means editing a row and not the
 * test logic. The Doppler orbit tests go further and check how the value stored under "F" picks a
 * path, and that the per-path lists add up to the full list. The last test runs presets through
 * completion. The tests share no mutable state and can run in any order.
 */
#include "effects/presets/DopplerOrbitPannerFactoryPresets.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/FrequencyShifterScannerFactoryPresets.h"
#include "effects/presets/PhaseCombModulatorFactoryPresets.h"
#include "effects/presets/PresetTableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace zarvo
{
namespace
{

using namespace zarvo::test;

// The row types hold a list function that takes a model index. These two getters take no argument,
// so the wrappers accept an index and drop it. Their rows pass 0, and no out-of-range row would
// make sense for them.
PresetList dopplerOrbitList (int) { return getDopplerOrbitFactoryPresets(); }
PresetList pannerList (int) { return getPannerFactoryPresets(); }

// Key order matters here, because the expected keys are written as one sequence. A key list
// without "Mix", as in frequency shifter model 1 or comb model 1, is a different layout and is
// spelled out in its own row.
constexpr const char* mixAndAToI = "Mix A B C D E F G H I";

// Out-of-range indexes must give an empty list on both sides: nothing is clamped to the nearest
// model, and a negative index does not mean "all models" here. For the frequency shifter, indexes
// 0 and 1 give ten presets while -1 and 2 give none.
TEST (MotionFactoryPresets, EachModelHasItsOwnListAndEveryOtherIndexIsEmpty)
{
    // A row reads: list function, model index, expected size, first name, last name, key sequence.
    // Rows for an empty list leave the last three as empty strings.
    const PresetListCase cases[] = {
        { getFrequencyShifterFactoryPresets, INT_MIN, 0, "", "", "" },
        { getFrequencyShifterFactoryPresets, -1, 0, "", "", "" },
        { getFrequencyShifterFactoryPresets, 0, 10, "-20Hz", "Wide Up", "Mix A B F G" },
        { getFrequencyShifterFactoryPresets, 1, 10, "Rise Slow", "Extreme", "A B F G H" },
        { getFrequencyShifterFactoryPresets, 2, 0, "", "", "" },
        { getScannerFactoryPresets, -1, 0, "", "", "" },
        { getScannerFactoryPresets, 0, 10, "Gentle", "Extreme", mixAndAToI },
        { getScannerFactoryPresets, 1, 0, "", "", "" },
        { getPhaseModulatorFactoryPresets, -1, 0, "", "", "" },
        { getPhaseModulatorFactoryPresets, 0, 10, "Gentle", "Maximum", mixAndAToI },
        { getPhaseModulatorFactoryPresets, 1, 0, "", "", "" },
        { getCombModulatorFactoryPresets, -1, 0, "", "", "" },
        { getCombModulatorFactoryPresets, 0, 10, "Bright", "Maximum", "Mix A B C D F G H I" },
        { getCombModulatorFactoryPresets, 1, 10, "Sub", "Maximum", "A B C D F G H" },
        { getCombModulatorFactoryPresets, 2, 0, "", "", "" },
        { getCombModulatorFactoryPresets, INT_MAX, 0, "", "", "" },
        { dopplerOrbitList, 0, 10, "Pass Sync", "Extreme Flyby", mixAndAToI },
        { pannerList, 0, 10, "Pan Gentle", "Pan Extreme", "Mix A B D E G H I" },
    };

    for (const auto& c : cases)
        expectPresetListCase (c);
}

// The rows fit a 0 to 100 value scaled onto paths 0 to 6 and rounded. 8.3 gives 0.498 and path 0,
// while 8.4 gives 0.504 and path 1. The row for 75 is the one that fixes the rounding rule: it
// gives 4.5, which must become 5, where rounding halves to even would give 4. Values outside the
// range are held at the end paths, so -5 gives 0 and 150 gives 6.
TEST (MotionFactoryPresets, AlgorithmValueSelectsThePathHalvesAwayFromZero)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 },     { 8.3f, 0 },      { 8.4f, 1 },  { 16.6667f, 1 }, { 25.0f, 2 },
        { 33.3333f, 2 }, { 50.0f, 3 },     { 66.6667f, 4 }, { 75.0f, 5 },  { 83.3333f, 5 },
        { 100.0f, 6 },   { -5.0f, 0 },     { 150.0f, 6 },
    };

    for (const auto& [value, path] : cases)
        EXPECT_EQ (getDopplerOrbitPathForAlgorithmValue (value), path) << value;

    // The later "F" is the one a slot would run; no "F" means no path at all.
    EXPECT_EQ (getDopplerOrbitPresetPath (makeAnyModelFactoryPreset ("two", { { "F", 0.0f }, { "F", 75.0f } })), 5);
    // Keys are case-sensitive: the lower-case "f" must not count as "F". If it did, its 50 would
    // select path 3 instead of no path.
    EXPECT_EQ (getDopplerOrbitPresetPath (makeAnyModelFactoryPreset ("none", { { "Mix", 50.0f }, { "f", 50.0f } })), std::nullopt);
}

TEST (MotionFactoryPresets, EveryDopplerOrbitPresetBelongsToExactlyOnePath)
{
    // The position in this table is the path number, and the names within a row are in list order.
    // The rows hold 1, 2, 1, 1, 1, 2 and 2 names, which makes the ten presets of the full list.
    const std::vector<std::vector<std::string>> pathNames = {
        { "Pass Sync" },
        { "Orbit Classic", "Orbit Reverse" },
        { "Ellipse Deep" },
        { "Figure Wide" },
        { "Flyby Cross" },
        { "Random Organic", "Random Slow" },
        { "Extreme Warp", "Extreme Flyby" },
    };
    // The value each path's presets store in "F".
    const float pathValues[] = { 0.0f, 16.6667f, 33.3333f, 50.0f, 66.6667f, 83.3333f, 100.0f };

    PresetList joined;
    // The loop indexes both pathNames and pathValues, which have seven entries. Raising
    // numDopplerOrbitPaths needs a new entry in both.
    for (int path = 0; path < numDopplerOrbitPaths; ++path)
    {
        const auto presets = getDopplerOrbitPathPresets (path);
        std::vector<std::string> names;
        for (const auto& preset : presets)
        {
            names.push_back (preset.name.toStdString());
            // The lookup gives an optional, so a preset without "F" fails this comparison instead
            // of being skipped. The match is exact, so the stored number must be the same float as
            // the literal in pathValues.
            EXPECT_EQ (presetValue (preset, "F"), pathValues[path]) << preset.name;
            joined.push_back (preset);
        }
        EXPECT_EQ (names, pathNames[(size_t) path]) << "path " << path;
    }

    // In path order the paths give back the whole list, each preset once and unchanged.
    EXPECT_EQ (joined, getDopplerOrbitFactoryPresets());

    for (int path : { INT_MIN, -1, 7, INT_MAX })
        EXPECT_TRUE (getDopplerOrbitPathPresets (path).empty()) << path;
}

TEST (MotionFactoryPresets, ColumnsHoldTheirStatedValues)
{
    // A row reads: label, list function, model index, key, the usual value, then the named presets
    // that differ from it. In the coarse shift row eight of the ten presets are exceptions, placed
    // evenly around 50: "-20Hz" is 45 and "+20Hz" is 55. The remaining two must hold exactly 50.
    const ColumnRule rules[] = {
        { "Classic algorithm", getFrequencyShifterFactoryPresets, 0, "F", 0.0f },
        { "Classic coarse shift", getFrequencyShifterFactoryPresets, 0, "A", 50.0f,
          { { "-20Hz", 45.0f }, { "-5Hz", 48.4f }, { "-1Hz", 49.4f }, { "+1Hz", 50.6f }, { "+5Hz", 51.6f },
            { "+20Hz", 55.0f }, { "Wide Down", 30.0f }, { "Wide Up", 70.0f } } },
        { "Classic fine shift", getFrequencyShifterFactoryPresets, 0, "B", 50.0f, { { "Fine Down", 25.0f }, { "Fine Up", 75.0f } } },
        { "Classic character", getFrequencyShifterFactoryPresets, 0, "G", 50.0f, { { "Wide Down", 48.0f }, { "Wide Up", 48.0f } } },
        { "Barberpole algorithm", getFrequencyShifterFactoryPresets, 1, "F", 66.6667f },
        { "Barberpole direction", getFrequencyShifterFactoryPresets, 1, "G", 100.0f,
          { { "Fall Slow", 0.0f }, { "Fall", 0.0f }, { "Negative", 0.0f } } },
        { "Barberpole fine shift", getFrequencyShifterFactoryPresets, 1, "B", 50.0f, { { "Extreme", 100.0f } } },
        { "Scanner algorithm", getScannerFactoryPresets, 0, "F", 20.0f },
        { "Scanner rate mode", getScannerFactoryPresets, 0, "E", 0.0f, { { "Sync", 100.0f } } },
        { "Doppler Orbit rate mode", dopplerOrbitList, 0, "E", 0.0f, { { "Pass Sync", 100.0f } } },
        { "Panner fully wet", pannerList, 0, "Mix", 100.0f },
        { "Panner center offset", pannerList, 0, "H", 50.0f, { { "Pan Left Bias", 25.0f }, { "Pan Right Bias", 75.0f } } },
        { "Panner rate mode", pannerList, 0, "E", 0.0f, { { "Pan Sync", 100.0f }, { "Pan Extreme", 100.0f } } },
        { "Panner shape", pannerList, 0, "D", 0.0f, { { "Pan Triangle", 25.0f }, { "Pan Square", 50.0f }, { "Pan Extreme", 50.0f } } },
        { "Phase Modulator algorithm", getPhaseModulatorFactoryPresets, 0, "F", 0.0f },
        { "Phase Modulator rate mode", getPhaseModulatorFactoryPresets, 0, "E", 0.0f, { { "Sync", 100.0f } } },
        { "Phase Modulator wave", getPhaseModulatorFactoryPresets, 0, "C", 0.0f,
          { { "Triangle", 50.0f }, { "Shaped", 50.0f }, { "Deep", 50.0f }, { "Maximum", 100.0f } } },
        { "Phase Modulator character", getPhaseModulatorFactoryPresets, 0, "G", 50.0f,
          { { "Offset", 72.0f }, { "Deep", 58.0f }, { "Maximum", 100.0f } } },
        { "Phase Modulator detail", getPhaseModulatorFactoryPresets, 0, "I", 50.0f, { { "Deep", 52.0f }, { "Maximum", 55.0f } } },
        { "Comb algorithm", getCombModulatorFactoryPresets, 0, "F", 0.0f },
        { "Comb character", getCombModulatorFactoryPresets, 0, "G", 100.0f, { { "Hollow", 0.0f } } },
        { "Tuned Resonator algorithm", getCombModulatorFactoryPresets, 1, "F", 66.6667f },
        { "Tuned Resonator character", getCombModulatorFactoryPresets, 1, "G", 50.0f,
          { { "Fine Sharp", 78.0f }, { "Fine Flat", 22.0f }, { "Maximum", 100.0f } } },
    };

    for (const auto& rule : rules)
        expectColumnRule (rule);

    // The stored value is the four-decimal literal, not the computed fraction. The two differ by
    // about 0.00003, which a float can still tell apart at this size, so replacing the literal
    // with 200 / 3 would break the exact comparisons elsewhere.
    const auto barberpole = *presetValue (getFrequencyShifterFactoryPresets (1).front(), "F");
    EXPECT_EQ (barberpole, 66.6667f);
    EXPECT_NE (barberpole, 200.0f / 3.0f);
}

TEST (MotionFactoryPresets, OrbitPairDiffersOnlyInDetail)
{
    // The list is kept in a local because the two pointers found below are used until the end of
    // the test.
    const auto presets = getDopplerOrbitFactoryPresets();
    const auto* classic = findPreset (presets, "Orbit Classic");
    const auto* reverse = findPreset (presets, "Orbit Reverse");
    // Stops the test before the pointers are dereferenced if a preset was renamed or removed.
    ASSERT_TRUE (classic != nullptr && reverse != nullptr);

    EXPECT_EQ (presetValue (*classic, "I"), 100.0f);
    EXPECT_EQ (presetValue (*reverse, "I"), 0.0f);

    // The preset is taken by value, so erasing "I" changes a copy. The remaining pairs keep their
    // order, so the final comparison checks order as well as values.
    auto withoutDetail = [] (EffectFactoryPreset preset) {
        preset.values.erase (std::remove_if (preset.values.begin(), preset.values.end(), [] (const auto& pair) { return pair.key == "I"; }),
                             preset.values.end());
        return preset.values;
    };
    EXPECT_EQ (withoutDetail (*classic), withoutDetail (*reverse));
}

// A name identifies a preset only together with its list. "Wide", "Fast" and "Extreme" must exist
// in both lists, so code that looks a preset up by name has to pick the effect and model first.
TEST (MotionFactoryPresets, NamesRepeatAcrossListsOnly)
{
    const auto barberpole = getFrequencyShifterFactoryPresets (1);
    const auto scanner = getScannerFactoryPresets (0);
    for (const char* name : { "Wide", "Fast", "Extreme" })
        EXPECT_TRUE (findPreset (barberpole, name) != nullptr && findPreset (scanner, name) != nullptr) << name;

    const PresetList lists[] = { getPhaseModulatorFactoryPresets (0), getCombModulatorFactoryPresets (0),
                                 getCombModulatorFactoryPresets (1) };
    for (const auto& list : lists)
        for (const char* name : { "Stereo", "Maximum" })
            EXPECT_NE (findPreset (list, name), nullptr) << name;
}

// The helper gets a callable instead of a finished list, so it can fetch a result more than once.
// The lambdas also hide whether a getter needs an index. The per-path getter is covered separately
// with path 6, which holds two presets.
TEST (MotionFactoryPresets, ResultsAreIndependentCopies)
{
    expectIndependentResults ([] { return getFrequencyShifterFactoryPresets (1); });
    expectIndependentResults ([] { return getDopplerOrbitFactoryPresets(); });
    expectIndependentResults ([] { return getDopplerOrbitPathPresets (6); });
    expectIndependentResults ([] { return getPannerFactoryPresets(); });
}

TEST (MotionFactoryPresets, OnlyThePresetsThatAskForSyncRunSynced)
{
    struct Row
    {
        InstrumentEffectType type;
        EffectFactoryPreset preset;
        float rateMode;
    };

    // Each found preset is copied into its row while the temporary list it came from still exists,
    // so the rows stay valid afterwards. The Doppler row uses the first preset of path 1, "Orbit
    // Classic", since path 0 holds just the synced one.
    const Row rows[] = {
        { InstrumentEffectType::Scanner, getScannerFactoryPresets (0).front(), 0.0f },
        { InstrumentEffectType::Scanner, *findPreset (getScannerFactoryPresets (0), "Sync"), 100.0f },
        { InstrumentEffectType::DopplerOrbit, getDopplerOrbitPathPresets (1).front(), 0.0f },
        { InstrumentEffectType::Panner, *findPreset (getPannerFactoryPresets(), "Pan Sync"), 100.0f },
        { InstrumentEffectType::Panner, getPannerFactoryPresets().front(), 0.0f },
    };

    // Completion must leave a stored "E" as it is: 100 for the presets named for sync, and 0 for
    // the others in the table.
    for (const auto& row : rows)
        EXPECT_EQ (presetValue (completeFactoryPreset (row.type, row.preset), "E"), row.rateMode) << row.preset.name;
}

} // namespace
} // namespace zarvo
