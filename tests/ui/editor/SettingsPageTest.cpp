/*
 * Drives a complete editor and checks how the Settings page ties together the controller setup
 * tabs, the knobs, the host parameters and the settings files. The tests open an editor through an
 * EditorRig, act on a button, a knob or a parameter, and compare the other sides with what that
 * should have caused. Button clicks are delivered as messages, so deliverPendingMessages has to
 * run between triggerClick and the checks, while direct calls and synchronous knob changes can be
 * checked at once. The files outlive a single step, so a test that depends on their content
 * deletes or writes them at a chosen moment before the action.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/UiTestSupport.h"
#include "ui/settings/ControllerPresets.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
namespace settingsPageTest
{

// An unknown id throws with its name in the message, so a renamed parameter fails the running test
// by name instead of crashing on a null pointer. The returned reference belongs to the processor's
// parameter tree.
juce::RangedAudioParameter& hostParameter (SubtractiveProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *parameter;
}

// getValue gives the normalised value from 0 to 1; the conversion brings back plain units such as
// a pitch range of 7.
float plainValue (SubtractiveProcessor& processor, const juce::String& id)
{
    auto& parameter = hostParameter (processor, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The value goes in the way a host would write it, with listeners notified, so controls attached
// to the parameter react as they do to automation.
void setPlainValue (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto& parameter = hostParameter (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// Returns -1 when no tab is lit and -2 when several are. A comparison with an index therefore also
// proves that exactly one tab is on.
int selectedTab (const SubtractiveEditor& editor)
{
    int selected = -1;
    for (size_t i = 0; i < editor.controllerPresetTabs.size(); ++i)
        if (editor.controllerPresetTabs[i]->on)
        {
            if (selected >= 0)
                return -2;  // more than one
            selected = static_cast<int> (i);
        }
    return selected;
}

// This order is shared by the values in setUnusualInputs, the values of each setup case and the
// array built from the stored settings. Changing it in one place means changing it in all of them.
// The MIDI channel is left out because it is stored in a file of its own.
const char* const inputIds[] { "expressionMode", "pitchBendRange", "mpePitchBendRange", "mpeLowerMembers",
                               "mpeUpperMembers", "slideController", "slideMode" };

// Far from every setup, so a value a setup forgets to write shows.
void setUnusualInputs (SubtractiveProcessor& processor)
{
    const float values[] { 3.0f, 30.0f, 20.0f, 3.0f, 4.0f, 11.0f, 3.0f };
    for (size_t i = 0; i < std::size (inputIds); ++i)
        setPlainValue (processor, inputIds[i], values[i]);
}

//==============================================================================
TEST (SettingsPage, ControllerSetupsWriteTheParametersChannelRecordAndTab)
{
    struct Case
    {
        // The index of the tab to click, and also the profile number expected in the stored
        // settings.
        int n;
        // Most rows start on choice 6 and end on 1. Setups 5 and 7 end on the choice they started
        // with, 0 and 6.
        float channelBefore, channelAfter;
        std::array<int, 7> values;  // in inputIds order
    };
    // Channel choices: 0 "Off", 1 "All", 6 "5".
    for (const auto& c : { Case { 0, 6.0f, 1.0f, { 1, 2, 48, 15, 15, 74, 1 } },  // no file: the reader's custom set
                           Case { 1, 6.0f, 1.0f, { 1, 2, 48, 15, 15, 74, 1 } },
                           Case { 2, 6.0f, 1.0f, { 1, 2, 48, 7, 15, 74, 1 } },
                           Case { 3, 6.0f, 1.0f, { 2, 2, 48, 15, 7, 74, 1 } },
                           Case { 4, 6.0f, 1.0f, { 4, 2, 48, 7, 7, 74, 1 } },
                           Case { 5, 0.0f, 0.0f, { 3, 12, 48, 15, 15, 74, 1 } },
                           Case { 6, 6.0f, 1.0f, { 4, 2, 48, 7, 7, 74, 1 } },
                           Case { 7, 6.0f, 6.0f, { 0, 2, 48, 15, 15, 74, 1 } } })
    {
        SCOPED_TRACE ("setup " + juce::String (c.n));
        // A new rig for every row keeps the values and files of one setup from hiding what the
        // next one forgets to write.
        EditorRig rig;
        auto& editor = rig.open();
        auto& processor = *rig.processor;
        setPlainValue (processor, "midiChannel", c.channelBefore);
        setUnusualInputs (processor);
        // Switched on beforehand, so that finding it off after the click shows the setup cleared
        // it.
        processor.positionOverrideActive.store (true);
        // The hand-made changes above stored a custom set; "CUSTOM" must find the reader's defaults.
        getExpressionInputSettingsFile().deleteFile();

        editor.controllerPresetTabs[static_cast<size_t> (c.n)]->triggerClick();
        deliverPendingMessages();

        for (size_t i = 0; i < std::size (inputIds); ++i)
            EXPECT_EQ (plainValue (processor, inputIds[i]), static_cast<float> (c.values[i])) << inputIds[i];
        EXPECT_EQ (plainValue (processor, "midiChannel"), c.channelAfter);
        // The comparison is with a filled optional, so a channel that was never stored fails as
        // well as a wrong one.
        EXPECT_EQ (readMidiChannelSetting(), std::optional<int> (static_cast<int> (c.channelAfter)));

        EXPECT_EQ (selectedTab (editor), c.n);
        EXPECT_FALSE (processor.positionOverrideActive.load());

        const auto stored = readExpressionInputSettings();
        EXPECT_EQ (stored.controllerProfile, c.n);
        // Lines the stored fields up with inputIds, so the file is compared with the same expected
        // values as the parameters.
        const int storedValues[] { stored.expressionMode, stored.pitchBendRange, stored.mpePitchBendRange,
                                   stored.mpeLowerMembers, stored.mpeUpperMembers, stored.slideController,
                                   stored.slideMode };
        for (size_t i = 0; i < std::size (inputIds); ++i)
            EXPECT_EQ (storedValues[i], c.values[i]) << inputIds[i];
        // No manual edit happened since the file went: the custom set stays the default one.
        EXPECT_EQ (stored.customPitchBendRange, 2);
        EXPECT_EQ (stored.customExpressionMode, 1);
    }
}

// One editor goes through the whole sequence, and each part builds on the custom set left by the
// one before. The calls to applyControllerPreset are direct, so no messages have to be delivered
// in between.
TEST (SettingsPage, ManualEditsSelectCustomAndBecomeTheCustomSet)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& processor = *rig.processor;

    editor.applyControllerPreset (4);
    ASSERT_EQ (selectedTab (editor), 4);

    // A turn of "Pitch Range" is the player's own setup.
    editor.settingsKnobs[2].knob->setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (processor, "pitchBendRange"), 7.0f);
    EXPECT_EQ (selectedTab (editor), 0);
    auto stored = readExpressionInputSettings();
    EXPECT_EQ (stored.controllerProfile, 0);
    // The custom set takes over the whole current state and not just the knob that moved: 7 is the
    // new pitch range, while mode 4 and 7 lower members come from setup 4.
    EXPECT_EQ (stored.customPitchBendRange, 7);
    EXPECT_EQ (stored.customExpressionMode, 4);
    EXPECT_EQ (stored.customMpeLowerMembers, 7);

    // A setup right after is not a manual edit, and keeps the custom set.
    editor.applyControllerPreset (2);
    EXPECT_EQ (selectedTab (editor), 2);
    stored = readExpressionInputSettings();
    // Setup 2 has a pitch range of 2, so a 7 here can only be the custom set left untouched.
    EXPECT_EQ (stored.customPitchBendRange, 7);
    EXPECT_EQ (stored.customMpeLowerMembers, 7);

    // "CUSTOM" brings the hand-made values back.
    editor.applyControllerPreset (0);
    EXPECT_EQ (plainValue (processor, "pitchBendRange"), 7.0f);
    EXPECT_EQ (plainValue (processor, "expressionMode"), 4.0f);
    // Setup 2 had put 15 here, so 7 shows that the value came back from the custom set.
    EXPECT_EQ (plainValue (processor, "mpeUpperMembers"), 7.0f);

    // Host automation that reaches an attached knob counts as a manual edit.
    editor.applyControllerPreset (1);
    // Setup 1 has expression mode 1; writing 2 is a real change, which moves the selection from
    // tab 1 to tab 0.
    setPlainValue (processor, "expressionMode", 2.0f);
    EXPECT_EQ (selectedTab (editor), 0);
    EXPECT_EQ (readExpressionInputSettings().customExpressionMode, 2);

    // The MIDI channel is no input setting: it writes its own file and leaves the tab.
    editor.applyControllerPreset (3);
    editor.settingsKnobs[0].knob->setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (processor, "midiChannel"), 9.0f);
    EXPECT_EQ (readMidiChannelSetting(), std::optional<int> (9));
    EXPECT_EQ (selectedTab (editor), 3);
}

TEST (SettingsPage, SlideModeKnobShowsAllFourModesAndWritesWholeGestures)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& processor = *rig.processor;
    auto& knob = *editor.settingsKnobs[7].knob;

    // A mode chosen elsewhere shows and stays.
    setPlainValue (processor, "slideMode", 3.0f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "App Relative Bi");
    EXPECT_EQ (plainValue (processor, "slideMode"), 3.0f);

    struct Typed
    {
        const char* text;
        float value;
    };
    // Typed text is matched without regard to case, and text that fits no mode falls back to 0.
    // Neighbouring rows differ in value (from 3 to 1, 3, 0 and 2), so every setValue is a change;
    // a slider sends no notification for a value it already has.
    for (const auto& c : { Typed { "device", 1.0f }, Typed { "App Relative Bi", 3.0f }, Typed { "x", 0.0f },
                           Typed { "APP UNI", 2.0f } })
    {
        knob.setValue (knob.getValueFromText (c.text), juce::sendNotificationSync);
        EXPECT_EQ (plainValue (processor, "slideMode"), c.value) << c.text;
        EXPECT_EQ (readExpressionInputSettings().customSlideMode, static_cast<int> (c.value)) << c.text;
    }
    EXPECT_EQ (selectedTab (editor), 0);
}

TEST (SettingsPage, OpeningSelectsTheStoredTab)
{
    struct Case
    {
        const char* file;
        int tab;
    };
    // The seventh field is the profile: 5 in the first row, 6 in the third. A stored 8 opens on
    // tab 5, and a line that ends after six fields opens on tab 0. The last row writes no file, so
    // it depends on its rig starting without the file of the row before.
    for (const auto& c : { Case { "1,2,48,15,15,74,5,1,1,2,48,15,15,74,1", 5 },
                           Case { "1,2,48,15,15,74,8,1", 5 },  // an old profile 8
                           Case { "4,2,48,7,7,74,6,1", 6 },
                           Case { "1,2,48,15,15,74", 0 },      // no profile field
                           Case { "", 0 } })
    {
        SCOPED_TRACE (c.file);
        EditorRig rig;
        if (juce::String (c.file).isNotEmpty())
            ScopedSettingsFolder::writeRaw (getExpressionInputSettingsFile(), c.file);
        auto& editor = rig.open();
        EXPECT_EQ (selectedTab (editor), c.tab);
    }
}

TEST (SettingsPage, GridAndColumnsInHostAndStandalone)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "host");
        EditorRig rig (standalone);
        auto& editor = rig.open();
        editor.showPage (EditorPage::settings);

        const auto width = editor.settingsContent.getWidth();
        // The two programs split the page differently. For a width of 726 the standalone column is
        // (726 - 42) / 2 = 342 wide, and the host column is 726 - 362 = 364, which lies within its
        // limits of 320 and 520.
        const auto left = standalone ? (width - 42) / 2 : juce::jlimit (320, 520, width - 362);
        const auto grid = computeInputGrid ({ 14, 14, left, juce::jmax (0, editor.settingsContent.getHeight() - 14) });
        // The order of these captions is the order of settingsKnobs, on which the other tests rely
        // when they use index 0 for the channel, 2 for the pitch range and 7 for the slide mode.
        const char* captions[] { "MIDI\nCHANNEL", "INPUT", "PITCH RANGE", "MPE RANGE",
                                 "LOWER\nMEMBERS", "UPPER\nMEMBERS", "SLIDE CC", "SLIDE MODE" };
        for (size_t i = 0; i < 8; ++i)
        {
            const auto& knob = editor.settingsKnobs[i];
            EXPECT_EQ (knob.knob->getBounds(), grid.knobs[i]) << i;
            EXPECT_EQ (knob.caption->getBounds(), grid.captions[i]) << i;
            EXPECT_EQ (knob.caption->getText(), captions[i]);
            EXPECT_EQ (knob.knob->getParentComponent(), &editor.settingsContent);
            EXPECT_EQ (knob.knob->getTextBoxWidth(), 104);
            EXPECT_EQ (knob.knob->getTextBoxHeight(), 16);
        }

        // The tabs are placed in what the knob grid leaves over, so a change in the grid's height
        // moves them too.
        const auto tabs = computeControllerTabs (grid.remaining);
        EXPECT_EQ (editor.controllerPresetTabs[5]->getBounds(), tabs.tabs[5]);
        EXPECT_EQ (editor.controllerPresetInfoButtons[5]->getBounds(), tabs.infoButtons[5]);

        // Without the program's own window the device page cannot exist: the host note stands
        // in the right column (below the record button in the standalone program).
        ASSERT_NE (editor.hostSettingsNote, nullptr);
        EXPECT_EQ (editor.deviceSettingsPage, nullptr);
        EXPECT_EQ (editor.hostSettingsNote->getText(), "AUDIO/MIDI SETTINGS ARE MANAGED BY YOUR HOST APPLICATION.");
        const auto noteTop = standalone ? 14 + 32 + 8 : 14;
        // The offset of 28 is the left margin of 14 plus a gap of 14 between the columns, and
        // another 14 stays free on the right. At a width of 726 the standalone note starts at 370
        // and is 342 wide.
        EXPECT_EQ (editor.hostSettingsNote->getBounds(), juce::Rectangle<int> (left + 28, noteTop, width - 14 - left - 28, 24));
        EXPECT_EQ (editor.recordButton != nullptr, standalone);
        EXPECT_EQ (editor.liveExport != nullptr, standalone);

        // Built once: another opening keeps the same note.
        auto* note = editor.hostSettingsNote.get();
        editor.showPage (EditorPage::main);
        editor.showPage (EditorPage::settings);
        // Comparing addresses reveals a rebuilt note even if its text and place were the same.
        EXPECT_EQ (editor.hostSettingsNote.get(), note);
    }
}

TEST (SettingsPage, ShortcutListAndNoticesView)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "host");
        EditorRig rig (standalone);
        auto& editor = rig.open();

        juce::StringArray keys, descriptions;
        for (const auto& row : editor.shortcutRows)
        {
            // The heading row has no key label; "-" stands for it so that both lists keep the same
            // length and order.
            keys.add (row.keys != nullptr ? row.keys->getText() : "-");
            descriptions.add (row.description->getText());
        }
        juce::StringArray expectedKeys { "-", juce::String::charToString (0xa7), "Left / Right" };
        juce::StringArray expectedDescriptions { "USER", "Show / hide this list", "Previous / next preset" };
        if (standalone)
        {
            expectedKeys.addArray ({ "* / Ctrl + R", "Space" });
            expectedDescriptions.addArray ({ "Toggle live export", "Stop live export" });
        }
        EXPECT_EQ (keys, expectedKeys);
        EXPECT_EQ (descriptions, expectedDescriptions);
        EXPECT_FALSE (editor.shortcutsButton->isVisible());

        // The key code is 0 and only the text character is set, so the shortcut has to be
        // recognised by its character.
        editor.keyPressed (juce::KeyPress (0, {}, 0xa7));
        EXPECT_TRUE (editor.shortcutPanel.isVisible());
        // The button follows the panel's state even though it was found hidden just before.
        EXPECT_TRUE (editor.shortcutsButton->on);
        EXPECT_EQ (editor.shortcutRows[2].description->getBounds().getY(), 14 + 32 + 30);
        editor.keyPressed (juce::KeyPress (0, {}, 0xa7));
        EXPECT_FALSE (editor.shortcutPanel.isVisible());

        // Notices: open on the product's own terms, switch, back, reopen on the last tab at the top.
        editor.showPage (EditorPage::settings);
        editor.noticesButton->triggerClick();
        deliverPendingMessages();
        ASSERT_TRUE (editor.noticesPage.isVisible());
        EXPECT_FALSE (editor.settingsViewport.isVisible());
        EXPECT_TRUE (editor.noticesText.getText().contains ("Zarvo Kestan"));
        EXPECT_FALSE (editor.noticesText.getText().containsIgnoreCase ("Dravik"));
        EXPECT_TRUE (editor.productNoticesTab->on);
        EXPECT_EQ (editor.productNoticesTab->getButtonText(), "ZARVO KESTAN");

        editor.thirdPartyNoticesTab->triggerClick();
        deliverPendingMessages();
        EXPECT_EQ (editor.noticesText.getText(), getThirdPartyNotices());
        EXPECT_TRUE (editor.thirdPartyNoticesTab->on);
        EXPECT_FALSE (editor.productNoticesTab->on);
        // Moves the caret away from the start; otherwise the position 0 expected after reopening
        // would prove nothing.
        editor.noticesText.moveCaretToEnd();

        editor.backToSettingsButton->triggerClick();
        deliverPendingMessages();
        EXPECT_FALSE (editor.noticesPage.isVisible());
        EXPECT_TRUE (editor.settingsViewport.isVisible());
        EXPECT_FALSE (editor.noticesButton->on);

        editor.noticesButton->triggerClick();
        deliverPendingMessages();
        EXPECT_EQ (editor.noticesText.getText(), getThirdPartyNotices());
        EXPECT_EQ (editor.noticesText.getCaretPosition(), 0);
        EXPECT_TRUE (editor.noticesButton->on);
    }
}

TEST (SettingsPage, InfoButtonsToastTheSetupsDescriptions)
{
    EditorRig rig;
    auto& editor = rig.open();
    for (int n : { 0, 4, 7 })
    {
        editor.controllerPresetInfoButtons[static_cast<size_t> (n)]->triggerClick();
        deliverPendingMessages();
        ASSERT_NE (editor.activeToast, nullptr);
        // Title and message are compared with the setup's own table entry, so this checks that a
        // button is wired to the right setup rather than the wording. From the second round on a
        // toast may still be there, and the title shows that it was replaced.
        EXPECT_EQ (editor.activeToast->getTitle(), getControllerPresets()[static_cast<size_t> (n)].caption);
        EXPECT_EQ (editor.activeToast->getMessage(), getControllerPresetInfoText (n));
    }
}

} // namespace settingsPageTest
} // namespace
} // namespace zarvo::test
