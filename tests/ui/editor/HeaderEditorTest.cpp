// The header and the page bar in a real editor over a real processor: the power click, the
// name edit's saves, the keep switches, the tab actions and the dice's random sound. The tab
// clicks and the snapshots of the header run in a window on the display.

#include "presets/LibraryLock.h"
#include "presets/PresetLibraryTestSupport.h"
#include "parameters/RandomSound.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace zarvo::test
{
namespace
{
// Drives the header and the page bar through their callbacks and checks both the processor's state
// and what the controls show. The tests speak in plain units, while parameters hold normalised
// values, so this helper and setPlain convert between the two. EditorRig owns the processor and
// the editor, and opening it again puts a new editor over the same processor. Saves and dialogs
// are caught by replacing the editor's hooks, except where a test writes to a scoped library.
// DiceRig adds a direct roll of the random sound, and the window test sends clicks at real
// positions.
float plainValue (SubtractiveProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.findParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Takes the value in the parameter's own units. It notifies listeners as a host change would, so
// an open editor follows. The id must name an existing parameter.
void setPlain (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

TEST (HeaderEditor, LogoClickFlipsPower)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto* power = rig.processor->findParameter ("power");
    ASSERT_NE (power, nullptr);
    // Normalised values. One between the ends counts as on or off and goes to the opposite end:
    // 0.7 to 0, 0.2 to 1.
    const struct { float before, after; } cases[] = { { 0.7f, 0.0f }, { 0.2f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        power->setValueNotifyingHost (c.before);
        editor.header.powerButton->onClick();
        EXPECT_FLOAT_EQ (power->getValue(), c.after) << c.before;
    }
}

TEST (HeaderEditor, NameEditSavesTheEditedNameAndAnswersEachCode)
{
    EditorRig rig;
    auto& editor = rig.open();
    // Sets the name and category that the edits below start from; the category is what the saves
    // must carry.
    rig.processor->currentPreset.update ([] (PresetIdentity& p) { p.name = "Warm"; p.category = "Pads"; });
    editor.refreshPresetNameLabels();

    struct Save { juce::String name, category; bool overwrite; };
    std::vector<Save> saves;
    int code = userPresetSaved;
    // Stands in for the real save, so nothing is written. It reads code when called, which lets
    // each case choose the answer just before its edit.
    editor.presetSaver = [&] (const juce::String& name, const juce::String& category, bool overwrite)
    {
        saves.push_back ({ name, category, overwrite });
        return code;
    };

    // A null saved name means the saver must not be called, as for an unchanged or a blank name.
    // An empty toast text means no toast may appear.
    const struct { const char* text; int code; const char* saved; const char* toast; } cases[] = {
        { "Warm - Pad 2", userPresetSaved, "Pad 2", "" },
        { "Warm", userPresetSaved, nullptr, "" },
        { "   ", userPresetSaved, nullptr, "" },
        { "Glass Tide", userPresetReserved, "Glass Tide", "Can't Save" },
    };
    for (const auto& c : cases)
    {
        saves.clear();
        code = c.code;
        // A toast left by an earlier case would otherwise be taken for this one's.
        editor.activeToast.reset();
        // The synchronous notification runs the label's listeners before setText returns, so the
        // results can be checked on the next line.
        editor.header.presetNameLabel->setText (c.text, juce::sendNotificationSync);
        if (c.saved == nullptr)
        {
            EXPECT_TRUE (saves.empty()) << c.text;
        }
        else
        {
            // Stops the test before saves[0] is read from an empty list.
            ASSERT_EQ (saves.size(), 1u) << c.text;
            EXPECT_EQ (saves[0].name, juce::String (c.saved));
            EXPECT_EQ (saves[0].category, "Pads");
            EXPECT_FALSE (saves[0].overwrite);
        }
        EXPECT_EQ (editor.header.presetNameLabel->getText(), "Warm") << "the label shows the current name again";
        EXPECT_EQ (editor.activeToast != nullptr ? editor.activeToast->getTitle() : juce::String(), juce::String (c.toast));
    }

    // A taken name, a failed write and a library that cannot be locked are asked and told
    // through the preset dialogs.
    for (const auto& [taken, title, message] :
         { std::tuple { userPresetNameTaken, "Duplicate Name?", "A user preset already has this name. Create a separate preset with the same name?" },
           std::tuple { userPresetNotWritten, "Save Failed", "The preset file could not be written. The previous preset was left unchanged." },
           std::tuple { userPresetLibraryNotLockable, "Save Failed", libraryNotLockableMessage } })
    {
        PresetDialog asked;
        // Records the dialog and drops the answer callback, so only the first question is checked
        // and no reply is ever given.
        editor.presetDialogRunner = [&asked] (const PresetDialog& dialog, PresetDialogAnswer) { asked = dialog; };
        code = taken;
        editor.header.presetNameLabel->setText ("Warm - Pad 3", juce::sendNotificationSync);
        EXPECT_EQ (asked.title, juce::String (title));
        EXPECT_EQ (asked.message, juce::String (message));
    }
}

TEST (HeaderEditor, NameEditSavesIntoTheUserBank)
{
    // Declared before the rig, so it is in place when the editor opens and goes only after the
    // editor is gone.
    ScopedPresetLibrary library;
    EditorRig rig;
    auto& editor = rig.open();
    rig.processor->currentPreset.update ([] (PresetIdentity& p) { p.name = "Warm"; p.category = "Bass"; });
    // No saver is replaced here, so the edit goes through the real save. The part after the
    // separator becomes the name, and the category comes from the preset being edited.
    editor.header.presetNameLabel->setText ("Warm - Deep One", juce::sendNotificationSync);

    const auto current = rig.processor->currentPreset.get();
    EXPECT_EQ (current.name, "Deep One");
    EXPECT_EQ (current.category, "Bass");
    EXPECT_EQ (current.bankId, "5a5c631b-7d96-4d84-945c-99db5f7b7860");
    EXPECT_FALSE (current.factory);
    EXPECT_EQ (editor.header.presetNameLabel->getText(), "Deep One");
}

TEST (HeaderEditor, KeepSwitchesFlipFromTheChevronsAndShowOnReopening)
{
    EditorRig rig;
    // A pointer, because the editor is replaced further down. The two tab pointers belong to this
    // first editor and must not be used after that.
    auto* editor = &rig.open();
    auto* effects = editor->pageBar[PageNavBar::effectsTab];
    auto* sequencer = editor->pageBar[PageNavBar::sequencerTab];
    ASSERT_TRUE (effects->chevronEnabled && sequencer->chevronEnabled);
    EXPECT_FALSE (editor->pageBar[PageNavBar::keyboardTab]->chevronEnabled);

    const auto page = editor->currentPage;
    effects->onChevronClick();
    EXPECT_TRUE (rig.processor->isKeepEffectsEnabled());
    EXPECT_TRUE (effects->chevronExpanded);
    EXPECT_EQ (editor->currentPage, page) << "the chevron does not change the page";
    sequencer->onChevronClick();
    EXPECT_TRUE (rig.processor->isKeepPerformanceEnabled());
    // Switches effects back off while the sequencer's switch stays on. The two then differ, so the
    // reopened editor must show each one's own state.
    effects->onChevronClick();
    EXPECT_FALSE (rig.processor->isKeepEffectsEnabled());

    // A new editor over the same processor: the switches live in the processor, so the chevrons
    // have to be set from it on opening.
    editor = &rig.open();
    EXPECT_FALSE (editor->pageBar[PageNavBar::effectsTab]->chevronExpanded);
    EXPECT_TRUE (editor->pageBar[PageNavBar::sequencerTab]->chevronExpanded);

    // The Effects tab is lit while effects are on.
    setPlain (*rig.processor, "effectsEnabled", 0.0f);
    EXPECT_FALSE (editor->pageBar[PageNavBar::effectsTab]->lit);
    setPlain (*rig.processor, "effectsEnabled", 1.0f);
    EXPECT_TRUE (editor->pageBar[PageNavBar::effectsTab]->lit);
}

TEST (HeaderEditor, TabActionsCloseOverlaysAndSelectTheirPage)
{
    EditorRig rig;
    auto& editor = rig.open();
    using Tab = PageNavBar::Member;

    editor.shortcutListVisible = true;
    editor.pageBar[Tab::mainTab]->onClick();
    EXPECT_FALSE (editor.shortcutListVisible);
    EXPECT_EQ (editor.currentPage, EditorPage::main);
    EXPECT_TRUE (editor.pageViewport.isVisible());

    // Pairs each tab with its page number; the main tab was checked just above. Effects is pressed
    // once, coming from another page, so this press only navigates and does not switch the rack.
    const struct { Tab tab; int page; } tabs[] = { { Tab::browseTab, 0 }, { Tab::instrumentTab, 2 }, { Tab::modulationTab, 3 },
                                                   { Tab::effectsTab, 4 }, { Tab::keyboardTab, 5 }, { Tab::arpTab, 7 },
                                                   { Tab::sequencerTab, 8 } };
    for (const auto& t : tabs)
    {
        editor.pageBar[t.tab]->onClick();
        EXPECT_EQ (editor.currentPage, t.page);
        EXPECT_TRUE (editor.pageBar[t.tab]->selected);
        // Holds for each page in turn, so the browser must both appear for page 0 and go away
        // again afterwards.
        EXPECT_EQ (editor.browsePage.isVisible(), t.page == 0);
    }

    editor.pageBar[Tab::arpTab]->onClick();
    editor.pageBar[Tab::helpTab]->onClick();
    EXPECT_TRUE (editor.helpVisible);
    EXPECT_EQ (editor.currentPage, EditorPage::arp) << "the tutorial lies over the page";
    // Help takes over the selected mark although the page below is still the arpeggiator's.
    EXPECT_TRUE (editor.pageBar[Tab::helpTab]->selected);
    EXPECT_FALSE (editor.pageBar[Tab::arpTab]->selected);

    // Unlike help, settings is a page of its own: it replaces the current page, closes the
    // tutorial and marks its own button instead of a tab.
    editor.header.settingsButton->onClick();
    EXPECT_EQ (editor.currentPage, EditorPage::settings);
    EXPECT_FALSE (editor.helpVisible);
    EXPECT_TRUE (editor.header.settingsButton->active);
    EXPECT_TRUE (editor.settingsViewport.isVisible());
    editor.pageBar[Tab::mainTab]->onClick();
    EXPECT_FALSE (editor.header.settingsButton->active);
}

TEST (HeaderEditor, HeaderSeamsAndTabsAreWired)
{
    EditorRig rig;
    auto& editor = rig.open();
    // The editor's own pointers must be the very controls the header owns; an equal-looking copy
    // would never be updated on screen.
    EXPECT_EQ (editor.headerPresetNameLabel, editor.header.presetNameLabel.get());
    EXPECT_EQ (editor.headerCategoryLabel, editor.header.categoryLabel.get());
    EXPECT_EQ (editor.headerCpuLabel, editor.header.cpuLabel.get());
    EXPECT_EQ (editor.headerRandomPresetButton, editor.header.randomPresetButton.get());
    EXPECT_EQ (editor.headerMeasurementStrip, editor.header.measurementStrip.get());
    EXPECT_EQ (editor.header.versionLabel->getText(), JucePlugin_VersionString) << "the version hosts see";
    EXPECT_TRUE (editor.pageBar[PageNavBar::keyboardTab]->lit);

    editor.header.nextPresetButton->onClick();
    EXPECT_EQ (editor.pendingPresetStep, 1);
    editor.header.previousPresetButton->onClick();
    // The step is replaced, not added up: after +1 a sum would give 0 here.
    EXPECT_EQ (editor.pendingPresetStep, -1);
}

//==============================================================================
// The dice's random sound.
struct DiceRig
{
    // Opens the editor at once, since the roll belongs to the editor and not to the processor.
    DiceRig() { rig.open(); }
    // The rack rebuild hands its old cards to a posted task, which must run while their
    // parameters still exist.
    ~DiceRig() { runPostedMessages(); }
    SubtractiveEditor& editor() { return *rig.editor; }
    SubtractiveProcessor& processor() { return *rig.processor; }

    // Calls the roll directly, without the wait for silence that a click on the dice goes through.
    // Raising the generation first gives the roll the newest number.
    void roll (const juce::String& category)
    {
        editor().rollRandomSound (category, ++editor().presetLoadGeneration);
    }

    // Destroyed only after the destructor's body has run, so the posted tasks still find the
    // processor.
    EditorRig rig;
};

TEST (RandomSoundAction, MakesTheSoundCurrentAndEndsTheFade)
{
    DiceRig d;
    // Fills the identity with values the roll must replace. Both ids and the factory mark have to
    // go, while the author has to stay.
    d.processor().currentPreset.update ([] (PresetIdentity& p)
    {
        p.presetId = "id";
        p.bankId = "bank";
        p.factory = true;
        p.author = "Someone";
    });
    // Each flag starts opposite to what is expected after the roll, so an untouched one fails the
    // test.
    d.processor().fadeRequested.store (true);
    d.processor().voiceResetRequested.store (false);
    d.editor().presetLoadPending = true;
    // A fixed seed makes a failure repeatable; the checks use ranges and name endings, not the
    // exact values this seed gives.
    d.editor().soundRandom = juce::Random (5);
    d.roll ("Pads");

    const auto identity = d.processor().currentPreset.get();
    EXPECT_TRUE (identity.name.endsWith (" Pad")) << identity.name;
    EXPECT_EQ (identity.category, "Pads");
    EXPECT_TRUE (identity.presetId.isEmpty() && identity.bankId.isEmpty());
    EXPECT_FALSE (identity.factory);
    EXPECT_EQ (identity.author, "Someone");
    EXPECT_EQ (d.editor().header.presetNameLabel->getText(), identity.name);
    // The label shows the category in capitals, while the identity keeps "Pads".
    EXPECT_EQ (d.editor().header.categoryLabel->getText(), "PADS");

    EXPECT_TRUE (d.processor().voiceResetRequested.load());
    EXPECT_FALSE (d.processor().fadeRequested.load());
    EXPECT_FALSE (d.editor().presetLoadPending);

    // Slot presets are drawn, yet each mix keeps the generated value.
    const int types[] = { 5, 1, 2, 16 };
    // One range per slot, both ends included, in plain units. Equal ends demand an exact value, so
    // the fourth mix must be 100.
    const struct { float low, high; } mixes[] = { { 12, 24 }, { 7, 12 }, { 16, 28 }, { 100, 100 } };
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ (d.processor().getEffectSlotType (slot), types[slot]);
        const auto mix = plainValue (d.processor(), "effectSlot" + juce::String (slot + 1) + "Mix");
        EXPECT_GE (mix, mixes[slot].low) << slot;
        EXPECT_LE (mix, mixes[slot].high) << slot;
    }
}

TEST (RandomSoundAction, KeepSwitchesProtectTheirGroups)
{
    DiceRig d;
    // The rack is empty here, so type 2 lands in slot 0, where the check after the roll expects
    // it.
    ASSERT_TRUE (d.processor().insertEffect (-1, 2));
    // Values set by hand, so that a roll writing to the slot would show even if it drew the same
    // type again.
    setPlain (d.processor(), "effectSlot1Mix", 44.0f);
    setPlain (d.processor(), "effectSlot1A", 12.0f);

    d.processor().keepEffects.store (true);
    d.processor().keepPerformance.store (true);
    // "Arp" is chosen because it turns the arpeggiator on when nothing is kept, as the second roll
    // shows. Without that, an arpOn of 0 would prove nothing.
    d.roll ("Arp");
    EXPECT_EQ (d.processor().getEffectSlotType (0), 2);
    EXPECT_FLOAT_EQ (plainValue (d.processor(), "effectSlot1Mix"), 44.0f);
    EXPECT_FLOAT_EQ (plainValue (d.processor(), "effectSlot1A"), 12.0f);
    EXPECT_EQ (plainValue (d.processor(), "arpOn"), 0.0f) << "kept performance settings are not switched";

    d.processor().keepEffects.store (false);
    d.processor().keepPerformance.store (false);
    // The counter-check: the same category with both switches off clears slot 0 and turns the
    // arpeggiator on.
    d.roll ("Arp");
    EXPECT_EQ (d.processor().getEffectSlotType (0), 0);
    EXPECT_EQ (plainValue (d.processor(), "arpOn"), 1.0f);
}

TEST (RandomSoundAction, TwoQuickClicksWhileFadingMakeOneSound)
{
    DiceRig d;
    auto& editor = d.editor();
    editor.soundRandom = juce::Random (42);
    // One direct roll gives the reference: the name it makes and, in the copy taken next, the
    // generator's state after exactly one sound.
    d.roll ({});
    const auto oneRollName = d.processor().currentPreset.get().name;
    auto afterOneRoll = editor.soundRandom;

    // The same seed again, so a single roll from the clicks must make the same name and leave the
    // generator in the same state.
    editor.soundRandom = juce::Random (42);
    d.processor().currentPreset.update ([] (PresetIdentity& p) { p.name = "Init"; });
    // A block stamped just now makes the output count as still sounding, so both clicks have to
    // wait.
    d.processor().blockTimestamp.store (juce::Time::getHighResolutionTicks());
    editor.header.randomSoundButton->onClick();
    editor.header.randomSoundButton->onClick();
    EXPECT_EQ (d.processor().currentPreset.get().name, "Init") << "nothing happens while the output still sounds";

    // A stamp of zero lies long in the past, which lets the waiting click go on.
    d.processor().blockTimestamp.store (0);
    ASSERT_TRUE (waitFor ([&] { return d.processor().currentPreset.get().name != "Init"; },
                          "a sound rolled once the output fell silent"));
    EXPECT_EQ (d.processor().currentPreset.get().name, oneRollName);
    // The first click's retry was due no later than the second's, so it has run by now.
    EXPECT_EQ (editor.soundRandom.nextInt64(), afterOneRoll.nextInt64()) << "exactly one sound was drawn";
}

//==============================================================================
TEST (HeaderWindow, TabClicksAndHeaderSnapshots)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    for (const auto standalone : { false, true })
    {
        EditorWindow window (standalone);
        ASSERT_TRUE (window.showing);
        auto& editor = window.editor();
        // Turns a point inside a control into whole window coordinates, taking the editor's
        // position and scale into account, so the click lands where a user would aim.
        auto centreOf = [&window] (juce::Component& c, juce::Point<float> local)
        { return window.window->getLocalPoint (&c, local).roundToInt(); };

        auto* modulation = editor.pageBar[PageNavBar::modulationTab];
        window.click (centreOf (*modulation, modulation->getLocalBounds().getCentre().toFloat()));
        EXPECT_EQ (editor.currentPage, EditorPage::modulation);

        auto* effects = editor.pageBar[PageNavBar::effectsTab];
        // The tab has two targets. This click aims at the chevron and may only flip the switch,
        // while the later one aims at the face and changes the page.
        window.click (centreOf (*effects, effects->getChevronHitArea().getCentre()));
        EXPECT_TRUE (editor.getSynthProcessor().isKeepEffectsEnabled());
        EXPECT_EQ (editor.currentPage, EditorPage::modulation) << "a chevron click keeps the page";
        window.click (centreOf (*effects, effects->getFaceArea().getCentre()));
        EXPECT_EQ (editor.currentPage, EditorPage::effects);

        // Lets work posted by the clicks finish, so the picture shows the settled state.
        runPostedMessages();
        const auto image = window.snapshot();
        // Cuts the top 100 layout units out of the window image. The height is scaled to match: at
        // a scale of 1.5 it is 150 pixels.
        const auto headerArea = window.window->getLocalArea (&editor, editor.getLocalBounds())
                                    .withHeight (juce::roundToInt (100.0f * editor.uiScale));
        // A name for each variant, so the second pass does not overwrite the first picture.
        EditorWindow::savePng (image.getClippedImage (headerArea), standalone ? "header-standalone" : "header-plugin");
    }
}
} // namespace
} // namespace zarvo::test
