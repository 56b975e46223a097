/*
 * Checks how the expression settings are read and which parameters survive a sound reset. The
 * first two tests call the free reader functions with a hand-built set of cells, so a parameter
 * can be left out altogether. The last two go through a real processor, where a value set on a
 * parameter must reach the accessor methods and where a reset walks both parameter trees.
 */
#include "parameters/GlobalSettings.h"
#include "processor/SubtractiveProcessor.h"
#include "processor/voice/ExpressionInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace zarvo
{
namespace
{

// Settings cells a test can leave out, to show what a missing parameter reads as.
struct SettingsRig
{
    // The cells hold pointers to these atomics, so a rig has to outlive the reads made through it.
    std::atomic<float> mode { 0.0f }, bend { 2.0f }, mpeBend { 48.0f }, lower { 15.0f }, upper { 0.0f }, slide { 74.0f };
    ExpressionInputCells cells;

    SettingsRig (std::optional<float> modeValue, float lowerValue, float upperValue)
    {
        // Without a value the pointer is left unset, which the readers must treat differently from
        // a cell holding 0.
        if (modeValue)
        {
            mode = *modeValue;
            cells.expressionMode = &mode;
        }
        lower = lowerValue;
        upper = upperValue;
        cells.lowerMembers = &lower;
        cells.upperMembers = &upper;
        cells.pitchBendRange = &bend;
        cells.mpePitchBendRange = &mpeBend;
        cells.slideController = &slide;
    }
};

TEST (ProcessorAccessors, MemberChannelForKeyboardNotes)
{
    struct Case { const char* label; std::optional<float> mode; float lower; float upper; int n; int expected; };
    // The lower zone counts up from channel 2 and the upper zone down from channel 15. The note
    // index is clamped to the member count first: 15 lower members with n 20 give 2 + 14 = 16, and
    // 4 upper members with n 50 give 15 - 3 = 12. Outside the zone modes the result is channel 1.
    const Case cases[] = {
        { "lower, 15 members, past the zone", 1.0f, 15.0f, 0.0f, 20, 16 },
        { "lower, first note", 1.0f, 15.0f, 0.0f, 0, 2 },
        { "lower, negative n", 1.0f, 15.0f, 0.0f, -3, 2 },
        { "upper, 4 members, n 3", 2.0f, 0.0f, 4.0f, 3, 12 },
        { "upper, 4 members, n 50", 2.0f, 0.0f, 4.0f, 50, 12 },
        { "upper, first note", 2.0f, 0.0f, 4.0f, 0, 15 },
        { "both uses the lower count", 4.0f, 3.0f, 9.0f, 7, 4 },
        { "members 0 clamps to 1", 1.0f, 0.0f, 0.0f, 5, 2 },
        { "members above 15 clamp", 2.0f, 0.0f, 40.0f, 30, 1 },
        { "standard", 0.0f, 15.0f, 4.0f, 20, 1 },
        { "multi", 3.0f, 15.0f, 4.0f, 20, 1 },
        { "mode missing", std::nullopt, 15.0f, 4.0f, 20, 1 },
    };

    for (const auto& c : cases)
    {
        SettingsRig rig (c.mode, c.lower, c.upper);
        EXPECT_EQ (memberChannelForNote (rig.cells, c.n), c.expected) << c.label;
    }
}

TEST (ProcessorAccessors, BendRangeAndSlideControllerWithMissingAndOutOfRangeSettings)
{
    struct Case { const char* label; std::optional<float> mode; float bend; float mpeBend; bool dropChosen; int expected; };
    const Case cases[] = {
        { "standard reads the channel range", 0.0f, 12.0f, 48.0f, false, 12 },
        { "multi reads the channel range", 3.0f, 7.0f, 48.0f, false, 7 },
        { "lower reads the per-note range", 1.0f, 12.0f, 24.0f, false, 24 },
        { "upper reads the per-note range", 2.0f, 12.0f, 36.0f, false, 36 },
        { "both reads the per-note range", 4.0f, 12.0f, 60.0f, false, 60 },
        { "mode missing reads the channel range", std::nullopt, 5.0f, 48.0f, false, 5 },
        { "zero becomes 1", 0.0f, 0.0f, 48.0f, false, 1 },
        { "chosen parameter missing", 1.0f, 12.0f, 24.0f, true, 2 },
    };

    for (const auto& c : cases)
    {
        SettingsRig rig (c.mode, 15.0f, 0.0f);
        rig.bend = c.bend;
        rig.mpeBend = c.mpeBend;
        // The channel range still holds 12 here, so the expected 2 shows that a missing per-note
        // range is not replaced by the other range.
        if (c.dropChosen)
            rig.cells.mpePitchBendRange = nullptr;
        EXPECT_EQ (readPitchBendRange (rig.cells), c.expected) << c.label;
    }

    SettingsRig rig (0.0f, 15.0f, 0.0f);
    // Values are held to 0 to 127 and come back whole, so 200 reads as 127 and 11.4 as 11.
    for (const auto& [value, expected] : { std::pair { 1.0f, 1 }, { 200.0f, 127 }, { -4.0f, 0 }, { 11.4f, 11 } })
    {
        rig.slide = value;
        EXPECT_EQ (readSlideControllerNumber (rig.cells), expected) << value;
    }
    // The cell last held 11.4, so 74 can only be the fallback for a missing parameter.
    rig.cells.slideController = nullptr;
    EXPECT_EQ (readSlideControllerNumber (rig.cells), 74);
}

TEST (ProcessorAccessors, ProcessorReadsItsOwnSettings)
{
    SubtractiveProcessor processor;
    auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.findParameter (id);
        // A failed assertion leaves only this lambda; the test body goes on.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    set ("expressionMode", 2.0f);
    set ("mpeUpperMembers", 4.0f);
    set ("mpePitchBendRange", 24.0f);
    set ("slideController", 11.0f);

    // Upper zone with 4 members: 15 - 3 = 12.
    EXPECT_EQ (processor.getMemberChannelForNote (20), 12);
    EXPECT_EQ (processor.getPitchBendRange(), 24);
    EXPECT_EQ (processor.getSlideControllerNumber(), 11);
    EXPECT_EQ (processor.findParameter ("noSuchParameter"), nullptr);
    EXPECT_EQ (processor.findRawParameterValue ("noSuchParameter"), nullptr);
}


TEST (ProcessorAccessors, ResetSoundKeepsTheGlobalSettingsOnly)
{
    SubtractiveProcessor processor;
    struct Case { const char* id; bool global; };
    const Case cases[] = {
        { "midiChannel", true },
        { "expressionMode", true },
        { "pitchBendRange", true },
        { "mpePitchBendRange", true },
        { "mpeLowerMembers", true },
        { "mpeUpperMembers", true },
        { "slideController", true },
        { "slideMode", true },
        { "volumeDb", true },
        { "masterLimiterEnabled", true },
        { "volumeModeOn", true },
        { "volumeModeMin", true },
        { "instrumentLevelDb", false },
        { "instrumentLevelModeOn", false },
        { "instrumentLevelModeMin", false },
        { "filterCutoff", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isGlobalParameterId (c.id), c.global) << c.id;
        auto* parameter = processor.findParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        // Any value away from the default, so a reset shows.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    }
    // Read back from the parameters, since one with steps may hold a snapped value instead of the
    // one written.
    const std::vector<float> before = [&]
    {
        std::vector<float> values;
        for (const auto& c : cases)
            values.push_back (processor.findParameter (c.id)->getValue());
        return values;
    }();

    // The parameters are split over two trees, and each call resets just the tree it is given.
    resetSoundToDefaults (processor.getParameterTree());
    resetSoundToDefaults (processor.getInternalParameterTree());

    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        auto* parameter = processor.findParameter (cases[i].id);
        // Global settings must keep the changed value; the rest must be back at their normalised
        // default.
        const auto expected = cases[i].global ? before[i] : parameter->getDefaultValue();
        EXPECT_FLOAT_EQ (parameter->getValue(), expected) << cases[i].id;
    }
}

} // namespace
} // namespace zarvo
