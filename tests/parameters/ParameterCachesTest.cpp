/*
 * Checks the lookup tables that are built from the parameter trees: the pointer map, the route
 * cache, the effect slot cells, the envelope rows, the sequencer binding and the smoothers. The
 * structure tests share one processor through the fixture and only read it, comparing cached
 * pointers with what the processor returns for the same id. Tests that write cells or prepare
 * playback build a processor of their own, so that no change leaks into the shared one. Internals
 * are reached through the accessors in the test namespace.
 */
#include "processor/SubtractiveProcessor.h"

#include "support/AllocationGuard.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{

// One processor for the read-only structure checks: building one costs two full layouts.
class ParameterCaches : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, and the teardown once after the last. The
    // fixture owns the processor, so a test must neither delete it nor change its parameters.
    static void SetUpTestSuite() { processor = new SubtractiveProcessor(); }
    static void TearDownTestSuite() { delete processor; processor = nullptr; }

    static SubtractiveProcessor* processor;
};

SubtractiveProcessor* ParameterCaches::processor = nullptr;

TEST_F (ParameterCaches, PointerMapHoldsEveryParameterOfBothTrees)
{
    const auto& map = test::pointersOf (*processor);
    // The loop below visits only the entries the map has, so a missing parameter would slip past
    // it. The exact size closes that gap.
    ASSERT_EQ (map.size(), static_cast<std::size_t> (numHostParameters + numInternalParameters));

    for (const auto& [id, cell] : map.entries())
        ASSERT_EQ (cell, processor->findRawParameterValue (id)) << id;

    EXPECT_EQ (map.find ("volumeMode"), nullptr);  // a Mode id names no parameter
}

TEST_F (ParameterCaches, RouteCacheHasOneEntryPerModeId)
{
    const auto& routes = test::routesOf (*processor);
    EXPECT_EQ (routes.size(), static_cast<std::size_t> (numModeIds));

    for (auto* modeId : { "volumeMode", "filterCutoffMode", "effectSlot8PMode", "lfoRateMode", "releaseMode" })
    {
        const auto* route = routes.find (modeId);
        ASSERT_NE (route, nullptr) << modeId;
        // Until a level is stored the cell holds -1, which lies outside the 0 to 1 scale of real
        // levels.
        EXPECT_EQ (route->fixedLevel.load(), -1.0f);
        EXPECT_EQ (route->cell (ModulationCompanion::on), processor->findRawParameterValue (juce::String (modeId) + "On"));
        EXPECT_EQ (route->cell (ModulationCompanion::min), processor->findRawParameterValue (juce::String (modeId) + "Min"));
    }

    // Switches that merely end in "On" make no route.
    for (auto* base : { "echo", "arp", "seq", "phaser", "reverb" })
        EXPECT_EQ (routes.find (base), nullptr) << base;
}

TEST_F (ParameterCaches, EffectSlotCellsPointAtTheirParameters)
{
    using Cells = EffectSlotParameterCells;
    for (int slot = 1; slot <= numEffectSlots; ++slot)
    {
        // Slot ids count from 1 but the array counts from 0.
        const auto& cells = test::engineOf (*processor).effectSlotCells[static_cast<std::size_t> (slot - 1)];
        const auto prefix = "effectSlot" + juce::String (slot);
        const auto raw = [&] (const juce::String& suffix) { return processor->findRawParameterValue (prefix + suffix); };

        // Needed before the comparisons below: if a cell and its lookup were both null, EXPECT_EQ
        // would accept the pair.
        for (int i = 0; i < Cells::numCells; ++i)
            ASSERT_NE (cells.cell (i), nullptr) << prefix << " cell " << i;

        EXPECT_EQ (cells.cell (0), raw ("Type"));
        EXPECT_EQ (cells.cell (1), raw ("Device"));
        EXPECT_EQ (cells.cell (2), raw ("Mix"));
        EXPECT_EQ (cells.cell (18), raw ("P"));
        EXPECT_EQ (cells.cell (19), raw ("MixModeOn"));  // the slot's on switch
        // Companion cells are grouped by companion first and control second, at 19 + 17 *
        // companion + control. Control 0 is the mix and 1 to 16 are the letters A to P. The LFO
        // switch is companion 7 and E is control 5, which gives index 143.
        EXPECT_EQ (cells.cell (19 + 17 * 7 + 5), raw ("EModeLfo"));
        EXPECT_EQ (cells.cell (19 + 17 * 9 + 16), raw ("PModeMin"));
        // The last 17 cells are no parameters: they point at the fixed levels inside the route
        // cache, one for each control, so a store through the table changes the route itself.
        EXPECT_EQ (cells.cell (Cells::numCells - 17), &test::routesOf (*processor).find (prefix + "MixMode")->fixedLevel);
        EXPECT_EQ (cells.cell (Cells::numCells - 1), &test::routesOf (*processor).find (prefix + "PMode")->fixedLevel);
    }
}

TEST (EffectSlotRoutes, ReadRouteFromPlainValues)
{
    SubtractiveProcessor processor;
    const auto& cells = test::engineOf (processor).effectSlotCells[2];  // slot 3
    // Writes the raw cell in plain units and bypasses the parameter object, so nothing is
    // normalised, snapped or sent to the host. That is how 0.49 can reach a switch.
    const auto setCell = [&] (const char* suffix, float value) { processor.findRawParameterValue (juce::String ("effectSlot3") + suffix)->store (value); };

    struct Case
    {
        const char* label;
        // Index of the control within the slot: 0 is the mix, 5 is E and 16 is P. Each row uses
        // another control, so values left by an earlier row don't disturb it.
        int control;
        std::vector<std::pair<const char*, float>> values;
        float fixedLevel;
        ModulationRoute expected;
    };
    const auto route = [] (bool on, bool at, bool wheel, bool invert, float minimum, float fixed)
    {
        ModulationRoute r;
        r.on = on;
        r.pressure = at;
        r.wheel = wheel;
        r.invert = invert;
        r.minimum = minimum;
        r.fixedLevel = fixed;
        return r;
    };
    // Switches turn on from 0.5 upwards, so 0.5 reads as on and 0.49 as off. Minimums are stored
    // in percent and read as fractions: 40 becomes 0.4.
    const Case cases[] = {
        { "switches at one half are on", 5, { { "EModeOn", 0.5f }, { "EModeAt", 0.5f }, { "EModeInvert", 0.49f }, { "EModeMin", 40.0f } }, -1.0f, route (true, true, false, false, 0.4f, -1.0f) },
        { "mix with wheel and a learned level", 0, { { "MixModeOn", 1.0f }, { "MixModeWheel", 1.0f }, { "MixModeMin", 100.0f } }, 0.25f, route (true, false, true, false, 1.0f, 0.25f) },
        { "invert without on", 16, { { "PModeOn", 0.0f }, { "PModeInvert", 1.0f } }, -1.0f, route (false, false, false, true, 0.0f, -1.0f) },
    };

    for (const auto& c : cases)
    {
        for (const auto& [suffix, value] : c.values)
            setCell (suffix, value);
        cells.cell (EffectSlotParameterCells::fixedLevelIndex (c.control))->store (c.fixedLevel);

        const auto r = cells.readRoute (c.control);
        EXPECT_EQ (r.on, c.expected.on) << c.label;
        EXPECT_EQ (r.pressure, c.expected.pressure) << c.label;
        EXPECT_EQ (r.wheel, c.expected.wheel) << c.label;
        EXPECT_EQ (r.invert, c.expected.invert) << c.label;
        // No row sets these sources, so a flag here would mean that readRoute took a neighbouring
        // companion's cell.
        EXPECT_FALSE (r.slide || r.expression || r.velocity || r.swell || r.lfo) << c.label;
        EXPECT_FLOAT_EQ (r.minimum, c.expected.minimum) << c.label;
        EXPECT_EQ (r.fixedLevel, c.expected.fixedLevel) << c.label;
    }

    // A table with no cells reads as a plain, unrouted control.
    EffectSlotParameterCells empty;
    const auto r = empty.readRoute (3);
    EXPECT_FALSE (r.on || r.invert);
    EXPECT_EQ (r.minimum, 0.0f);
    EXPECT_EQ (r.fixedLevel, -1.0f);
}

TEST_F (ParameterCaches, AmpEnvelopeTableCopiesTheRanges)
{
    struct Row
    {
        const char* valueId;
        const char* modeId;
        float start;
        float end;
    };
    // Order matters: row i of the engine's table is compared with row i here, so the stages must
    // stay attack, decay, sustain, release.
    const Row expected[] = {
        { "attackMs", "attackMode", 1.0f, 1000.0f },
        { "decayMs", "decayMode", 1.0f, 4000.0f },
        { "sustainLevel", "sustainMode", 0.0f, 100.0f },
        { "releaseSec", "releaseMode", 0.1f, 6.0f },
    };

    for (std::size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& row = test::engineOf (*processor).ampEnvelope.rows[i];
        // Both sides are C strings, so the text has to be compared rather than the addresses.
        EXPECT_STREQ (row.ids.valueId, expected[i].valueId);
        EXPECT_STREQ (row.ids.modeId, expected[i].modeId);
        EXPECT_FLOAT_EQ (row.rangeStart, expected[i].start) << expected[i].valueId;
        EXPECT_FLOAT_EQ (row.rangeEnd, expected[i].end) << expected[i].valueId;
        EXPECT_EQ (row.value, processor->findRawParameterValue (expected[i].valueId));
        EXPECT_EQ (row.route, test::routesOf (*processor).find (expected[i].modeId));
    }
}

TEST_F (ParameterCaches, SequencerIsBoundToItsCells)
{
    const auto& sequencer = test::engineOf (*processor).sequencer;
    EXPECT_EQ (sequencer.seqOn, processor->findRawParameterValue ("seqOn"));
    EXPECT_EQ (sequencer.seqLength, processor->findRawParameterValue ("seqLength"));
    EXPECT_EQ (sequencer.seqRateDivisionIndex, processor->findRawParameterValue ("seqRateDivisionIndex"));
    // The layout creates no lanes, so the lane cell stays null and the lane count stays 0.
    EXPECT_EQ (sequencer.seqLaneMode, nullptr);
    EXPECT_EQ (sequencer.laneCount, 0);
    EXPECT_EQ (sequencer.baseNote, 60);

    int found = 0;
    for (int i = 0; i < SequencerState::numSteps; ++i)
    {
        const auto& step = sequencer.steps[static_cast<std::size_t> (i)];
        const auto prefix = "seqStep" + juce::String (i);
        for (const auto& [cell, suffix] : { std::pair { step.enabled, "Enabled" }, std::pair { step.offset, "Offset" },
                                            std::pair { step.octave, "Octave" }, std::pair { step.velocity, "Velocity" },
                                            std::pair { step.length, "Length" } })
        {
            EXPECT_EQ (cell, processor->findRawParameterValue (prefix + suffix)) << prefix << suffix;
            found += cell != nullptr ? 1 : 0;
        }
    }
    // 32 steps with 5 cells each make 160. The count catches cells that are null on both sides,
    // which the comparison above would let pass.
    EXPECT_EQ (found, 160);

    // The bitwise AND of two integers is -1 only when both are -1, so one check covers the
    // fade-out and the fade-in entry of each voice slot.
    for (std::size_t slot = 0; slot < numVoiceSlots; ++slot)
        EXPECT_EQ (test::engineOf (*processor).voiceBookkeeping.voiceFadeOut[slot] & test::engineOf (*processor).voiceBookkeeping.voiceFadeIn[slot], -1);
}

TEST_F (ParameterCaches, SmoothersCoverTheFineHostVisibleFloats)
{
    const auto& smoothers = test::engineOf (*processor).smoothers;
    // A parameter counts as smoothed when the set has an entry for its cell; the lookup goes by
    // cell address, not by id.
    const auto smoothed = [&] (const char* id) { return smoothers.findEntry (processor->findRawParameterValue (id)) != nullptr; };

    struct Case
    {
        const char* id;
        bool smoothed;
    };
    const Case cases[] = {
        { "filterCutoff", true },
        { "echoTimeMs", true },
        { "glideMs", false },              // coarse step
        { "volumeDb", false },             // the level stages ramp on their own
        { "instrumentLevelDb", false },
        { "effectSlot1Mix", false },       // slots read plain values
        { "standaloneTempoBpm", true },
        { "lfoRatePercent", false },       // step 10
        { "expressionMode", false },       // choice
        { "pitchBendRange", false },       // int
        { "power", false },                // bool
        { "seqStep0Length", false },       // internal tree
        { "filterCutoffModeMin", false },  // internal tree
    };
    for (const auto& c : cases)
        EXPECT_EQ (smoothed (c.id), c.smoothed) << c.id;

    // Exactly the qualifying floats, nothing else.
    std::size_t qualifying = 0;
    // Walks the host-visible parameters only. Since the number of entries must match, an internal
    // parameter that got into the set would show up as a surplus.
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            qualifying += ParameterSmootherSet::isSmoothed (*ranged) ? 1 : 0;
    EXPECT_EQ (smoothers.getEntries().size(), qualifying);
    // With room reserved for every entry, all ramps can be active at once without the list having
    // to grow during playback.
    EXPECT_GE (smoothers.getActiveList().capacity(), smoothers.getEntries().size());
    EXPECT_EQ (smoothers.getRampLength(), ParameterSmootherSet::defaultRampLength);
}

TEST (ParameterSmootherSet, RampsLinearlyAndRestartsFromWhereItIs)
{
    SubtractiveProcessor processor;
    auto& smoothers = test::engineOf (processor).smoothers;
    auto* cell = processor.findRawParameterValue ("filterCutoff");
    auto* parameter = processor.findParameter ("filterCutoff");
    // 1000 samples at 50000 Hz are 20 ms, so the ramp length follows from the sample rate given
    // here.
    processor.prepareToPlay (50000.0, 256);  // 1000-sample ramps
    ASSERT_EQ (smoothers.getRampLength(), 1000);

    const auto start = cell->load();
    const auto target = parameter->getNormalisableRange().start;
    // With equal ends there would be no ramp, and the checks below would prove nothing.
    ASSERT_NE (start, target);
    const auto tolerance = 1.0e-3f * std::abs (target - start);
    parameter->setValueNotifyingHost (0.0f);

    // Looked up before the guard is created, because the lookup builds a string from the id. The
    // guard then lives until the test ends.
    auto* glide = processor.findRawParameterValue ("glideMs");
    test::AllocationGuard guard;
    // Picks up the new target without moving the value; only advance does that. After 250 of 1000
    // samples a quarter of the way is done.
    smoothers.retarget();
    EXPECT_EQ (smoothers.valueFor (cell), start);
    smoothers.advance (250);
    EXPECT_NEAR (smoothers.valueFor (cell), start + (target - start) * 0.25f, tolerance);
    EXPECT_EQ (smoothers.getActiveList().size(), 1u);

    // A second move mid-ramp restarts a full ramp from the current value.
    const auto middle = smoothers.valueFor (cell);
    cell->store (start);
    smoothers.retarget();
    // Half of a fresh 1000-sample ramp. Had the old ramp gone on with its remaining 750 samples,
    // the value would be two thirds of the way by now.
    smoothers.advance (500);
    EXPECT_NEAR (smoothers.valueFor (cell), middle + (start - middle) * 0.5f, tolerance);
    // The end of a ramp must hit the target exactly, hence no tolerance below, and the finished
    // entry must leave the active list.
    smoothers.advance (500);
    EXPECT_EQ (smoothers.valueFor (cell), start);
    EXPECT_TRUE (smoothers.getActiveList().empty());

    // Cells without a ramp read straight through.
    EXPECT_EQ (smoothers.valueFor (glide), glide->load());
}

} // namespace
} // namespace zarvo
