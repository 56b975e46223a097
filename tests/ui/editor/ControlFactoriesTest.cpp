// The editor's factory-made widgets and their callbacks, off screen: the twenty "i" buttons'
// toasts, the bank buttons, the on-screen keyboard's six callbacks and the editor's own preset
// name label.

#include "presets/PresetLibraryTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
namespace controlFactoriesTest
{
// Opens a new editor through an EditorRig in each test, works its widgets by clicking them or
// calling their callbacks, and checks what reaches the editor, the processor or the launcher hook.
// setPlain prepares the keyboard queries: it takes a value in the parameter's own units and
// converts it to 0 to 1. Work the editor posts runs only once the messages are delivered, so some
// checks stand on both sides of deliverPendingMessages. Two tests close the rig while a callback
// or a posted pass is still outstanding; references into the editor must not be used after that.
void setPlain (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    // A failed assertion returns from this helper only: the calling test is marked failed but goes
    // on with the parameter unchanged. The id in the message tells which call it was.
    ASSERT_NE (parameter, nullptr) << id;
    // The host-facing setter takes the normalised value, so a plain 24 has to go through the
    // parameter's own range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Clicks every row's button in turn and reads the toast that the click leaves in the editor. The
// texts are compared exactly, so rewording one in the editor means changing it here too.
TEST (InfoButtons, EachShowsItsCellsTitleAndText)
{
    EditorRig rig;
    auto& editor = rig.open();

    // Declaration order, with the texts as they must read, character for character.
    const struct
    {
        // Points into the open editor, so the table is good only while the rig keeps that editor
        // alive.
        CardInfoButton* button;
        const char* title;
        const char* text;
    } buttons[] = {
        { &editor.mainInfoButton, "Main",
          "Sets the plugin's overall output level (post-effects). Double-click to reset to 0 dB. LIM enables the adaptive master limiter at -1 dBFS." },
        { &editor.instInfoButton, "Inst",
          "Sets this instrument sound's own level, independent of Main - lets a preset balance itself against others without touching the master output. Modulate it with Wheel or Expression, or MIDI-learn it, via the badges on the slider." },
        { &editor.modeInfoButton, "Mode",
          "How overlapping notes are voiced - e.g. Legato (new notes reuse the held voice's pitch envelope/glide instead of re-triggering) vs Poly/Mono behavior." },
        { &editor.glideInfoButton, "Glide",
          "Portamento time - how long a new note takes to slide in pitch from the previous one, instead of jumping straight there." },
        { &editor.velRangeInfoButton, "Vel Range",
          "How much velocity narrows the dynamic range of incoming notes - shapes how hard/soft playing translates into loudness." },
        { &editor.transposeInfoButton, "Transpose",
          "Shifts the instrument's pitch in semitones, independent of MPE per-note pitch bend - a coarse transpose knob, not an expression source." },
        { &editor.tuneLockInfoButton, "Tune Lock",
          "Locks MPE per-note pitch bend at the played note. 0 = unlocked; 100 = per-note pitch bend disabled. Between 0 and 100, the note unlocks when the bend reaches that percentage of a semitone, and stays unlocked until retriggered. Master pitch bend, Glide/portamento and Slide modulation are unaffected. Saved with the preset." },
        { &editor.pitchSlideInfoButton, "Pitch Slide Range",
          "Controls lateral MPE pitch movement. 100% is fully continuous; 0% moves only in exact semitone steps." },
        { &editor.attackInfoButton, "Attack", "How long the amplitude envelope takes to reach full level after a note starts." },
        { &editor.decayInfoButton, "Decay",
          "How long the amplitude envelope takes to fall from full level down to Sustain while a note is still held. It does nothing while Sustain is at 100% - there is nothing to fall to." },
        { &editor.sustainInfoButton, "Sustain",
          "The level a held note settles at once Decay has run. At 100% a note holds at full level for as long as you hold it; lower it for plucked and percussive sounds that die away by themselves." },
        { &editor.releaseInfoButton, "Release", "How long the amplitude envelope takes to fade to silence after a note ends." },
        { &editor.vibratoInfoButton, "Vibrato", "Depth of pitch modulation applied to held notes." },
        { &editor.vibratoRateInfoButton, "Vibrato Rate", "Speed of the Vibrato knob's pitch modulation, in Hz." },
        { &editor.cutoffInfoButton, "Filter Cutoff", "The filter's cutoff frequency - how bright or dark the sound is." },
        { &editor.resonanceInfoButton, "Filter Resonance",
          "Emphasis at the filter cutoff frequency - higher values make the cutoff point ring or self-oscillate." },
        { &editor.driveInfoButton, "Drive",
          "Pushes the signal through soft saturation before the shared Filter, adding harmonics and compressing peaks as the amount rises." },
        { &editor.tempoInfoButton, "Tempo",
          "The tempo used by tempo-synced controls (e.g. LFO rate, delay time) when running standalone with no host to follow." },
        { &editor.lfoWaveInfoButton, "LFO",
          "The shared low-frequency oscillator's rate - modulates whichever knobs have their LFO badge enabled." },
        { &editor.swellLengthInfoButton, "Swell Length",
          "Time for SWL modulation to rise from minimum to maximum, synchronized to tempo." },
    };

    // Remembers the button of the row before, to check that the members lie side by side in
    // memory: the Inst button must sit exactly one CardInfoButton after the Main button, and so
    // on. A button added between two others, or moved, breaks the chain until the table has it in
    // the same place.
    const CardInfoButton* previous = nullptr;
    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.title);
        EXPECT_TRUE (previous == nullptr || b.button == previous + 1) << "the buttons are consecutive members";
        previous = b.button;

        // Drops the toast of the row before, so that finding one below proves this click made it.
        editor.activeToast.reset();
        b.button->triggerClick();
        // triggerClick only posts the click; the handler runs when the message is delivered, and
        // without this there would be no toast yet.
        deliverPendingMessages();
        // Stops the test rather than failing softly, since the next two lines dereference the
        // toast.
        ASSERT_NE (editor.activeToast, nullptr);
        EXPECT_EQ (editor.activeToast->getTitle(), juce::String (b.title));
        EXPECT_EQ (editor.activeToast->getMessage(), juce::String (b.text));
    }
    EXPECT_EQ (editor.driveCell.caption->getText(), "Filter Drive") << "the caption differs from the toast's title";
}

//==============================================================================
TEST (BankButtons, ExportTheSelectedUserBankAndImportThroughOneChooser)
{
    // Used twice: as the bankId in the preset file and as the editor's selection, which must match
    // for the export to find the bank "Mine".
    constexpr const char* mineBankId = "6b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";
    EditorRig rig;
    // The preset is on disk before the editor opens. Its bank name differs from its own name, "My
    // Bass", so the exported file's name shows which of the two was used.
    ScopedPresetLibrary::writeFile (rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets"),
                                    "bass.xml",
                                    presetXml (juce::String ("name=\"My Bass\" category=\"Bass\" bank=\"Mine\" "
                                                             "presetId=\"0f000000-0000-4000-8000-000000000001\" bankId=\"")
                                               + mineBankId + "\""));
    auto& editor = rig.open();

    juce::FileChooser* launched = nullptr;
    int flags = 0;
    std::function<void (const juce::FileChooser&)> done;
    // Stands in for the real launch, so no dialog opens. It records the chooser and the flags and
    // keeps the continuation, which lets the test decide when, and after what, the result arrives.
    // Each launch overwrites what the one before recorded.
    editor.fileChooserLauncher = [&] (juce::FileChooser& chooser, int launchFlags, std::function<void (const juce::FileChooser&)> then)
    {
        launched = &chooser;
        flags = launchFlags;
        done = std::move (then);
    };

    // The bank is selected before the page is shown, and the export button is then expected to be
    // enabled.
    editor.selectedBankId = mineBankId;
    editor.showPage (EditorPage::browse);
    ASSERT_TRUE (editor.exportBankButton->isEnabled());

    // The bank row flows under its caption row at the column's origin; the categories start 6
    // below it.
    ASSERT_EQ (editor.bankButtons.size(), 2u);
    EXPECT_EQ (editor.bankButtons[0]->getPosition(), juce::Point<int> (14, 66));
    EXPECT_EQ (editor.bankButtons[1]->getY(), 66);
    EXPECT_GT (editor.bankButtons[1]->getX(), editor.bankButtons[0]->getRight());
    // The row starts at 66 and is 20 high, and with the gap of 6 the caption lands at 92. This
    // holds because both buttons share one row, as the checks above establish.
    EXPECT_EQ (editor.categoriesCaption->getY(), 66 + 20 + 6);

    // Calling onClick runs the handler at once, so unlike triggerClick it needs no message
    // delivery before the checks.
    editor.exportBankButton->onClick();
    ASSERT_NE (launched, nullptr);
    // Tests the one bit, as other flags may be set beside it; the import below compares the whole
    // value instead.
    EXPECT_TRUE ((flags & juce::FileBrowserComponent::saveMode) != 0);
    ASSERT_NE (editor.exportStagedFile, nullptr);
    EXPECT_EQ (editor.exportStagedFile->getFile().getFileName(), "Mine.zip") << "the bank, not the current preset";

    // The import replaces the export's chooser and opens for one file.
    launched = nullptr;
    // The recorded pointer was cleared just before, so a chooser found below comes from this click
    // and not from the export.
    editor.importBankButton->onClick();
    ASSERT_NE (launched, nullptr);
    // The editor itself holds the chooser it launched, so the pointer recorded here is borrowed
    // and dies with the editor.
    EXPECT_EQ (launched, editor.activeFileChooser.get());
    EXPECT_EQ (flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_TRUE (launched->getURLResults().isEmpty());

    // The result arrives after the editor has gone: nothing happens.
    juce::FileChooser stale ("stale");
    // By now the stored continuation is the import's. Closing the rig destroys the editor and the
    // chooser it owned, which is why the continuation is given a separate chooser made by the
    // test.
    rig.close();
    done (stale);
}

//==============================================================================
TEST (KeyboardCallbacks, QueriesAskTheProcessorAtEveryCall)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& keyboard = *editor.virtualKeyboard;
    auto& processor = *rig.processor;
    // The two bend ranges differ, so the number that comes back tells which parameter was read: 3
    // for the ordinary range, 24 for the MPE one.
    setPlain (processor, "pitchBendRange", 3.0f);
    setPlain (processor, "mpePitchBendRange", 24.0f);
    // With 15 members in either zone, pointer 2 has a member channel of its own whichever zone is
    // in use.
    setPlain (processor, "mpeLowerMembers", 15.0f);
    setPlain (processor, "mpeUpperMembers", 15.0f);

    // Pointers count from 0. In the lower zone the member channels go up from 2, so pointer 2
    // plays on 2 + 2 = 4; in the upper zone they go down from 15, which gives 15 - 2 = 13.
    // Standard and Multi keep to channel 1 and use the ordinary bend range.
    const struct
    {
        const char* name;
        float mode, slideController;
        int channelOfNote2, bendRange;
    } cases[] = {
        { "Standard", 0.0f, 74.0f, 1, 3 },
        { "MPE Lower", 1.0f, 11.0f, 4, 24 },
        { "MPE Upper", 2.0f, 1.0f, 13, 24 },
        { "Multi", 3.0f, 74.0f, 1, 3 },
    };
    // The same keyboard serves all the rows without being rebuilt. A value remembered from an
    // earlier call would show up at once, as the slide controller goes 74, 11, 1 and back to 74.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (processor, "expressionMode", c.mode);
        setPlain (processor, "slideController", c.slideController);
        EXPECT_EQ (keyboard.channelForPointer (2), c.channelOfNote2);
        EXPECT_EQ (keyboard.pointerBendRange(), c.bendRange);
        EXPECT_EQ (keyboard.slideControllerNumber(), static_cast<int> (c.slideController));
    }
}

// Follows messages from the keyboard's callback into the processor's queue; the test drains the
// queue itself.
TEST (KeyboardCallbacks, NotesGoIntoTheProcessorsQueueInOrder)
{
    EditorRig rig;
    auto& editor = rig.open();
    // Starts from an empty queue, so that the count of three below covers only the messages sent
    // here.
    rig.processor->noteQueue.discardAll();

    // Three different kinds of message, so a swap shows in the comparison. 9000 lies a little
    // above the pitch wheel's centre of 8192.
    const juce::MidiMessage sent[] = { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100),
                                       juce::MidiMessage::pitchWheel (3, 9000),
                                       juce::MidiMessage::noteOff (3, 60) };
    for (const auto& message : sent)
        editor.virtualKeyboard->onMidiMessage (message);

    std::vector<juce::MidiMessage> received;
    rig.processor->noteQueue.drain ([&received] (const juce::MidiMessage& message) { received.push_back (message); });
    // Must stop the test on a wrong count: the loop indexes the sent array by the received size,
    // and a fourth message would read past its end.
    ASSERT_EQ (received.size(), 3u);
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ (received[i].getDescription(), sent[i].getDescription());
}

// Calls the keyboard's callbacks directly and watches the editor's answer: the scroll position
// must survive both the immediate layout and the posted one, and fullscreen must move the keyboard
// to another parent and back.
TEST (KeyboardCallbacks, SizeChangeKeepsThePageScrolledAndFullscreenMovesTheKeyboard)
{
    EditorRig rig;
    auto* editor = &rig.open();
    auto& keyboard = *editor->virtualKeyboard;

    // A short window, so the Main page scrolls; the construction's posted work done first.
    editor->setSize (editor->getWidth(), 260);
    deliverPendingMessages();
    // A precondition: if the content fitted the window, the viewport would clamp the position to 0
    // and there would be no scrolling to keep.
    ASSERT_GT (editor->contentComponent.getHeight(), editor->pageViewport.getMaximumVisibleHeight());
    editor->pageViewport.setViewPosition (0, 40);
    ASSERT_EQ (editor->pageViewport.getViewPositionY(), 40);

    keyboard.onEnabledChanged (true);
    // Read before any message is delivered, so this covers the immediate pass alone.
    EXPECT_EQ (editor->pageViewport.getViewPositionY(), 40);
    deliverPendingMessages();
    EXPECT_EQ (editor->pageViewport.getViewPositionY(), 40) << "after the second, posted pass too";

    // Fullscreen takes the keyboard out of the scrolled content and makes it a child of the
    // editor, where it can cover the whole area.
    keyboard.onFullscreenChanged (true);
    EXPECT_TRUE (editor->keyboardFullscreen);
    EXPECT_EQ (keyboard.getParentComponent(), editor) << "the plug-in's outermost component is the editor";
    EXPECT_EQ (keyboard.getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (keyboard.isVisible());

    keyboard.onFullscreenChanged (false);
    EXPECT_FALSE (editor->keyboardFullscreen);
    EXPECT_EQ (keyboard.getParentComponent(), &editor->contentComponent);
    EXPECT_FALSE (keyboard.isVisible()) << "the Main page does not show it";

    // The editor goes before its posted pass runs.
    keyboard.onEnabledChanged (false);
    // The editor and keyboard pointers dangle from here on. Delivering the queue afterwards lets
    // the posted pass come due with no editor left.
    rig.close();
    deliverPendingMessages();
}

TEST (EditorFactories, OwnPresetNameLabelStaysEmptyAndHidden)
{
    EditorRig rig;
    auto& editor = rig.open();
    ASSERT_NE (editor.editorPresetNameLabel, nullptr);
    EXPECT_TRUE (editor.editorPresetNameLabel->getName().isEmpty());
    EXPECT_TRUE (editor.editorPresetNameLabel->getText().isEmpty());
    EXPECT_FALSE (editor.editorPresetNameLabel->isVisible());
    // The editor's label and the header's are two separate objects, so the empty text above says
    // nothing about the header's.
    EXPECT_NE (editor.editorPresetNameLabel.get(), editor.header.presetNameLabel.get());

    ASSERT_NE (editor.levelMeter, nullptr);
    EXPECT_TRUE (editor.levelMeter->getName().isEmpty());
    EXPECT_TRUE (editor.effectChainTabs.empty()) << "this engine has a single effect chain";
    ASSERT_NE (editor.effectsPowerButton, nullptr);
    EXPECT_EQ (editor.effectsPowerButton->getTooltip(), "Bypass effects");
    EXPECT_TRUE (editor.effectsPowerButton->getClickingTogglesState());
    ASSERT_NE (editor.hiddenCaretButton, nullptr);
    EXPECT_FALSE (editor.hiddenCaretButton->isVisible());
}

} // namespace controlFactoriesTest
} // namespace
} // namespace zarvo::test
