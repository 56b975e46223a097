// Two programs on one preset library: an import in one never swallows a preset the other saves.

#include "presets/BankArchiveTestSupport.h"

#include "presets/LibraryLock.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>

#if JUCE_LINUX
 #include "support/ForkedChild.h"

 #include <fcntl.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
 #include <unistd.h>

 #include <cerrno>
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
        // A slow commit widens the window the other program's save can fall into; either outcome
        // of the race is checked, so its length decides nothing.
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

bool setMode (const juce::File& item, mode_t mode)
{
    return chmod (item.getFullPathName().toRawUTF8(), mode) == 0;
}

// Everything at the lock file's path that its earlier form could not open for writing, and
// with it took no lock at all.
struct LockPathCase
{
    const char* what;
    std::function<void (const juce::File& userFolder, const juce::File& elsewhere)> prepare;
};

const LockPathCase lockPathCases[] = {
    { "a folder", [] (const juce::File& user, const juce::File&) { libraryLockFile (user).createDirectory(); } },
    { "a link to a file", [] (const juce::File& user, const juce::File& elsewhere)
      {
          elsewhere.getChildFile ("lock").create();
          elsewhere.getChildFile ("lock").createSymbolicLink (libraryLockFile (user), true);
      } },
    { "a link to nowhere",
      [] (const juce::File& user, const juce::File& elsewhere) { elsewhere.getChildFile ("gone").createSymbolicLink (libraryLockFile (user), true); } },
    { "a file it may not write", [] (const juce::File& user, const juce::File&)
      {
          libraryLockFile (user).create();
          setMode (libraryLockFile (user), 0444);
      } },
    { "a folder it may not write in", [] (const juce::File& user, const juce::File&) { setMode (user.getParentDirectory(), 0555); } },
};

// What the other user's saves need: the library and the bank folder open to it.
struct OpenLibrary
{
    explicit OpenLibrary (TwoProgramsFixture& fixture) : user (fixture.library.userFolder())
    {
        user.getChildFile (test::archiveBankId).createDirectory();
        setMode (user, 0777);
        setMode (user.getChildFile (test::archiveBankId), 0777);
        // The import's copy keeps those modes only where nothing masks them.
        previousMask = umask (0);
    }

    ~OpenLibrary()
    {
        umask (previousMask);
        setMode (user.getParentDirectory(), 0755);
    }

    juce::File user;
    mode_t previousMask;
};

// A program that meets any of these at the lock path still takes the lock: while it holds it,
// another program's save says the library is busy and writes nothing, and its own save works.
// Then, while another program imports, its save either waits for the import and is there
// afterwards, or says the library is busy: a save reported as saved is never lost.
TEST (LibraryLock, EveryLockPathLocksAgainstOtherPrograms)
{
    const test::Watchdog watchdog ("lock path cases", std::chrono::seconds (120));

    for (const auto& c : lockPathCases)
    {
        SCOPED_TRACE (c.what);
        TwoProgramsFixture fixture;
        const OpenLibrary open (fixture);
        test::TemporaryFolder elsewhere;
        c.prepare (fixture.library.userFolder(), elsewhere.folder);

        {
            test::ChildSignal holding, done;
            test::ForkedChild holder ([&]
                                      {
                                          {
                                              const ScopedLibraryLock lock (fixture.library.userFolder());
                                              if (! lock.isHeld())
                                                  return 1;
                                              holding.send();
                                              done.receive();
                                          }
                                          return fixture.save ("Night");
                                      },
                                      test::ForkedChild::User::unprivileged);
            holding.closeSending();

            if (! holding.receive())
            {
                const auto code = holder.wait();
                if (code == test::ForkedChild::couldNotChangeUser)
                    GTEST_SKIP() << "no unprivileged user to run as";
                FAIL() << "the other program took no lock: " << code;
            }

            setLibraryLockWaitOverride (50);
            EXPECT_EQ (fixture.save ("Noon"), userPresetLibraryBusy);
            setLibraryLockWaitOverride (std::nullopt);
            done.send();

            EXPECT_EQ (holder.wait(), userPresetSaved);
            EXPECT_EQ (fixture.listedNames().joinIntoString ("|"), "Night|One");
        }

        test::ChildSignal staged;
        test::ForkedChild saver ([&]
                                 {
                                     staged.closeSending();
                                     staged.receive();
                                     return fixture.save ("Dusk");
                                 },
                                 test::ForkedChild::User::unprivileged);
        auto told = false;
        const PresetWriteOperation write = [&] (const juce::File& target, juce::XmlElement& element)
        {
            if (! std::exchange (told, true))
                staged.send();
            return writePresetXmlVerified (target, element);
        };
        // A slow commit widens the window the other program's save can fall into; either outcome
        // of the race is checked, so its length decides nothing.
        const StagedLibraryCommit commit = [] (const juce::File& userFolder, const juce::File& stagingFolder)
        {
            juce::Thread::sleep (300);
            return commitStagedLibrary (userFolder, stagingFolder);
        };

        const auto imported = fixture.import (write, commit);
        staged.closeSending();
        const auto code = saver.wait();
        const auto names = fixture.listedNames().joinIntoString ("|");

        // Not even the test's own user may stage beside a folder it may not write in.
        if (imported.isNotEmpty())
            EXPECT_TRUE (geteuid() != 0 && juce::String (c.what).contains ("write in")) << imported;
        else if (code == userPresetSaved)
            EXPECT_EQ (names, "Dusk|Imported 2|Imported 3|Imported 4|Night|One");
        else
            EXPECT_TRUE (code == userPresetLibraryBusy && names == "Imported 2|Imported 3|Imported 4|Night|One") << code << " " << names;
    }
}

// A FIFO or a device at the lock file's path is never opened, as opening one may have effects
// of its own; the folder beside it locks all the same.
TEST (LibraryLock, AFifoAtTheLockPathIsNeverOpened)
{
    TwoProgramsFixture fixture;
    const auto user = fixture.library.userFolder();
    ASSERT_TRUE (user.createDirectory().wasOk());
    const auto fifo = libraryLockFile (user).getFullPathName().toStdString();
    ASSERT_EQ (mkfifo (fifo.c_str(), 0644), 0);

    const ScopedLibraryLock lock (user);
    ASSERT_TRUE (lock.isExclusive());

    // A writer opens a FIFO without waiting only while a reader has it open.
    const auto writer = open (fifo.c_str(), O_WRONLY | O_NONBLOCK);
    const auto error = errno;
    EXPECT_LT (writer, 0);
    EXPECT_EQ (error, ENXIO);
    if (writer >= 0)
        close (writer);

    test::ForkedChild other ([&user] { return ScopedLibraryLock (user, 0).isBusy() ? 0 : 1; });
    EXPECT_EQ (other.wait(), 0);
}

// The wait is timed with a millisecond counter that wraps around every 49.7 days: a wait that
// spans the wrap still waits for the other program rather than giving up at once.
TEST (LibraryLock, AWaitAcrossTheMillisecondCountersWrapStillWaits)
{
    const test::Watchdog watchdog ("a wait across the wrap", std::chrono::seconds (60));
    TwoProgramsFixture fixture;
    const auto user = fixture.library.userFolder();
    ASSERT_TRUE (user.createDirectory().wasOk());

    // Three seconds before the counter wraps, in this process and the other alike.
    const auto offset = 0u - 3000u - juce::Time::getMillisecondCounter();
    setLibraryLockClockOffset (offset);
    const auto counter = [offset] { return juce::Time::getMillisecondCounter() + offset; };

    test::ChildSignal holding;
    test::ForkedChild holder ([&]
                              {
                                  const ScopedLibraryLock lock (user, 0);
                                  if (! lock.isHeld())
                                      return 1;
                                  holding.send();

                                  // Let go once the counter has wrapped and gone on a little.
                                  while (counter() >= 0x80000000u || counter() < 200)
                                      juce::Thread::sleep (5);
                                  return 0;
                              });
    holding.closeSending();
    ASSERT_TRUE (holding.receive());

    const auto waitedFrom = counter();
    const ScopedLibraryLock lock (user, 30000);
    const auto waitedTo = counter();
    setLibraryLockClockOffset (0);

    EXPECT_TRUE (lock.isHeld());
    EXPECT_TRUE (waitedFrom >= 0x80000000u && waitedTo < 0x80000000u) << "the wait did not span the wrap";
    EXPECT_EQ (holder.wait(), 0);
}

// Where nothing at all can be opened to lock (a parent folder that may only be passed
// through, and no lock file), every write into the library is refused with its message.
TEST (LibraryLock, NothingToLockRefusesEveryWrite)
{
    TwoProgramsFixture fixture;
    const OpenLibrary open (fixture);
    ASSERT_TRUE (setMode (fixture.library.userFolder().getParentDirectory(), 0111));
    const auto before = test::folderContents (fixture.library.userFolder());

    test::ForkedChild writer ([&]
                              {
                                  auto refused = 0;
                                  refused += fixture.save ("Night") == userPresetLibraryNotLockable ? 1 : 0;
                                  refused += fixture.import() == libraryNotLockableMessage ? 2 : 0;
                                  refused += setFavouritePreset (numberedPresetId (1), test::archiveBankId, true) == libraryNotLockableMessage ? 4 : 0;
                                  return refused;
                              },
                              test::ForkedChild::User::unprivileged);
    const auto refused = writer.wait();

    if (refused == test::ForkedChild::couldNotChangeUser)
        GTEST_SKIP() << "no unprivileged user to run as";

    EXPECT_EQ (refused, 7) << "1: the save, 2: the import, 4: the favourite";
    EXPECT_TRUE (test::folderContents (fixture.library.userFolder()) == before);
    EXPECT_FALSE (favouritesFile().exists());
}

#endif

} // namespace
} // namespace zarvo
