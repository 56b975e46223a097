#include "presets/BankArchiveTestSupport.h"

#include "parameters/SettingsFiles.h"
#include "presets/FileReplacement.h"
#include "presets/LibraryLock.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetWriter.h"
#include "presets/StreamedFileReplacement.h"
#include "support/ScopedFileWriteLimit.h"

#include <functional>

namespace zarvo
{
namespace
{
using test::ScopedSettingsFolder;

// Readable as a favourites file too, so that it is the file a write would replace.
const juce::String oldBytes = R"(<?xml version="1.0"?><PRESET_FAVOURITES><FAVOURITE presetId="a" bankId="b"/></PRESET_FAVOURITES>)";

TEST (FileReplacement, OutcomesAndTheTargetOnFailure)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("file.txt");
    const auto writeNew = [] (juce::OutputStream& out) { return out.writeText ("new", false, false, nullptr); };

    const struct
    {
        const char* what;
        FileContentWriter write;
        WrittenFileCheck check;
        FileReplaceResult result;
    } cases[] = {
        { "written and checked", writeNew, [] (const juce::File& written) { return written.loadFileAsString() == "new"; }, FileReplaceResult::replaced },
        { "writer gives up", [] (juce::OutputStream& out) { out.writeText ("half", false, false, nullptr); return false; }, {},
          FileReplaceResult::notWritten },
        { "check refuses", writeNew, [] (const juce::File&) { return false; }, FileReplaceResult::notVerified },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (target.replaceWithText (oldBytes));
        EXPECT_EQ (replaceFileVerified (target, c.write, c.check), c.result);
        EXPECT_EQ (target.loadFileAsString(), c.result == FileReplaceResult::replaced ? "new" : oldBytes);
        EXPECT_EQ (test::childNames (temp.folder), juce::StringArray ("file.txt")) << "no temporary file left";
    }

    // Nothing is written in place of a folder, nor into a folder that is not there.
    ASSERT_TRUE (temp.folder.getChildFile ("folder.txt").createDirectory().wasOk());
    EXPECT_EQ (replaceFileVerified (temp.folder.getChildFile ("folder.txt"), writeNew), FileReplaceResult::notWritten);
    EXPECT_TRUE (temp.folder.getChildFile ("folder.txt").isDirectory());
    EXPECT_EQ (replaceFileVerified (temp.folder.getChildFile ("missing/file.txt"), writeNew), FileReplaceResult::notWritten);
    EXPECT_FALSE (temp.folder.getChildFile ("missing").exists());
}

// The temporary beside a file is short and hidden whatever the file is called, so a file of
// the longest name the file system takes is replaced by every writer; and it, like the ones
// earlier versions left, is known for what it is.
TEST (FileReplacement, TemporariesFitBesideTheLongestNameAndAreKnownAsSuch)
{
    test::TemporaryFolder temp;
    const auto longest = temp.folder.getChildFile (juce::String::repeatedString ("n", 251) + ".xml");
    const auto temporary = makeTemporaryFileBeside (longest);
    EXPECT_EQ (temporary.getParentDirectory(), temp.folder);
    EXPECT_TRUE (temporary.getFileName().startsWithChar ('.'));
    EXPECT_LE (temporary.getFileName().length(), 32);
    EXPECT_NE (temporary, makeTemporaryFileBeside (longest));

    // The library's own, which only an exclusive holder of the library lock gives.
    const auto libraryTemporary = [&longest]
    {
        const test::TemporaryFolder library;
        const ScopedLibraryLock lock (library.folder.getChildFile ("Presets"));
        return lock.isExclusive() ? makeTemporaryFileBeside (longest) : juce::File();
    }();
    EXPECT_EQ (libraryTemporary.getParentDirectory(), temp.folder);
    EXPECT_LE (libraryTemporary.getFileName().length(), 36);

    const struct
    {
        juce::String name;
        bool temporary, library;
    } names[] = {
        { temporary.getFileName(), true, false },
        { libraryTemporary.getFileName(), true, true },
        { ".zarvo-0123456789abcdef.tmp", true, false },
        { ".zarvo-library-0123456789abcdef.tmp", true, true },
        // An earlier version's: the target's name, "_temp" and its number, then ".xml".
        { ".a1b2c3d4-0000-4000-8000-000000000001_temp1f2e3d4c.xml", true, false },
        { ".Warm Pad_temp0.xml", true, false },
        { ".Warm Pad_temp1f2e3d4c2.xml", true, false },
        { "Warm Pad.xml", false, false },
        { ".Warm Pad.xml", false, false },
        { ".Warm Pad_temp.xml", false, false },
        { ".Warm Pad_tempo.xml", false, false },
        { "Warm Pad_temp1f.xml", false, false },
        { ".Warm Pad_temp1f.XML", false, false },
        { ".zarvo-0123456789abcde.tmp", false, false },
        { ".zarvo-0123456789abcdeg.tmp", false, false },
        { "zarvo-0123456789abcdef.tmp", false, false },
        { ".zarvo-library-0123456789abcde.tmp", false, false },
        { ".zarvo-library0123456789abcdef.tmp", false, false },
        { "zarvo-library-0123456789abcdef.tmp", false, false },
    };

    for (const auto& n : names)
    {
        EXPECT_EQ (isOwnTemporaryFileName (n.name.toStdString()), n.temporary) << n.name;
        EXPECT_EQ (isLibraryTemporaryFileName (n.name.toStdString()), n.library) << n.name;
    }

    // JUCE's own replacement cannot write it: its temporary's name would be too long.
    ASSERT_TRUE (juce::FileOutputStream (longest).writeText (oldBytes, false, false, nullptr));
    const auto writeNew = [] (juce::OutputStream& out) { return out.writeText ("new", false, false, nullptr); };
    EXPECT_EQ (replaceFileVerified (longest, writeNew), FileReplaceResult::replaced);
    EXPECT_EQ (longest.loadFileAsString(), "new");

    {
        StreamedFileReplacement replacement (longest);
        auto stream = replacement.createStream (256);
        ASSERT_NE (stream, nullptr);
        stream->writeText ("streamed", false, false, nullptr);
        stream.reset();
        EXPECT_EQ (replacement.install(), FileReplaceResult::replaced);
    }
    EXPECT_EQ (longest.loadFileAsString(), "streamed");
    EXPECT_EQ (test::childNames (temp.folder), juce::StringArray (longest.getFileName()));
}

// A disk that fills up part way through: every writer of a file the user keeps must notice the
// short write and leave the earlier file byte for byte, with nothing beside it; once there is
// room again the same call succeeds.
TEST (FileReplacement, EveryWriterKeepsTheEarlierFileOnAFullDisk)
{
    ScopedSettingsFolder settings;
    test::TemporaryFolder temp;
    const auto exportSource = test::ScopedPresetLibrary::writeFile (temp.folder, "library/p.xml",
                                                                    test::importablePreset (test::numberedPresetId (1)));
    PresetListEntry entry;
    ASSERT_TRUE (readPresetListEntry (exportSource, entry, false));
    auto preset = juce::parseXML (exportSource);
    const auto copySource = temp.folder.getChildFile ("library/copy source.zip");
    ASSERT_TRUE (copySource.replaceWithText (juce::String::repeatedString ("archive bytes ", 100)));

    std::vector<MidiLearnEntry> learned;
    for (int cc = 0; cc < 20; ++cc)
        learned.push_back ({ cc, "filterCutoff", true, {} });

    const struct
    {
        const char* what;
        juce::File target;
        std::function<bool()> write;
    } cases[] = {
        { "settings file", getMidiLearnSettingsFile(), [&] { return test::writeMidiLearnBindings (learned); } },
        { "favourites", favouritesFile(), [] { return setFavouritePreset (test::numberedPresetId (1), test::archiveBankId, true).isEmpty(); } },
        { "preset", temp.folder.getChildFile ("out/preset.xml"), [&] { return writePresetXmlVerified (temp.folder.getChildFile ("out/preset.xml"), *preset); } },
        { "bank archive", temp.folder.getChildFile ("out/backup.zip"),
          [&] { return exportUserPresetsZip ({ entry }, makeInstrumentPresetFormat(), temp.folder.getChildFile ("out/backup.zip"), true).isEmpty(); } },
        { "copy of an export", temp.folder.getChildFile ("out/chosen.zip"),
          [&] { return replaceFileWithCopyOf (copySource, temp.folder.getChildFile ("out/chosen.zip")) == FileReplaceResult::replaced; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsFolder::writeRaw (c.target, oldBytes);
        const auto folderBefore = test::childNames (c.target.getParentDirectory());

        {
            const test::ScopedFileWriteLimit fullDisk (oldBytes.length() - 1);
            EXPECT_FALSE (c.write());
        }

        EXPECT_EQ (ScopedSettingsFolder::readRaw (c.target), oldBytes);
        EXPECT_EQ (test::childNames (c.target.getParentDirectory()), folderBefore);

        EXPECT_TRUE (c.write());
        EXPECT_NE (ScopedSettingsFolder::readRaw (c.target), oldBytes);
    }
}

} // namespace
} // namespace zarvo
