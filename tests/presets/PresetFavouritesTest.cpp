#include "presets/PresetFavourites.h"

#include "presets/LibraryLock.h"
#include "support/ScopedFileWriteLimit.h"
#include "support/ScopedSettingsFolder.h"

#include <gtest/gtest.h>

#include <functional>

#if JUCE_LINUX
 #include "support/ForkedChild.h"
#endif

namespace zarvo
{
namespace
{
using test::ScopedSettingsFolder;

constexpr const char* presetA = "11111111-1111-4111-8111-111111111111";
constexpr const char* presetB = "22222222-2222-4222-8222-222222222222";
constexpr const char* bankA = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
constexpr const char* bankB = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";

juce::String record (const char* presetId, const char* bankId, const char* tag = "FAVOURITE")
{
    return juce::String ("<") + tag + " presetId=\"" + presetId + "\" bankId=\"" + bankId + "\"/>";
}

juce::String document (const juce::String& children, const char* root = "PRESET_FAVOURITES")
{
    return juce::String ("<?xml version=\"1.0\"?>\n<") + root + ">" + children + "</" + root + ">";
}

std::unique_ptr<juce::XmlElement> readBack() { return juce::parseXML (favouritesFile()); }

juce::StringArray attributesOf (const juce::XmlElement& element)
{
    juce::StringArray texts;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        texts.add (element.getAttributeName (i) + "=" + element.getAttributeValue (i));
    return texts;
}

juce::StringArray recordsOf (const juce::XmlElement& root)
{
    juce::StringArray records;
    for (const auto* child : root.getChildIterator())
        records.add (child->getTagName() + " " + attributesOf (*child).joinIntoString (" "));
    return records;
}

TEST (PresetFavourites, PathsSitBelowTheApplicationDataFolder)
{
    ScopedSettingsFolder folder;
    const auto base = folder.getRoot().getChildFile ("Zarvo Audio");
    EXPECT_EQ (presetRatingsFile(), base.getChildFile ("Preset Ratings").getChildFile ("Zarvo Kestan.xml"));
    EXPECT_EQ (favouritesFile(), base.getChildFile ("Preset Favourites").getChildFile ("Zarvo Kestan.xml"));
}

TEST (PresetFavourites, FirstFavouriteCreatesTheFileInTheDefaultTextFormat)
{
    ScopedSettingsFolder folder;
    EXPECT_FALSE (isFavouritePreset (presetA, bankA));

    // Unmarking (as a preset's deletion does) has nothing to change and makes no file.
    ASSERT_EQ (setFavouritePreset (presetA, bankA, false), "");
    EXPECT_FALSE (favouritesFile().exists());

    ASSERT_EQ (setFavouritePreset (presetA, bankA, true), "");
    EXPECT_TRUE (isFavouritePreset (presetA, bankA));
    EXPECT_FALSE (isFavouritePreset (presetA, bankB));
    EXPECT_FALSE (isFavouritePreset (presetB, bankA));

    const auto text = ScopedSettingsFolder::readRaw (favouritesFile());
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PRESET_FAVOURITES>\r\n  <FAVOURITE presetId=\""
                         + juce::String (presetA) + "\" bankId=\"" + bankA + "\"/>\r\n</PRESET_FAVOURITES>\r\n");
    EXPECT_FALSE (presetRatingsFile().exists());

    // A temporary that a killed write left beside the file goes at the next change; one that a
    // writer without the library lock (an export) has there stays.
    const auto leftover = favouritesFile().getSiblingFile (".zarvo-library-0123456789abcdef.tmp");
    const auto exporting = favouritesFile().getSiblingFile (".zarvo-0123456789abcdef.tmp");
    ScopedSettingsFolder::writeRaw (leftover, "<PRESET_FAV");
    ScopedSettingsFolder::writeRaw (exporting, "PK");
    ASSERT_EQ (setFavouritePreset (presetB, bankB, true), "");
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (exporting.exists());
    EXPECT_EQ (favouritesFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST (PresetFavourites, SetKeepsOneRecordPerPresetAtTheEnd)
{
    ScopedSettingsFolder folder;
    ScopedSettingsFolder::writeRaw (favouritesFile(), document (record (presetA, bankA) + "<OTHER note=\"kept\"/>"
                                                                + record (presetB, bankB) + record (presetA, bankA, "Star")));

    // Set again: both old records go, one new one goes to the end.
    ASSERT_EQ (setFavouritePreset (presetA, bankA, true), "");
    auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (recordsOf (*root).joinIntoString ("|"),
               juce::String ("OTHER note=kept|FAVOURITE presetId=") + presetB + " bankId=" + bankB
                   + "|FAVOURITE presetId=" + presetA + " bankId=" + bankA);

    // Unset twice: the second call finds nothing to remove but still writes.
    ASSERT_EQ (setFavouritePreset (presetB, bankB, false), "");
    ScopedSettingsFolder::writeRaw (favouritesFile(), ScopedSettingsFolder::readRaw (favouritesFile()).replace ("\r\n", "\n"));
    ASSERT_EQ (setFavouritePreset (presetB, bankB, false), "");
    EXPECT_TRUE (ScopedSettingsFolder::readRaw (favouritesFile()).contains ("\r\n"));
    root = readBack();
    EXPECT_EQ (recordsOf (*root).joinIntoString ("|"),
               juce::String ("OTHER note=kept|FAVOURITE presetId=") + presetA + " bankId=" + bankA);
}

TEST (PresetFavourites, RootTagsAndIdsCompare)
{
    ScopedSettingsFolder folder;

    // Another case of the root is read, kept and extended.
    ScopedSettingsFolder::writeRaw (favouritesFile(), document (record (presetA, bankA), "preset_favourites"));
    EXPECT_TRUE (isFavouritePreset (presetA, bankA));
    EXPECT_FALSE (isFavouritePreset (presetA, juce::String (bankA).toUpperCase())) << "ids compare exactly";
    ASSERT_EQ (setFavouritePreset (presetB, bankB, true), "");
    auto root = readBack();
    EXPECT_EQ (root->getTagName(), "preset_favourites");
    EXPECT_EQ (root->getNumChildElements(), 2);

    // Another root is still searched; the next write keeps it aside and starts afresh.
    const auto otherRoot = document (record (presetA, bankA), "FAVOURITES");
    ScopedSettingsFolder::writeRaw (favouritesFile(), otherRoot);
    EXPECT_TRUE (isFavouritePreset (presetA, bankA));
    juce::File keptAside;
    ASSERT_EQ (setFavouritePreset (presetB, bankB, true, &keptAside), "");
    EXPECT_EQ (keptAside, favouritesFile().getSiblingFile ("Zarvo Kestan - unreadable.xml"));
    EXPECT_EQ (ScopedSettingsFolder::readRaw (keptAside), otherRoot);
    root = readBack();
    EXPECT_EQ (root->getTagName(), "PRESET_FAVOURITES");
    EXPECT_EQ (recordsOf (*root).joinIntoString ("|"), juce::String ("FAVOURITE presetId=") + presetB + " bankId=" + bankB);
}

TEST (PresetFavourites, RefusalsLeaveTheFileAlone)
{
    ScopedSettingsFolder folder;

    struct Case
    {
        const char* name;
        juce::String presetId, bankId;
        std::function<void()> prepare;
    };
    const auto writeGood = [] { ScopedSettingsFolder::writeRaw (favouritesFile(), document (record (presetB, bankB))); };
    const Case cases[] = {
        { "empty presetId", "", bankA, writeGood },
        { "empty bankId", presetA, "", writeGood },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.prepare();
        const auto before = ScopedSettingsFolder::readRaw (favouritesFile());
        EXPECT_NE (setFavouritePreset (c.presetId, c.bankId, true), "");
        EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), before);
        EXPECT_FALSE (isFavouritePreset (c.presetId, c.bankId));
    }

    // Unreadable: a folder stands at the file's path.
    ASSERT_TRUE (favouritesFile().deleteFile());
    ASSERT_TRUE (favouritesFile().createDirectory());
    EXPECT_NE (setFavouritePreset (presetA, bankA, true), "");
    EXPECT_TRUE (favouritesFile().isDirectory());
    EXPECT_FALSE (isFavouritePreset (presetA, bankA));
}

// A file that cannot be read is never overwritten or deleted: it goes to a new name beside
// it, byte for byte, the list starts afresh, and the caller learns once where it went.
TEST (PresetFavourites, UnreadableFileIsKeptAsideAndAFreshListStarted)
{
    ScopedSettingsFolder folder;
    const auto kept = [] (const char* name) { return favouritesFile().getSiblingFile (name); };
    ASSERT_TRUE (favouritesFile().getParentDirectory().createDirectory().wasOk());

    const struct
    {
        const char* what;
        juce::String bytes;
    } cases[] = {
        { "cut off", "<PRESET_FAVOURITES><FAV" },
        { "empty", "" },
        { "not XML", juce::String::fromUTF8 ("\xef\xbb\xbf favourites \x01") },
        { "another root", document (record (presetB, bankB), "RATINGS") },
        { "nested too deep", document (juce::String::repeatedString ("<a>", 40000) + juce::String::repeatedString ("</a>", 40000)) },
        { "too many distinct names", document ([]
                                               {
                                                   juce::String records;
                                                   for (int i = 0; i < 300; ++i)
                                                       records << "<F" << i << "/>";
                                                   return records;
                                               }()) },
        { "over 2 MiB", document (record (presetB, bankB) + juce::String::repeatedString (" ", 2 * 1024 * 1024)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // JUCE deletes a file that is replaced with no data at all.
        ASSERT_TRUE (favouritesFile().deleteFile());
        ASSERT_TRUE (c.bytes.isEmpty() ? favouritesFile().create().wasOk()
                                       : favouritesFile().replaceWithData (c.bytes.toRawUTF8(), c.bytes.getNumBytesAsUTF8()));
        juce::File keptAside;

        ASSERT_EQ (setFavouritePreset (presetA, bankA, true, &keptAside), "");
        EXPECT_EQ (keptAside, kept ("Zarvo Kestan - unreadable.xml"));
        EXPECT_EQ (ScopedSettingsFolder::readRaw (keptAside), c.bytes);
        EXPECT_TRUE (isFavouritePreset (presetA, bankA));
        EXPECT_TRUE (describeKeptFavourites (keptAside).contains (keptAside.getFullPathName()));

        // The fresh file reads: nothing more is kept aside.
        juce::File keptAgain;
        ASSERT_EQ (setFavouritePreset (presetB, bankB, true, &keptAgain), "");
        EXPECT_EQ (keptAgain, juce::File());
        EXPECT_TRUE (isFavouritePreset (presetA, bankA) && isFavouritePreset (presetB, bankB));
        ASSERT_TRUE (keptAside.deleteFile());
    }

    // A second unreadable file does not take the place of the first one kept.
    ScopedSettingsFolder::writeRaw (kept ("Zarvo Kestan - unreadable.xml"), "first");
    ScopedSettingsFolder::writeRaw (favouritesFile(), "second");
    juce::File keptAside;
    ASSERT_EQ (setFavouritePreset (presetA, bankA, false, &keptAside), "");
    EXPECT_EQ (keptAside.getFileName(), "Zarvo Kestan - unreadable (2).xml");
    EXPECT_EQ (ScopedSettingsFolder::readRaw (kept ("Zarvo Kestan - unreadable.xml")), "first");
    EXPECT_EQ (ScopedSettingsFolder::readRaw (keptAside), "second");

    // When the fresh file cannot be written, the unreadable one stays where it was.
    ASSERT_TRUE (keptAside.moveFileTo (favouritesFile()));
    {
        const test::ScopedFileWriteLimit fullDisk (10);
        juce::File notKept;
        EXPECT_NE (setFavouritePreset (presetA, bankA, true, &notKept), "");
        EXPECT_EQ (notKept, juce::File());
    }
    EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), "second");
    EXPECT_FALSE (keptAside.exists());
}

juce::String numberedId (int n)
{
    return "abcdef33-3333-4333-8333-" + juce::String (n).paddedLeft ('0', 12);
}

// The list as the program writes it, `count` records long.
void writeProgramsList (int count, const juce::String& extra = {})
{
    juce::XmlElement root ("PRESET_FAVOURITES");
    for (int n = 0; n < count; ++n)
    {
        auto* record = root.createNewChildElement ("FAVOURITE");
        record->setAttribute ("presetId", numberedId (n));
        record->setAttribute ("bankId", bankA);
    }
    if (extra.isNotEmpty())
        root.addChildElement (juce::parseXML (extra).release());
    ASSERT_TRUE (favouritesFile().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (root.writeTo (favouritesFile()));
}

// As many favourites as the list keeps all read back, from a file past the size its reader once
// refused; one more says so and changes nothing, however the list came to be full.
TEST (PresetFavourites, EveryRecordUpToTheLimitReadsBackAndTheNextIsRefused)
{
    ScopedSettingsFolder folder;
    writeProgramsList (maximumFavouritePresets - 1);
    juce::File keptAside;
    ASSERT_EQ (setFavouritePreset (numberedId (maximumFavouritePresets - 1), bankA, true, &keptAside), "");
    EXPECT_EQ (keptAside, juce::File());
    EXPECT_GT (favouritesFile().getSize(), 1024 * 1024);

    const auto favourites = readFavouritePresets();
    for (int n = 0; n < maximumFavouritePresets; ++n)
        ASSERT_TRUE (favourites.contains (numberedId (n), bankA)) << n;
    EXPECT_TRUE (isFavouritePreset (numberedId (maximumFavouritePresets - 1), bankA));

    const auto full = ScopedSettingsFolder::readRaw (favouritesFile());
    EXPECT_EQ (setFavouritePreset (numberedId (maximumFavouritePresets), bankA, true, &keptAside), favouritesFullMessage);
    EXPECT_EQ (keptAside, juce::File());
    EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), full);
    EXPECT_FALSE (isFavouritePreset (numberedId (maximumFavouritePresets), bankA));

    // Starring one already there adds nothing; unstarring one makes room.
    EXPECT_EQ (setFavouritePreset (numberedId (7), bankA, true), "");
    EXPECT_EQ (setFavouritePreset (numberedId (7), bankA, false), "");
    EXPECT_EQ (setFavouritePreset (numberedId (maximumFavouritePresets), bankA, true), "");
    EXPECT_TRUE (isFavouritePreset (numberedId (maximumFavouritePresets), bankA));

    // Records of an earlier version take the room: the text that would no longer read back
    // is never written.
    const auto legacy = [] (int length) { return "<FAVOURITE name=\"" + juce::String::repeatedString ("x", length) + "\" category=\"Pads\"/>"; };
    writeProgramsList (10, legacy (1000));
    // Fifty bytes short of the reader's limit: less than one more record.
    writeProgramsList (10, legacy (1000 + 2 * 1024 * 1024 - 50 - static_cast<int> (favouritesFile().getSize())));
    ASSERT_EQ (favouritesFile().getSize(), 2 * 1024 * 1024 - 50);
    const auto large = ScopedSettingsFolder::readRaw (favouritesFile());
    EXPECT_TRUE (isFavouritePreset (numberedId (3), bankA));
    EXPECT_EQ (setFavouritePreset (numberedId (10), bankA, true, &keptAside), favouritesFullMessage);
    EXPECT_EQ (keptAside, juce::File());
    EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), large);
}

// The text JUCE's writer makes of a list of these records, in this order.
std::string listText (const std::vector<std::unique_ptr<juce::XmlElement>>& records)
{
    juce::XmlElement root ("PRESET_FAVOURITES");
    // Put in from the back: JUCE's append walks the whole list each time.
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        root.prependChildElement (new juce::XmlElement (**record));
    juce::MemoryOutputStream text;
    root.writeTo (text);
    return text.toString().toStdString();
}

std::unique_ptr<juce::XmlElement> favouriteRecord (const juce::String& presetId, const juce::String& bankId)
{
    auto record = std::make_unique<juce::XmlElement> ("FAVOURITE");
    record->setAttribute ("presetId", presetId);
    record->setAttribute ("bankId", bankId);
    return record;
}

// A list as long as it gets, of the program's records or of an earlier version's (which name a
// preset by name, category and factory flag), up to the reader's limit: a star and an unstar
// change the records of that one preset, keep every other record as and where it was, and
// write the list so changed as JUCE's writer writes it. At the reader's limit the list is over
// full: the star is refused and the file stays as it was.
TEST (PresetFavourites, StarAndUnstarAtTheLimitKeepEveryOtherRecord)
{
    ScopedSettingsFolder folder;
    ASSERT_TRUE (favouritesFile().getParentDirectory().createDirectory().wasOk());

    const struct
    {
        const char* what;
        int others;
        bool older;
    } cases[] = {
        { "the program's records, at the list's limit", maximumFavouritePresets - 1, false },
        { "an earlier version's records, as many", maximumFavouritePresets - 1, true },
        // With its two records, the root and 16,383 records: as many elements as the reader takes.
        { "an earlier version's records, at the reader's limit", 16383 - 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::unique_ptr<juce::XmlElement>> others;

        for (int n = 0; n < c.others; ++n)
        {
            if (! c.older)
            {
                others.push_back (favouriteRecord (numberedId (n), bankA));
                continue;
            }

            auto record = std::make_unique<juce::XmlElement> ("FAVOURITE");
            record->setAttribute ("name", "Old " + juce::String (n));
            record->setAttribute ("category", "Pads");
            record->setAttribute ("factory", n % 2);
            others.push_back (std::move (record));
        }

        const auto full = c.others >= maximumFavouritePresets;
        const auto withoutIt = listText (others);
        std::vector<std::unique_ptr<juce::XmlElement>> withIt;
        for (std::size_t n = 0; n < others.size(); ++n)
        {
            // Its record twice, the second under another tag: both are its records.
            if (n == others.size() / 3 || n == 2 * others.size() / 3)
                withIt.push_back (favouriteRecord (presetB, bankB));
            if (n == 2 * others.size() / 3)
                withIt.back()->setTagName ("Star");
            withIt.push_back (std::make_unique<juce::XmlElement> (*others[n]));
        }
        const auto starred = [&]
        {
            std::vector<std::unique_ptr<juce::XmlElement>> records;
            for (const auto& record : others)
                records.push_back (std::make_unique<juce::XmlElement> (*record));
            records.push_back (favouriteRecord (presetB, bankB));
            return listText (records);
        }();

        ScopedSettingsFolder::writeRaw (favouritesFile(), listText (withIt));
        ASSERT_EQ (setFavouritePreset (presetB, bankB, false), "");
        EXPECT_TRUE (ScopedSettingsFolder::readRaw (favouritesFile()).toStdString() == withoutIt) << "unstarred";

        ASSERT_EQ (setFavouritePreset (presetB, bankB, true), full ? favouritesFullMessage : "");
        EXPECT_TRUE (ScopedSettingsFolder::readRaw (favouritesFile()).toStdString() == (full ? withoutIt : starred)) << "starred";

        // The star's click reads the list once, under the lock, and goes the other way.
        ScopedSettingsFolder::writeRaw (favouritesFile(), listText (withIt));
        ASSERT_EQ (toggleFavouritePreset (presetB, bankB), "");
        EXPECT_TRUE (ScopedSettingsFolder::readRaw (favouritesFile()).toStdString() == withoutIt) << "toggled off";
        ASSERT_EQ (toggleFavouritePreset (presetB, bankB), full ? favouritesFullMessage : "");
        EXPECT_TRUE (ScopedSettingsFolder::readRaw (favouritesFile()).toStdString() == (full ? withoutIt : starred)) << "toggled on";
    }
}

// The star's click marks a preset the list does not hold, and unmarks one it holds, however
// many records it has and under whatever root (as isFavouritePreset finds it).
TEST (PresetFavourites, ToggleGoesTheOtherWayFromWhatTheListHolds)
{
    ScopedSettingsFolder folder;
    ASSERT_EQ (toggleFavouritePreset (presetA, bankA), "");
    EXPECT_TRUE (isFavouritePreset (presetA, bankA));
    ASSERT_EQ (toggleFavouritePreset (presetB, bankB), "");
    ASSERT_EQ (toggleFavouritePreset (presetA, bankA), "");
    EXPECT_FALSE (isFavouritePreset (presetA, bankA));
    EXPECT_TRUE (isFavouritePreset (presetB, bankB));

    // Held under a root of another kind: unmarked, the file kept aside and a fresh list started.
    const auto otherRoot = document (record (presetA, bankA), "FAVOURITES");
    ScopedSettingsFolder::writeRaw (favouritesFile(), otherRoot);
    juce::File keptAside;
    ASSERT_EQ (toggleFavouritePreset (presetA, bankA, &keptAside), "");
    EXPECT_EQ (ScopedSettingsFolder::readRaw (keptAside), otherRoot);
    EXPECT_FALSE (isFavouritePreset (presetA, bankA));
    EXPECT_EQ (readBack()->getNumChildElements(), 0);

    // Empty ids are refused, and nothing is written.
    const auto before = ScopedSettingsFolder::readRaw (favouritesFile());
    EXPECT_EQ (toggleFavouritePreset ("", bankA), favouriteNotSavedMessage);
    EXPECT_EQ (toggleFavouritePreset (presetA, ""), favouriteNotSavedMessage);
    EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), before);
}

#if JUCE_LINUX

// Two programs star presets at the same moments: each change is made on the list as the other
// left it, so every star either program was told it saved is in the file.
TEST (PresetFavourites, TwoProgramsMarkingAtOnceKeepEveryRecord)
{
    ScopedSettingsFolder folder;
    ASSERT_EQ (setFavouritePreset (presetA, bankA, true), "");
    constexpr int perProgram = 150;

    // A click now and then, as people do: with no gap at all one program could hold the lock
    // for longer than the other waits.
    const auto mark = [] (int first)
    {
        auto failed = 0;
        for (int n = first; n < first + perProgram; ++n)
        {
            failed += setFavouritePreset (numberedId (n), bankB, true).isEmpty() ? 0 : 1;
            juce::Thread::sleep (1);
        }
        return failed;
    };

    test::ChildSignal start;
    test::ForkedChild other ([&]
                             {
                                 start.closeSending();
                                 start.receive();
                                 return mark (perProgram);
                             });
    start.send();
    EXPECT_EQ (mark (0), 0);
    EXPECT_EQ (other.wait(), 0);

    const auto favourites = readFavouritePresets();
    EXPECT_TRUE (favourites.contains (presetA, bankA));
    for (int n = 0; n < 2 * perProgram; ++n)
        EXPECT_TRUE (favourites.contains (numberedId (n), bankB)) << n;
}

// A program holding the library makes a star wait, and then say the library is busy.
TEST (PresetFavourites, ABusyLibraryChangesNothing)
{
    ScopedSettingsFolder folder;
    ASSERT_EQ (setFavouritePreset (presetA, bankA, true), "");
    const auto before = ScopedSettingsFolder::readRaw (favouritesFile());

    test::ChildSignal holding, done;
    test::ForkedChild holder ([&]
                              {
                                  const ScopedLibraryLock lock (userPresetFolder());
                                  holding.send();
                                  done.receive();
                                  return 0;
                              });
    holding.closeSending();
    ASSERT_TRUE (holding.receive());

    setLibraryLockWaitOverride (50);
    EXPECT_EQ (setFavouritePreset (presetB, bankB, true), libraryBusyMessage);
    EXPECT_EQ (setFavouritePreset (presetA, bankA, false), libraryBusyMessage);
    setLibraryLockWaitOverride (std::nullopt);
    done.send();
    EXPECT_EQ (holder.wait(), 0);
    EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), before);
}

#endif

PresetListEntry preset (const char* name, const char* category, bool factory, const char* presetId, const char* bankId)
{
    PresetListEntry entry;
    entry.name = name;
    entry.category = category;
    entry.factory = factory;
    entry.presetId = presetId;
    entry.bankId = bankId;
    return entry;
}

TEST (PresetFavourites, LegacyRecordsGetTheIdsOfTheirOnlyMatch)
{
    ScopedSettingsFolder folder;
    const std::vector<PresetListEntry> library {
        preset ("Rhodes", "Keys", true, presetA, bankA),
        preset ("Twin", "Pads", true, presetA, bankA),
        preset ("Twin", "Pads", true, presetB, bankB),
        preset ("Mine", "Lead", false, presetB, bankB),
        preset ("Mine", "Lead", true, presetA, bankA),
    };

    struct Case
    {
        const char* name;
        juce::String legacy;
        juce::String expected;  // the record after the repair
    };
    const Case cases[] = {
        { "one factory match", R"(<FAVOURITE name="Rhodes" rating="5" category="Keys" factory="1"/>)",
          juce::String ("FAVOURITE rating=5 presetId=") + presetA + " bankId=" + bankA },
        { "two matches", R"(<FAVOURITE name="Twin" category="Pads" factory="yes"/>)",
          "FAVOURITE name=Twin category=Pads factory=yes" },
        { "no factory flag: user presets only", R"(<Old name="Mine" category="Lead"/>)",
          juce::String ("Old presetId=") + presetB + " bankId=" + bankB },
        { "empty presetId is not legacy", R"(<FAVOURITE presetId="" name="Rhodes" category="Keys" factory="1"/>)",
          "FAVOURITE presetId= name=Rhodes category=Keys factory=1" },
        { "no match", R"(<FAVOURITE name="Rhodes" category="keys" factory="1"/>)",
          "FAVOURITE name=Rhodes category=keys factory=1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedSettingsFolder::writeRaw (favouritesFile(), document (c.legacy));
        const auto before = ScopedSettingsFolder::readRaw (favouritesFile());
        repairLegacyFavourites (library);
        const auto root = readBack();
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (recordsOf (*root).joinIntoString ("|"), c.expected);
        const auto changed = ScopedSettingsFolder::readRaw (favouritesFile()) != before;
        EXPECT_EQ (changed, c.expected.contains ("bankId=")) << "written only when a record changed";
    }

    // Neither created nor touched when missing or under another root.
    ASSERT_TRUE (favouritesFile().deleteFile());
    repairLegacyFavourites (library);
    EXPECT_FALSE (favouritesFile().exists());
    ScopedSettingsFolder::writeRaw (favouritesFile(), document (R"(<FAVOURITE name="Rhodes" category="Keys" factory="1"/>)", "FAVOURITES"));
    const auto before = ScopedSettingsFolder::readRaw (favouritesFile());
    repairLegacyFavourites (library);
    EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()), before);
}

// The browser's one read at a rebuild tells of each listed preset what isFavouritePreset tells
// after the repair, whatever the file holds: records under any tag, text and nested elements
// among them, a name given twice, a root of another kind, records only a repair gives ids.
TEST (PresetFavourites, TheBrowsersReadAnswersAsEachQueryAfterTheRepair)
{
    ScopedSettingsFolder folder;
    const char* presetC = "33333333-3333-4333-8333-333333333333";
    const char* presetD = "44444444-4444-4444-8444-444444444444";
    const std::vector<PresetListEntry> library {
        preset ("Rhodes", "Keys", true, presetA, bankA),
        preset ("Twin", "Pads", false, presetB, bankB),
        preset ("Twin", "Pads", false, presetC, bankB),
        preset ("Mine", "Lead", false, presetD, bankA),
        preset ("Mine again", "Lead", false, presetD, bankA),
    };

    struct Case
    {
        const char* name;
        juce::String text;
        bool written;  // by the repair
    };
    const Case cases[] = {
        { "records of every tag", document (record (presetA, bankA, "Star") + "text<x><FAVOURITE presetId=\"" + presetB + "\" bankId=\"" + bankB + "\"/></x>"
                                            + record (presetD, bankA)), false },
        { "a name given twice", document ("<F presetId=\"" + juce::String (presetC) + "\" presetId=\"" + presetA + "\" bankId=\"" + bankB + "\"/>"), false },
        { "records a repair gives ids", document (R"(<F name="Rhodes" category="Keys" factory=" yes"/><F name="Twin" category="Pads"/><F name="Mine" category="Lead"/>)"), true },
        { "another root", document (record (presetB, bankB) + R"(<F name="Rhodes" category="Keys" factory="1"/>)", "FAVOURITES"), false },
        { "unreadable", "<PRESET_FAVOURITES>" + record (presetA, bankA), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedSettingsFolder::writeRaw (favouritesFile(), c.text);
        const auto favourites = readRepairedFavouritePresets (library);
        EXPECT_EQ (ScopedSettingsFolder::readRaw (favouritesFile()) != c.text, c.written);

        auto marked = 0;
        const auto all = readFavouritePresets();
        for (const auto& entry : library)
        {
            const auto favourite = isFavouritePreset (entry.presetId, entry.bankId);
            EXPECT_EQ (favourites.contains (entry.presetId, entry.bankId), favourite) << entry.name;
            EXPECT_EQ (all.contains (entry.presetId, entry.bankId), favourite) << entry.name;
            marked += favourite ? 1 : 0;
        }

        EXPECT_EQ (marked > 0, juce::String (c.name) != "unreadable");
    }
}

// The program keeps what it last read or wrote of the file; another program's write shows at
// the next read and counts at the next star, even one that keeps the file's size, time and
// inode (written in place, its time set back).
TEST (PresetFavourites, ReadsAndStarsFollowAnotherProgramsWrite)
{
    ScopedSettingsFolder folder;
    const char* presetC = "33333333-3333-4333-8333-333333333333";
    const std::vector<PresetListEntry> library { preset ("A", "Keys", false, presetA, bankA), preset ("B", "Keys", false, presetB, bankA),
                                                 preset ("C", "Keys", false, presetC, bankA) };
    ASSERT_EQ (setFavouritePreset (presetA, bankA, true), "");
    ASSERT_TRUE (readRepairedFavouritePresets (library).contains (presetA, bankA));

    const auto file = favouritesFile();
    const auto time = file.getLastModificationTime();
    const auto text = ScopedSettingsFolder::readRaw (file).replace (presetA, presetB);
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText (text, false, false, nullptr);
    }
    file.setLastModificationTime (time);

    const auto favourites = readRepairedFavouritePresets (library);
    EXPECT_FALSE (favourites.contains (presetA, bankA));
    EXPECT_TRUE (favourites.contains (presetB, bankA));

    ASSERT_EQ (toggleFavouritePreset (presetC, bankA), "");
    const auto root = readBack();
    ASSERT_NE (root, nullptr);
    const juce::StringArray expected { "FAVOURITE presetId=" + juce::String (presetB) + " bankId=" + bankA,
                                       "FAVOURITE presetId=" + juce::String (presetC) + " bankId=" + bankA };
    EXPECT_EQ (recordsOf (*root), expected);
}

} // namespace
} // namespace zarvo
