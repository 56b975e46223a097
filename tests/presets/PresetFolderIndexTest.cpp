#include "presets/PresetFolderIndex.h"
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetScanClockTestSupport.h"
#include "presets/UserPresetLibrary.h"

#include <algorithm>
#include <functional>

#if JUCE_LINUX || JUCE_BSD
 #include <unistd.h>
#endif

namespace zarvo
{
namespace
{
namespace presetFolderIndexTest
{
using test::presetXml;
using test::ScopedPresetLibrary;
using test::ScopedSettledScanClock;


juce::String named (const juce::String& name)
{
    return presetXml ("name=\"" + name + "\"");
}

// Names with the files' paths below the folder, in the list's order.
juce::String describe (const std::vector<PresetListEntry>& entries, const juce::File& folder)
{
    juce::StringArray texts;
    for (const auto& entry : entries)
        texts.add (entry.name + "@" + entry.file.getRelativePathFrom (folder) + (entry.factory ? " (factory)" : ""));
    return texts.joinIntoString (", ");
}

// What a scan that remembers nothing lists.
juce::String describeFromScratch (const juce::File& folder, bool factory)
{
    forgetPresetFolderScans();
    const auto entries = scanPresetFolder (folder, factory);
    return describe (entries, folder);
}

// One pass of the list's reader over the walk of a user folder.
PresetReadAhead readAheadToTheEnd (const juce::File& folder, const std::vector<PresetFileInfo>& files)
{
    PresetReadAhead ahead;
    while (readPresetFilesAhead (folder, files, false, ahead, 1 << 20)) {}
    return ahead;
}

TEST (PresetFolderScans, OnlyNewOrChangedFilesAreParsedAndTheListIsAsFromScratch)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    const auto folder = library.userFolder();
    const auto write = [&folder] (const char* path, const juce::String& text) { return ScopedPresetLibrary::writeFile (folder, path, text); };

    write ("a.xml", named ("Alpha"));
    write ("bank/b.xml", named ("Beta"));
    write ("bank/deep/c.xml", named ("Gamma"));
    write ("claims.xml", presetXml ("name=\"Claims\" factory=\"1\""));

    forgetPresetFolderScans();
    auto reads = presetListEntryReadCount();
    const auto first = describe (scanPresetFolder (folder, false), folder);
    EXPECT_EQ (presetListEntryReadCount() - reads, 4u);
    reads = presetListEntryReadCount();
    EXPECT_EQ (describe (scanPresetFolder (folder, false), folder), first);
    EXPECT_EQ (presetListEntryReadCount(), reads) << "an unchanged folder parses nothing";

    const struct
    {
        const char* change;
        std::function<void()> make;
        std::uint64_t parsed;
        const char* listed;  // a name the list must hold, or ""
        const char* gone;    // a name it must no longer hold, or ""
    } changes[] = {
        { "new file", [&] { write ("bank/d.xml", named ("Delta")); }, 1, "Delta@bank/d.xml", "" },
        { "rewritten in place, same size and time", [&] { test::rewritePresetInPlace (folder.getChildFile ("a.xml"), named ("Omega")); }, 1, "Omega@a.xml", "Alpha" },
        { "deleted", [&] { folder.getChildFile ("bank/b.xml").deleteFile(); }, 0, "", "Beta" },
        { "renamed", [&] { folder.getChildFile ("bank/deep/c.xml").moveFileTo (folder.getChildFile ("bank/c2.xml")); }, 1, "Gamma@bank/c2.xml", "Gamma@bank/deep/c.xml" },
        { "replaced by a folder", [&] {
              folder.getChildFile ("bank/d.xml").deleteFile();
              write ("bank/d.xml/inside.xml", named ("Inside"));
          }, 1, "Inside@bank/d.xml/inside.xml", "Delta" },
        { "no longer a preset", [&] { write ("a.xml", "<PARAMETERS/>"); }, 1, "", "Omega" },
        { "a preset again", [&] { write ("a.xml", named ("Alpha")); }, 1, "Alpha@a.xml", "" },
        { "factory claim dropped", [&] { write ("claims.xml", named ("Claims")); }, 1, "Claims@claims.xml", "" },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.change);
        change.make();
        reads = presetListEntryReadCount();
        const auto listed = describe (scanPresetFolder (folder, false), folder);
        EXPECT_EQ (presetListEntryReadCount() - reads, change.parsed);

        if (juce::String (change.listed).isNotEmpty())
        {
            EXPECT_TRUE (listed.contains (change.listed)) << listed;
        }
        if (juce::String (change.gone).isNotEmpty())
        {
            EXPECT_FALSE (listed.contains (change.gone)) << listed;
        }

        EXPECT_EQ (listed, describeFromScratch (folder, false));
        scanPresetFolder (folder, false);
    }

    // The folder scanned as factory is remembered apart: every entry factory, the claim too.
    EXPECT_EQ (describe (scanPresetFolder (folder, true), folder), describeFromScratch (folder, true));
    EXPECT_TRUE (describe (scanPresetFolder (folder, true), folder).contains ("Claims@claims.xml (factory)"));
    EXPECT_FALSE (describe (scanPresetFolder (folder, false), folder).contains ("(factory)"));
}

#if JUCE_LINUX || JUCE_BSD
// A link to nowhere is walked as a file whose attributes cannot be read; once its target
// appears the attributes change and it is read.
TEST (PresetFolderScans, UnreadableFileIsReadOnceItCanBe)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    const auto folder = library.userFolder();
    folder.createDirectory();
    const auto target = library.factoryFolder().getSiblingFile ("target.xml");
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile ("link.xml").getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (scanPresetFolder (folder, false).empty());
    const auto reads = presetListEntryReadCount();
    EXPECT_TRUE (scanPresetFolder (folder, false).empty());
    EXPECT_EQ (presetListEntryReadCount(), reads);

    ScopedPresetLibrary::writeFile (target.getParentDirectory(), target.getFileName(), named ("Linked"));
    const auto entries = scanPresetFolder (folder, false);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries.front().name, "Linked");
    EXPECT_EQ (presetListEntryReadCount(), reads + 1);
}
#endif

// A second change within the tick of the file system's clock would leave every attribute as
// it was, so a file is read again at every scan until its last change lies further back than
// the settling time. A modification time set ahead of the clock does not hold it back.
TEST (PresetFolderScans, FilesChangedMomentsAgoAreReadAgainUntilTheChangeSettles)
{
    ScopedPresetLibrary library;
    const auto folder = library.userFolder();
    const auto fresh = ScopedPresetLibrary::writeFile (folder, "fresh.xml", named ("Fresh"));
    const auto dated = ScopedPresetLibrary::writeFile (folder, "dated.xml", named ("Dated"));
    ASSERT_TRUE (dated.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1)));

    forgetPresetFolderScans();
    const auto readsAfter = [&folder] (juce::int64 clockAhead)
    {
        setPresetScanTimeOffset (clockAhead);
        const auto reads = presetListEntryReadCount();
        EXPECT_EQ (scanPresetFolder (folder, false).size(), 2u);
        setPresetScanTimeOffset (0);
        return presetListEntryReadCount() - reads;
    };

    EXPECT_EQ (readsAfter (0), 2u);
    EXPECT_EQ (readsAfter (0), 2u);
    EXPECT_EQ (readsAfter (2 * presetSettleMilliseconds), 2u) << "the read that settles them";
    EXPECT_EQ (readsAfter (2 * presetSettleMilliseconds), 0u);
    EXPECT_EQ (readsAfter (0), 0u) << "settled stays settled";
}

// The list's reader reads ahead in steps; afterwards a scan parses nothing.
TEST (PresetFolderScans, ReadingAheadLeavesNothingForTheScan)
{
    ScopedPresetLibrary library;
    const auto folder = library.userFolder();

    for (int i = 0; i < 12; ++i)
        ScopedPresetLibrary::writeFile (folder, "p" + juce::String (i) + ".xml", named ("P" + juce::String (i)));

    forgetPresetFolderScans();
    const auto files = findPresetFiles (folder);
    EXPECT_EQ (presetBytesToRead (folder, files, false), 12 * 4096);

    // Fresh files: read once, one a step, then waited for until they settle.
    const auto now = presetScanTime();
    const auto reads = presetListEntryReadCount();
    PresetReadAhead ahead;
    int steps = 1;
    while (readPresetFilesAhead (folder, files, false, ahead, 1))
        ++steps;

    EXPECT_EQ (steps, 12);
    EXPECT_EQ (presetListEntryReadCount() - reads, 12u);
    EXPECT_GT (ahead.settlesAt, presetScanTime());
    EXPECT_LE (ahead.settlesAt, now + presetSettleMilliseconds + 1);

    EXPECT_EQ (readAheadToTheEnd (folder, files).settlesAt, ahead.settlesAt);
    EXPECT_EQ (presetListEntryReadCount() - reads, 12u) << "nothing read again before it settles";

    ScopedSettledScanClock settled;
    EXPECT_EQ (readAheadToTheEnd (folder, files).settlesAt, 0);
    EXPECT_EQ (presetListEntryReadCount() - reads, 24u);
    EXPECT_EQ (presetBytesToRead (folder, files, false), 0);
    EXPECT_EQ (scanPresetFiles (folder, files, false).entries.size(), 12u);
    EXPECT_EQ (presetListEntryReadCount() - reads, 24u);
}

// A change dated ahead of the clock (a clock set back since, a share whose server runs ahead)
// cannot be waited out: read once, it counts as settled for the scan, the byte count and the
// reader alike.
TEST (PresetFolderScans, ChangeDatedAheadOfTheClockIsReadOnce)
{
    ScopedPresetLibrary library;
    const auto folder = library.userFolder();

    for (int i = 0; i < 3; ++i)
        ScopedPresetLibrary::writeFile (folder, "p" + juce::String (i) + ".xml", named ("P" + juce::String (i)));

    forgetPresetFolderScans();
    const ScopedSettledScanClock clockSetBack (-3600 * 1000);
    const auto files = findPresetFiles (folder);
    const auto reads = presetListEntryReadCount();

    EXPECT_EQ (readAheadToTheEnd (folder, files).settlesAt, 0) << "nothing to wait for";
    EXPECT_EQ (presetBytesToRead (folder, files, false), 0);
    EXPECT_EQ (scanPresetFiles (folder, files, false).entries.size(), 3u);
    EXPECT_EQ (presetListEntryReadCount() - reads, 3u);
}

// Where the file system keeps times in whole seconds, a second edit of the same size within the
// second of the first leaves every attribute as it was. The file was read too soon after the
// first edit to rule that out, so the scans read it again until the change settles.
TEST (PresetFolderScans, SecondEditWithinTheTimeTickIsListed)
{
    ScopedPresetLibrary library;
    const auto folder = library.userFolder();
    const auto file = ScopedPresetLibrary::writeFile (folder, "a.xml", named ("Alpha"));
    forgetPresetFolderScans();

    // The walk as such a file system reports both versions.
    auto walk = findPresetFiles (folder);
    ASSERT_EQ (walk.size(), 1u);
    auto& info = walk.front();
    info.changedNanoseconds -= info.changedNanoseconds % 1000000000;
    info.modifiedNanoseconds = info.changedNanoseconds;
    info.modifiedMilliseconds = info.changedNanoseconds / 1000000;

    EXPECT_EQ (describe (scanPresetFiles (folder, walk, false).entries, folder), "Alpha@a.xml");
    test::rewritePresetInPlace (file, named ("Omega"));
    EXPECT_EQ (describe (scanPresetFiles (folder, walk, false).entries, folder), "Omega@a.xml");
    EXPECT_EQ (describeFromScratch (folder, false), "Omega@a.xml");
}

// A look for a preset parses, of the files not read yet, only those whose start could match,
// and finds just what a scan filtered the same way finds, whatever form the files take.
TEST (PresetFolderScans, LookupsFindWhatAScanFindsAndParseOnlyWhatCouldMatch)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    const auto folder = library.userFolder();
    const juce::String bankA = "44444444-4444-4444-8444-444444444444", bankB = "55555555-5555-4555-8555-555555555555";
    const auto id = [] (int n) { return juce::String::repeatedString (juce::String (n), 8) + "-1111-4111-8111-111111111111"; };
    const auto ids = [&id] (int n, const juce::String& bank) { return " presetId=\"" + id (n) + "\" bankId=\"" + bank + "\""; };

    const auto write = [&folder] (const char* path, const juce::String& attributes) { ScopedPresetLibrary::writeFile (folder, path, presetXml (attributes)); };
    write ("a.xml", "name=\"Lead\"" + ids (1, bankA));
    write ("bank/b.xml", "name=\"  lead \"" + ids (2, bankB));
    write ("c.xml", "name=\"Pads &amp; Leads\"" + ids (3, bankA));
    write ("bank/Lead.xml", ids (4, bankB).trim());
    write ("legacy.xml", "name=\"Old\"");
    write ("other.xml", "name=\"Bass\"" + ids (5, bankB));
    write ("claims.xml", "name=\"Lead\" factory=\"1\"" + ids (6, bankA));

    forgetPresetFolderScans();
    const auto scanned = scanPresetFolder (folder, false);
    const auto legacy = std::find_if (scanned.begin(), scanned.end(), [] (const PresetListEntry& entry) { return entry.name == "Old"; });
    ASSERT_NE (legacy, scanned.end());

    const struct
    {
        const char* what;
        PresetLookup lookup;
        std::uint64_t parsed;
    } lookups[] = {
        // Besides the files that match, the one with an entity in its name is parsed every time,
        // and the one without ids whenever an id or the default bank is looked for.
        { "an id", { { id (1) }, {}, {} }, 3 },
        { "a derived id", { { legacy->presetId }, {}, {} }, 2 },
        { "several ids, an empty one and a bank", { { id (2), id (5), "" }, bankA, {} }, 6 },
        { "a bank", { {}, bankB, {} }, 4 },
        { "the default bank", { {}, defaultUserBankId, {} }, 2 },
        { "a name in other case and spaces", { {}, {}, "LEAD" }, 5 },
        { "a name with an entity", { {}, {}, "Pads & Leads" }, 1 },
        { "a preset that calls itself factory", { { id (6) }, {}, {} }, 3 },
    };

    for (const auto& look : lookups)
    {
        SCOPED_TRACE (look.what);
        std::vector<PresetListEntry> expected;
        for (const auto& entry : scanned)
            if (look.lookup.presetIds.count (entry.presetId) != 0
                || (look.lookup.bankId.isNotEmpty() && entry.bankId == look.lookup.bankId)
                || (look.lookup.name.isNotEmpty() && presetNamesMatch (entry.name, look.lookup.name)))
                expected.push_back (entry);

        forgetPresetFolderScans();
        const auto reads = presetListEntryReadCount();
        EXPECT_EQ (describe (lookUpPresetFolder (folder, false, look.lookup), folder), describe (expected, folder));
        EXPECT_EQ (presetListEntryReadCount() - reads, look.parsed);

        // What was parsed is remembered, what is up to date answers without a parse.
        EXPECT_EQ (describe (lookUpPresetFolder (folder, false, look.lookup), folder), describe (expected, folder));
        EXPECT_EQ (presetListEntryReadCount() - reads, look.parsed);
    }
}

// A preset looked for by its ids where the program keeps it (bank id/preset id.xml) is found in
// that one file, with no look at the rest of the library; where that file is missing, lists
// nothing or holds other ids, the preset is found as a lookup finds it, the first in the walk's
// order. Only ids in UUID form make a path.
TEST (PresetFolderScans, APresetWhereTheProgramKeepsItIsFoundInItsOwnFile)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    const auto folder = library.userFolder();
    const juce::String bankA = "44444444-4444-4444-8444-444444444444", bankB = "55555555-5555-4555-8555-555555555555";
    const auto id = [] (int n) { return juce::String (n).paddedLeft ('0', 8) + "-1111-4111-8111-111111111111"; };
    const auto write = [&] (const juce::String& path, const juce::String& name, int n, const juce::String& bank, const juce::String& more = {})
    { ScopedPresetLibrary::writeFile (folder, path, presetXml ("name=\"" + name + "\" presetId=\"" + id (n) + "\" bankId=\"" + bank + "\"" + more)); };
    const auto at = [&] (int n, const juce::String& bank) { return bank + "/" + id (n) + ".xml"; };

    write (at (1, bankA), "Kept", 1, bankA);
    write ("old/Kept elsewhere.xml", "Elsewhere", 2, bankA);
    write (at (3, bankA), "Other ids", 4, bankA);
    write ("old/Four.xml", "Four", 3, bankA);
    write (at (5, bankB), "Calls itself factory", 5, bankB, " factory=\"1\"");
    write ("old/Five.xml", "Five", 5, bankB);
    write ("copy/Six.xml", "Copy", 6, bankB);
    write (at (6, bankB), "Own file", 6, bankB);

    for (int n = 0; n < 20; ++n)
        write ("filler/" + juce::String (n) + ".xml", "Filler", 100 + n, bankB);

    const struct
    {
        const char* what;
        juce::String presetId, bankId;
        juce::String expected;  // name@path, empty for none
        std::uint64_t parsed;   // no more than its own file where that answers
    } cases[] = {
        { "in its own file", id (1), bankA, "Kept@" + at (1, bankA), 1 },
        { "kept elsewhere", id (2), bankA, "Elsewhere@old/Kept elsewhere.xml", 1 },
        { "its own file holds other ids", id (3), bankA, "Four@old/Four.xml", 2 },
        { "its own file lists nothing", id (5), bankB, "Five@old/Five.xml", 2 },
        { "a copy elsewhere", id (6), bankB, "Own file@" + at (6, bankB), 1 },
        { "in another bank", id (1), bankB, "", 1 },
        { "ids not in UUID form", "../" + bankA + "/" + id (1), bankA, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        forgetPresetFolderScans();
        const auto reads = presetListEntryReadCount();
        const auto found = findListedPreset (folder, false, c.presetId, c.bankId);
        EXPECT_EQ (found.has_value() ? describe ({ *found }, folder) : juce::String(), c.expected);
        EXPECT_EQ (presetListEntryReadCount() - reads, c.parsed);

        // As a scan lists it, and once read it is not read again.
        if (found.has_value())
        {
            const auto scanned = scanPresetFolder (folder, false);
            EXPECT_NE (std::find (scanned.begin(), scanned.end(), *found), scanned.end());
        }

        const auto again = presetListEntryReadCount();
        EXPECT_EQ (findListedPreset (folder, false, c.presetId, c.bankId), found);
        EXPECT_EQ (presetListEntryReadCount(), again);
    }
}

// A lookup takes what the list's reader read of a file, settled or not, and a start read of a
// file changed behind the program's back (by the reader ahead of its parses, or by a lookup)
// until that file changes again: it parses only what could match, and finds what a scan finds.
TEST (PresetFolderScans, LookupsTakeWhatWasReadUntilTheFileChanges)
{
    ScopedPresetLibrary library;
    const auto folder = library.userFolder();

    for (int i = 0; i < 20; ++i)
        ScopedPresetLibrary::writeFile (folder, "p" + juce::String (i) + ".xml", named ("P" + juce::String (i)));

    forgetPresetFolderScans();
    const auto lookFor = [&folder] (const juce::String& name, std::uint64_t parses)
    {
        const auto reads = presetListEntryReadCount();
        const auto found = describe (lookUpPresetFolder (folder, false, { {}, {}, name }), folder);
        EXPECT_EQ (presetListEntryReadCount() - reads, parses) << name;
        return found;
    };

    // Read by the list's reader moments after they were written: not settled, yet they answer.
    readAheadToTheEnd (folder, findPresetFiles (folder));
    EXPECT_EQ (lookFor ("P3", 0), "P3@p3.xml");

    // Replaced behind the program's back, and the starts read ahead.
    ScopedPresetLibrary::writeFile (folder, "p3.xml", named ("Quartz"));
    readPresetFileHeadsAhead (folder, findPresetFiles (folder), false);
    EXPECT_EQ (lookFor ("P3", 0), "");
    EXPECT_EQ (lookFor ("Quartz", 1), "Quartz@p3.xml");

    // Replaced again: neither the record nor a start read before answers for it.
    ScopedPresetLibrary::writeFile (folder, "p3.xml", named ("Ruby"));
    EXPECT_EQ (lookFor ("Quartz", 0), "");
    EXPECT_EQ (lookFor ("Ruby", 1), "Ruby@p3.xml");
}

// Paths below the folder with what tells one version of a file from the next, in the walk's order.
juce::String describeWalk (const std::vector<PresetFileInfo>& files, const juce::File& folder)
{
    juce::StringArray texts;
    for (const auto& file : files)
        texts.add (file.file.getRelativePathFrom (folder) + " " + juce::String (file.size) + " " + juce::String (file.inode) + " "
                   + juce::String (file.modifiedNanoseconds) + " " + juce::String (file.changedNanoseconds));
    return texts.joinIntoString (", ");
}

TEST (PresetFolderWalks, AFolderReadAgainLiesInTheWalkAsInANewOne)
{
    struct Case
    {
        const char* what;
        const char* folder;                                  // read again, below the library
        std::function<void (const juce::File&)> change;     // made after the first walk
        bool answered;                                       // else the walk stays as it was
    };

    const auto write = [] (const char* path) { return [path] (const juce::File& library) { ScopedPresetLibrary::writeFile (library, path, named ("New")); }; };
    const Case cases[] = {
        { "a file added", "b", write ("b/new.xml"), true },
        { "a file replaced by a rename", "b",
          [] (const juce::File& library)
          {
              ScopedPresetLibrary::writeFile (library, "b/.new", named ("Replaced"));
              ASSERT_TRUE (library.getChildFile ("b/.new").moveFileTo (library.getChildFile ("b/b2.xml")));
          },
          true },
        { "a file removed", "b", [] (const juce::File& library) { library.getChildFile ("b/b1.xml").deleteFile(); }, true },
        { "the walk's first folder", "a", write ("a/new.xml"), true },
        { "the walk's last folder", "c", write ("c/new.xml"), true },
        { "a sub-folder with a preset", "b", write ("b/deeper/new.xml"), false },
        { "a folder the walk met no file in", "d", write ("d/new.xml"), false },
        { "a folder holding sub-folders", "", write ("b/new.xml"), false },
    };

    for (const auto& testCase : cases)
    {
        ScopedPresetLibrary library;
        const auto folder = library.userFolder();
        for (const auto* path : { "a/a1.xml", "b/b1.xml", "b/b2.xml", "b/b3.xml", "c/c1.xml", "top.xml" })
            ScopedPresetLibrary::writeFile (folder, path, named (path));
        folder.getChildFile ("d").createDirectory();

        auto walk = findPresetFiles (folder);
        const auto before = describeWalk (walk, folder);
        testCase.change (folder);
        const auto changed = juce::String (testCase.folder).isEmpty() ? folder : folder.getChildFile (testCase.folder);

        EXPECT_EQ (rereadPresetFolderInWalk (walk, changed), testCase.answered) << testCase.what;
        EXPECT_EQ (describeWalk (walk, folder), testCase.answered ? describeWalk (findPresetFiles (folder), folder) : before)
            << testCase.what;
    }
}

} // namespace presetFolderIndexTest
} // namespace
} // namespace zarvo
