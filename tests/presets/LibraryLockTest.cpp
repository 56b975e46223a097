// Two programs on one preset library: an import in one never swallows a preset the other saves.

#include "presets/BankArchiveTestSupport.h"

#include "presets/LibraryLock.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace zarvo
{
namespace
{
using test::importablePreset;
using test::numberedPresetId;
using test::ScopedPresetLibrary;

juce::ValueTree soundState()
{
    juce::ValueTree state ("PARAMETERS");
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "filterCutoff" }, { "value", 40.0 } }), nullptr);
    return state;
}

// A library holding preset 1 of the archive's bank, and an import of presets 2 to 4.
struct TwoProgramsFixture
{
    TwoProgramsFixture()
    {
        ScopedPresetLibrary::writeFile (library.userFolder(), presetFileFor (test::archiveBankId, numberedPresetId (1)),
                                        importablePreset (numberedPresetId (1), "One"));

        for (int n = 2; n <= 4; ++n)
        {
            auto element = juce::parseXML (importablePreset (numberedPresetId (n), "Imported " + juce::String (n)));
            presets.push_back ({ element->getStringAttribute ("name"), "Pads", std::move (element) });
        }
    }

    int save (const juce::String& name)
    {
        PresetListEntry saved;
        return storeUserPreset (library.userFolder(), library.factoryFolder(), soundState(), makeInstrumentPresetFormat(), name,
                                "Pads", {}, "Mine", test::archiveBankId, {}, false, saved);
    }

    juce::String import (const PresetWriteOperation& write = writePresetXmlVerified, const StagedLibraryCommit& commit = commitStagedLibrary)
    {
        return importPresetsIntoLibrary (presets, library.userFolder(), library.factoryFolder(), false, write, commit);
    }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (const auto& entry : scanPresetFolder (library.userFolder(), false))
            names.add (entry.name);
        names.sort (false);
        return names;
    }

    ScopedPresetLibrary library;
    std::vector<ImportedPreset> presets;
};

TEST (LibraryLock, AHeldLibraryRefusesSavesAndImportsUntilItIsFree)
{
    TwoProgramsFixture fixture;
    fixture.library.userFolder().createDirectory();
    const auto before = test::folderContents (fixture.library.userFolder());
    setLibraryLockWaitOverride (50);

    {
        // Another instance, in this process or another: flock keeps both out alike.
        const ScopedLibraryLock other (fixture.library.userFolder());
        ASSERT_TRUE (other.isHeld());
        EXPECT_FALSE (ScopedLibraryLock (fixture.library.userFolder()).isHeld());

        EXPECT_EQ (fixture.save ("Night"), userPresetLibraryBusy);
        EXPECT_EQ (fixture.import(), libraryBusyMessage);
        EXPECT_TRUE (test::folderContents (fixture.library.userFolder()) == before);
    }

    setLibraryLockWaitOverride (std::nullopt);
    EXPECT_EQ (fixture.save ("Night"), userPresetSaved);
    EXPECT_EQ (fixture.import(), "");
    EXPECT_EQ (fixture.listedNames().joinIntoString ("|"), "Imported 2|Imported 3|Imported 4|Night|One");
}

#if JUCE_LINUX

// The system drops a dead program's lock with its process: nothing stale blocks the next writer.
TEST (LibraryLock, AProgramThatDiedHoldingTheLockBlocksNobody)
{
    TwoProgramsFixture fixture;
    fixture.library.userFolder().createDirectory();
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // Never released by this process: it ends holding the lock.
        auto* held = new ScopedLibraryLock (fixture.library.userFolder());
        _exit (held->isHeld() ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    setLibraryLockWaitOverride (0);
    EXPECT_TRUE (ScopedLibraryLock (fixture.library.userFolder()).isHeld());
    EXPECT_EQ (fixture.save ("Night"), userPresetSaved);
    setLibraryLockWaitOverride (std::nullopt);
}

// Another process imports; this one saves while that import is between its copy of the library
// and its commit, where an unguarded save would land in the folder about to be replaced. The
// save either waits for the commit and is there afterwards, or says the library is busy and
// writes nothing.
TEST (LibraryLock, ASaveDuringAnImportInAnotherProcessIsNeverLost)
{
    const test::Watchdog watchdog ("import in a child process", std::chrono::seconds (60));
    TwoProgramsFixture fixture;
    int pipe[2] = { -1, -1 };
    ASSERT_EQ (::pipe (pipe), 0);
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        close (pipe[0]);
        auto told = false;

        // The first staged write comes after the copy: the parent is told to save then, and
        // the commit waits a while longer.
        const PresetWriteOperation write = [&] (const juce::File& target, juce::XmlElement& element)
        {
            if (! std::exchange (told, true))
            {
                const char byte = 1;
                (void) ::write (pipe[1], &byte, 1);
            }

            return writePresetXmlVerified (target, element);
        };
        const StagedLibraryCommit commit = [] (const juce::File& userFolder, const juce::File& stagingFolder)
        {
            juce::Thread::sleep (300);
            return commitStagedLibrary (userFolder, stagingFolder);
        };

        _exit (fixture.import (write, commit).isEmpty() ? 0 : 1);
    }

    close (pipe[1]);
    char byte = 0;
    ASSERT_EQ (read (pipe[0], &byte, 1), 1);
    close (pipe[0]);

    const auto code = fixture.save ("Night");

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the import failed";

    const auto names = fixture.listedNames().joinIntoString ("|");

    if (code == userPresetSaved)
        EXPECT_EQ (names, "Imported 2|Imported 3|Imported 4|Night|One");
    else
        EXPECT_TRUE (code == userPresetLibraryBusy && names == "Imported 2|Imported 3|Imported 4|One") << code << " " << names;
}

#endif

} // namespace
} // namespace zarvo
