/*
 * Runs four preset getters through common checks, with driveTables supplying each getter, its last
 * model and the F value expected for each model. The tests cover selection by index, then the keys
 * and values of the full lists, then the mix and the closing preset of each model, and finally
 * patterns that belong to a single model. Selection and mix expectations are written out by hand,
 * so a new model needs new rows in those case lists as well as a change to driveTables.
 */
#include "FactoryPresetTableChecks.h"

#include "effects/presets/AmpPreampExciterFactoryPresets.h"
#include "effects/presets/DistortionSaturationFactoryPresets.h"

#include <climits>

// Distortion, Saturation, Amp / Preamp and Exciter share one scheme: blocks of ten stored
// without a model, copies numbered by block, indexes past the last model clamped.

namespace zarvo
{
namespace
{

using namespace presettablechecks;

// Describes one table under test. The plugin list must hold lastModel + 1 entries, because a
// preset's model number is used directly as an index into it.
struct DriveTable
{
    const char* name;
    TableFunction table;
    int lastModel;
    // The positions are spread evenly from 0 to 100, so model 3 of Distortion's five models
    // expects 3 / 4 * 100 = 75.
    std::vector<float> plugin; // F of each model: its position on the "Plugin" choice
};

// Must stay above driveTables: two of its rows copy this vector, and such objects are initialised
// in the order in which the file defines them.
const std::vector<float> fourModelPlugin { 0.0f, 33.3333f, 66.6667f, 100.0f };

const DriveTable driveTables[] = {
    { "Distortion", getDistortionFactoryPresets, 4, { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f } },
    { "Saturation", getSaturationFactoryPresets, 3, fourModelPlugin },
    { "Amp / Preamp", getAmpPreampFactoryPresets, 3, fourModelPlugin },
    { "Exciter", getExciterFactoryPresets, 2, { 0.0f, 50.0f, 100.0f } },
};

TEST (DriveToneFactoryPresets, NegativeGivesAllNumberedAndOtherIndexesAClampedBlock)
{
    // Rows past the last model expect the last block under its own number, so Distortion 5, 1000
    // and INT_MAX all expect ten presets of model 4. INT_MAX would also overflow an int if the
    // index were multiplied by the block size before being clamped.
    const struct
    {
        const char* tableName;
        TableFunction table;
        SelectionCase c;
    } cases[] = {
        { "Distortion", getDistortionFactoryPresets, { -1, 50, "Soft", "Maximum", blocksOfTen (0, 4) } },
        { "Distortion", getDistortionFactoryPresets, { -7, 50, "Soft", "Maximum", blocksOfTen (0, 4) } },
        { "Distortion", getDistortionFactoryPresets, { 0, 10, "Soft", "Maximum", { { 0, 10 } } } },
        { "Distortion", getDistortionFactoryPresets, { 4, 10, "Gentle", "Maximum", { { 4, 10 } } } },
        { "Distortion", getDistortionFactoryPresets, { 5, 10, "Gentle", "Maximum", { { 4, 10 } } } },
        { "Distortion", getDistortionFactoryPresets, { 1000, 10, "Gentle", "Maximum", { { 4, 10 } } } },
        { "Distortion", getDistortionFactoryPresets, { INT_MAX, 10, "Gentle", "Maximum", { { 4, 10 } } } },
        { "Saturation", getSaturationFactoryPresets, { -1, 40, "Gentle", "Maximum", blocksOfTen (0, 3) } },
        { "Saturation", getSaturationFactoryPresets, { 1, 10, "Sat Gentle", "Sat Maximum", { { 1, 10 } } } },
        { "Saturation", getSaturationFactoryPresets, { 3, 10, "Gentle", "Maximum", { { 3, 10 } } } },
        { "Saturation", getSaturationFactoryPresets, { 4, 10, "Gentle", "Maximum", { { 3, 10 } } } },
        { "Saturation", getSaturationFactoryPresets, { INT_MAX, 10, "Gentle", "Maximum", { { 3, 10 } } } },
        { "Amp / Preamp", getAmpPreampFactoryPresets, { -1, 40, "Neutral", "Maximum", blocksOfTen (0, 3) } },
        { "Amp / Preamp", getAmpPreampFactoryPresets, { -7, 40, "Neutral", "Maximum", blocksOfTen (0, 3) } },
        { "Amp / Preamp", getAmpPreampFactoryPresets, { 0, 10, "Neutral", "Hot", { { 0, 10 } } } },
        { "Amp / Preamp", getAmpPreampFactoryPresets, { 3, 10, "Gentle", "Maximum", { { 3, 10 } } } },
        { "Amp / Preamp", getAmpPreampFactoryPresets, { 4, 10, "Gentle", "Maximum", { { 3, 10 } } } },
        { "Amp / Preamp", getAmpPreampFactoryPresets, { INT_MAX, 10, "Gentle", "Maximum", { { 3, 10 } } } },
        { "Exciter", getExciterFactoryPresets, { -1, 30, "Gentle", "Maximum", blocksOfTen (0, 2) } },
        { "Exciter", getExciterFactoryPresets, { INT_MIN, 30, "Gentle", "Maximum", blocksOfTen (0, 2) } },
        { "Exciter", getExciterFactoryPresets, { 2, 10, "Gentle", "Maximum", { { 2, 10 } } } },
        { "Exciter", getExciterFactoryPresets, { 3, 10, "Gentle", "Maximum", { { 2, 10 } } } },
        { "Exciter", getExciterFactoryPresets, { 1000, 10, "Gentle", "Maximum", { { 2, 10 } } } },
    };
    for (const auto& c : cases)
        expectSelection (c.table, c.c, c.tableName);

    for (const auto& t : driveTables)
    {
        expectModelListsAreSlicesOfTheWhole (t.table, t.lastModel, t.name);
        // Whole lists are compared here, so an index past the end must give the same presets as
        // the last model, not just the same names at the ends. The three values are the nearest
        // index out of range, a distant one and the largest int.
        for (const int pastLast : { t.lastModel + 1, 1000, INT_MAX })
            EXPECT_EQ (t.table (pastLast), t.table (t.lastModel)) << t.name << " " << pastLast;

        // Renumbering a copy must never reach the stored list or later copies.
        expectResultsAreIndependent (t.table, -1, t.name);
        // This index reaches its block through clamping, which is a different route from the full
        // list requested above.
        expectResultsAreIndependent (t.table, t.lastModel + 1, t.name);
    }
}

// Walks the full list of each table, so F can match only if the copy carries the number of its
// block. The fifteenth Exciter preset, for example, lies in block 1 and must have F at 50.
TEST (DriveToneFactoryPresets, EveryPresetSetsMixAToIAndCarriesItsModelInF)
{
    for (const auto& t : driveTables)
        for (const auto& preset : t.table (-1))
        {
            SCOPED_TRACE (std::string (t.name) + " " + preset.name.toStdString());
            EXPECT_EQ (keySequence (preset), "Mix A B C D E F G H I");
            // An assertion that stops the test, because the model becomes an index on the next
            // line and -1 cast to std::size_t would point far outside plugin.
            ASSERT_GE (preset.model, 0);
            EXPECT_EQ (presetValue (preset, "F"), t.plugin[(std::size_t) preset.model]);

            auto withoutF = preset;
            // Offset 6 is F, after Mix and A to E. It is taken out of a copy because positions
            // such as 33.3333 are not whole, while the other nine values must be.
            withoutF.values.erase (withoutF.values.begin() + 6);
            EXPECT_TRUE (allValuesWhole (withoutF));
        }

    // The thirds are the floats nearest the written decimals, not a third of 100.
    const float tube = *presetValue (getSaturationFactoryPresets (1).front(), "F");
    EXPECT_EQ (tube, 33.3333f);
    // As a float, 100 / 3 lies about 0.00003 above 33.3333, which is some eight float steps at
    // this size. Computing the position instead of writing it out would therefore change the
    // stored value.
    EXPECT_NE (tube, 100.0f / 3.0f);
    EXPECT_EQ (presetValue (getAmpPreampFactoryPresets (2).front(), "F"), 66.6667f);
    EXPECT_NE (presetValue (getAmpPreampFactoryPresets (2).front(), "F"), 200.0f / 3.0f);
}

TEST (DriveToneFactoryPresets, OnlyTheParallelPresetsAreBlendedAndEachModelEndsAtMaximum)
{
    const struct
    {
        const char* tableName;
        TableFunction table;
        int model;
        // Lists each preset name with its expected mix. An empty list, as for Exciter model 1,
        // requires all ten presets to be at 100.
        ValueExceptions blended; // Mix below 100
        const char* last;
    } cases[] = {
        { "Distortion", getDistortionFactoryPresets, 0, { { "Parallel", 58.0f } }, "Maximum" },
        { "Distortion", getDistortionFactoryPresets, 1, { { "Parallel", 58.0f } }, "Maximum" },
        { "Distortion", getDistortionFactoryPresets, 2, { { "Parallel", 52.0f } }, "Maximum" },
        { "Distortion", getDistortionFactoryPresets, 3, { { "Parallel", 55.0f } }, "Maximum" },
        { "Distortion", getDistortionFactoryPresets, 4, { { "Parallel", 55.0f } }, "Maximum" },
        { "Saturation", getSaturationFactoryPresets, 0, { { "Parallel", 58.0f } }, "Maximum" },
        { "Saturation", getSaturationFactoryPresets, 1, { { "Sat Parallel", 58.0f } }, "Sat Maximum" },
        { "Saturation", getSaturationFactoryPresets, 2, { { "Parallel", 55.0f } }, "Maximum" },
        { "Saturation", getSaturationFactoryPresets, 3, { { "Parallel", 58.0f } }, "Maximum" },
        { "Amp / Preamp", getAmpPreampFactoryPresets, 0, { { "Parallel", 58.0f } }, "Hot" },
        { "Amp / Preamp", getAmpPreampFactoryPresets, 1, { { "Parallel", 58.0f } }, "Maximum" },
        { "Amp / Preamp", getAmpPreampFactoryPresets, 2, { { "Parallel", 58.0f } }, "Maximum" },
        { "Amp / Preamp", getAmpPreampFactoryPresets, 3, { { "Parallel", 55.0f } }, "Maximum" },
        { "Exciter", getExciterFactoryPresets, 0, { { "Parallel", 58.0f } }, "Maximum" },
        { "Exciter", getExciterFactoryPresets, 1, {}, "Maximum" },
        { "Exciter", getExciterFactoryPresets, 2, { { "Parallel", 58.0f } }, "Maximum" },
    };
    for (const auto& c : cases)
    {
        const auto presets = c.table (c.model);
        SCOPED_TRACE (std::string (c.tableName) + " model " + std::to_string (c.model));
        // Has to hold before back() is read below, since back() on an empty vector is undefined.
        ASSERT_EQ (presets.size(), 10u);
        EXPECT_EQ (exceptionsTo (presets, "Mix", 100.0f), c.blended);
        EXPECT_EQ (presets.back().name, c.last);
    }

    // Distortion and Saturation: "Parallel" is always the eighth preset and the tenth turns
    // A to E fully up.
    for (const auto& table : { driveTables[0], driveTables[1] })
        for (int model = 0; model <= table.lastModel; ++model)
        {
            const auto presets = table.table (model);
            // Only the ending is compared, because Saturation model 1 puts a prefix before the
            // name and has "Sat Parallel" here.
            EXPECT_TRUE (presets[7].name.endsWith ("Parallel")) << table.name << model;
            for (const auto* key : { "A", "B", "C", "D", "E" })
                EXPECT_EQ (presetValue (presets[9], key), 100.0f) << table.name << model << key;
        }

    const auto allAmp = getAmpPreampFactoryPresets (-1);
    // Pairs each preset's position in the full list with its model number.
    std::vector<std::pair<std::size_t, int>> parallels;
    for (std::size_t i = 0; i < allAmp.size(); ++i)
        if (allAmp[i].name == "Parallel")
            parallels.emplace_back (i, allAmp[i].model);
    // In Amp / Preamp the position depends on the model: model 0 has the preset ninth, at position
    // 8, and the others have it eighth, as in 17 = 10 + 7. Inserting or reordering presets shifts
    // these positions even when the names stay the same.
    EXPECT_EQ (parallels, (std::vector<std::pair<std::size_t, int>> { { 8, 0 }, { 17, 1 }, { 27, 2 }, { 37, 3 } }));
}

// Each rule here is checked for a single model. The prefix includes its trailing space, so a name
// such as "Saturated" would not satisfy it.
TEST (DriveToneFactoryPresets, ModelSpecificPatterns)
{
    for (const auto& preset : getDistortionFactoryPresets (0))
        for (const auto* key : { "G", "H", "I" })
            EXPECT_EQ (presetValue (preset, key), 50.0f) << preset.name << key;

    for (const auto& preset : getSaturationFactoryPresets (1))
        EXPECT_TRUE (preset.name.startsWith ("Sat ")) << preset.name;
}

} // namespace
} // namespace zarvo
