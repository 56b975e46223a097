// A program killed in the middle of a write into the preset library: what it leaves behind is
// never listed, breaks no later operation and goes, and the library is whole afterwards.

#include "presets/BankArchiveTestSupport.h"

#include "presets/FileReplacement.h"
#include "presets/LibraryLock.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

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
    juce::String import (const juce::File& folder, const StagedLibraryCommit& commit = commitStagedLibrary) const
    {
        std::vector<ImportedPreset> presets;
        for (int n : { 3, 4 })
        {
            auto element = juce::parseXML (importablePreset (numberedPresetId (n), n == 3 ? "Three" : "Four"));
            presets.push_back ({ element->getStringAttribute ("name"), "Pads", std::move (element) });
        }
        return importPresetsIntoLibrary (presets, folder, library.factoryFolder(), false, writePresetXmlVerified, commit);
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

int countOwnTemporaries (const juce::File& folder)
{
    auto count = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        count += isOwnTemporaryFileName (file.getFileName().toStdString()) ? 1 : 0;
    return count;
}

TEST (LibraryRecovery, ALeftoverTemporaryIsNotListedAndBreaksNeitherExportNorDelete)
{
    RecoveryFixture fixture;
    const auto one = fixture.presetFile (1);

    // Whole copies of the preset, as a save over it killed before its rename leaves them:
    // an earlier version's name and this one's.
    const juce::File leftovers[] = { one.getSiblingFile ("." + one.getFileNameWithoutExtension() + "_temp1a2b3c4d.xml"),
                                     makeTemporaryFileBeside (one) };
    for (const auto& leftover : leftovers)
        ASSERT_TRUE (one.copyFileTo (leftover));

    EXPECT_EQ (fixture.listedNames(), "One|Two");
    EXPECT_EQ (findPresetEntry (fixture.user(), numberedPresetId (1), archiveBankId).file, one);
    EXPECT_EQ (fixture.exportBank(), "");

    // Deleting the preset found by its ids takes it out of the list.
    ASSERT_TRUE (findPresetEntry (fixture.user(), numberedPresetId (1), archiveBankId).file.deleteFile());
    EXPECT_EQ (fixture.listedNames(), "Two");

    // The next save removes what the killed one left.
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

        test::ForkedChild importer ([&fixture]
                                    {
                                        const StagedLibraryCommit diesBetweenTheMoves = [] (const juce::File& userFolder, const juce::File&)
                                        {
                                            userFolder.moveFileTo (makeReplacedLibraryFolder (userFolder));
                                            _exit (0);
                                            return false;
                                        };
                                        fixture.import (fixture.user(), diesBetweenTheMoves);
                                        return 1;
                                    });
        ASSERT_EQ (importer.wait(), 0);
        ASSERT_FALSE (fixture.user().exists());
        ASSERT_EQ (fixture.besideTheLibrary().size(), 2) << "the library put aside and the staged copy";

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

#endif

} // namespace library_recovery_test
} // namespace zarvo
