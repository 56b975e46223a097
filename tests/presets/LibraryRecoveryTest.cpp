// A program killed in the middle of a write into the preset library: what it leaves behind is
// never listed, breaks no later operation and goes, and the library is whole afterwards.

#include "presets/BankArchiveTestSupport.h"

#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/StreamedFileReplacement.h"
#include "presets/UserPresetLibrary.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#if JUCE_LINUX
 #include "support/ForkedChild.h"
#endif

namespace zarvo
{
namespace library_recovery_test
{
using test::archiveBankId;
using test::importablePreset;
using test::numberedPresetId;
using test::ScopedPresetLibrary;

juce::ValueTree soundState (float cutoff)
{
    juce::ValueTree state ("PARAMETERS");
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "filterCutoff" }, { "value", cutoff } }), nullptr);
    return state;
}

juce::String namesOf (const std::vector<PresetListEntry>& entries)
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    names.sort (false);
    return names.joinIntoString ("|");
}

// A user library holding presets 1 and 2 of the archive's bank, "One" and "Two".
struct RecoveryFixture
{
    RecoveryFixture()
    {
        for (int n : { 1, 2 })
            ScopedPresetLibrary::writeFile (user(), presetFileFor (archiveBankId, numberedPresetId (n)),
                                            importablePreset (numberedPresetId (n), n == 1 ? "One" : "Two"));
    }

    juce::File user() const { return library.userFolder(); }
    juce::File presetFile (int n) const { return user().getChildFile (presetFileFor (archiveBankId, numberedPresetId (n))); }
    juce::String listedNames() const { return namesOf (scanPresetFolder (user(), false)); }

    int save (const juce::String& name, const juce::String& presetId, float cutoff)
    {
        PresetListEntry saved;
        return storeUserPreset (user(), library.factoryFolder(), soundState (cutoff), makeInstrumentPresetFormat(), name, "Pads", {}, "Mine",
                                archiveBankId, presetId, presetId.isNotEmpty(), saved);
    }

    // Presets 3 and 4, "Three" and "Four", into the same bank.
    juce::String import (const juce::File& folder,
                         const StagedLibraryCommit& commit = commitStagedLibrary,
                         const PresetWriteOperation& write = writePresetXmlVerified) const
    {
        std::vector<ImportedPreset> presets;
        for (int n : { 3, 4 })
        {
            auto element = juce::parseXML (importablePreset (numberedPresetId (n), n == 3 ? "Three" : "Four"));
            presets.push_back ({ element->getStringAttribute ("name"), "Pads", std::move (element) });
        }
        return importPresetsIntoLibrary (presets, folder, library.factoryFolder(), false, write, commit);
    }

    juce::String exportBank() const
    {
        const test::TemporaryFolder out;
        return exportUserPresetsZip (scanPresetFolder (user(), false), makeInstrumentPresetFormat(), out.folder.getChildFile ("bank.zip"), true);
    }

    // What lies beside the user folder, the library's lock file apart.
    juce::StringArray besideTheLibrary() const
    {
        auto names = test::childNames (user().getParentDirectory());
        names.removeString (libraryLockFile (user()).getFileName());
        return names;
    }

    ScopedPresetLibrary library;
};

#if JUCE_LINUX
// In a child process: the commit stops at the step as a kill there would stop it.
void dieAt (LibraryCommitStep where)
{
    setLibraryCommitStepObserver ([where] (LibraryCommitStep step)
                                  {
                                      if (step == where)
                                          _exit (0);
                                  });
}

// The fixture's import in another program, killed at the step; 0 once it died there.
int importKilledAt (const RecoveryFixture& fixture, LibraryCommitStep where)
{
    test::ForkedChild importer ([&fixture, where]
                                {
                                    dieAt (where);
                                    fixture.import (fixture.user());
                                    return 1;
                                });
    return importer.wait();
}
#endif

int countOwnTemporaries (const juce::File& folder)
{
    auto count = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        count += isOwnTemporaryFileName (file.getFileName().toStdString()) ? 1 : 0;
    return count;
}

// A folder whose move out of its parent the system refuses: read-only, which stops a user;
// root, whom permissions never stop, meets the tests' refusal of the move instead. Writable again
// at the end, wherever it went, so that the test's folders can go.
class UnmovableFolder
{
public:
    UnmovableFolder (const juce::File& folder, const std::string& relativePath) : path (relativePath)
    {
        setReadOnly (folder, true);
        setEntryMoveRefusedOverride ([this] (const std::string& moving) { return moving == path; });
    }

    ~UnmovableFolder()
    {
        setEntryMoveRefusedOverride (nullptr);
        for (const auto& folder : placesToRestore)
            setReadOnly (folder, false);
    }

    void alsoRestore (const juce::File& folder) { placesToRestore.push_back (folder); }

    static void setReadOnly (const juce::File& folder, bool readOnly)
    {
        if (folder.isDirectory())
            folder.setReadOnly (readOnly, false);
    }

private:
    std::string path;
    std::vector<juce::File> placesToRestore;
};

// The import of one more preset, n, into the archive's bank: refused as busy only while another
// program holds the library.
juce::String importOneMore (const RecoveryFixture& fixture, int n)
{
    std::vector<ImportedPreset> presets;
    auto element = juce::parseXML (importablePreset (numberedPresetId (n), "More " + juce::String (n)));
    presets.push_back ({ element->getStringAttribute ("name"), "Pads", std::move (element) });
    return importPresetsIntoLibrary (presets, fixture.user(), fixture.library.factoryFolder(), false, writePresetXmlVerified,
                                     commitStagedLibrary);
}

// A numbered name fits the file system's longest name: the stem gives way, the extension stays,
// and no UTF-8 sequence is cut in half.
TEST (LibraryRecovery, NumberedNamesFitTheLongestNameAndKeepEveryCharacterWhole)
{
    std::string e125;
    for (int i = 0; i < 125; ++i)
        e125 += "\xc3\xa9";  // "é", two bytes

    const struct
    {
        const char* what;
        std::string name;
        int n;
        std::size_t longest;
        std::string expected;
    } cases[] = {
        { "a short name", "pad.xml", 2, 255, "pad (2).xml" },
        { "a hidden file has no extension", ".notes", 3, 255, ".notes (3)" },
        { "255 bytes of ASCII", std::string (251, 'x') + ".xml", 2, 255, std::string (247, 'x') + " (2).xml" },
        { "255 bytes whose cut falls inside a character", e125 + "a.xml", 2, 255, e125.substr (0, 246) + " (2).xml" },
        { "255 bytes whose cut falls before a character", e125 + "a.xml", 10, 255, e125.substr (0, 246) + " (10).xml" },
        { "an extension too long to keep", "a." + std::string (252, 'x'), 2, 255, ("a." + std::string (252, 'x')).substr (0, 251) + " (2)" },
        { "not even the number fits", "abc", 2, 4, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto numbered = makeNumberedName (c.name, c.n, c.longest);
        EXPECT_EQ (numbered, c.expected);
        EXPECT_LE (numbered.size(), c.longest);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (numbered.c_str(), static_cast<int> (numbered.size())));
    }
}

TEST (LibraryRecovery, ALeftoverTemporaryIsNotListedAndBreaksNeitherExportNorDelete)
{
    RecoveryFixture fixture;
    const auto one = fixture.presetFile (1);

    // Whole copies of the preset, as a save over it killed before its rename leaves them:
    // an earlier version's name and this one's, which a save gives under the lock.
    const auto underTheLock = [&fixture, &one]
    {
        const ScopedLibraryLock lock (fixture.user());
        return makeTemporaryFileBeside (one);
    };
    const juce::File leftovers[] = { one.getSiblingFile ("." + one.getFileNameWithoutExtension() + "_temp1a2b3c4d.xml"), underTheLock() };
    for (const auto& leftover : leftovers)
        ASSERT_TRUE (one.copyFileTo (leftover));

    EXPECT_EQ (fixture.listedNames(), "One|Two");
    EXPECT_EQ (findPresetEntry (fixture.user(), numberedPresetId (1), archiveBankId).file, one);
    EXPECT_EQ (fixture.exportBank(), "");

    // Deleting the preset found by its ids takes it out of the list.
    ASSERT_TRUE (findPresetEntry (fixture.user(), numberedPresetId (1), archiveBankId).file.deleteFile());
    EXPECT_EQ (fixture.listedNames(), "Two");

    // The next save into that folder removes what the killed one left.
    EXPECT_EQ (fixture.save ("Three", {}, 10.0f), userPresetSaved);
    for (const auto& leftover : leftovers)
        EXPECT_FALSE (leftover.exists()) << leftover.getFileName();
}

// Staging folders of imports that died, this version's and an earlier one's, go at the next
// import; a library put aside and a folder that is none of the program's stay.
TEST (LibraryRecovery, StagingFoldersOfDeadImportsGoAtTheNextImport)
{
    RecoveryFixture fixture;
    const auto beside = [&fixture] (const char* name) { return fixture.user().getSiblingFile (name); };
    ScopedPresetLibrary::writeFile (makeTemporaryFileBeside (fixture.user()), "bank/one.xml", importablePreset (numberedPresetId (1), "One"));
    ScopedPresetLibrary::writeFile (beside ("Presets_temp1f2e3d"), "bank/one.xml", importablePreset (numberedPresetId (1), "One"));
    ScopedPresetLibrary::writeFile (beside ("Presets_replaced"), "bank/old.xml", importablePreset (numberedPresetId (9), "Old"));
    ScopedPresetLibrary::writeFile (beside ("Presets_templates"), "mine.txt", "kept");

    ASSERT_EQ (fixture.import (fixture.user()), "");
    EXPECT_EQ (fixture.listedNames(), "Four|One|Three|Two");
    EXPECT_EQ (fixture.besideTheLibrary().joinIntoString ("|"), "Presets|Presets_replaced|Presets_templates");
    EXPECT_EQ (namesOf (scanPresetFolder (beside ("Presets_replaced"), false)), "Old");
}

#if JUCE_LINUX

// An import whose program died after moving the library aside and before moving the new copy
// in: the next start finds the library as it was before that import, and nothing of the import.
TEST (LibraryRecovery, ALibraryWhoseCommitStoppedBetweenItsMovesIsWholeAtTheNextStart)
{
    const struct
    {
        const char* what;
        bool emptyFolderInItsPlace;
    } cases[] = {
        { "nothing in its place", false },
        { "an empty folder an earlier version made in its place", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecoveryFixture fixture;
        const auto before = test::folderContents (fixture.user());

        ASSERT_EQ (importKilledAt (fixture, LibraryCommitStep::libraryMovedAside), 0);
        ASSERT_FALSE (fixture.user().exists());
        ASSERT_EQ (fixture.besideTheLibrary().size(), 3) << "the library put aside, the staged copy and the commit's record";

        if (c.emptyFolderInItsPlace)
        {
            ASSERT_TRUE (fixture.user().createDirectory().wasOk());
        }

        // The first look at the library in the next program.
        ASSERT_EQ (userPresetFolder(), fixture.user());
        EXPECT_TRUE (test::folderContents (fixture.user()) == before);
        EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets"));
        EXPECT_EQ (fixture.listedNames(), "One|Two");
    }
}

// A library put aside goes back only after a commit that stopped between its moves. One left
// after a finished commit (its program killed before deleting it) goes at the next start, and
// one an earlier version left stays where it is; either way, a library the user empties or
// deletes afterwards stays as the user left it.
TEST (LibraryRecovery, ALibraryEmptiedOrDeletedByHandStaysSoAtTheNextStart)
{
    const struct
    {
        const char* what;
        bool killedAfterTheCommit, deleted;
    } cases[] = {
        { "emptied after a commit killed before it deleted the old library", true, false },
        { "deleted after a commit killed before it deleted the old library", true, true },
        { "emptied beside an earlier version's library put aside", false, false },
        { "deleted beside an earlier version's library put aside", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecoveryFixture fixture;
        const auto aside = fixture.user().getSiblingFile ("Presets_replaced");

        if (c.killedAfterTheCommit)
        {
            ASSERT_EQ (importKilledAt (fixture, LibraryCommitStep::copyMovedIn), 0);
            ASSERT_TRUE (aside.isDirectory());

            // The next start finds the commit done, and deletes what it replaced.
            ASSERT_EQ (userPresetFolder(), fixture.user());
            EXPECT_EQ (fixture.listedNames(), "Four|One|Three|Two");
            EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets"));
        }
        else
        {
            ScopedPresetLibrary::writeFile (aside, "bank/old.xml", importablePreset (numberedPresetId (9), "Old"));
            ASSERT_EQ (fixture.import (fixture.user()), "");
        }

        if (c.deleted)
            ASSERT_TRUE (fixture.user().deleteRecursively());
        else
            for (const auto& item : fixture.user().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                ASSERT_TRUE (item.deleteRecursively());

        ASSERT_EQ (userPresetFolder(), fixture.user());
        EXPECT_TRUE (fixture.user().isDirectory());
        EXPECT_EQ (fixture.listedNames(), "");
        EXPECT_EQ (aside.isDirectory(), ! c.killedAfterTheCommit);
    }
}

// Another program's first look at the library while an import elsewhere is between its two
// moves: no empty library is made where the import's copy is about to go, and once the commit
// is over the library holds the import.
TEST (LibraryRecovery, AStartDuringAnotherProgramsCommitMakesNoEmptyLibrary)
{
    const test::Watchdog watchdog ("a commit held between its moves", std::chrono::seconds (60));
    RecoveryFixture fixture;
    test::ChildSignal between, go;
    test::ForkedChild importer ([&]
                                {
                                    setLibraryCommitStepObserver ([&] (LibraryCommitStep step)
                                                                  {
                                                                      if (step == LibraryCommitStep::libraryMovedAside)
                                                                      {
                                                                          between.send();
                                                                          go.receive();
                                                                      }
                                                                  });
                                    return fixture.import (fixture.user()).isEmpty() ? 0 : 1;
                                });
    between.closeSending();
    ASSERT_TRUE (between.receive());

    // The commit stays where it is for the whole wait.
    setLibraryLockWaitOverride (100);
    EXPECT_EQ (userPresetFolder(), fixture.user());
    setLibraryLockWaitOverride (std::nullopt);
    EXPECT_FALSE (fixture.user().exists());

    go.send();
    ASSERT_EQ (importer.wait(), 0);
    ASSERT_EQ (userPresetFolder(), fixture.user());
    EXPECT_EQ (fixture.listedNames(), "Four|One|Three|Two");
    EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets"));
}

// An import killed between its moves, and then a library made where the old one was before a
// start could put the old one back: by a save in an earlier version (which knows nothing of a
// commit's record), by hand, or by a save once another program had held the lock through the
// start's wait. The next start lists every preset of both; a file name both hold is kept twice,
// the returning one under a new name. Where locks are refused, recovery cannot run, and a save
// says the library is busy and makes nothing until it has.
TEST (LibraryRecovery, ALibraryMadeWhileACommitsRecordStandsKeepsThePresetsOfBoth)
{
    const test::Watchdog watchdog ("libraries made while a record stands", std::chrono::seconds (120));
    const auto addByHand = [] (const juce::File& user, int n, const juce::String& name, const juce::String& fileName = {})
    {
        ScopedPresetLibrary::writeFile (user, archiveBankId + juce::String ("/") + (fileName.isNotEmpty() ? fileName : numberedPresetId (n) + ".xml"),
                                        importablePreset (numberedPresetId (n), name));
    };

    const struct
    {
        const char* what;
        std::function<void (RecoveryFixture&)> makeLibrary;
        const char* names;
        const char* keptTwice;  // the returning file's new name, or nullptr
    } cases[] = {
        { "an earlier version's save",
          [] (RecoveryFixture& fixture)
          {
              auto night = juce::parseXML (importablePreset (numberedPresetId (7), "Night"));
              ASSERT_TRUE (writePresetXmlVerified (fixture.user().getChildFile (presetFileFor (archiveBankId, numberedPresetId (7))), *night));
          },
          "Night|One|Two", nullptr },
        { "presets added by hand, one under a file name the library aside holds",
          [&addByHand] (RecoveryFixture& fixture)
          {
              addByHand (fixture.user(), 8, "Extra");
              addByHand (fixture.user(), 9, "Other One", numberedPresetId (1) + ".xml");
          },
          "Extra|One|Other One|Two", " (2).xml" },
        { "a save once another program had held the lock through the start's wait",
          [] (RecoveryFixture& fixture)
          {
              test::ChildSignal holding, done;
              test::ForkedChild holder ([&]
                                        {
                                            const ScopedLibraryLock lock (fixture.user());
                                            holding.send();
                                            done.receive();
                                            return lock.isExclusive() ? 0 : 1;
                                        });
              holding.closeSending();
              ASSERT_TRUE (holding.receive());

              setLibraryLockWaitOverride (50);
              EXPECT_EQ (userPresetFolder(), fixture.user());
              EXPECT_EQ (fixture.save ("Night", {}, 5.0f), userPresetLibraryBusy);
              setLibraryLockWaitOverride (std::nullopt);
              EXPECT_FALSE (fixture.user().exists()) << "no library made while the record stands";

              done.send();
              ASSERT_EQ (holder.wait(), 0);
              EXPECT_EQ (fixture.save ("Night", {}, 5.0f), userPresetSaved);
          },
          "Night|One|Two", nullptr },
        { "a save where locks are refused",
          [] (RecoveryFixture& fixture)
          {
              setLibraryLockRefusedOverride (true);
              EXPECT_EQ (userPresetFolder(), fixture.user());
              EXPECT_EQ (fixture.save ("Night", {}, 5.0f), userPresetLibraryBusy);
              setLibraryLockRefusedOverride (false);
              EXPECT_FALSE (fixture.user().exists()) << "no library made while the record stands";
          },
          "One|Two", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecoveryFixture fixture;
        const auto one = fixture.presetFile (1);
        const auto oneBytes = one.loadFileAsString();

        ASSERT_EQ (importKilledAt (fixture, LibraryCommitStep::libraryMovedAside), 0);
        ASSERT_FALSE (fixture.user().exists());

        c.makeLibrary (fixture);

        // The next start.
        ASSERT_EQ (userPresetFolder(), fixture.user());
        EXPECT_EQ (fixture.listedNames(), c.names);
        EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets")) << "nothing aside, and no record";

        if (c.keptTwice != nullptr)
        {
            const auto returned = one.getSiblingFile (one.getFileNameWithoutExtension() + c.keptTwice);
            EXPECT_EQ (returned.loadFileAsString(), oneBytes);
            EXPECT_NE (one.loadFileAsString(), oneBytes);
        }
        else
        {
            EXPECT_EQ (one.loadFileAsString(), oneBytes);
        }
    }
}

// An import whose library met a file added after the copy (by hand, or by another program where
// locks are refused): the file is carried into the new library, also when the program died
// after the copy moved in and before it carried the file, which the next start then does.
TEST (LibraryRecovery, WhatAnImportDidNotCopyIsCarriedIntoTheNewLibrary)
{
    for (const bool killed : { false, true })
    {
        SCOPED_TRACE (killed ? "killed once the copy was in" : "to its end");
        RecoveryFixture fixture;
        const auto addedMeanwhile = [&fixture] (const juce::File& target, juce::XmlElement& element)
        {
            if (! fixture.user().getChildFile ("notes.txt").exists())
            {
                ScopedPresetLibrary::writeFile (fixture.user(), "notes.txt", "mine");
                ScopedPresetLibrary::writeFile (fixture.user(), "Added/added.xml", importablePreset (numberedPresetId (8), "Added"));
            }
            return writePresetXmlVerified (target, element);
        };

        test::ForkedChild importer ([&]
                                    {
                                        if (killed)
                                            dieAt (LibraryCommitStep::copyMovedIn);
                                        return fixture.import (fixture.user(), commitStagedLibrary, addedMeanwhile).isEmpty() && ! killed ? 0 : 1;
                                    });
        EXPECT_EQ (importer.wait(), 0);

        ASSERT_EQ (userPresetFolder(), fixture.user());
        EXPECT_EQ (fixture.listedNames(), "Added|Four|One|Three|Two");
        EXPECT_EQ (fixture.user().getChildFile ("notes.txt").loadFileAsString(), "mine");
        EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets"));
    }
}

// Writers that take no library lock, a recording and an export, may put their temporaries in
// any folder the user picks, the library's included. What tidies after writers that died (a
// save, a star, another program's first look) runs meanwhile and removes only what writes
// under the lock left: every take and export ends with its file in place.
TEST (LibraryRecovery, TakesAndExportsInTheLibrarysFoldersSurviveEveryTidying)
{
    RecoveryFixture fixture;
    const juce::File folders[] = { fixture.user(), fixture.user().getParentDirectory(), favouritesFile().getParentDirectory() };
    std::vector<juce::File> leftovers;

    {
        // What a save, an import or a star killed at their temporary leaves.
        const ScopedLibraryLock lock (fixture.user());
        ASSERT_TRUE (lock.isExclusive());

        for (const auto& folder : folders)
        {
            ASSERT_TRUE (folder.createDirectory().wasOk());
            leftovers.push_back (makeTemporaryFileBeside (folder.getChildFile ("any")));
            ASSERT_TRUE (leftovers.back().replaceWithText ("left"));
        }
    }

    // A take recording into each folder, its first samples on the disk.
    std::vector<std::unique_ptr<StreamedFileReplacement>> takes;
    std::vector<std::unique_ptr<juce::OutputStream>> streams;

    for (const auto& folder : folders)
    {
        takes.push_back (std::make_unique<StreamedFileReplacement> (folder.getChildFile ("take.wav")));
        streams.push_back (takes.back()->createStream (16));
        ASSERT_NE (streams.back(), nullptr);
        streams.back()->writeText ("first half, ", false, false, nullptr);
        streams.back()->flush();
    }

    // Each export writes its temporary and, before it ends, lets the next one start; the last
    // one's writer runs the tidying, with every export's temporary there.
    std::function<void()> duringTheExports = [&fixture]
    {
        test::ForkedChild secondProgram ([&fixture] { return userPresetFolder() == fixture.user() ? 0 : 1; });
        EXPECT_EQ (secondProgram.wait(), 0);
        EXPECT_EQ (fixture.save ("Three", {}, 10.0f), userPresetSaved);
        EXPECT_EQ (setFavouritePreset (numberedPresetId (1), archiveBankId, true), "");
    };
    std::vector<FileReplaceResult> exported;

    for (const auto& folder : folders)
        duringTheExports = [folder, next = duringTheExports, &exported]
        {
            const auto write = [&next] (juce::OutputStream& out)
            {
                out.writeText ("exported", false, false, nullptr);
                next();
                return true;
            };
            exported.push_back (replaceFileVerified (folder.getChildFile ("export.zip"), write));
        };

    duringTheExports();

    for (std::size_t i = 0; i < std::size (folders); ++i)
    {
        SCOPED_TRACE (folders[i].getFullPathName());
        EXPECT_EQ (exported[i], FileReplaceResult::replaced);
        EXPECT_EQ (folders[i].getChildFile ("export.zip").loadFileAsString(), "exported");

        streams[i]->writeText ("second half", false, false, nullptr);
        streams[i].reset();
        EXPECT_EQ (takes[i]->install(), FileReplaceResult::replaced);
        EXPECT_EQ (folders[i].getChildFile ("take.wav").loadFileAsString(), "first half, second half");

        EXPECT_FALSE (leftovers[i].exists()) << "no tidying ran here";
    }
}

// Where the file system refuses locks, every program counts the lock as held but none holds it
// alone: another program may start, or start and save, while an import stages its copy. Neither
// loses anything, and the import reports presets as imported only when they are: a new preset
// saved meanwhile is carried into the new library, while one saved over a copied preset makes
// the import refuse to commit.
TEST (LibraryRecovery, WhereLocksAreRefusedAnImportLosesNothingOfAnotherProgram)
{
    const test::Watchdog watchdog ("imports beside another program", std::chrono::seconds (120));
    const struct
    {
        const char* what;
        bool saves;
        const char* savedOver;  // the id of the preset saved over, nullptr for a new one
        int importResult;  // 0 imported, 2 refused as busy
        const char* names;
    } cases[] = {
        { "another program starts", false, nullptr, 0, "Four|One|Three|Two" },
        { "another program starts and saves", true, nullptr, 0, "Four|Night|One|Three|Two" },
        { "another program starts and saves over a copied preset", true, "1", 2, "Night|Two" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecoveryFixture fixture;
        setLibraryLockRefusedOverride (true);
        test::ChildSignal staging, go;
        test::ForkedChild importer ([&]
                                    {
                                        auto told = false;
                                        const PresetWriteOperation write = [&] (const juce::File& target, juce::XmlElement& element)
                                        {
                                            if (! std::exchange (told, true))
                                            {
                                                staging.send();
                                                go.receive();
                                            }
                                            return writePresetXmlVerified (target, element);
                                        };
                                        const auto result = fixture.import (fixture.user(), commitStagedLibrary, write);
                                        return result.isEmpty() ? 0 : result == libraryBusyMessage ? 2 : 1;
                                    });
        staging.closeSending();
        ASSERT_TRUE (staging.receive());

        test::ForkedChild other ([&]
                                 {
                                     if (userPresetFolder() != fixture.user() || ScopedLibraryLock (fixture.user()).isExclusive())
                                         return 1;
                                     const auto over = c.savedOver != nullptr ? numberedPresetId (juce::String (c.savedOver).getIntValue()) : juce::String();
                                     return c.saves ? fixture.save ("Night", over, 5.0f) : userPresetSaved;
                                 });
        EXPECT_EQ (other.wait(), userPresetSaved);
        go.send();
        EXPECT_EQ (importer.wait(), c.importResult);
        setLibraryLockRefusedOverride (false);

        EXPECT_EQ (fixture.listedNames(), c.names);
        EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets"));
    }
}

// Saves over one preset, killed again and again at whatever step they reach: the preset is
// listed once, whole, as it was or as a save made it; the next save clears what they left.
TEST (LibraryRecovery, ASaveOverKilledAtAnyStepLeavesThePresetOnceAndWhole)
{
    const test::Watchdog watchdog ("killed saves", std::chrono::seconds (120));
    RecoveryFixture fixture;
    ASSERT_EQ (fixture.save ("One", numberedPresetId (1), 1.0f), userPresetSaved);
    juce::Random random (105);

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        test::ForkedChild saver ([&fixture]
                                 {
                                     for (int i = 0;; ++i)
                                         fixture.save ("One", numberedPresetId (1), i % 2 == 0 ? 2.0f : 3.0f);
                                     return 0;
                                 });
        // A moment drawn at random is the point: the kill falls wherever the saves have got to.
        juce::Thread::sleep (random.nextInt (40));
        saver.kill();

        ASSERT_EQ (fixture.listedNames(), "One|Two");
        const auto preset = loadPresetXmlFile (fixture.presetFile (1));
        ASSERT_NE (preset, nullptr);
        const auto cutoff = preset->getChildByAttribute ("id", "filterCutoff")->getDoubleAttribute ("value");
        EXPECT_TRUE (cutoff == 1.0 || cutoff == 2.0 || cutoff == 3.0) << cutoff;
    }

    EXPECT_EQ (fixture.save ("One", numberedPresetId (1), 4.0f), userPresetSaved);
    EXPECT_EQ (countOwnTemporaries (fixture.user()), 0);
    EXPECT_EQ (fixture.exportBank(), "");
}

// Imports killed at whatever step they reach: after the next program's first look, the library
// is as it was or holds the import, never anything between; the next import clears the rest.
TEST (LibraryRecovery, AnImportKilledAtAnyStepLeavesTheLibraryAsItWasOrImported)
{
    const test::Watchdog watchdog ("killed imports", std::chrono::seconds (180));
    RecoveryFixture fixture;
    for (int n = 10; n < 60; ++n)
        ScopedPresetLibrary::writeFile (fixture.user(), presetFileFor (archiveBankId, numberedPresetId (n)),
                                        importablePreset (numberedPresetId (n), "Pad " + juce::String (n)));
    const auto before = fixture.listedNames();

    // How long a whole import takes here, on a copy of the library.
    double importSeconds = 0.0;
    {
        const test::TemporaryFolder copy;
        const auto copied = copy.folder.getChildFile ("Presets");
        ASSERT_TRUE (fixture.user().copyDirectoryTo (copied));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        test::ForkedChild importer ([&] { return fixture.import (copied).isEmpty() ? 0 : 1; });
        ASSERT_EQ (importer.wait(), 0);
        importSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    juce::Random random (106);

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        test::ForkedChild importer ([&fixture] { return fixture.import (fixture.user()).isEmpty() ? 0 : 1; });
        // A moment drawn at random within an import's length is the point, as above.
        juce::Thread::sleep (static_cast<int> (random.nextDouble() * importSeconds * 1200.0));
        importer.kill();

        ASSERT_EQ (userPresetFolder(), fixture.user());
        const auto names = fixture.listedNames();

        if (names != before)
        {
            ASSERT_EQ (names, "Four|" + before.replace ("Pad 59|", "Pad 59|Three|"));
            // As it was, for the next round.
            ASSERT_TRUE (fixture.presetFile (3).deleteFile() && fixture.presetFile (4).deleteFile());
        }
    }

    ASSERT_EQ (fixture.import (fixture.user()), "");
    EXPECT_EQ (countOwnTemporaries (fixture.user().getParentDirectory()), 0);
}

// An import whose commit cannot carry a folder added during it into the new library: the
// import is done, the folder is kept beside the library where the user is told to find it, the
// rest of the old library goes, and no record is left: saves and imports go on. Also when the
// import died once its copy was in, and the next start carries.
TEST (LibraryRecovery, AnImportWhoseCarryOverFailsKeepsWhatStayedWhereTheUserIsTold)
{
    const test::Watchdog watchdog ("carry-overs that fail", std::chrono::seconds (120));

    for (const bool killed : { false, true })
    {
        SCOPED_TRACE (killed ? "killed once the copy was in" : "to its end");
        RecoveryFixture fixture;
        std::unique_ptr<UnmovableFolder> unmovable;
        const auto kept = fixture.user().getSiblingFile ("Presets kept aside");
        const auto addedMeanwhile = [&] (const juce::File& target, juce::XmlElement& element)
        {
            if (unmovable == nullptr)
            {
                ScopedPresetLibrary::writeFile (fixture.user(), "notes.txt", "mine");
                ScopedPresetLibrary::writeFile (fixture.user(), "Added/added.xml", importablePreset (numberedPresetId (8), "Added"));
                unmovable = std::make_unique<UnmovableFolder> (fixture.user().getChildFile ("Added"), "Added");
                unmovable->alsoRestore (kept.getChildFile ("Added"));
            }
            return writePresetXmlVerified (target, element);
        };

        (void) takeLibraryKeptAsideNotice();

        if (killed)
        {
            test::ForkedChild importer ([&]
                                        {
                                            dieAt (LibraryCommitStep::copyMovedIn);
                                            fixture.import (fixture.user(), commitStagedLibrary, addedMeanwhile);
                                            return 1;
                                        });
            ASSERT_EQ (importer.wait(), 0);
            // This program's refusal of the move, for the next start.
            unmovable = std::make_unique<UnmovableFolder> (juce::File(), "Added");
            unmovable->alsoRestore (kept.getChildFile ("Added"));
            ASSERT_EQ (userPresetFolder(), fixture.user());
        }
        else
        {
            ASSERT_EQ (fixture.import (fixture.user(), commitStagedLibrary, addedMeanwhile), "");
        }

        EXPECT_EQ (fixture.listedNames(), "Four|One|Three|Two");
        EXPECT_EQ (fixture.user().getChildFile ("notes.txt").loadFileAsString(), "mine");
        EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ({ "Presets", "Presets kept aside" }));
        EXPECT_EQ (test::childNames (kept), juce::StringArray ("Added")) << "what stayed, and nothing of the old library";
        EXPECT_EQ (namesOf (scanPresetFolder (kept, false)), "Added");

        const auto notice = takeLibraryKeptAsideNotice();
        EXPECT_TRUE (notice.contains (kept.getFullPathName())) << notice;
        EXPECT_TRUE (notice.contains ("\"Added\"")) << notice;

        EXPECT_FALSE (isLibraryCommitRecorded (fixture.user()));
        EXPECT_EQ (fixture.save ("Night", {}, 5.0f), userPresetSaved);
        EXPECT_EQ (importOneMore (fixture, 5), "");
        EXPECT_EQ (fixture.listedNames(), "Four|More 5|Night|One|Three|Two");
    }
}

// An import killed between its moves, and a library made in the old one's place meanwhile that
// holds a name of 255 bytes the old one holds too; the old one also holds a folder that cannot
// move. The bring-back goes on past that folder, brings the returning file back under a numbered
// name the file system takes, and keeps the folder beside the library, where the user is told to
// find it; the record goes, and saves go on.
TEST (LibraryRecovery, ABringBackGoesOnPastWhatCannotMoveAndNumbersALongNameWithinTheLimit)
{
    const test::Watchdog watchdog ("bring-backs that meet failures", std::chrono::seconds (60));
    RecoveryFixture fixture;
    juce::String e125;
    for (int i = 0; i < 125; ++i)
        e125 += juce::String::fromUTF8 ("\xc3\xa9");
    const auto longName = e125 + "a.xml";
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 255u);

    const auto bank = juce::String (archiveBankId) + "/";
    // Straight into the file: a temporary beside a name this long could have no longer one.
    const auto writeLong = [&] (const juce::String& text)
    {
        const auto file = fixture.user().getChildFile (bank + longName);
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && out.writeText (text, false, false, nullptr));
        return file;
    };
    const auto returning = writeLong (importablePreset (numberedPresetId (9), "Long"));
    const auto returningBytes = returning.loadFileAsString();
    ScopedPresetLibrary::writeFile (fixture.user(), "Stuck/stuck.xml", importablePreset (numberedPresetId (10), "Stuck"));

    ASSERT_EQ (importKilledAt (fixture, LibraryCommitStep::libraryMovedAside), 0);
    ASSERT_FALSE (fixture.user().exists());

    const auto aside = fixture.user().getSiblingFile ("Presets_replaced");
    const auto kept = fixture.user().getSiblingFile ("Presets kept aside");
    UnmovableFolder unmovable (aside.getChildFile ("Stuck"), "Stuck");
    unmovable.alsoRestore (kept.getChildFile ("Stuck"));
    ASSERT_TRUE (fixture.user().getChildFile (bank).createDirectory().wasOk());
    writeLong (importablePreset (numberedPresetId (11), "Long Too"));
    (void) takeLibraryKeptAsideNotice();

    // The next start.
    ASSERT_EQ (userPresetFolder(), fixture.user());
    EXPECT_EQ (fixture.listedNames(), "Long|Long Too|One|Two");
    const auto numbered = fixture.user().getChildFile (bank + e125.substring (0, 123) + " (2).xml");
    EXPECT_EQ (numbered.loadFileAsString(), returningBytes);
    EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ({ "Presets", "Presets kept aside" }));
    EXPECT_EQ (namesOf (scanPresetFolder (kept, false)), "Stuck");

    const auto notice = takeLibraryKeptAsideNotice();
    EXPECT_TRUE (notice.contains (kept.getFullPathName()) && notice.contains ("\"Stuck\"")) << notice;
    EXPECT_FALSE (isLibraryCommitRecorded (fixture.user()));
    EXPECT_EQ (fixture.save ("Night", {}, 5.0f), userPresetSaved);
    EXPECT_EQ (importOneMore (fixture, 5), "");
}

#endif

} // namespace library_recovery_test
} // namespace zarvo
