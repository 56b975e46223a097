// The editor's keys after each dialog, form and picker it opens: the dialog answered with a
// click as the window's peer delivers it, with a key, or closed by the program, then keys typed
// through the display itself into the window, as a player's keyboard types them.

#include "presets/PresetLibraryTestSupport.h"
#include "support/DisplayInput.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/editor/EditorWindowFixture.h"
#include "ui/rack/EffectPicker.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_BSD

namespace zarvo::test
{
namespace EditorFocusWindowTest
{

template <typename Type>
Type* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = findDescendant<Type> (*child))
            return found;
    }
    return nullptr;
}

juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// What one attempt found: the key reached the editor or not; or another test process on the
// display took the window's focus, and the attempt says nothing.
enum class Outcome
{
    reached,
    notReached,
    focusTaken
};

// The standalone editor in its window with two user presets, the current one among them, the
// recorder's save dialog in the test's hands and the clock stopped, so that a preset step
// waits to be seen.
struct FocusRig
{
    FocusRig()
    {
        setFactoryPresetFolderOverride (factory.folder);
        auto& processor = *window.rig.processor;
        processor.saveCurrentStateAsUserPreset ("Second", "Pads", false, {}, "User", defaultUserBankId, {});
        processor.saveCurrentStateAsUserPreset ("First", "Pads", false, {}, "User", defaultUserBankId, {});
        editor().refreshPresetBrowser();
        editor().refreshPresetNameLabels();
        editor().millisecondCounter = [this] { return clock; };
        editor().liveExport->chooserLauncher = [this] (juce::FileChooser&, std::function<void (const juce::File&)> done)
        { done (take); };
        take.replaceWithText ("an earlier take");
    }

    ~FocusRig()
    {
        window.window->clearContentComponent();
        window.rig.close();
        setFactoryPresetFolderOverride (std::nullopt);
    }

    SubtractiveEditor& editor() { return window.editor(); }

    // A click on the button of that text inside the component, through the window's peer.
    bool clickButton (juce::Component& inside, const juce::String& text)
    {
        auto* button = findButton (inside, text);
        if (button == nullptr)
            return false;
        window.click (window.window->getLocalPoint (button, button->getLocalBounds().getCentre()));
        return true;
    }

    // Left typed into the window, once the dialog's going has settled: the step it asks for
    // is what shows that the editor's key handling had it.
    Outcome leftReachesEditor()
    {
        runMessageLoopFor (150);
        editor().pendingPresetStep = 0;
        editor().lastPresetStepTime = clock;
        if (! input.typeKey (*window.window, "Left"))
            return Outcome::focusTaken;
        return runMessageLoopUntil ([this] { return editor().pendingPresetStep == -1; }, 1000) ? Outcome::reached
                                                                                               : Outcome::notReached;
    }

    // The record button through the question about the earlier take, which the click answers.
    bool answerReplaceQuestion (const juce::String& answer)
    {
        editor().recordButton->triggerClick();
        auto* alert = findDescendant<juce::AlertWindow> (editor().mainLayer);
        return runMessageLoopUntil ([&] { return (alert = findDescendant<juce::AlertWindow> (editor().mainLayer)) != nullptr; }, 2000)
               && clickButton (*alert, answer);
    }

    TemporaryFolder factory;
    EditorWindow window { true };
    DisplayInput input;
    juce::uint32 clock = 100000;
    juce::File take = window.rig.settings.getRoot().getChildFile ("take.wav");
};

// Runs the case until an attempt keeps the window's focus all through (another test process
// on the display may take it); the window takes it back before each attempt, never after the
// dialog has gone, which would hide what the attempt is after.
template <typename Case>
Outcome runAttempts (FocusRig& rig, Case&& attempt)
{
    auto outcome = Outcome::focusTaken;
    for (int i = 0; i < 5 && outcome == Outcome::focusTaken; ++i)
    {
        if (! rig.window.waitForEditorFocus())
            continue;
        outcome = attempt();
    }
    return outcome;
}

class EditorFocusWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! displayAvailableOrSkip())
            GTEST_SKIP() << "no display";
        rig = std::make_unique<FocusRig>();
        ASSERT_TRUE (rig->window.showing);
        ASSERT_TRUE (rig->input.isAvailable());
    }

    void TearDown() override { rig.reset(); }

    std::unique_ptr<FocusRig> rig;
};

TEST_F (EditorFocusWindow, KeysReachTheEditorAfterEveryDialogHoweverItWasAnswered)
{
    auto& editor = rig->editor();
    const auto alert = [&] { return findDescendant<juce::AlertWindow> (editor.mainLayer); };
    const auto click = [&] (const char* text) { return [&, text] (juce::Component& dialog) { return rig->clickButton (dialog, text); }; };
    const auto type = [&] (const char* key) { return [&, key] (juce::Component&) { return rig->input.typeKey (*rig->window.window, key); }; };
    struct Case
    {
        const char* name;
        std::function<juce::Component*()> open;  // the dialog, on screen
        std::function<bool (juce::Component&)> answer;
    };
    const Case cases[] = {
        { "delete question, Cancel clicked", [&] { editor.confirmDeletePreset(); return alert(); }, click ("Cancel") },
        { "delete question, Escape", [&] { editor.confirmDeletePreset(); return alert(); }, type ("Escape") },
        { "delete question, closed by the program", [&] { editor.confirmDeletePreset(); return alert(); },
          [] (juce::Component&) { return juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); } },
        { "edit question, Save clicked", [&] { editor.showEditPresetDialog(); return alert(); }, click ("Save") },
        { "save-as form, SAVE clicked", [&]
          {
              editor.showSaveAsOverlay();
              auto* form = findDescendant<PresetSaveAsOverlay> (editor.mainLayer);
              if (form != nullptr)
                  form->nameEditor.setText ("Third " + juce::Uuid().toString().substring (0, 8));
              return form;
          },
          click ("SAVE") },
        { "delete question, Delete clicked", [&] { editor.confirmDeletePreset(); return alert(); }, click ("Delete") },
        { "effect picker, a type clicked", [&]
          {
              editor.showPage (EditorPage::effects);
              editor.openEffectPicker();
              runMessageLoopFor (50);
              return static_cast<juce::Component*> (findDescendant<EffectPickerPanel> (editor));
          },
          click ("DELAY") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = runAttempts (*rig, [&]
        {
            const juce::Component::SafePointer<juce::Component> dialog (c.open());
            if (dialog == nullptr)
                return Outcome::notReached;
            runMessageLoopFor (50);
            if (! c.answer (*dialog))
                return Outcome::focusTaken;
            if (! runMessageLoopUntil ([&] { return dialog == nullptr || ! dialog->isShowing(); }, 2000))
                return Outcome::notReached;
            return rig->leftReachesEditor();
        });
        EXPECT_EQ (outcome, Outcome::reached);
        editor.showPage (EditorPage::main);
    }
}

// The fault a player met: a take started after a click on Replace came out silent, and Space
// did not stop it.
TEST_F (EditorFocusWindow, SpaceStopsATakeStartedFromTheReplaceQuestion)
{
    auto& editor = rig->editor();
    const auto outcome = runAttempts (*rig, [&]
    {
        if (! rig->answerReplaceQuestion ("Replace"))
            return Outcome::notReached;
        for (int second = 0; second < 3; ++second)
        {
            rig->clock += 1000;
            editor.pollNow();
        }
        if (! editor.liveExport->getToggleState())
            return Outcome::notReached;
        runMessageLoopFor (150);
        if (! rig->input.typeKey (*rig->window.window, "space"))
        {
            editor.liveExport->triggerClick();
            return Outcome::focusTaken;
        }
        return runMessageLoopUntil ([&] { return ! editor.liveExport->getToggleState(); }, 1000) ? Outcome::reached
                                                                                                : Outcome::notReached;
    });
    EXPECT_EQ (outcome, Outcome::reached);

    // Cancel leaves nothing to stop; the preset keys work.
    EXPECT_EQ (runAttempts (*rig, [&]
               {
                   if (! rig->answerReplaceQuestion ("Cancel"))
                       return Outcome::notReached;
                   return rig->leftReachesEditor();
               }),
               Outcome::reached);
}

} // namespace EditorFocusWindowTest
} // namespace zarvo::test

#endif
