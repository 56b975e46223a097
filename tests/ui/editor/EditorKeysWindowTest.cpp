// The editor's keys typed through the display itself into the window, as a player's keyboard
// types them: after each dialog, form and picker the editor opens (answered with a click as the
// window's peer delivers it, with a key, or closed by the program), and the standalone
// program's Ctrl+R.

#include "presets/PresetLibraryTestSupport.h"
#include "support/DisplayInput.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/editor/EditorWindowFixture.h"
#include "ui/rack/EffectPicker.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD

namespace zarvo::test
{
namespace EditorKeysWindowTest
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
// recorder's save dialog in the test's hands, the processor ready to record and the clock
// stopped, so that a preset step waits to be seen.
struct KeysRig
{
    KeysRig()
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
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
    }

    ~KeysRig()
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
    // is what shows that the editor's key handling had it. The editor itself holds the focus
    // then, not a neighbour of the dialog, which would take Return for itself.
    Outcome leftReachesEditor()
    {
        runMessageLoopFor (150);
        if (! runMessageLoopUntil ([this] { return editor().hasKeyboardFocus (false); }, 1000))
            return window.window->getPeer()->isFocused() ? Outcome::notReached : Outcome::focusTaken;
        editor().pendingPresetStep = 0;
        editor().lastPresetStepTime = clock;
        if (! type ("Left"))
            return Outcome::focusTaken;
        return runMessageLoopUntil ([this] { return editor().pendingPresetStep == -1; }, 1000) ? Outcome::reached
                                                                                               : Outcome::notReached;
    }

    // Types the key into the window, held down while the program takes it; false when another
    // test process held the display's focus.
    bool type (const char* keyName, std::initializer_list<const char*> modifiers = {})
    {
        return input.typeKey (*window.window, keyName, modifiers, [] { runMessageLoopFor (40); });
    }

    void advanceSeconds (int seconds)
    {
        for (int i = 0; i < seconds; ++i)
        {
            clock += 1000;
            editor().pollNow();
        }
    }

    // The record button through the question about the earlier take, which the click answers;
    // true once the question has gone.
    bool answerReplaceQuestion (const juce::String& answer)
    {
        editor().recordButton->triggerClick();
        juce::Component::SafePointer<juce::AlertWindow> alert;
        return runMessageLoopUntil ([&] { return (alert = findDescendant<juce::AlertWindow> (editor().mainLayer)) != nullptr; }, 2000)
               && clickButton (*alert, answer) && runMessageLoopUntil ([&] { return alert == nullptr; }, 2000);
    }

    TemporaryFolder factory;
    EditorWindow window { true };
    DisplayInput input;
    juce::uint32 clock = 100000;
    juce::File take = window.rig.settings.getRoot().getChildFile ("take.wav");
};

// Runs the case until an attempt keeps the window's focus all through: another test process
// on the display may take it, and keep it for a few seconds. The window takes it back before
// each attempt, never after the dialog has gone, which would hide what the attempt is after.
template <typename Case>
Outcome runAttempts (KeysRig& rig, Case&& attempt)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    auto outcome = Outcome::focusTaken;
    while (outcome == Outcome::focusTaken && juce::Time::getMillisecondCounter() < deadline)
    {
        if (rig.window.waitForEditorFocus())
            outcome = attempt();
        if (outcome == Outcome::focusTaken)
            runMessageLoopFor (250);
    }
    return outcome;
}

// The tests of this file take turns on the display: each needs its window to keep the
// display's focus for a while, and they would take it from one another.
class EditorKeysWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! displayAvailableOrSkip())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE (displayTurn.enter (60000));
        rig = std::make_unique<KeysRig>();
        ASSERT_TRUE (rig->window.showing);
        ASSERT_TRUE (rig->input.isAvailable());
    }

    void TearDown() override
    {
        rig.reset();
        displayTurn.exit();
    }

    juce::InterProcessLock displayTurn { "zarvo-editor-keys-" + juce::String (std::getenv ("DISPLAY")).retainCharacters ("0123456789") };
    std::unique_ptr<KeysRig> rig;
};

TEST_F (EditorKeysWindow, KeysReachTheEditorAfterEveryDialogHoweverItWasAnswered)
{
    auto& editor = rig->editor();
    const auto alert = [&] { return findDescendant<juce::AlertWindow> (editor.mainLayer); };
    const auto click = [&] (const char* text) { return [&, text] (juce::Component& dialog) { return rig->clickButton (dialog, text); }; };
    const auto type = [&] (const char* key) { return [&, key] (juce::Component&) { return rig->type (key); }; };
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
            {
                // The key went nowhere: the question goes before the next attempt.
                if (auto* open = dialog.getComponent(); open != nullptr && open->isCurrentlyModal())
                    open->exitModalState (0);
                runMessageLoopUntil ([&] { return dialog == nullptr; }, 2000);
                return Outcome::focusTaken;
            }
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
TEST_F (EditorKeysWindow, SpaceStopsATakeStartedFromTheReplaceQuestion)
{
    auto& editor = rig->editor();
    const auto outcome = runAttempts (*rig, [&]
    {
        if (! rig->answerReplaceQuestion ("Replace"))
            return Outcome::notReached;
        rig->advanceSeconds (3);
        if (! rig->window.rig.processor->liveExportRecorder.isRecording())
            return Outcome::notReached;
        runMessageLoopFor (150);
        if (! rig->type ("space"))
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

// The shortcut list promises "* / Ctrl + R" for the live export in the standalone program: the
// keys start and stop a take there, and the R key's note does not sound, then or once Ctrl is
// let go; a later R plays again.
TEST_F (EditorKeysWindow, CtrlRStartsAndStopsATakeWithoutPlayingTheRNote)
{
    auto& editor = rig->editor();
    const auto fresh = rig->take.getSiblingFile ("fresh.wav");
    editor.liveExport->chooserLauncher = [fresh] (juce::FileChooser&, std::function<void (const juce::File&)> done)
    { done (fresh); };
    auto& keyboard = *editor.virtualKeyboard;
    keyboard.setPlayingEnabled (true);
    std::vector<juce::MidiMessage> sent;
    keyboard.onMidiMessage = [&] (const juce::MidiMessage& message) { sent.push_back (message); };
    const juce::ScopeGuard stopListening { [&keyboard] { keyboard.onMidiMessage = nullptr; } };
    const auto rNote = keyboard.noteForKey ('r');
    const auto playedR = [&]
    {
        return std::any_of (sent.begin(), sent.end(), [&] (const auto& m) { return m.isNoteOn() && m.getNoteNumber() == rNote; });
    };

    const auto outcome = runAttempts (*rig, [&]
    {
        sent.clear();
        if (! rig->type ("r", { "Control_L" }))
            return Outcome::focusTaken;
        if (! runMessageLoopUntil ([&] { return editor.liveExport->isTakeRunning(); }, 1000))
            return Outcome::notReached;
        rig->advanceSeconds (3);
        if (! rig->window.rig.processor->liveExportRecorder.isRecording())
            return Outcome::notReached;
        runMessageLoopFor (100);
        if (! rig->type ("r", { "Control_L" }))
        {
            editor.liveExport->triggerClick();
            return Outcome::focusTaken;
        }
        return runMessageLoopUntil ([&] { return ! editor.liveExport->getToggleState(); }, 1000) ? Outcome::reached
                                                                                                : Outcome::notReached;
    });
    ASSERT_EQ (outcome, Outcome::reached);
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Recording stopped");
    EXPECT_TRUE (fresh.existsAsFile());
    runMessageLoopFor (100);
    EXPECT_FALSE (playedR());

    // R alone is a note again.
    ASSERT_EQ (runAttempts (*rig, [&]
               {
                   sent.clear();
                   if (! rig->type ("r"))
                       return Outcome::focusTaken;
                   return runMessageLoopUntil (playedR, 1000) ? Outcome::reached : Outcome::notReached;
               }),
               Outcome::reached);
    EXPECT_FALSE (editor.liveExport->getToggleState());
}

} // namespace EditorKeysWindowTest
} // namespace zarvo::test

#endif
