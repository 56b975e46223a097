// Every reader of a file or a state from outside, fed what a hostile or broken file holds:
// nesting far deeper than any format, more distinct names than the parser can pool in linear
// time, a value whose character references the parser copies in square time, and a byte more
// than the reader's limit. Each one refuses it or reads it at once, never
// crashes, and leaves the file as it was.

#include "parameters/SettingsFiles.h"
#include "presets/BankArchive.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetReader.h"
#include "presets/XmlTextGuard.h"
#include "processor/SubtractiveProcessor.h"
#include "support/ReaderTime.h"
#include "support/ScopedSettingsFolder.h"
#include "ui/visualisation/VisualizationSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zarvo
{
namespace hostile_file_readers
{
using test::hostileReadBoundMilliseconds;
using test::ScopedSettingsFolder;
using test::threadMilliseconds;

std::string deepNesting()
{
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "<a>";
    for (int i = 0; i < 40000; ++i)
        text += "</a>";
    return text;
}

// Up to `bytes` long: a root with as many distinct attribute names as fit, over one parameter.
std::string manyAttributeNames (std::size_t bytes)
{
    const std::string tail = "><PARAM id=\"unknownParameter\" value=\"1\"/></PARAMETERS>";
    std::string text = "<PARAMETERS";
    for (int i = 0; text.size() + tail.size() + 16 < bytes; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    return text + tail;
}

// Up to `bytes` long: empty children, each with an element name of its own.
std::string manyElementNames (std::size_t bytes)
{
    const std::string tail = "</PARAMETERS>";
    std::string text = "<PARAMETERS>";
    for (int i = 0; text.size() + tail.size() + 16 < bytes; ++i)
        text += "<T" + std::to_string (i) + "/>";
    return text + tail;
}

// Up to `bytes` long: one kept attribute whose value is nothing but character references.
std::string referenceValue (std::size_t bytes)
{
    const std::string head = "<PARAMETERS currentPresetId=\"";
    const std::string tail = "\"><PARAM id=\"unknownParameter\" value=\"1\"/></PARAMETERS>";
    std::string text = head;
    while (text.size() + tail.size() + 16 < bytes)
        text += "&amp;";
    return text + tail;
}

// A well-formed document exactly `bytes` long.
std::string oversize (std::size_t bytes)
{
    const std::string head = "<PARAMETERS><PARAM id=\"filterCutoff\" value=\"1\"/>";
    const std::string tail = "</PARAMETERS>";
    return head + std::string (bytes - head.size() - tail.size(), ' ') + tail;
}

// A host's state block in JUCE's binary XML wrapper around the text.
juce::MemoryBlock stateBlockOf (const std::string& text)
{
    juce::MemoryBlock state;
    juce::MemoryOutputStream out (state, false);
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt (static_cast<int> (text.size()) + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return state;
}

struct Reader
{
    const char* name;
    std::function<juce::File()> file;
    std::size_t limit;
    std::function<void (const std::string&)> read;  // hands the reader the file (or the state) written
};

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

TEST (HostileFileReaders, EveryReaderRefusesOrReadsAtOnceAndOverwritesNothing)
{
    ScopedSettingsFolder folder;
    SubtractiveProcessor processor;
    juce::MemoryBlock ownState;
    processor.getStateInformation (ownState);

    const auto presetFile = folder.getRoot().getChildFile ("hostile.xml");
    const auto visualisationName = processor.getName();

    const Reader readers[] = {
        { "favourites", favouritesFile, 1024 * 1024,
          [] (const std::string&)
          {
              EXPECT_FALSE (isFavouritePreset ("11111111-1111-4111-8111-111111111111", "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa"));
              repairLegacyFavourites ({});
          } },
        { "MIDI channel", getMidiChannelSettingsFile, static_cast<std::size_t> (maximumSettingsFileBytes),
          [] (const std::string&) { readMidiChannelSetting(); } },
        { "expression input", getExpressionInputSettingsFile, static_cast<std::size_t> (maximumSettingsFileBytes),
          [] (const std::string&) { readExpressionInputSettings(); } },
        { "MIDI learn", getMidiLearnSettingsFile, static_cast<std::size_t> (maximumMidiLearnFileBytes),
          [] (const std::string&) { readMidiLearnSettings(); } },
        { "visualisation settings", [visualisationName] { return visualizationSettingsFile (visualisationName); },
          static_cast<std::size_t> (maximumSettingsFileBytes),
          [visualisationName] (const std::string&) { loadVisualizationSettings (visualisationName); } },
        { "preset", [presetFile] { return presetFile; }, static_cast<std::size_t> (maximumPresetFileBytes),
          [presetFile] (const std::string& text)
          {
              const auto preset = loadPresetXmlFile (presetFile);
              // Read only when it is a preset: then without the names no reader looks at.
              if (preset != nullptr)
              {
                  EXPECT_LE (preset->getNumAttributes(), 1) << text.size();
              }
          } },
        // A host's state arrives in memory: the processor applies it, or ignores it whole.
        { "state", nullptr, maximumXmlTextBytes,
          [&processor, &ownState] (const std::string& text)
          {
              const auto state = stateBlockOf (text);
              processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

              juce::MemoryBlock after;
              processor.getStateInformation (after);
              EXPECT_TRUE (after == ownState) << "no known parameter in any of these";
          } },
    };

    for (const auto& reader : readers)
    {
        const auto namesBytes = std::min<std::size_t> (reader.limit, 3800000);
        const struct
        {
            const char* what;
            std::string bytes;
        } inputs[] = {
            { "deep nesting", deepNesting() },
            { "many attribute names", manyAttributeNames (namesBytes) },
            { "many element names", manyElementNames (namesBytes) },
            { "a value of references", referenceValue (namesBytes) },
            { "one byte over the limit", oversize (reader.limit + 1) },
        };

        for (const auto& input : inputs)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + input.what);
            const auto file = reader.file != nullptr ? reader.file() : juce::File();

            if (file != juce::File())
                writeBytes (file, input.bytes);

            const auto start = threadMilliseconds();
            reader.read (input.bytes);
            EXPECT_LT (threadMilliseconds() - start, hostileReadBoundMilliseconds);

            if (file != juce::File())
            {
                juce::MemoryBlock after;
                ASSERT_TRUE (file.loadFileAsData (after));
                EXPECT_TRUE (after == juce::MemoryBlock (input.bytes.data(), input.bytes.size())) << "the file was changed";
                EXPECT_TRUE (file.deleteFile());
            }
        }
    }
}

// A file of a byte-order mark alone, or of its first bytes, as an editor that saved an empty
// text leaves it: JUCE's conversion reads a byte past such data, so each reader handles it
// first and finds nothing in it. The sanitizer build catches a read past the bytes.
TEST (HostileFileReaders, AByteOrderMarkAloneOrCutShortHoldsNothing)
{
    ScopedSettingsFolder folder;
    const auto presetFile = folder.getRoot().getChildFile ("mark.xml");
    const juce::String presetId = "11111111-1111-4111-8111-111111111111";
    const juce::String bankId = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";

    for (const std::string mark : { "\xef\xbb\xbf", "\xef\xbb", "\xef" })
    {
        SCOPED_TRACE (mark.size());

        for (const auto& file : { getMidiChannelSettingsFile(), getExpressionInputSettingsFile(), getMidiLearnSettingsFile(),
                                  visualizationSettingsFile ("Zarvo Kestan"), favouritesFile(), presetFile })
            writeBytes (file, mark);

        // The settings files are read while the processor is built.
        SubtractiveProcessor processor;
        EXPECT_FALSE (readMidiChannelSetting().has_value());
        EXPECT_EQ (readExpressionInputSettings(), ExpressionInputSettings {});
        EXPECT_TRUE (readMidiLearnSettings().empty());
        EXPECT_EQ (processor.findMidiLearnMapping ("filterCutoff"), nullptr);
        EXPECT_EQ (loadVisualizationSettings ("Zarvo Kestan"), VisualizationSettings {});
        EXPECT_FALSE (isFavouritePreset (presetId, bankId));
        EXPECT_EQ (loadPresetXmlFile (presetFile), nullptr);

        // A preset file chosen for import, and the same bytes as an archive's entry.
        const auto format = processor.getPresetFormat();
        std::vector<ImportedPreset> imported;
        juce::MemoryInputStream single (mark.data(), mark.size(), false);
        EXPECT_NE (validatePresetBackupZip (single, false, "PARAMETERS", format, acceptAnyParameterId, imported), "");
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (mark.data(), mark.size(), true), 6, "Pads/mark.xml", juce::Time::getCurrentTime());
        juce::MemoryBlock archive;
        {
            juce::MemoryOutputStream archiveOut (archive, false);
            ASSERT_TRUE (builder.writeToStream (archiveOut, nullptr));
        }
        juce::MemoryInputStream zip (archive, false);
        EXPECT_NE (validatePresetBackupZip (zip, true, "PARAMETERS", format, acceptAnyParameterId, imported), "");
        EXPECT_TRUE (imported.empty());

        // A host's state holding the mark as its text.
        juce::MemoryBlock before;
        processor.getStateInformation (before);
        const auto state = stateBlockOf (mark);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_TRUE (after == before);
    }
}

} // namespace hostile_file_readers
} // namespace zarvo
