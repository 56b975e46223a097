/*
 * Exports user presets to a backup archive or a single file and reads the result back, as raw
 * bytes, as a zip and through the import's own validation. ExportFixture writes preset files to
 * one temporary folder, builds list entries from them and exports to a target in another, so a
 * test can alter the entry and the file independently. An export reports through its returned
 * text, which is empty on success. The refusal test shows the other side: an error text for each
 * cause, with the earlier backup still in place.
 */
#include "presets/BankArchiveTestSupport.h"

#include "presets/PresetReader.h"

namespace zarvo
{
namespace
{
using test::importablePreset;
using test::numberedPresetId;
using test::ScopedPresetLibrary;

// User presets written into a folder of their own, listed as the browser lists them.
struct ExportFixture
{
    PresetListEntry add (const juce::String& text, const juce::String& relativePath = {})
    {
        // Presets without a path of their own get p1.xml, p2.xml and so on, so that they do not
        // overwrite one another.
        const auto path = relativePath.isNotEmpty() ? relativePath : "p" + juce::String (++count) + ".xml";
        const auto file = ScopedPresetLibrary::writeFile (library.folder.getChildFile ("Presets"), path, text);
        PresetListEntry entry;
        entry.name = "unlisted";
        entry.file = file;
        readPresetListEntry (file, entry, false);
        return entry;
    }

    juce::String exportTo (const std::vector<PresetListEntry>& entries, bool asZip = true)
    {
        return exportUserPresetsZip (entries, makeInstrumentPresetFormat(), target, asZip);
    }

    test::TemporaryFolder library;
    test::TemporaryFolder out;
    // Built from out, which therefore has to be declared before it. Tests point it elsewhere
    // between exports.
    juce::File target = out.folder.getChildFile ("backup.zip");
    int count = 0;
};

std::unique_ptr<juce::XmlElement> entryElement (juce::ZipFile& zip, int index)
{
    const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    return juce::parseXML (stream->readEntireStreamAsString());
}

TEST (BankArchiveExport, ArchiveEntriesAndContent)
{
    ExportFixture fixture;
    auto first = fixture.add (importablePreset (numberedPresetId (1), "Pad", test::archiveBankId, "Mine", R"(factory="0" markedForDeletion="0")"));
    auto second = fixture.add (importablePreset (numberedPresetId (2)));
    auto third = fixture.add (importablePreset (numberedPresetId (3)));
    auto oddName = fixture.add (importablePreset (numberedPresetId (4), "Lead #1?"));
    // What the list says wins over the file ("Mine"): the entry may have been renamed since.
    third.name = "Pad";
    // The first file still says "Mine"; with the bank emptied in the list the exported preset has
    // to say "User", as checked below.
    for (auto* entry : { &first, &second, &third, &oddName })
        entry->bank = {};

    // JUCE 7.0.5's builder stores the seconds unhalved in the 5-bit field, so what comes back
    // can be a minute off; the stamp is still the export's and not a fixed date.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2);
    ASSERT_EQ (fixture.exportTo ({ first, second, third, oddName }), "");
    const auto after = juce::Time::getCurrentTime() + juce::RelativeTime::minutes (2);

    juce::ZipFile zip (fixture.target);
    ASSERT_EQ (zip.getNumEntries(), 4);
    // The folder is the category and the file the preset's name. Presets sharing a name get " 2"
    // and " 3" in list order, and characters unfit for a file name are dropped, so "Lead #1?"
    // becomes "Lead 1", while its name attribute stays whole.
    const char* paths[] = { "Pads/Pad.xml", "Pads/Pad 2.xml", "Pads/Pad 3.xml", "Pads/Lead 1.xml" };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (zip.getEntry (i)->filename, paths[i]);
        EXPECT_TRUE (zip.getEntry (i)->fileTime >= before && zip.getEntry (i)->fileTime <= after);
    }

    juce::MemoryBlock archive;
    fixture.target.loadFileAsData (archive);
    const auto reader = test::CraftedArchive::of (archive);
    // ZipFile does not tell how an entry is packed, so the method is read from the central
    // directory record, where it stands 10 bytes in; 8 is deflate.
    EXPECT_EQ (reader.read16 (reader.centralEntry (0) + 10), 8u) << "deflated";

    const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (0));
    const auto text = stream->readEntireStreamAsString();
    // The declaration and the CRLF line ends are gone once the text is parsed, so they are checked
    // on the raw string.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE (text.contains ("\r\n")) << text;

    const auto preset = juce::parseXML (text);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("name"), "Pad");
    EXPECT_EQ (preset->getStringAttribute ("category"), "Pads");
    EXPECT_EQ (preset->getStringAttribute ("bank"), "User");
    EXPECT_EQ (preset->getStringAttribute ("factory"), "0");
    EXPECT_EQ (preset->getStringAttribute ("product"), presetProductName);
    EXPECT_EQ (preset->getStringAttribute ("soundVersion"), "1");
    // Nine significant digits are enough to bring a float back exactly; the float nearest to 0.1
    // is about 0.1000000015, which is written as 0.100000001.
    EXPECT_EQ (preset->getChildElement (0)->getStringAttribute ("value"), "0.100000001");
    EXPECT_EQ (entryElement (zip, 3)->getStringAttribute ("name"), "Lead #1?");

    // What leaves the library comes back in through the import's own checks.
    juce::FileInputStream input (fixture.target);
    std::vector<ImportedPreset> imported;
    EXPECT_EQ (validatePresetBackupZip (input, true, "PARAMETERS", makeInstrumentPresetFormat(), acceptAnyParameterId, imported), "");
    EXPECT_EQ (imported.size(), 4u);
}

// A category may hold a control character (an imported "&#10;", say): the entry path takes "_"
// in its place, since the read-back refuses such a path, and the preset keeps its category.
TEST (BankArchiveExport, ControlCharactersInACategoryLeaveTheEntryPathOnly)
{
    ExportFixture fixture;
    auto entry = fixture.add (importablePreset (numberedPresetId (1), "Pad", test::archiveBankId, "Mine"));
    const auto category = juce::String ("Dark\nPads\t") + juce::String::charToString (0x7f) + juce::String::charToString (0x85) + "End";
    entry.category = category;

    ASSERT_EQ (fixture.exportTo ({ entry }), "");
    juce::ZipFile zip (fixture.target);
    ASSERT_EQ (zip.getNumEntries(), 1);
    // One "_" for each control character: the line feed, then the tab, 0x7f and 0x85 in a row,
    // which give the three underscores before "End".
    EXPECT_EQ (zip.getEntry (0)->filename, "Dark_Pads___End/Pad.xml");

    juce::FileInputStream input (fixture.target);
    std::vector<ImportedPreset> imported;
    ASSERT_EQ (validatePresetBackupZip (input, true, "PARAMETERS", makeInstrumentPresetFormat(), acceptAnyParameterId, imported), "");
    ASSERT_EQ (imported.size(), 1u);
    EXPECT_EQ (imported[0].category, category);
}

TEST (BankArchiveExport, SinglePresetFile)
{
    ExportFixture fixture;
    auto entry = fixture.add (importablePreset (numberedPresetId (1)));
    entry.name = "Renamed";
    // A single-file export takes the first entry and leaves this second one out without an error.
    const auto ignored = fixture.add (importablePreset (numberedPresetId (2)));
    fixture.target = fixture.out.folder.getChildFile ("Renamed.xml");

    ASSERT_EQ (fixture.exportTo ({ entry, ignored }, false), "");
    const auto preset = loadPresetXmlFile (fixture.target);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("name"), "Renamed");
    EXPECT_EQ (preset->getStringAttribute ("presetId"), numberedPresetId (1));

    // A folder stands at the target path, so the file cannot be put there.
    fixture.target = fixture.out.folder;
    EXPECT_EQ (fixture.exportTo ({ entry }, false), "Could not export preset.");
}

// Every refusal leaves the old backup as it was and no temporary file beside it.
TEST (BankArchiveExport, RefusalsKeepTheOldBackup)
{
    ExportFixture fixture;
    // Several entries below are copies of this one, altered in the point that should be refused.
    const auto good = fixture.add (importablePreset (numberedPresetId (1)));
    auto factory = good;
    factory.factory = true;
    auto unnamed = good;
    unnamed.name = "";
    auto badCategory = good;
    badCategory.category = "Pads/Old";
    auto missing = good;
    missing.file = fixture.library.folder.getChildFile ("gone.xml");
    auto oversized = good;
    oversized.name = "Big";
    // The description by itself is 2 MiB, so the whole file is larger than that.
    oversized.file = ScopedPresetLibrary::writeFile (fixture.library.folder, "big.xml",
                                                     importablePreset (numberedPresetId (2), "Big", test::archiveBankId, "Mine",
                                                                       "description=\"" + juce::String::repeatedString ("a", 2097152) + "\""));
    // Listed with valid ids first and overwritten afterwards: the entry looks fine, and the export
    // has to find the upper-case ids when it reads the file again.
    auto badIds = fixture.add (importablePreset (numberedPresetId (3)));
    ScopedPresetLibrary::writeFile (badIds.file.getParentDirectory(), badIds.file.getFileName(),
                                    importablePreset (numberedPresetId (3).toUpperCase()));
    const auto otherInstrument = fixture.add (test::presetXml ("name=\"Other\" category=\"Pads\" productId=\"com.example.other\""));
    // A float ends near 3.4e38, so 1e39 is a well-formed number with no finite float value.
    const auto beyondFloat = fixture.add (importablePreset (numberedPresetId (4), "Loud", test::archiveBankId, "Mine", {},
                                                            R"(<PARAM id="filterCutoff" value="1e39"/>)"));
    // A valid preset by itself. Next to good it makes an archive of two banks, which is found when
    // the finished archive is verified, before it takes the place of the old backup.
    const auto otherBank = fixture.add (importablePreset (numberedPresetId (5), "Other", test::otherArchiveBankId));

    const struct
    {
        const char* what;
        std::vector<PresetListEntry> entries;
        juce::String error;
    } cases[] = {
        { "factory entry", { good, factory }, "Only saved user presets can be exported." },
        { "no name", { unnamed }, "Only saved user presets can be exported." },
        { "unsafe category", { badCategory }, "Only saved user presets can be exported." },
        { "missing file", { missing }, "Could not read Pad" },
        { "oversized file", { oversized }, "Could not read Big" },
        { "upper-case ids", { badIds }, "Invalid preset identity." },
        { "other instrument", { otherInstrument }, "This preset belongs to a different instrument." },
        { "value beyond float", { beyondFloat }, "Invalid preset values." },
        { "nothing", {}, "There are no saved user presets to export." },
        { "two banks", { good, otherBank }, "Backup verification failed. Existing file was not replaced." },
    };

    // Plain text and no archive, so any write to the target would show.
    ScopedPresetLibrary::writeFile (fixture.out.folder, "backup.zip", "old backup");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (fixture.exportTo (c.entries), c.error);
        EXPECT_EQ (test::ScopedSettingsFolder::readRaw (fixture.target), "old backup");
        EXPECT_EQ (test::childNames (fixture.out.folder), juce::StringArray ("backup.zip"));
    }

    // The export does not create missing folders; the listing afterwards would show one.
    fixture.target = fixture.out.folder.getChildFile ("missing folder/backup.zip");
    EXPECT_EQ (fixture.exportTo ({ good }), "Could not write preset backup.");
    EXPECT_EQ (test::childNames (fixture.out.folder), juce::StringArray ("backup.zip"));
}

} // namespace
} // namespace zarvo
