// The settings files as several programs share them: the MIDI-learn map taken into the file as
// it is, and what writers that died leave in the settings folder.

#include "parameters/SettingsFiles.h"
#include "presets/FileReplacement.h"
#include "presets/LibraryLock.h"
#include "presets/StreamedFileReplacement.h"

#include "support/ScopedSettingsFolder.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#if JUCE_LINUX
 #include "support/ForkedChild.h"
#endif

namespace zarvo
{
namespace settings_files_shared_test
{
using test::ScopedSettingsFolder;

TEST (SettingsFiles, LearnedChangesAreTakenIntoTheStoredMap)
{
    const MidiLearnEntry a21 { 21, "a", true, {} }, b22 { 22, "b", true, "bMode" }, c23 { 23, "c", true, {} },
        b30 { 30, "b", false, "bMode" }, a24 { 24, "a", true, {} }, a25 { 25, "a", true, {} }, d1 { 1, "d", true, {} },
        d2 { 2, "d", false, {} }, b99 { 99, "b", true, {} };

    const struct
    {
        const char* what;
        std::vector<MidiLearnEntry> stored;
        std::set<juce::String> changed;
        std::vector<MidiLearnEntry> entries;
        std::vector<MidiLearnEntry> merged;
    } cases[] = {
        { "nothing changed", { a21, b22 }, {}, { b30 }, { a21, b22 } },
        { "a new binding goes at the end", { a21, b22 }, { "c" }, { c23 }, { a21, b22, c23 } },
        { "a changed binding keeps its place", { a21, b22, c23 }, { "b" }, { b30 }, { a21, b30, c23 } },
        { "a cleared binding goes", { a21, b22, c23 }, { "b" }, {}, { a21, c23 } },
        { "a parameter stored twice takes the instance's lines once", { a21, b22, a24 }, { "a" }, { a25 }, { a25, b22 } },
        { "several rows of one parameter keep their order", { a21 }, { "d" }, { d1, d2 }, { a21, d1, d2 } },
        { "entries of parameters not changed are not taken", { a21, b22 }, { "c" }, { b99, c23 }, { a21, b22, c23 } },
        { "an empty file", {}, { "a", "b" }, { b30, a21 }, { b30, a21 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mergeMidiLearnEntries (c.stored, c.changed, c.entries), c.merged) << c.what;
}

#if JUCE_LINUX

int countSettingsTemporaries (const juce::File& folder)
{
    auto count = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".zarvo-settings-*"))
        count += isSettingsTemporaryFileName (file.getFileName().toStdString()) ? 1 : 0;
    return count;
}

// MIDI-learn writers killed at whatever step they reached, one killed with its temporary written
// for certain, and one still at work in another program: the next write that holds the settings
// lock alone removes what the dead ones left and nothing else, neither the live writer's file nor
// the temporaries of writers that take no such lock (a take recorded into the folder, another
// program's). The file is whole throughout.
TEST (SettingsFiles, WhatDeadWritersLeftGoesAndLiveWritersKeepTheirFiles)
{
    const test::Watchdog watchdog ("killed settings writers", std::chrono::seconds (120));
    ScopedSettingsFolder folder;
    const auto settings = folder.getSettingsFolder();
    ASSERT_TRUE (settings.createDirectory().wasOk());
    const auto learnFile = getMidiLearnSettingsFile();
    const std::set<juce::String> changed { "filterCutoff" };

    // A take recording into the settings folder, and a temporary of a writer without the lock.
    StreamedFileReplacement take (settings.getChildFile ("take.wav"));
    auto stream = take.createStream (16);
    ASSERT_NE (stream, nullptr);
    stream->writeText ("first half, ", false, false, nullptr);
    stream->flush();
    const auto unlockedTemporary = makeTemporaryFileBeside (learnFile);
    ASSERT_TRUE (unlockedTemporary.replaceWithText ("someone's"));

    ASSERT_TRUE (updateMidiLearnSettings (changed, { { 20, "filterCutoff", true, {} } }));
    juce::Random random (120);
    for (int round = 0; round < 12; ++round)
    {
        test::ForkedChild writer ([&changed]
                                  {
                                      for (int i = 0;; ++i)
                                          updateMidiLearnSettings (changed, { { i % 128, "filterCutoff", true, {} } });
                                      return 0;
                                  });
        // A moment drawn at random is the point: the kill falls wherever the writes have got to.
        juce::Thread::sleep (random.nextInt (40));
        writer.kill();
        EXPECT_EQ (readMidiLearnSettings().size(), 1u) << "round " << round;
    }

    // Killed right after its temporary was written.
    test::ForkedChild killed ([&learnFile]
                              {
                                  const ScopedSettingsLock lock (learnFile.getParentDirectory());
                                  if (! lock.isExclusive() || ! makeTemporaryFileBeside (learnFile).appendText ("1|x|1|\n"))
                                      return 1;
                                  _exit (0);
                              });
    ASSERT_EQ (killed.wait(), 0);
    const auto leftByTheDead = countSettingsTemporaries (settings);
    ASSERT_GE (leftByTheDead, 1);

    {
        // Another program in the middle of its write: its temporary is live.
        test::ChildSignal writing, done;
        test::ForkedChild live ([&]
                                {
                                    const ScopedSettingsLock lock (learnFile.getParentDirectory());
                                    const auto temporary = makeTemporaryFileBeside (learnFile);
                                    if (! lock.isExclusive() || ! temporary.appendText ("2|y|1|\n"))
                                        return 1;
                                    writing.send();
                                    done.receive();
                                    return temporary.existsAsFile() && temporary.moveFileTo (learnFile) ? 0 : 2;
                                });
        writing.closeSending();
        ASSERT_TRUE (writing.receive());

        EXPECT_FALSE (updateMidiLearnSettings (changed, { { 40, "filterCutoff", true, {} } }, 0));
        // The other settings files are replaced whole: written all the same, and nothing removed.
        EXPECT_TRUE (writeMidiChannelSetting (3));
        EXPECT_EQ (countSettingsTemporaries (settings), leftByTheDead + 1);

        done.send();
        ASSERT_EQ (live.wait(), 0);
        EXPECT_EQ (readMidiLearnSettings(), (std::vector<MidiLearnEntry> { { 2, "y", true, {} } }));
    }

    ASSERT_TRUE (updateMidiLearnSettings (changed, { { 41, "filterCutoff", true, {} } }));
    EXPECT_EQ (countSettingsTemporaries (settings), 0);
    EXPECT_EQ (ScopedSettingsFolder::readRaw (learnFile), "2|y|1|\r\n41|filterCutoff|1|\r\n");
    EXPECT_EQ (readMidiChannelSetting(), 3);
    EXPECT_EQ (unlockedTemporary.loadFileAsString(), "someone's");

    stream->writeText ("second half", false, false, nullptr);
    stream.reset();
    EXPECT_EQ (take.install(), FileReplaceResult::replaced);
    EXPECT_EQ (settings.getChildFile ("take.wav").loadFileAsString(), "first half, second half");
}

#endif

} // namespace settings_files_shared_test
} // namespace zarvo
