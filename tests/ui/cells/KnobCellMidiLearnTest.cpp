/*
 * Drives a knob cell's controller badge with clicks and double-clicks and checks what reaches the
 * processor's table of learned controllers and the settings file. A double-click arms a row, the
 * next controller message fills it in, and a single click then either cancels the learning or
 * switches the learned controller off and on. Tests delete the file before a gesture to see
 * whether that gesture writes it.
 */
#include "ui/cells/CellTestSupport.h"

namespace zarvo
{
namespace
{
using Badge = ThreeStateModButton::Badge;

// The badge's learn gestures reach the processor's MIDI-learn table and its file.
struct CellMidiLearn : test::CellFixture
{
    juce::File learnFile() const { return getMidiLearnSettingsFile(); }
    juce::String learnFileText() const { return test::ScopedSettingsFolder::readRaw (learnFile()); }

    // The row has to point into midiLearnMappings, as the index is a pointer difference. Null
    // gives -1, the value midiLearnSlot holds when nothing is being learned.
    int rowIndex (const MidiLearnMapping* row) const
    {
        return row == nullptr ? -1 : static_cast<int> (row - processor->midiLearnMappings.data());
    }

    // The level cell a learned controller drives, as the processor hands it to a row.
    std::atomic<float>& routeLevel (const juce::String& modeId) { return *processor->findMidiLearnTargetValue ({}, modeId); }

    // What the editor timer's refresh shows on a badge on screen.
    void showLearnedController (KnobCell& cell)
    {
        // Copies the table's state to the badge by hand. Without a row the badge shows no
        // controller, -1, and counts as enabled.
        const auto* row = processor->findMidiLearnMapping (cell.parameterId);
        cell.badge->learning = false;
        cell.badge->learnedController = row != nullptr ? row->cc.load() : -1;
        cell.badge->controllerEnabled = row == nullptr || row->enabled.load();
    }
};

TEST_F (CellMidiLearn, DoubleClickArmsAndAControllerIsLearned)
{
    struct Row
    {
        const char* name;
        juce::String id, routeId;
    };
    const Row rows[] { { "routed", "subtractiveSubLevel", "subtractiveSubLevelMode" }, { "route-less", "tuneLock", {} } };

    int controller = 20;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto cell = makeCell (row.id, row.routeId);

        doubleClickBadge (cell, badgeCentre (cell, Badge::controller));
        const auto* mapping = processor->findMidiLearnMapping (row.id);
        ASSERT_NE (mapping, nullptr);
        EXPECT_EQ (processor->midiLearnSlot.load(), rowIndex (mapping));
        EXPECT_EQ (mapping->parameterId, row.id);
        EXPECT_EQ (mapping->modeId, row.routeId);
        EXPECT_EQ (mapping->cc.load(), -1);
        EXPECT_TRUE (cell.badge->learning);

        // The first pass sends controller 21 and the second 22, so the passes cannot be confused.
        // A value of 0 is enough to be learned.
        sendController (++controller, 0);
        EXPECT_EQ (mapping->cc.load(), controller);
        EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    }
}

TEST_F (CellMidiLearn, ClickWhileLearningCancels)
{
    auto cell = makeCell ("subtractiveSubLevel", "subtractiveSubLevelMode");
    doubleClickBadge (cell, badgeCentre (cell, Badge::controller));
    const auto* mapping = processor->findMidiLearnMapping ("subtractiveSubLevel");
    ASSERT_NE (mapping, nullptr);

    // Deleted after arming, so that the file found below can only come from the cancelling click.
    learnFile().deleteFile();
    clickBadge (cell, badgeCentre (cell, Badge::controller));

    EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    EXPECT_EQ (processor->findMidiLearnMapping ("subtractiveSubLevel"), nullptr);
    // The pointer stays usable after the cancel because it refers to a table entry, which is
    // emptied and not destroyed.
    EXPECT_TRUE (mapping->parameterId.isEmpty());
    EXPECT_EQ (mapping->parameter.load(), nullptr);
    EXPECT_TRUE (learnFile().existsAsFile()) << "the file is rewritten";
    EXPECT_FALSE (cell.badge->learning);

    // A controller afterwards is learned by nobody.
    sendController (21, 10);
    for (const auto& row : processor->midiLearnMappings)
        EXPECT_NE (row.cc.load(), 21);
}

TEST_F (CellMidiLearn, ClickOnALearnedBadgeFlipsItsUse)
{
    auto cell = makeCell ("subtractiveSubLevel", "subtractiveSubLevelMode");
    auto& level = routeLevel ("subtractiveSubLevelMode");

    doubleClickBadge (cell, badgeCentre (cell, Badge::controller));
    sendController (64, 127);  // learned, and the pedal goes down
    showLearnedController (cell);
    ASSERT_EQ (cell.badge->learnedController, 64);
    // The controller value 127 becomes the full level of 1.0.
    EXPECT_EQ (level.load(), 1.0f);

    const auto* mapping = processor->findMidiLearnMapping ("subtractiveSubLevel");
    struct Step
    {
        bool enabled;
        float level;
        const char* line;
    };
    // A line holds the controller, the parameter id, the enabled flag as 0 or 1, and the route id.
    // Switching off sets the level to -1; switching on brings 1.0 back without a new controller
    // message.
    const Step steps[] { { false, -1.0f, "64|subtractiveSubLevel|0|subtractiveSubLevelMode" },
                         { true, 1.0f, "64|subtractiveSubLevel|1|subtractiveSubLevelMode" } };
    for (const auto& step : steps)
    {
        clickBadge (cell, badgeCentre (cell, Badge::controller));
        EXPECT_EQ (mapping->enabled.load(), step.enabled);
        EXPECT_EQ (cell.badge->controllerEnabled, step.enabled);
        EXPECT_EQ (level.load(), step.level);
        EXPECT_EQ (learnFileText().trimEnd(), juce::String (step.line));
    }
}

TEST_F (CellMidiLearn, FullTableChangesNothing)
{
    // Takes every row under another id, so the double-click below finds none free and must neither
    // arm learning nor push out an existing entry.
    for (int i = 0; i < numMidiLearnMappings; ++i)
        ASSERT_NE (assignMidiLearnSlot (*processor, "other" + juce::String (i), {}), nullptr);
    learnFile().deleteFile();

    auto cell = makeCell ("subtractiveSubLevel", "subtractiveSubLevelMode");
    doubleClickBadge (cell, badgeCentre (cell, Badge::controller));

    EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    EXPECT_EQ (processor->findMidiLearnMapping ("subtractiveSubLevel"), nullptr);
    EXPECT_FALSE (learnFile().exists());
    for (int i = 0; i < numMidiLearnMappings; ++i)
        EXPECT_EQ (processor->midiLearnMappings[(size_t) i].parameterId, "other" + juce::String (i));

    // Cancel and use requests for an id without a row do nothing either.
    clickBadge (cell, badgeCentre (cell, Badge::controller));
    // Calls the callback directly, so the request is made whatever the badge would do with a
    // click.
    cell.badge->onControllerEnabledChanged (false);
    EXPECT_FALSE (learnFile().exists());
}

} // namespace
} // namespace zarvo
