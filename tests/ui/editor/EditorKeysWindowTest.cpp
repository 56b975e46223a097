// The editor's keys typed through the display itself into the window, as a player's keyboard
// types them: after each dialog, form and picker the editor opens (answered with a click as the
// window's peer delivers it, with a key, or closed by the program), while one is open, and the
// standalone program's Ctrl+R.

#include "presets/PresetLibraryTestSupport.h"
#include "standalone/FakeAudioDevice.h"
#include "support/DisplayInput.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/editor/EditorWindowFixture.h"
#include "ui/rack/EffectPicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// Sees every key that reaches the component it listens to, and lets it travel on.
struct KeyWitness : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        seen.push_back (key);
        return false;
    }

    std::vector<juce::KeyPress> seen;
};

// The on-screen keyboard switched on, with the messages it sends kept here while this lives.
struct KeyboardNotes
{
    explicit KeyboardNotes (VirtualKeyboard& k) : keyboard (k)
    {
        keyboard.setPlayingEnabled (true);
        keyboard.onMidiMessage = [this] (const juce::MidiMessage& message) { sent.push_back (message); };
    }

    ~KeyboardNotes() { keyboard.onMidiMessage = nullptr; }

    // Whether the computer key's note started.
    bool played (int keyCode) const
    {
        const auto note = keyboard.noteForKey (keyCode);
        return std::any_of (sent.begin(), sent.end(), [note] (const auto& m) { return m.isNoteOn() && m.getNoteNumber() == note; });
    }

    VirtualKeyboard& keyboard;
    std::vector<juce::MidiMessage> sent;
};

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

    // Whether the window still has the display's focus, which another test's window may take.
    bool windowFocused() const { return input.holdsFocus (*window.window); }

    // Left typed into the window, once the dialog's going has settled: the step it asks for
    // is what shows that the editor's key handling had it. The editor itself holds the focus
    // then, not a neighbour of the dialog, which would take Return for itself.
    Outcome leftReachesEditor()
    {
        // What the dialog's going posted (the focus given back among it) has run first.
        runPostedMessages();
        if (! runMessageLoopUntil ([this] { return editor().hasKeyboardFocus (false) || ! windowFocused(); })
            || ! editor().hasKeyboardFocus (false))
            return windowFocused() ? Outcome::notReached : Outcome::focusTaken;
        editor().pendingPresetStep = 0;
        editor().lastPresetStepTime = clock;
        if (! type ("Left"))
            return Outcome::focusTaken;
        return runMessageLoopUntil ([this] { return editor().pendingPresetStep == -1; }) ? Outcome::reached
                                                                                         : Outcome::notReached;
    }

    // Types the key into the window, held down until the program has taken it and done what it
    // posts for it (a person's key stays down far longer), or until the window lost the focus
    // meanwhile; false when another test process held the display's focus.
    bool type (const char* keyName, std::initializer_list<const char*> modifiers = {})
    {
        return input.typeKey (*window.window, keyName, modifiers, [this, keyName]
        {
            if (runMessageLoopUntil ([this, keyName] { return DisplayInput::isKeyDownInProgram (keyName) || ! windowFocused(); }))
                runPostedMessages();
        });
    }

    // Types the key while a dialog holds the focus: reached once the component with the focus
    // has seen it (from there it travels on as the window delivers it), and the key seen is
    // kept. A window without a focused component, or a key that never came, lost the focus to
    // another window in between: the attempt says nothing.
    Outcome typeIntoDialog (const char* keyName, std::initializer_list<const char*> modifiers = {})
    {
        const juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
        if (focused == nullptr)
            return Outcome::focusTaken;
        KeyWitness witness;
        focused->addKeyListener (&witness);
        if (type (keyName, modifiers))
            runMessageLoopUntil ([&] { return ! witness.seen.empty() || ! windowFocused(); });
        if (auto* component = focused.getComponent())
            component->removeKeyListener (&witness);
        if (witness.seen.empty())
            return Outcome::focusTaken;
        lastKeySeen = witness.seen.back();
        return Outcome::reached;
    }

    // The open question, once it holds the focus (which it has only while its window has);
    // null otherwise.
    juce::AlertWindow* waitForQuestion()
    {
        juce::Component::SafePointer<juce::AlertWindow> alert;
        runMessageLoopUntil ([&] { return (alert = findDescendant<juce::AlertWindow> (editor().mainLayer)) != nullptr; });
        if (alert == nullptr)
            return nullptr;
        runMessageLoopUntil ([&] { return alert == nullptr || alert->hasKeyboardFocus (true) || ! windowFocused(); });
        return alert != nullptr && alert->hasKeyboardFocus (true) ? alert.getComponent() : nullptr;
    }

    // Answers every open question as the program would close it (0, as Cancel does) and waits
    // for them to go, so that the next attempt finds the editor as it was.
    void closeQuestions()
    {
        while (auto* question = findDescendant<juce::AlertWindow> (editor().mainLayer))
        {
            const juce::Component::SafePointer<juce::AlertWindow> alert (question);
            if (alert->isCurrentlyModal())
                alert->exitModalState (0);
            if (! runMessageLoopUntil ([&] { return alert == nullptr; }))
                return;
        }
    }

    // Types a key of the on-screen keyboard's rows (its own character): reached once its note
    // started.
    Outcome playNote (KeyboardNotes& notes, char key)
    {
        notes.sent.clear();
        const char keyName[] = { key, 0 };
        if (! type (keyName))
            return Outcome::focusTaken;
        return runMessageLoopUntil ([&] { return notes.played (key) || ! windowFocused(); }) && notes.played (key)
                   ? Outcome::reached
                   : (windowFocused() ? Outcome::notReached : Outcome::focusTaken);
    }

    void advanceSeconds (int seconds)
    {
        for (int i = 0; i < seconds; ++i)
        {
            clock += 1000;
            editor().pollNow();
        }
    }

    // The key typed into the window and what it set off run: reached while the window kept the
    // focus all through.
    Outcome typeAndSettle (const char* keyName)
    {
        if (! type (keyName))
            return Outcome::focusTaken;
        runPostedMessages();
        return windowFocused() ? Outcome::reached : Outcome::focusTaken;
    }

    // The record button through the question about the earlier take, which the click answers;
    // true once the question has gone.
    bool answerReplaceQuestion (const juce::String& answer)
    {
        editor().recordButton->triggerClick();
        juce::Component::SafePointer<juce::AlertWindow> alert;
        return runMessageLoopUntil ([&] { return (alert = findDescendant<juce::AlertWindow> (editor().mainLayer)) != nullptr; })
               && clickButton (*alert, answer) && runMessageLoopUntil ([&] { return alert == nullptr; });
    }

    TemporaryFolder factory;
    EditorWindow window { true };
    juce::KeyPress lastKeySeen;
    DisplayInput input;
    juce::uint32 clock = 100000;
    juce::File take = window.rig.settings.getRoot().getChildFile ("take.wav");
};

// Runs the case until an attempt keeps the window's focus all through: another test process
// on the display may take it, again and again for many seconds (one focuses a window of its own
// every few hundred milliseconds for ten). An attempt that found nothing while the focus was
// away says nothing either: the key may have gone elsewhere. The window takes the focus back
// before each attempt, never after the dialog has gone, which would hide what the attempt is
// after.
template <typename Case>
Outcome runAttempts (KeysRig& rig, Case&& attempt)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    auto outcome = Outcome::focusTaken;
    while (outcome == Outcome::focusTaken && juce::Time::getMillisecondCounter() < deadline)
    {
        if (rig.window.waitForEditorFocus())
        {
            rig.input.watchFocus (*rig.window.window);
            outcome = attempt();
            if (outcome == Outcome::notReached && rig.input.focusLeftWatchedWindow())
                outcome = Outcome::focusTaken;
        }
        // A pause before the next try while another test holds the focus: a back-off, which
        // decides nothing.
        if (outcome == Outcome::focusTaken)
            runMessageLoopFor (250);
    }
    return outcome;
}

// Each test needs its window to keep the display's focus for a while. The program moves to a
// display of its own for that (support/OwnDisplay.h); where it shares one (no Xvfb, or JUCE
// opened its connection before, as when one program runs every test), the tests of this file
// take turns on it.
class EditorKeysWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! displayAvailableOrSkip())
            GTEST_SKIP() << "no display";
        // Named after the display the program is on now.
        displayTurn = std::make_unique<juce::InterProcessLock> (
            "zarvo-editor-keys-" + juce::String (std::getenv ("DISPLAY")).retainCharacters ("0123456789"));
        ASSERT_TRUE (displayTurn->enter (300000));
        rig = std::make_unique<KeysRig>();
        ASSERT_TRUE (rig->window.showing);
        ASSERT_TRUE (rig->input.isAvailable());
    }

    void TearDown() override
    {
        rig.reset();
        if (displayTurn != nullptr)
            displayTurn->exit();
    }

    std::unique_ptr<juce::InterProcessLock> displayTurn;
    std::unique_ptr<KeysRig> rig;
};

TEST_F (EditorKeysWindow, KeysReachTheEditorAfterEveryDialogHoweverItWasAnswered)
{
    auto& editor = rig->editor();
    const auto click = [&] (const char* text) { return [&, text] (juce::Component& dialog) { return rig->clickButton (dialog, text); }; };
    const auto type = [&] (const char* key) { return [&, key] (juce::Component&) { return rig->type (key); }; };
    struct Case
    {
        const char* name;
        std::function<juce::Component*()> open;  // the dialog, on screen
        std::function<bool (juce::Component&)> answer;
    };
    // A question counts as open once it holds the focus.
    const auto question = [&] (auto open) { return [&, open]() -> juce::Component* { open(); return rig->waitForQuestion(); }; };
    const auto deleteQuestion = question ([&] { editor.confirmDeletePreset(); });
    const Case cases[] = {
        { "delete question, Cancel clicked", deleteQuestion, click ("Cancel") },
        { "delete question, Escape", deleteQuestion, type ("Escape") },
        { "delete question, closed by the program", deleteQuestion,
          [] (juce::Component&) { return juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); } },
        { "edit question, Save clicked", question ([&] { editor.showEditPresetDialog(); }), click ("Save") },
        { "save-as form, SAVE clicked", [&]
          {
              editor.showSaveAsOverlay();
              auto* form = findDescendant<PresetSaveAsOverlay> (editor.mainLayer);
              if (form != nullptr)
                  form->nameEditor.setText ("Third " + juce::Uuid().toString().substring (0, 8));
              return form;
          },
          click ("SAVE") },
        // A preset of its own each time: one deleted by an earlier attempt is asked about no more.
        { "delete question, Delete clicked", question ([&]
          {
              rig->window.rig.processor->saveCurrentStateAsUserPreset ("Doomed " + juce::Uuid().toString().substring (0, 8),
                                                                       "Pads", false, {}, "User", defaultUserBankId, {});
              editor.confirmDeletePreset();
          }),
          click ("Delete") },
        { "effect picker, a type clicked", [&]
          {
              editor.showPage (EditorPage::effects);
              editor.openEffectPicker();
              EffectPickerPanel* picker = nullptr;
              runMessageLoopUntil ([&] { return (picker = findDescendant<EffectPickerPanel> (editor)) != nullptr; });
              return static_cast<juce::Component*> (picker);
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
            {
                // A question that never took the focus, or none at all.
                rig->closeQuestions();
                return rig->windowFocused() ? Outcome::notReached : Outcome::focusTaken;
            }
            runPostedMessages();
            if (! c.answer (*dialog))
            {
                // The key went nowhere: the question goes before the next attempt.
                if (auto* open = dialog.getComponent(); open != nullptr && open->isCurrentlyModal())
                    open->exitModalState (0);
                runMessageLoopUntil ([&] { return dialog == nullptr; });
                return Outcome::focusTaken;
            }
            if (! runMessageLoopUntil ([&] { return dialog == nullptr || ! dialog->isShowing(); }))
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
        // Space goes to the editor once the focus is back there after the question.
        runPostedMessages();
        runMessageLoopUntil ([&] { return editor.hasKeyboardFocus (false) || ! rig->windowFocused(); });
        if (! rig->type ("space"))
        {
            editor.liveExport->triggerClick();
            return Outcome::focusTaken;
        }
        return runMessageLoopUntil ([&] { return ! editor.liveExport->getToggleState(); }) ? Outcome::reached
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

// The Settings page's device lists give the keys back when they close, by Escape or by a
// choice made with Down and Return, as every other menu does: Left steps a preset again rather
// than the closed list's entry, and the device keeps its setting.
TEST_F (EditorKeysWindow, KeysReachTheEditorAfterADeviceListCloses)
{
    auto& editor = rig->editor();
    IsolatedDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType>());
    manager.setCurrentAudioDeviceType (FakeAudioDeviceType::typeName, true);
    auto setup = manager.getAudioDeviceSetup();
    setup.sampleRate = 48000.0;
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");

    // The page the standalone program's window gives the editor, on this test's devices; it
    // goes before the devices do.
    editor.deviceSettingsPage = std::make_unique<SynthDeviceSettings> (manager, editor.accent);
    editor.settingsContent.addAndMakeVisible (*editor.deviceSettingsPage);
    const struct PageGoesFirst
    {
        ~PageGoesFirst() { editor.deviceSettingsPage.reset(); }
        SubtractiveEditor& editor;
    } pageGoesFirst { editor };
    editor.showPage (EditorPage::settings);
    runPostedMessages();
    auto& page = *editor.deviceSettingsPage;
    ASSERT_TRUE (page.sampleRateBox.isShowing());

    const auto menuOpen = [] { return juce::Component::getCurrentlyModalComponent() != nullptr; };
    const auto closeMenus = [&]
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopUntil ([&] { return ! menuOpen(); });
    };
    const auto deviceSetting = [&] { return manager.getAudioDeviceSetup().outputDeviceName + " "
                                            + juce::String (manager.getAudioDeviceSetup().sampleRate); };

    struct Case
    {
        const char* name;
        juce::ComboBox* list;
        std::vector<const char*> keys;
    };
    const Case cases[] = {
        { "OUTPUT, Escape", &page.outputDeviceBox, { "Escape" } },
        { "SAMPLE RATE, Escape", &page.sampleRateBox, { "Escape" } },
        { "SAMPLE RATE, Down and Return", &page.sampleRateBox, { "Down", "Return" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String settingBeforeLeft;
        const auto outcome = runAttempts (*rig, [&]
        {
            closeMenus();
            auto& list = *c.list;
            rig->window.click (rig->window.window->getLocalPoint (&list, list.getLocalBounds().getCentre()));
            if (! runMessageLoopUntil (menuOpen))
                return Outcome::notReached;
            runPostedMessages();
            for (const auto* key : c.keys)
            {
                if (! rig->type (key))
                {
                    closeMenus();
                    return Outcome::focusTaken;
                }
            }
            if (! runMessageLoopUntil ([&] { return ! menuOpen(); }))
            {
                closeMenus();
                return Outcome::focusTaken;
            }
            runPostedMessages();
            settingBeforeLeft = deviceSetting();
            return rig->leftReachesEditor();
        });
        EXPECT_EQ (outcome, Outcome::reached);
        // A list that kept the keys would have stepped its entry, and a list box tells of a
        // change by a posted message: once what was posted has arrived, the setting is final.
        runPostedMessages();
        EXPECT_EQ (deviceSetting(), settingBeforeLeft);
    }
    editor.showPage (EditorPage::main);
}

// The question names a preset; the arrow keys behind it do not step the sound away from it, and
// Delete deletes that preset, whatever the sound has become meanwhile (a program change
// switches it even while a question is open).
TEST_F (EditorKeysWindow, TheDeleteQuestionStepsNoPresetAndDeletesThePresetItNames)
{
    auto& editor = rig->editor();
    auto& processor = *rig->window.rig.processor;
    const auto list = processor.getPresetList();
    const auto entryNamed = [&] (const char* name)
    { return *std::find_if (list.begin(), list.end(), [name] (const PresetListEntry& e) { return e.name == name; }); };
    const auto first = entryNamed ("First");
    const auto second = entryNamed ("Second");
    ASSERT_EQ (processor.currentPreset.get().presetId, first.presetId);

    juce::AlertWindow* question = nullptr;
    const auto outcome = runAttempts (*rig, [&]
    {
        editor.confirmDeletePreset();
        question = rig->waitForQuestion();
        editor.pendingPresetStep = 0;
        auto typed = question != nullptr ? Outcome::reached : Outcome::focusTaken;
        for (const auto* key : { "Left", "Right" })
            if (typed == Outcome::reached)
                typed = rig->typeIntoDialog (key);
        if (typed != Outcome::reached)
            rig->closeQuestions();
        return typed;
    });
    ASSERT_EQ (outcome, Outcome::reached);
    const juce::Component::SafePointer<juce::AlertWindow> open (question);
    EXPECT_EQ (editor.pendingPresetStep, 0);
    rig->advanceSeconds (1);
    EXPECT_EQ (processor.currentPreset.get().presetId, first.presetId);

    processor.setCurrentPresetIdentity (second);
    ASSERT_NE (open.getComponent(), nullptr);
    ASSERT_TRUE (rig->clickButton (*question, "Delete"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return open == nullptr; }));
    EXPECT_FALSE (first.file.exists());
    EXPECT_TRUE (second.file.existsAsFile());
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Preset deleted");
    EXPECT_TRUE (editor.activeToast->getMessage().startsWith ("First - Pads"));
}

// The edit question opens with the keys in its name field, its text selected as the field takes
// them: a name typed at once replaces the old one, and Return renames the preset to it.
TEST_F (EditorKeysWindow, ANameTypedIntoTheEditQuestionRenamesThePreset)
{
    auto& editor = rig->editor();
    auto& processor = *rig->window.rig.processor;
    const auto before = processor.currentPreset.get();
    ASSERT_EQ (before.name, "First");

    const auto outcome = runAttempts (*rig, [&]
    {
        editor.showEditPresetDialog();
        auto* question = rig->waitForQuestion();
        if (question == nullptr)
            return rig->windowFocused() ? Outcome::notReached : Outcome::focusTaken;
        const juce::Component::SafePointer<juce::AlertWindow> open (question);
        auto* field = question->getTextEditor ("name");
        if (field == nullptr || ! field->hasKeyboardFocus (false))
        {
            ADD_FAILURE() << "the name field does not hold the keys";
            rig->closeQuestions();
            return Outcome::notReached;
        }
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars())) << "the name is selected";
        EditorWindow::savePng (rig->window.snapshot(), "edit-question-focused");

        // Ctrl+A as a player selects before typing; then the new name and Return.
        auto typed = rig->typeIntoDialog ("a", { "Control_L" });
        for (const auto* key : { "d", "u", "s", "k", "space", "p", "a", "d" })
            if (typed == Outcome::reached)
                typed = rig->typeIntoDialog (key);
        if (typed == Outcome::reached && field->getText() != "dusk pad")
        {
            ADD_FAILURE() << "the field holds \"" << field->getText() << "\"";
            typed = Outcome::notReached;
        }
        if (typed == Outcome::reached)
            typed = rig->typeIntoDialog ("Return");
        if (typed != Outcome::reached)
        {
            rig->closeQuestions();
            return typed;
        }
        return runMessageLoopUntil ([&] { return open == nullptr; }) ? Outcome::reached : Outcome::notReached;
    });
    ASSERT_EQ (outcome, Outcome::reached);

    const auto after = processor.currentPreset.get();
    EXPECT_EQ (after.name, "dusk pad");
    EXPECT_EQ (after.presetId, before.presetId);
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Preset updated");
    const auto list = processor.getPresetList();
    EXPECT_TRUE (std::any_of (list.begin(), list.end(), [&] (const PresetListEntry& e)
                              { return e.presetId == before.presetId && e.name == "dusk pad" && e.file.existsAsFile(); }));
    EXPECT_FALSE (std::any_of (list.begin(), list.end(), [] (const PresetListEntry& e) { return e.name == "First"; }));
}

// Ctrl+Shift+R deletes the current preset after its question; typed again, it asks nothing and
// deletes nothing, and says why: the sound's preset is gone.
TEST_F (EditorKeysWindow, DeleteAfterADeleteAsksNothingAndDeletesNothing)
{
    auto& editor = rig->editor();
    auto& processor = *rig->window.rig.processor;
    const auto first = processor.currentPreset.get();
    ASSERT_EQ (first.name, "First");
    const auto userFolder = rig->window.rig.settings.getRoot().getChildFile ("Zarvo Kestan/Presets");
    const auto firstFile = userFolder.getChildFile (first.bankId).getChildFile (first.presetId + ".xml");
    ASSERT_TRUE (firstFile.existsAsFile());

    ASSERT_EQ (runAttempts (*rig, [&]
               {
                   if (! firstFile.existsAsFile())
                       return Outcome::reached;  // an earlier attempt got as far as the delete
                   if (! rig->type ("r", { "Control_L", "Shift_L" }))
                       return Outcome::focusTaken;
                   const juce::Component::SafePointer<juce::AlertWindow> question (rig->waitForQuestion());
                   if (question == nullptr)
                   {
                       rig->closeQuestions();
                       return rig->windowFocused() ? Outcome::notReached : Outcome::focusTaken;
                   }
                   const auto typed = rig->typeIntoDialog ("Return");
                   if (typed != Outcome::reached)
                       rig->closeQuestions();
                   runMessageLoopUntil ([&] { return question == nullptr; });
                   return typed;
               }),
               Outcome::reached);
    ASSERT_FALSE (firstFile.exists());
    editor.activeToast.reset();

    juce::StringArray library;
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, true))
        library.add (file.getFullPathName());
    library.sort (false);
    ASSERT_FALSE (library.isEmpty()) << "the other preset stays";

    ASSERT_EQ (runAttempts (*rig, [&]
               {
                   editor.activeToast.reset();
                   if (! rig->type ("r", { "Control_L", "Shift_L" }))
                       return Outcome::focusTaken;
                   return runMessageLoopUntil ([&] { return editor.activeToast != nullptr; }) ? Outcome::reached
                                                                                              : Outcome::notReached;
               }),
               Outcome::reached);
    EXPECT_EQ (findDescendant<juce::AlertWindow> (editor.mainLayer), nullptr) << "nothing asked";
    EXPECT_EQ (editor.activeToast->getTitle(), "Delete unavailable");
    EXPECT_EQ (editor.activeToast->getMessage(),
               "\"First\" is no longer in your presets. It was deleted or moved out of the preset folder.");
    juce::StringArray after;
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, true))
        after.add (file.getFullPathName());
    after.sort (false);
    EXPECT_EQ (after, library) << "nothing deleted";
    EXPECT_EQ (processor.currentPreset.get().presetId, first.presetId);
}

// "*" and Space neither start, nor stop, nor answer anything behind a question: the question
// about an earlier take stays to be answered, and a running take goes on behind another one.
TEST_F (EditorKeysWindow, RecorderKeysDoNothingBehindAQuestion)
{
    auto& editor = rig->editor();
    auto& live = *editor.liveExport;
    // Both keys into the question that holds the focus; it is closed again unless both came.
    const auto typeRecorderKeys = [&] (juce::AlertWindow* question)
    {
        auto typed = question != nullptr ? Outcome::reached : Outcome::focusTaken;
        if (typed == Outcome::reached)
            typed = rig->typeIntoDialog ("8", { "Shift_L" });
        if (typed == Outcome::reached && rig->lastKeySeen.getTextCharacter() != '*')
            typed = Outcome::notReached;
        if (typed == Outcome::reached)
            typed = rig->typeIntoDialog ("space");
        if (typed != Outcome::reached)
            rig->closeQuestions();
        return typed;
    };

    juce::AlertWindow* replace = nullptr;
    ASSERT_EQ (runAttempts (*rig, [&]
               {
                   editor.recordButton->triggerClick();
                   replace = rig->waitForQuestion();
                   return typeRecorderKeys (replace);
               }),
               Outcome::reached);
    const juce::Component::SafePointer<juce::AlertWindow> replaceOpen (replace);
    runPostedMessages();
    EXPECT_NE (replaceOpen.getComponent(), nullptr);
    EXPECT_TRUE (live.getToggleState()) << "still waiting for the answer";
    EXPECT_FALSE (live.isTakeRunning());
    EXPECT_EQ (editor.activeToast, nullptr);
    ASSERT_NE (replaceOpen.getComponent(), nullptr);

    // Answered, it starts the take, which another question leaves running.
    ASSERT_TRUE (rig->clickButton (*replace, "Replace"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return replaceOpen == nullptr; }));
    rig->advanceSeconds (3);
    ASSERT_TRUE (rig->window.rig.processor->liveExportRecorder.isRecording());
    ASSERT_EQ (runAttempts (*rig, [&]
               {
                   editor.confirmDeletePreset();
                   const auto outcome = typeRecorderKeys (rig->waitForQuestion());
                   rig->closeQuestions();
                   return outcome;
               }),
               Outcome::reached);
    EXPECT_TRUE (live.isTakeRunning());
    EXPECT_TRUE (rig->window.rig.processor->liveExportRecorder.isRecording());
    live.triggerClick();
}

// Nor does "*" start a take behind the effect picker or a menu, which pass on the keys they do
// not use.
TEST_F (EditorKeysWindow, TheRecorderKeyStartsNothingBehindAPickerOrMenu)
{
    auto& editor = rig->editor();
    struct Case
    {
        const char* name;
        std::function<juce::Component*()> open;  // the picker or menu, on screen
        std::function<void()> close;
    };
    const Case cases[] = {
        { "effect picker", [&] () -> juce::Component*
          {
              editor.showPage (EditorPage::effects);
              editor.openEffectPicker();
              juce::CallOutBox* picker = nullptr;
              runMessageLoopUntil ([&] { return (picker = findDescendant<juce::CallOutBox> (editor)) != nullptr; });
              return picker;
          },
          [&]
          {
              if (auto* picker = findDescendant<juce::CallOutBox> (editor))
                  picker->dismiss();
              runMessageLoopUntil ([&] { return findDescendant<juce::CallOutBox> (editor) == nullptr; });
          } },
        { "arpeggiator pattern menu", [&] () -> juce::Component*
          {
              editor.showPage (EditorPage::arp);
              editor.arpPanel->modeButton.triggerClick();
              runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
              return juce::Component::getCurrentlyModalComponent();
          },
          []
          {
              juce::PopupMenu::dismissAllActiveMenus();
              runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = runAttempts (*rig, [&]
        {
            auto typed = Outcome::focusTaken;
            if (c.open() != nullptr)
            {
                runPostedMessages();
                typed = rig->typeIntoDialog ("8", { "Shift_L" });
                // What the key made the program post, a take's start among it, has run.
                runPostedMessages();
            }
            c.close();
            return typed == Outcome::reached && rig->lastKeySeen.getTextCharacter() != '*' ? Outcome::notReached : typed;
        });
        EXPECT_EQ (outcome, Outcome::reached);
        EXPECT_FALSE (editor.liveExport->getToggleState());
        EXPECT_EQ (findDescendant<juce::AlertWindow> (editor.mainLayer), nullptr);
    }
    editor.showPage (EditorPage::main);
}

// A computer key plays no note while a dialog is open, whether the editor would hand it to the
// hidden on-screen keyboard or the shown keyboard would read it itself; typing in the dialog's
// fields goes on. Once the dialog has gone the key plays again.
TEST_F (EditorKeysWindow, NoteKeysPlayNothingWhileADialogIsOpen)
{
    auto& editor = rig->editor();
    auto& keyboard = *editor.virtualKeyboard;
    KeyboardNotes notes (keyboard);
    const auto playedZ = [&] { return notes.played ('z'); };

    struct Case
    {
        const char* name;
        int page;
        std::function<juce::Component*()> open;  // the dialog, holding the focus
        std::function<void()> close;
        std::function<bool (juce::Component&)> typedIntoField;
    };
    const Case cases[] = {
        { "delete question, keyboard hidden", EditorPage::main, [&] () -> juce::Component*
          {
              editor.confirmDeletePreset();
              return rig->waitForQuestion();
          },
          [&] { rig->closeQuestions(); },
          [] (juce::Component&) { return true; } },
        { "save-as form over the shown keyboard", EditorPage::keyboard, [&] () -> juce::Component*
          {
              editor.showSaveAsOverlay();
              auto* form = findDescendant<PresetSaveAsOverlay> (editor.mainLayer);
              if (form == nullptr
                  || ! runMessageLoopUntil ([&] { return form->nameEditor.hasKeyboardFocus (false) || ! rig->windowFocused(); })
                  || ! form->nameEditor.hasKeyboardFocus (false))
                  return nullptr;
              form->nameEditor.setText ({});
              return form;
          },
          [&]
          {
              const juce::Component::SafePointer<PresetSaveAsOverlay> form (findDescendant<PresetSaveAsOverlay> (editor.mainLayer));
              if (form != nullptr)
                  form->finish (false);
              runMessageLoopUntil ([&] { return form == nullptr; });
          },
          [] (juce::Component& dialog) { return dynamic_cast<PresetSaveAsOverlay&> (dialog).nameEditor.getText() == "z"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.showPage (c.page);
        runPostedMessages();
        ASSERT_EQ (keyboard.isShowing(), c.page == EditorPage::keyboard);
        auto fieldTyped = false;
        const auto outcome = runAttempts (*rig, [&]
        {
            notes.sent.clear();
            auto typed = Outcome::focusTaken;
            if (auto* dialog = c.open())
            {
                typed = rig->typeIntoDialog ("z");
                runPostedMessages();
                fieldTyped = c.typedIntoField (*dialog);
            }
            c.close();
            return typed;
        });
        ASSERT_EQ (outcome, Outcome::reached);
        EXPECT_FALSE (playedZ());
        EXPECT_TRUE (fieldTyped);

        // The key held back while the dialog was open must be seen up on the keyboard's polls
        // before it plays again.
        runTimersDueWithin (100);
        EXPECT_EQ (runAttempts (*rig, [&] { return rig->playNote (notes, 'z'); }), Outcome::reached);
    }
    editor.showPage (EditorPage::main);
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
    KeyboardNotes notes (*editor.virtualKeyboard);
    const auto playedR = [&] { return notes.played ('r'); };

    const auto outcome = runAttempts (*rig, [&]
    {
        // Nothing an earlier attempt left: neither its take, running or at the file (which
        // would bring the question about it), nor that question.
        rig->closeQuestions();
        if (editor.liveExport->getToggleState())
            editor.liveExport->triggerClick();
        fresh.deleteFile();
        notes.sent.clear();
        if (! rig->type ("r", { "Control_L" }))
            return Outcome::focusTaken;
        if (! runMessageLoopUntil ([&] { return editor.liveExport->isTakeRunning(); }))
            return Outcome::notReached;
        rig->advanceSeconds (3);
        if (! rig->window.rig.processor->liveExportRecorder.isRecording())
            return Outcome::notReached;
        // The keyboard's polls run meanwhile, as between a player's two presses.
        runTimersDueWithin (100);
        if (! rig->type ("r", { "Control_L" }))
        {
            editor.liveExport->triggerClick();
            return Outcome::focusTaken;
        }
        return runMessageLoopUntil ([&] { return ! editor.liveExport->getToggleState(); }) ? Outcome::reached
                                                                                          : Outcome::notReached;
    });
    ASSERT_EQ (outcome, Outcome::reached);
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Recording stopped");
    EXPECT_TRUE (fresh.existsAsFile());
    // Once Ctrl is let go: the keyboard's polls due meanwhile have run.
    runTimersDueWithin (100);
    EXPECT_FALSE (playedR());

    // R alone is a note again.
    ASSERT_EQ (runAttempts (*rig, [&] { return rig->playNote (notes, 'r'); }), Outcome::reached);
    EXPECT_FALSE (editor.liveExport->getToggleState());
}

// A Ctrl+R held past the display's auto-repeat delay arrives as a row of presses with no release
// between them: it starts one take, which the repeats neither stop nor start again, and the R
// note stays silent; the next press stops the take. (A busy machine holds the test's own key
// that long.)
TEST_F (EditorKeysWindow, AHeldCtrlRStartsOneTake)
{
    auto& editor = rig->editor();
    const auto fresh = rig->take.getSiblingFile ("held.wav");
    // Asked once per take started.
    auto destinationsAsked = 0;
    editor.liveExport->chooserLauncher = [fresh, &destinationsAsked] (juce::FileChooser&,
                                                                      std::function<void (const juce::File&)> done)
    {
        ++destinationsAsked;
        done (fresh);
    };
    KeyboardNotes notes (*editor.virtualKeyboard);

    auto presses = 0;
    const auto outcome = runAttempts (*rig, [&]
    {
        rig->closeQuestions();
        if (editor.liveExport->getToggleState())
            editor.liveExport->triggerClick();
        runPostedMessages();
        fresh.deleteFile();
        notes.sent.clear();
        destinationsAsked = 0;
        KeyWitness witness;
        editor.addKeyListener (&witness);
        // Held until the editor has had the key three times: the first press and two repeats.
        const auto typed = rig->input.typeKey (*rig->window.window, "r", { "Control_L" }, [&]
        {
            runMessageLoopUntil ([&] { return witness.seen.size() >= 3 || ! rig->windowFocused(); });
            runPostedMessages();
        });
        editor.removeKeyListener (&witness);
        presses = static_cast<int> (witness.seen.size());
        if (! typed || presses < 3)
            return rig->windowFocused() ? Outcome::notReached : Outcome::focusTaken;
        runPostedMessages();
        return Outcome::reached;
    });
    ASSERT_EQ (outcome, Outcome::reached);
    EXPECT_EQ (destinationsAsked, 1) << presses << " presses";
    EXPECT_TRUE (editor.liveExport->getToggleState()) << presses << " presses";
    EXPECT_TRUE (editor.liveExport->isTakeRunning());
    runTimersDueWithin (100);
    EXPECT_FALSE (notes.played ('r'));

    // A new press stops it.
    ASSERT_EQ (runAttempts (*rig, [&]
               {
                   if (! rig->type ("r", { "Control_L" }))
                       return Outcome::focusTaken;
                   return runMessageLoopUntil ([&] { return ! editor.liveExport->getToggleState(); }) ? Outcome::reached
                                                                                                     : Outcome::notReached;
               }),
               Outcome::reached);
    EXPECT_FALSE (editor.liveExport->isTakeRunning());
}

// Return after the "Delete unavailable" of a preset just deleted does nothing the player did not
// ask for: the keys stay with the editor, where they were before Ctrl+Shift+R, and nothing
// opens. On the Browse page too, whose card offers Save As once the preset is gone.
TEST_F (EditorKeysWindow, ReturnAfterDeleteUnavailableOpensNothing)
{
    auto& editor = rig->editor();
    auto& processor = *rig->window.rig.processor;
    const auto userFolder = rig->window.rig.settings.getRoot().getChildFile ("Zarvo Kestan/Presets");

    // The preset deleted by its shortcut and Return, or by clicks on the card's bin and on Delete.
    const struct
    {
        const char* how;
        int page;
        bool clickBin;
        bool clickDelete;
    } cases[] = {
        { "keys, main page", EditorPage::main, false, false },
        { "keys, browse page", EditorPage::browse, false, false },
        { "clicks, browse page", EditorPage::browse, true, true },
        { "a click on the bin, Return on the question", EditorPage::browse, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        editor.showPage (c.page);
        // A preset of its own each time, current and shown.
        processor.saveCurrentStateAsUserPreset ("Doomed " + juce::Uuid().toString().substring (0, 8), "Pads", false, {}, "User",
                                                defaultUserBankId, {});
        editor.refreshPresetBrowser();
        const auto doomed = processor.currentPreset.get();
        const auto file = userFolder.getChildFile (doomed.bankId).getChildFile (doomed.presetId + ".xml");
        ASSERT_TRUE (file.existsAsFile());

        ASSERT_EQ (runAttempts (*rig, [&]
                   {
                       if (! file.existsAsFile())
                           return Outcome::reached;  // an earlier attempt got as far as the delete
                       if (c.clickBin)
                       {
                           auto& bin = editor.presetDetailCard->deleteButton;
                           rig->window.click (rig->window.window->getLocalPoint (&bin, bin.getLocalBounds().getCentre()));
                       }
                       else if (! rig->type ("r", { "Control_L", "Shift_L" }))
                           return Outcome::focusTaken;
                       const juce::Component::SafePointer<juce::AlertWindow> question (rig->waitForQuestion());
                       if (question == nullptr)
                       {
                           rig->closeQuestions();
                           return rig->windowFocused() ? Outcome::notReached : Outcome::focusTaken;
                       }
                       const auto answered = c.clickDelete ? (rig->clickButton (*question, "Delete") ? Outcome::reached : Outcome::notReached)
                                                        : rig->typeIntoDialog ("Return");
                       if (answered != Outcome::reached)
                           rig->closeQuestions();
                       runMessageLoopUntil ([&] { return question == nullptr; });
                       return answered;
                   }),
                   Outcome::reached);
        ASSERT_FALSE (file.exists());

        const auto outcome = runAttempts (*rig, [&]
        {
            // Where the keys are before Ctrl+Shift+R, once what the question's going posted ran.
            runPostedMessages();
            rig->advanceSeconds (2);
            runPostedMessages();
            const juce::Component::SafePointer<juce::Component> before (juce::Component::getCurrentlyFocusedComponent());
            if (! rig->type ("r", { "Control_L", "Shift_L" }))
                return Outcome::focusTaken;
            if (! runMessageLoopUntil ([&] { return editor.activeToast != nullptr && editor.activeToast->getTitle() == "Delete unavailable"; }))
                return rig->windowFocused() ? Outcome::notReached : Outcome::focusTaken;
            EXPECT_EQ (editor.activeToast->getTitle(), "Delete unavailable");
            runPostedMessages();
            const auto* after = juce::Component::getCurrentlyFocusedComponent();
            EXPECT_EQ (after, before.getComponent()) << "focus moved to "
                                                     << (after != nullptr ? after->getName() + " " + typeid (*after).name() : "nothing");
            return rig->typeAndSettle ("Return");
        });
        ASSERT_EQ (outcome, Outcome::reached);
        EXPECT_EQ (findDescendant<PresetSaveAsOverlay> (editor.mainLayer), nullptr) << "Save As opened";
        EXPECT_EQ (findDescendant<juce::AlertWindow> (editor.mainLayer), nullptr) << "something asked";
        EXPECT_TRUE (editor.hasKeyboardFocus (false));
        EXPECT_EQ (processor.currentPreset.get().presetId, doomed.presetId) << "nothing saved";
        if (auto* form = findDescendant<PresetSaveAsOverlay> (editor.mainLayer))
            form->finish (false);
        runPostedMessages();
    }
}

// The card's buttons are clicked, never typed at: one that held the keys when its preset left
// the library, and with it the card's buttons, could hand them on to the card's one button
// left, Save As, which the next Return opened.
TEST_F (EditorKeysWindow, ACardButtonClickedBeforeItsPresetLeftLeavesReturnWithTheEditor)
{
    auto& editor = rig->editor();
    auto& processor = *rig->window.rig.processor;
    const auto userFolder = rig->window.rig.settings.getRoot().getChildFile ("Zarvo Kestan/Presets");
    editor.showPage (EditorPage::browse);

    auto& card = *editor.presetDetailCard;
    const struct
    {
        const char* name;
        juce::Button& button;
    } cases[] = { { "star", card.favouriteButton }, { "pencil", card.editButton }, { "bin", card.deleteButton } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.saveCurrentStateAsUserPreset ("Leaving " + juce::Uuid().toString().substring (0, 8), "Pads", false, {},
                                                "User", defaultUserBankId, {});
        editor.refreshPresetBrowser();
        const auto leaving = processor.currentPreset.get();
        ASSERT_TRUE (c.button.isShowing() && c.button.isEnabled());

        rig->window.click (rig->window.window->getLocalPoint (&c.button, c.button.getLocalBounds().getCentre()));
        runPostedMessages();
        EXPECT_FALSE (card.isParentOf (juce::Component::getCurrentlyFocusedComponent())) << "the click took the keys";
        if (auto* question = findDescendant<juce::AlertWindow> (editor.mainLayer))
            question->exitModalState (0);
        if (auto* form = findDescendant<PresetSaveAsOverlay> (editor.mainLayer))
            form->finish (false);
        runMessageLoopUntil ([&] { return findDescendant<juce::AlertWindow> (editor.mainLayer) == nullptr; });
        runPostedMessages();

        // Another program removes the preset; the browser follows.
        ASSERT_TRUE (userFolder.getChildFile (leaving.bankId).getChildFile (leaving.presetId + ".xml").deleteFile());
        editor.refreshPresetBrowser();
        runPostedMessages();
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_FALSE (card.isParentOf (focused)) << "the keys went to " << (focused != nullptr ? focused->getName() : juce::String());

        const auto outcome = runAttempts (*rig, [&]
        {
            return rig->typeAndSettle ("Return");
        });
        ASSERT_EQ (outcome, Outcome::reached);
        EXPECT_EQ (findDescendant<PresetSaveAsOverlay> (editor.mainLayer), nullptr) << "Save As opened";
        if (auto* form = findDescendant<PresetSaveAsOverlay> (editor.mainLayer))
            form->finish (false);
        runPostedMessages();
    }
}


} // namespace EditorKeysWindowTest
} // namespace zarvo::test

#endif
