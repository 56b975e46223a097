/*
 * Runs bank imports against a real library on disk and checks the returned error text, the presets
 * found afterwards and the bytes of the folder. ImportFixture lays out a user library and a
 * factory folder, then takes a snapshot that refused imports are compared with. Its import() turns
 * XML texts into presets and hands them to importPresetsIntoLibrary along with a write and a
 * commit operation, so a test can make either step fail or watch the library while it is staged.
 * The last test calls commitStagedLibrary directly, on folders of its own.
 */
#include "presets/BankArchiveTestSupport.h"
#include "presets/ByteNameTestSupport.h"

#include "presets/LibraryLock.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/StreamedFileReplacement.h"
#include "presets/UserPresetLibrary.h"
#include "support/ScopedFileWriteLimit.h"

#include <unistd.h>

namespace zarvo
{
namespace
{
using test::importablePreset;
using test::numberedPresetId;
using test::ScopedPresetLibrary;

// The fixture's factory preset carries both of these ids, and the bank id differs from
// factoryBankId. The refusal cases use them to show that a factory preset's own id and its bank
// are protected too.
constexpr const char* factoryPresetId = "11111111-1111-4111-8111-111111111111";
constexpr const char* factoryOtherBankId = "22222222-2222-4222-8222-222222222222";

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // Malformed XML gives a null pointer here, which imported() dereferences, so test texts must
    // be well formed.
    return juce::parseXML (text);
}

ImportedPreset imported (const juce::String& text)
{
    auto element = parse (text);
    // Braced initialisers are evaluated left to right, so both attributes are read before the
    // element is moved away. A missing name becomes an empty string, a missing category
    // "Uncategorized".
    return { element->getStringAttribute ("name"), element->getStringAttribute ("category", "Uncategorized"), std::move (element) };
}

// A user library with the bank "Mine": preset 1 where this program stores it, preset 2 in an
// older layout, preset 3 at a path that differs from its ids only in letter case, and preset 5
// that no import names. The factory folder has one preset outside the factory bank.
struct ImportFixture
{
    ImportFixture()
    {
        ScopedPresetLibrary::writeFile (library.factoryFolder(), "bass.xml",
                                        test::presetXml (juce::String ("name=\"Factory Bass\" presetId=\"") + factoryPresetId + "\" bankId=\""
                                                         + factoryOtherBankId + "\""));
        const auto user = library.userFolder();
        ScopedPresetLibrary::writeFile (user, presetFileFor (test::archiveBankId, numberedPresetId (1)), importablePreset (numberedPresetId (1), "One"));
        ScopedPresetLibrary::writeFile (user, "old layout/two.xml", importablePreset (numberedPresetId (2), "Two"));
        // Upper-casing numberedPresetId (3) turns "abcdef33-..." into "ABCDEF33-..." in the path,
        // while the XML inside keeps the lower-case id.
        ScopedPresetLibrary::writeFile (user, presetFileFor (test::archiveBankId, numberedPresetId (3).toUpperCase()),
                                        importablePreset (numberedPresetId (3), "Three"));
        ScopedPresetLibrary::writeFile (user, presetFileFor (test::archiveBankId, numberedPresetId (5)), importablePreset (numberedPresetId (5), "Five"));
        // Taken last, so that it holds all four user presets. A test that adds to the library
        // afterwards has to take it again before calling expectUnchanged().
        before = test::folderContents (user);
    }

    // Returns the import's error text, which is empty on success. The defaults are the real write
    // and commit, so a test passes only the step it wants to replace.
    juce::String import (const std::vector<juce::String>& texts,
                         bool updateBank,
                         PresetWriteOperation write = writePresetXmlVerified,
                         StagedLibraryCommit commit = commitStagedLibrary)
    {
        std::vector<ImportedPreset> presets;
        for (const auto& text : texts)
            presets.push_back (imported (text));
        return importPresetsIntoLibrary (presets, library.userFolder(), library.factoryFolder(), updateBank, write, commit);
    }

    // The user folder byte for byte as before, and no staging folder beside it.
    void expectUnchanged() const
    {
        EXPECT_TRUE (test::folderContents (library.userFolder()) == before);
        // A staging folder left behind would appear as a second name next to "Presets".
        EXPECT_EQ (besideTheLibrary(), juce::StringArray ("Presets"));
    }

    // What lies beside the user folder, the library's lock file apart.
    juce::StringArray besideTheLibrary() const
    {
        auto names = test::childNames (library.userFolder().getParentDirectory());
        // The lock file may remain after an import, so it does not count as a leftover. Where
        // there is none, the list stays as it is.
        names.removeString (libraryLockFile (library.userFolder()).getFileName());
        return names;
    }

    // Looks in the archive bank alone; the presets that some tests add under otherArchiveBankId
    // are out of its reach.
    PresetListEntry find (int n) const { return findPresetEntry (library.userFolder(), numberedPresetId (n), test::archiveBankId); }

    ScopedPresetLibrary library;
    std::map<juce::String, std::string> before;
};

TEST (BankArchiveImport, NewPresetsJoinTheBankAndKeepItsTitle)
{
    ImportFixture fixture;
    const auto signature = presetFolderSignature (fixture.library.userFolder());

    // The incoming title is "Theirs" while the bank is stored as "Mine". With updateBank false,
    // the presets already in the library must keep "Mine".
    ASSERT_EQ (fixture.import ({ importablePreset (numberedPresetId (6), "Six", test::archiveBankId, "Theirs", R"(featured="1" markedForDeletion="1")") },
                               false),
               "");

    const auto six = fixture.find (6);
    EXPECT_EQ (six.file, fixture.library.userFolder().getChildFile (presetFileFor (test::archiveBankId, numberedPresetId (6))));
    EXPECT_EQ (six.bank, "Theirs");
    // Both flags arrive as "1" in the imported XML, so the import has to clear them rather than
    // copy them.
    EXPECT_FALSE (six.featured);
    EXPECT_FALSE (six.markedForDeletion);
    EXPECT_EQ (fixture.find (1).bank, "Mine");
    EXPECT_EQ (fixture.find (2).bank, "Mine");
    EXPECT_EQ (fixture.besideTheLibrary(), juce::StringArray ("Presets"));
    // The signature must differ after an import, or code that compares signatures would miss the
    // new preset.
    EXPECT_NE (presetFolderSignature (fixture.library.userFolder()), signature);
}

TEST (BankArchiveImport, UpdateReplacesPresetsAndRetitlesTheBank)
{
    ImportFixture fixture;
    // The three ids match stored presets at three kinds of path: the current one, the old layout
    // and the upper-case one. With updateBank true they are replaced instead of refused as
    // collisions.
    ASSERT_EQ (fixture.import ({ importablePreset (numberedPresetId (1), "One New", test::archiveBankId, "Theirs"),
                                 importablePreset (numberedPresetId (2), "Two New", test::archiveBankId, "Theirs"),
                                 importablePreset (numberedPresetId (3), "Three New", test::archiveBankId, "Theirs") },
                               true),
               "");

    const auto user = fixture.library.userFolder();
    const auto entries = scanPresetFolder (user, false);
    EXPECT_EQ (entries.size(), 4u) << "no preset may stay behind as a second copy";

    // Preset 5 is not among the imported ones: it keeps its name "Five" but takes the title
    // "Theirs", because an update retitles the whole bank.
    for (const auto& [n, name] : std::vector<std::pair<int, juce::String>> { { 1, "One New" }, { 2, "Two New" }, { 3, "Three New" }, { 5, "Five" } })
    {
        SCOPED_TRACE (n);
        const auto entry = fixture.find (n);
        EXPECT_EQ (entry.name, name);
        EXPECT_EQ (entry.bank, "Theirs");
        // A replaced preset ends at the path presetFileFor() gives, even if the old file lay
        // elsewhere.
        EXPECT_EQ (entry.file, user.getChildFile (presetFileFor (test::archiveBankId, numberedPresetId (n))));
    }

    EXPECT_FALSE (user.getChildFile ("old layout/two.xml").exists());
    // Preset 3 now lies at the lower-case path, so this check holds only on a file system that
    // tells letter case apart.
    EXPECT_FALSE (user.getChildFile (presetFileFor (test::archiveBankId, numberedPresetId (3).toUpperCase())).exists());
}

TEST (BankArchiveImport, RefusalsChangeNothing)
{
    const auto id = numberedPresetId (6);
    // Fails for preset 7 alone. In an import of 6 and 7, one file can be staged while the other
    // cannot, and the error must name "Seven".
    const auto failingWrite = [] (const juce::File& file, juce::XmlElement& element)
    { return file.getFileName() != numberedPresetId (7) + ".xml" && writePresetXmlVerified (file, element); };
    // Rejects every write. The "retitle fails" case expects the bank metadata error from it, which
    // means stored presets are retitled before the new one is written.
    const auto refusingWrite = [] (const juce::File&, juce::XmlElement&) { return false; };
    // Fails after staging has succeeded, so expectUnchanged() also proves that the finished staged
    // copy is removed.
    const auto failingCommit = [] (const juce::File&, const juce::File&) { return false; };

    const struct
    {
        const char* what;
        std::vector<juce::String> presets;
        // Matters for the collision cases: "existing ids" needs false, since true would replace
        // preset 1, while "repeated ids" uses true to show that a duplicate within one import is
        // refused even then.
        bool updateBank;
        PresetWriteOperation write;
        StagedLibraryCommit commit;
        // The exact text import() must return. In the "bank title" case, &#10; becomes a line feed
        // inside the parsed title, which makes the title invalid.
        const char* error;
    } cases[] = {
        { "nothing", {}, false, writePresetXmlVerified, commitStagedLibrary, "Invalid user preset library or empty import." },
        { "no name", { importablePreset (id, "") }, false, writePresetXmlVerified, commitStagedLibrary, "Invalid preset identity." },
        { "upper-case ids", { importablePreset (id.toUpperCase()) }, false, writePresetXmlVerified, commitStagedLibrary, "Invalid preset IDs." },
        { "bank title", { importablePreset (id, "Six", test::archiveBankId, "Mi&#10;ne") }, false, writePresetXmlVerified, commitStagedLibrary,
          "Invalid bank title." },
        { "two banks", { importablePreset (id), importablePreset (numberedPresetId (7), "Seven", test::otherArchiveBankId) }, false,
          writePresetXmlVerified, commitStagedLibrary, "Import one bank at a time." },
        { "two titles", { importablePreset (id), importablePreset (numberedPresetId (7), "Seven", test::archiveBankId, "Yours") }, true,
          writePresetXmlVerified, commitStagedLibrary, "Import one bank at a time." },
        { "factory bank", { importablePreset (id, "Six", factoryBankId) }, true, writePresetXmlVerified, commitStagedLibrary,
          "Factory bank identity is protected. Nothing was imported." },
        { "a factory preset's bank", { importablePreset (id, "Six", factoryOtherBankId) }, true, writePresetXmlVerified, commitStagedLibrary,
          "Factory bank identity is protected. Nothing was imported." },
        { "a factory preset's id", { importablePreset (factoryPresetId) }, true, writePresetXmlVerified, commitStagedLibrary,
          "Factory bank identity is protected. Nothing was imported." },
        { "existing ids", { importablePreset (id), importablePreset (numberedPresetId (1)) }, false, writePresetXmlVerified, commitStagedLibrary,
          "Preset ID collision. Nothing was imported." },
        { "repeated ids", { importablePreset (id), importablePreset (id, "Again") }, true, writePresetXmlVerified, commitStagedLibrary,
          "Preset ID collision. Nothing was imported." },
        { "retitle fails", { importablePreset (id) }, true, refusingWrite, commitStagedLibrary, "Could not stage bank metadata." },
        { "write fails", { importablePreset (id), importablePreset (numberedPresetId (7), "Seven") }, false, failingWrite, commitStagedLibrary,
          "Could not stage Seven. Nothing was imported." },
        { "commit fails", { importablePreset (id) }, true, writePresetXmlVerified, failingCommit,
          "Could not commit the preset library. Nothing was imported." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built anew for each case, so that damage done by one case cannot hide or cause a failure
        // in the next.
        ImportFixture fixture;
        EXPECT_EQ (fixture.import (c.presets, c.updateBank, c.write, c.commit), c.error);
        fixture.expectUnchanged();
    }
}

TEST (BankArchiveImport, LibraryFolderProblems)
{
    // The generic second parameter lets one lambda serve as both the write, which gets an XML
    // element, and the commit, which gets a second folder.
    const auto neverCalled = [] (const juce::File&, const auto&) -> bool
    {
        ADD_FAILURE() << "nothing may be written or committed";
        return false;
    };

    {
        ImportFixture fixture;
        const std::vector<ImportedPreset> none;
        auto preset = imported (importablePreset (numberedPresetId (6)));
        std::vector<ImportedPreset> one;
        // ImportedPreset owns its XML through a unique_ptr and cannot be copied, so it is moved
        // in; an initialiser list would need a copy.
        one.push_back (std::move (preset));
        const auto missing = fixture.library.userFolder().getChildFile ("missing");
        EXPECT_EQ (importPresetsIntoLibrary (one, missing, fixture.library.factoryFolder(), false, neverCalled, neverCalled),
                   "Invalid user preset library or empty import.");

        // Name and category stay filled in while the XML is gone. The import has to notice the
        // null element before using it.
        one.front().preset.reset();
        EXPECT_EQ (importPresetsIntoLibrary (one, fixture.library.userFolder(), fixture.library.factoryFolder(), false, neverCalled, neverCalled),
                   "Invalid preset identity.");
        fixture.expectUnchanged();
    }

    // A link anywhere below the user folder, to a file or a folder, refuses the import before
    // anything is copied.
    for (const auto* linkPath : { "link", "old layout/deeper/link.xml" })
    {
        SCOPED_TRACE (linkPath);
        ImportFixture fixture;
        test::TemporaryFolder elsewhere;
        const auto link = fixture.library.userFolder().getChildFile (linkPath);
        // Needed for the second path, whose "deeper" folder does not exist yet; symlink() does not
        // create parent folders.
        link.getParentDirectory().createDirectory();
        ASSERT_EQ (symlink (elsewhere.folder.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        // The constructor's snapshot knows neither the link nor the "deeper" folder, so it is
        // replaced before the import is judged against it.
        fixture.before = test::folderContents (fixture.library.userFolder());

        EXPECT_EQ (fixture.import ({ importablePreset (numberedPresetId (6)) }, false, neverCalled, neverCalled),
                   "Symbolic links are not supported in the user preset library.");
        fixture.expectUnchanged();
    }
}

// Folders and files whose names are not valid UTF-8 (a Latin-1 "e" acute, a lead byte before
// a bracket, a cut-off sequence) come through an import byte for byte under their own names:
// an import once wrote them under shortened names and lost one of them.
TEST (BankArchiveImport, NamesThatAreNotTextSurviveByteForByte)
{
    ImportFixture fixture;
    const auto user = test::pathOf (fixture.library.userFolder());
    // Declared after the fixture and therefore destroyed first, while the fixture and its folder
    // still exist.
    const test::ExactFolderRemover remover { test::pathOf (fixture.library.userFolder().getParentDirectory()) };
    // These presets belong to another bank, so the import into the archive bank has no reason to
    // touch them.
    const auto otherPreset = [] (int n) { return importablePreset (numberedPresetId (n), "Odd", test::otherArchiveBankId).toStdString(); };

    test::writeBytes (user / "Synth\xe9" / "Bass.xml", otherPreset (20));
    test::writeBytes (user / "Synth\xe9" / "Mass.xml", otherPreset (21));
    test::writeBytes (user / "Old\xc3(" / "legacy.xml", otherPreset (22));
    // The dot ends the hex escape. A letter from a to f or a digit directly after \xe0 would be
    // read as part of it.
    test::writeBytes (user / "old layout" / "Caf\xe0.xml", otherPreset (23));
    test::writeBytes (user / "Pads\xf0" / "x.xml", otherPreset (24));
    const auto before = test::exactContents (user);

    // They are not listed (JUCE cannot name them), and the rest of the library is.
    EXPECT_EQ (scanPresetFolder (fixture.library.userFolder(), false).size(), 4u);

    ASSERT_EQ (fixture.import ({ importablePreset (numberedPresetId (6), "Six") }, false), "");
    auto after = test::exactContents (user);
    // Erasing the one expected addition proves that it is there, and what remains must equal the
    // earlier contents exactly.
    EXPECT_EQ (after.erase (presetFileFor (test::archiveBankId, numberedPresetId (6)).toStdString()), 1u);
    EXPECT_TRUE (after == before);

    // A disk that fills up while the library is staged: nothing changes, nothing is left beside.
    const auto committed = test::exactContents (user);
    {
        const test::ScopedFileWriteLimit fullDisk (100);
        // This error comes from copying the existing library. A failed write of the new preset
        // would read "Could not stage Seven" instead.
        EXPECT_EQ (fixture.import ({ importablePreset (numberedPresetId (7), "Seven") }, false),
                   "Could not stage the preset library. Nothing was imported.");
    }
    EXPECT_TRUE (test::exactContents (user) == committed);
    // The parent's listing holds everything in the library plus two entries: the library folder
    // itself and the lock file.
    EXPECT_EQ (test::exactContents (user.parent_path()).size(), committed.size() + 2) << "only the library and its lock file";
}

// Temporaries of every kind in the library, each a whole preset: one a save under the lock left
// as it died, one an earlier version's save left, one of a writer that takes no library lock, and
// the file of a take still recording into the library. None reaches the staged copy; the take
// goes on writing through the import and ends where it was put; nothing is there twice after.
// Where the lock is held alone, what dead writers left goes first; where locks are refused, it
// stays as it was.
TEST (BankArchiveImport, AnImportCopiesNoTemporary)
{
    for (const bool refused : { false, true })
    {
        SCOPED_TRACE (refused ? "locks refused" : "locks taken");
        ImportFixture fixture;
        const auto user = fixture.library.userFolder();
        const auto bank = user.getChildFile (test::archiveBankId);
        const auto whole = importablePreset (numberedPresetId (9), "Left");

        // Order matters, since the checks below go by index: 0 is made under the lock, 1 has a
        // hand-written name, 2 is made without the lock.
        std::vector<juce::File> temporaries;
        {
            // The braces release the lock before the third temporary is made and before the import
            // runs.
            const ScopedLibraryLock lock (user);
            temporaries.push_back (makeTemporaryFileBeside (bank.getChildFile ("x.xml")));
        }
        temporaries.push_back (bank.getChildFile (".One_temp1a2b3c.xml"));
        temporaries.push_back (makeTemporaryFileBeside (user.getChildFile ("x.xml")));
        for (const auto& temporary : temporaries)
            ASSERT_TRUE (temporary.replaceWithText (whole, false, false, "\n"));

        StreamedFileReplacement take (bank.getChildFile ("take.wav"));
        auto stream = take.createStream (16);
        ASSERT_NE (stream, nullptr);
        stream->writeText ("before, ", false, false, nullptr);
        // Puts "before, " into the take's file ahead of the import, while the stream stays open
        // across it.
        stream->flush();

        juce::StringArray staged;
        // Runs while the staged copy exists, which is the moment to look inside it. One new preset
        // without a bank update means one call, hence a single "during, " in the take.
        const PresetWriteOperation write = [&] (const juce::File& target, juce::XmlElement& element)
        {
            auto staging = target;
            // Climbs from the target to the folder that lies directly beside the user folder,
            // which is the staging folder. It relies on the target being somewhere below such a
            // folder; otherwise the loop would not end.
            while (staging.getParentDirectory() != user.getParentDirectory())
                staging = staging.getParentDirectory();

            for (const auto& item : staging.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
                if (isOwnTemporaryFileName (item.getFileName().toStdString()))
                    staged.add (item.getRelativePathFrom (staging));

            stream->writeText ("during, ", false, false, nullptr);
            stream->flush();
            return writePresetXmlVerified (target, element);
        };

        setLibraryLockRefusedOverride (refused);
        const auto imported = fixture.import ({ importablePreset (numberedPresetId (6), "Six") }, false, write);
        // Reset before the assertion: ASSERT_EQ leaves the test on failure, and the override would
        // then carry over into later tests.
        setLibraryLockRefusedOverride (false);
        ASSERT_EQ (imported, "");
        EXPECT_TRUE (staged.isEmpty()) << staged.joinIntoString (", ");

        stream->writeText ("after", false, false, nullptr);
        // Closes the stream, so that "after" is written out before install() puts the file in
        // place.
        stream.reset();
        EXPECT_EQ (take.install(), FileReplaceResult::replaced);
        EXPECT_EQ (bank.getChildFile ("take.wav").loadFileAsString(), "before, during, after");

        for (std::size_t i = 0; i < temporaries.size(); ++i)
        {
            SCOPED_TRACE (temporaries[i].getFileName());
            // Indexes 0 and 1 vanish when the lock is taken. Index 2 stays in both rounds, as its
            // writer held no lock and could still be alive.
            const auto leftByTheDead = i < 2 && ! refused;
            EXPECT_EQ (temporaries[i].existsAsFile(), ! leftByTheDead);
            if (! leftByTheDead)
            {
                EXPECT_EQ (temporaries[i].loadFileAsString(), whole);
            }
        }

        auto ownTemporaries = 0;
        for (const auto& item : user.findChildFiles (juce::File::findFiles, true, "*"))
            ownTemporaries += isOwnTemporaryFileName (item.getFileName().toStdString()) ? 1 : 0;
        // With locks refused all three temporaries remain; otherwise just index 2. The take's own
        // file no longer counts, because install() has moved it to take.wav.
        EXPECT_EQ (ownTemporaries, refused ? 3 : 1);
        // The fixture's four presets plus the imported preset 6. The temporaries hold a complete
        // preset 9, so listing one of them would raise the count.
        EXPECT_EQ (scanPresetFolder (user, false).size(), 5u);
    }
}

TEST (BankArchiveImport, CommitReplacesTheFolderOrLeavesItAsItWas)
{
    test::TemporaryFolder root;
    const auto user = root.folder.getChildFile ("Presets");
    const auto staged = root.folder.getChildFile ("Presets_staged");
    ScopedPresetLibrary::writeFile (user, "a/old.xml", "old");
    ScopedPresetLibrary::writeFile (staged, "a/new.xml", "new");
    const auto oldContents = test::folderContents (user);
    const auto stagedContents = test::folderContents (staged);

    // The staged folder vanishes with the user folder it lies in: the move must be undone.
    const auto inside = user.getChildFile ("staging");
    ScopedPresetLibrary::writeFile (inside, "x.xml", "inside");
    const auto withInside = test::folderContents (user);
    // Moving the user folder aside takes "staging" along, so there is nothing left to move into
    // its place.
    EXPECT_FALSE (commitStagedLibrary (user, inside));
    EXPECT_TRUE (test::folderContents (user) == withInside);
    // Brings the folder back to oldContents, which the next check compares with.
    inside.deleteRecursively();

    EXPECT_FALSE (commitStagedLibrary (user, root.folder.getChildFile ("missing")));
    EXPECT_TRUE (test::folderContents (user) == oldContents);

    EXPECT_TRUE (commitStagedLibrary (user, staged));
    // The folder is replaced as a whole, not merged: a/old.xml is gone and a/new.xml is there.
    EXPECT_TRUE (test::folderContents (user) == stagedContents);
    // Neither the staged folder nor a set-aside copy of the old library may remain.
    EXPECT_EQ (test::childNames (root.folder), juce::StringArray ("Presets"));
}

} // namespace
} // namespace zarvo
