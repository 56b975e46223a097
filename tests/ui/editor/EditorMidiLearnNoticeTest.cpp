// What MIDI learn has to tell the user reaches the editor as a toast, once: a control that
// cannot learn because every row holds a binding, a MIDI-learn file that could not be read and
// was kept aside.

#include "ui/editor/EditorTestSupport.h"

#include "processor/MidiLearn.h"
#include "support/MessageLoop.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// "Title / message" of the toast the editor's timer shows next; the toast goes.
juce::String nextToast (SubtractiveEditor& editor)
{
    if (! runMessageLoopUntil ([&editor]
                               {
                                   editor.pollNow();
                                   return editor.activeToast != nullptr;
                               }))
        return {};

    const auto text = editor.activeToast->getTitle() + " / " + editor.activeToast->getMessage();
    editor.activeToast.reset();
    return text;
}

TEST (EditorMidiLearnNotice, ARefusedLearnAndAKeptFileAreToldOnce)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    auto& editor = rig.open();

    for (int i = 0; i < numMidiLearnMappings; ++i)
        ASSERT_NE (assignMidiLearnSlot (processor, "other" + juce::String (i), {}), nullptr);

    EXPECT_EQ (armMidiLearn (processor, "filterCutoff", {}), nullptr);
    EXPECT_EQ (nextToast (editor), "MIDI Learn / " + midiLearnTableFullMessage());
    EXPECT_EQ (takeMidiLearnNotice (processor), juce::String()) << "told once";

    // A row freed, a control learned over a file its reader refuses.
    ASSERT_NE (armMidiLearn (processor, "other0", {}), nullptr);
    ASSERT_TRUE (cancelMidiLearn (processor, "other0"));
    const auto file = getMidiLearnSettingsFile();
    ScopedSettingsFolder::writeRaw (file, juce::String::repeatedString ("21|filterResonance|1|\r\n", 50000));
    ASSERT_NE (armMidiLearn (processor, "filterCutoff", {}), nullptr);
    SynthEngineAccess::applyMidiLearnController (processor, 22, 0);
    ASSERT_TRUE (processor.saveMidiLearnIfChanged());

    const auto aside = file.getSiblingFile ("Zarvo Kestan-midi-learn - unreadable.txt");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (nextToast (editor), "MIDI Learn / " + describeKeptMidiLearnFile (aside));
    EXPECT_EQ (takeMidiLearnNotice (processor), juce::String()) << "told once";
}
} // namespace
} // namespace zarvo::test
