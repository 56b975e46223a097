// The Browse page over a library whose change the preset list's reader reads on its own
// thread: the editor keeps the list it showed and shows the new one on the tick after the
// reader is done. Run by the ThreadSanitizer stage too.

#include "presets/PresetFolderIndex.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetScanClockTestSupport.h"
#include "support/Polling.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace zarvo::test
{
namespace
{
namespace presetListReaderEditorThreadsTest
{

juce::String listed (const SubtractiveEditor& editor)
{
    juce::StringArray names;
    for (const auto& entry : editor.listedPresets)
        names.add (entry.name);
    names.sort (false);
    return names.joinIntoString (", ");
}

TEST (PresetListReaderEditor, BrowserShowsTheChangeOnTheTickAfterItIsRead)
{
    ScopedSettledScanClock settled;
    TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    EditorRig rig;
    const auto userFolder = rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets");
    ScopedPresetLibrary::writeFile (userFolder, "a.xml", presetXml ("name=\"Alpha\""));

    auto& editor = rig.open();
    editor.showPage (EditorPage::browse);
    EXPECT_EQ (listed (editor), "Alpha");

    // Everything to read goes to the reader.
    auto& reader = rig.processor->presetListCache.reader;
    const auto passes = reader.finishedPasses();
    rig.processor->presetListCache.inlineReadBytes = 0;
    ScopedPresetLibrary::writeFile (userFolder, "b.xml", presetXml ("name=\"Beta\""));
    ScopedPresetLibrary::writeFile (factory.folder, "c.xml", presetXml ("name=\"Gamma\""));
    editor.refreshPresetBrowser();
    EXPECT_EQ (listed (editor), "Alpha");

    ASSERT_TRUE (pollUntil ([&] { return reader.finishedPasses() != passes; }, std::chrono::seconds (60)))
        << "the reader finished its pass";

    editor.pollNow();
    EXPECT_EQ (listed (editor), "Alpha, Beta, Gamma");

    rig.close();
    setFactoryPresetFolderOverride (std::nullopt);
}

// A program change while the library of a program just started is still being read: the step
// waits for the list and is taken once the list shows, rather than lost on an empty list.
TEST (PresetListReaderEditor, PresetStepDuringTheFirstReadWaitsForTheList)
{
    ScopedSettledScanClock settled;
    TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    EditorRig rig;
    const auto userFolder = rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets");
    for (const auto* name : { "Alpha", "Beta", "Gamma" })
        ScopedPresetLibrary::writeFile (userFolder, juce::String (name) + ".xml",
                                        presetXml (juce::String ("name=\"") + name + "\" category=\"Pads\""));

    // The editor's first list goes to the reader, which is held before its first parse.
    auto& reader = rig.processor->presetListCache.reader;
    rig.processor->presetListCache.inlineReadBytes = 0;
    auto held = std::make_unique<ScopedPresetReaderPause>();
    auto& editor = rig.open();
    juce::uint32 now = 10000;
    editor.millisecondCounter = [&now] { return now; };
    ASSERT_TRUE (reader.isReading());

    editor.pendingPresetStep = 1;
    editor.pollNow();
    EXPECT_EQ (editor.pendingPresetStep, 1);
    EXPECT_TRUE (editor.listedPresets.empty());

    const auto passes = reader.finishedPasses();
    held.reset();
    ASSERT_TRUE (pollUntil ([&] { return reader.finishedPasses() != passes; }, std::chrono::seconds (60)))
        << "the reader finished its pass";

    // The sound in use is not listed: +1 loads the second preset of the list.
    now += 200;
    editor.pollNow();
    EXPECT_EQ (editor.pendingPresetStep, 0);
    ASSERT_EQ (editor.listedPresets.size(), 3u);
    EXPECT_EQ (rig.processor->currentPreset.get().name, editor.listedPresets[1].name);

    rig.close();
    setFactoryPresetFolderOverride (std::nullopt);
}

} // namespace presetListReaderEditorThreadsTest
} // namespace
} // namespace zarvo::test
