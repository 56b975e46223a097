// Every file the program writes, at the largest and most reference-heavy content its writer
// accepts, written through the program's own path, reads back exactly; one step beyond, the
// writer refuses before it writes anything and the earlier file stays byte for byte.
//
// The largest texts: the save sets a name of 64 characters, a bank title of 40 (both of the
// letters the name fields take) and a category of 128; a preset from an archive or a file may
// bring a name, author and bank title of up to 1024 characters and a description of up to
// 65,536 (presets/PresetReader.h); a host's state carries the name, category and author of the
// current preset. The worst character is one above U+FFFF beyond the six-digit code points: JUCE's
// writer makes a ten-byte reference of it, which decodes to four bytes.

#include "standalone/NativeStandaloneFilterApp.h"
#include "standalone/StandaloneSettingsFile.h"

#include "parameters/ParameterTestSupport.h"
#include "parameters/SettingsFiles.h"
#include "presets/BankArchive.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "processor/SubtractiveProcessor.h"
#include "support/ScopedSettingsFolder.h"
#include "ui/visualisation/VisualizationSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace zarvo
{
namespace written_files_read_back
{
using test::presetXml;
using test::ScopedPresetLibrary;

juce::String worst (int characters)
{
    return juce::String::repeatedString (juce::String::charToString (static_cast<juce::juce_wchar> (0x10fffd)), characters);
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// A preset file as an archive or a hand may bring it, its texts raw in the file.
juce::File writePreset (const juce::File& folder, const juce::String& presetId, const juce::String& bankId,
                        const juce::String& texts)
{
    return ScopedPresetLibrary::writeFile (folder, bankId + "/" + presetId + ".xml",
                                           presetXml ("presetId=\"" + presetId + "\" bankId=\"" + bankId
                                                      + "\" productId=\"" + makeInstrumentPresetFormat().pluginIdentifier + "\" " + texts));
}

juce::String attribute (const char* name, const juce::String& value)
{
    return juce::String (name) + "=\"" + value + "\" ";
}

std::optional<PresetListEntry> listed (SubtractiveProcessor& processor, const juce::String& presetId)
{
    for (const auto& entry : processor.getPresetList())
        if (entry.presetId == presetId)
            return entry;
    return std::nullopt;
}

void expectSameTexts (const PresetListEntry& read, const PresetListEntry& expected)
{
    EXPECT_TRUE (read.name == expected.name);
    EXPECT_TRUE (read.category == expected.category);
    EXPECT_TRUE (read.description == expected.description);
    EXPECT_TRUE (read.author == expected.author);
    EXPECT_TRUE (read.bank == expected.bank);
    EXPECT_EQ (read.presetId, expected.presetId);
    EXPECT_EQ (read.bankId, expected.bankId);
}

void expectSameSound (SubtractiveProcessor& read, SubtractiveProcessor& written)
{
    const auto readState = read.copyCombinedState().createXml();
    const auto writtenState = written.copyCombinedState().createXml();
    EXPECT_TRUE (readState->isEquivalentTo (writtenState.get(), false));
}

// A settings file's entries that make it exactly `bytes` long, each line of four-byte
// characters but for the few ASCII ones that make the length come out.
std::vector<MidiLearnEntry> midiLearnEntriesOf (int bytes)
{
    constexpr int rows = 64;                       // the table the processor keeps
    const auto perLine = bytes / rows;
    const auto textBytes = perLine - static_cast<int> (std::string ("127||0|\r\n").size());
    std::vector<MidiLearnEntry> entries;

    for (int row = 0; row < rows; ++row)
    {
        const auto ascii = textBytes % 4 + (row == rows - 1 ? bytes % rows : 0);
        const auto characters = textBytes / 4;
        entries.push_back ({ 127, worst (characters / 2) + juce::String::repeatedString ("a", ascii), false,
                             worst (characters - characters / 2) });
    }

    return entries;
}

struct WrittenFile
{
    const char* what;
    // Writes through the program's own path and checks what reads back.
    std::function<void()> writeLargest;
    // What the file (or the host's state) holds now.
    std::function<juce::MemoryBlock()> bytes;
    // One step beyond, the writer's answer. Null where what the file holds cannot grow beyond
    // what was written: numbers, or texts another row bounds.
    std::function<juce::String()> writeBeyond = nullptr;
    juce::String refusal = {};
};

TEST (WrittenFilesReadBack, LargestContentReadsBackAndOneStepBeyondIsRefusedUpFront)
{
    ScopedPresetLibrary library;
    test::TemporaryFolder out;
    const auto format = makeInstrumentPresetFormat();
    const juce::String bankId = "44444444-4444-4444-8444-444444444444";

    // The sound a host saves: the longest name, category and author a preset carries.
    SubtractiveProcessor stateProcessor;
    const juce::String statePresetId = "33333333-3333-4333-8333-333333333333";

    // The editor's save.
    SubtractiveProcessor saver;
    const auto savedName = juce::String::repeatedString ("Ab_-9", 13).substring (0, maximumPresetNameLength);
    const auto savedBank = juce::String::repeatedString ("Bank_", 8);
    PresetListEntry saved;

    // A bank archive of a preset that came from an archive itself.
    const juce::String archiveBankId = "55555555-5555-4555-8555-555555555555";
    const juce::String archivePresetId = "66666666-6666-4666-8666-666666666666";
    const auto archiveTexts = [] (int descriptionLength)
    {
        return attribute ("name", worst (maximumPresetLabelLength)) + attribute ("category", worst (128))
             + attribute ("author", worst (maximumPresetLabelLength)) + attribute ("bank", worst (maximumPresetLabelLength))
             + attribute ("description", worst (descriptionLength));
    };
    const auto archive = out.folder.getChildFile ("bank.zip");
    PresetListEntry archived;

    const auto largestMidiLearn = midiLearnEntriesOf (static_cast<int> (maximumMidiLearnFileBytes));
    const auto standaloneOptions = [&out]
    {
        auto options = juce::NativeStandaloneFilterApp::makeSettingsOptions();
        options.folderName = out.folder.getFullPathName();
        return options;
    }();
    const auto standaloneFile = standaloneOptions.getDefaultFile();

    const WrittenFile files[] = {
        { "state",
          [&]
          {
              writePreset (library.userFolder(), statePresetId, bankId,
                           attribute ("name", worst (maximumPresetLabelLength)) + attribute ("category", worst (maximumPresetLabelLength))
                               + attribute ("author", worst (maximumPresetLabelLength)));
              ASSERT_EQ (stateProcessor.loadPresetById (statePresetId, bankId), "");
              test::setPlain (stateProcessor, "filterCutoff", 31.0f);

              SubtractiveProcessor restored;
              test::restoreState (restored, test::saveState (stateProcessor));
              const auto written = stateProcessor.currentPreset.get();
              const auto read = restored.currentPreset.get();
              EXPECT_EQ (written.name.length(), maximumPresetLabelLength);
              EXPECT_TRUE (read.name == written.name && read.category == written.category && read.author == written.author);
              EXPECT_EQ (read.presetId, statePresetId);
              expectSameSound (restored, stateProcessor);
          },
          [&] { return test::saveState (stateProcessor); },
          // A preset with a longer name is not listed, so it never becomes the sound's.
          [&]
          {
              const juce::String longerId = "33333333-3333-4333-8333-333333333334";
              writePreset (library.userFolder(), longerId, bankId, attribute ("name", worst (maximumPresetLabelLength + 1)));
              return stateProcessor.loadPresetById (longerId, bankId);
          },
          presetMessages::invalidFormat },

        { "preset saved from the editor",
          [&]
          {
              test::setPlain (saver, "filterCutoff", 23.0f);
              ASSERT_EQ (saver.saveCurrentStateAsUserPreset (savedName, worst (128), false, worst (maximumPresetDescriptionLength),
                                                             savedBank, bankId, {}),
                         userPresetSaved);
              const auto entry = listed (saver, saver.currentPreset.get().presetId);
              ASSERT_TRUE (entry.has_value());
              saved = *entry;

              PresetListEntry expected;
              expected.name = savedName;
              expected.category = worst (128);
              expected.description = worst (maximumPresetDescriptionLength);
              expected.bank = savedBank;
              expected.presetId = saved.presetId;
              expected.bankId = bankId;
              expectSameTexts (saved, expected);

              SubtractiveProcessor loaded;
              EXPECT_EQ (loaded.loadPresetById (saved.presetId, bankId), "");
              expectSameSound (loaded, saver);
          },
          [&] { return contentOf (saved.file); },
          [&]
          {
              return juce::String (saver.saveCurrentStateAsUserPreset (savedName, worst (128), true, worst (maximumPresetDescriptionLength + 1),
                                                                       savedBank, bankId, saved.presetId));
          },
          juce::String (userPresetNotWritten) },

        { "bank archive",
          [&]
          {
              const auto source = writePreset (library.userFolder(), archivePresetId, archiveBankId, archiveTexts (maximumPresetDescriptionLength));
              const auto entry = listed (saver, archivePresetId);
              ASSERT_TRUE (entry.has_value());
              ASSERT_EQ (exportUserPresetsZip ({ *entry }, format, archive, true), "");

              juce::FileInputStream input (archive);
              std::vector<ImportedPreset> imported;
              ASSERT_EQ (validatePresetBackupZip (input, true, "PARAMETERS", format, acceptAnyParameterId, imported), "");
              ASSERT_EQ (imported.size(), 1u);

              ASSERT_TRUE (source.deleteFile());
              ASSERT_EQ (importPresetsIntoLibrary (imported, library.userFolder(), library.factoryFolder(), false,
                                                   writePresetXmlVerified, commitStagedLibrary),
                         "");
              const auto read = listed (saver, archivePresetId);
              ASSERT_TRUE (read.has_value());
              expectSameTexts (*read, *entry);
              archived = *read;
          },
          [&] { return contentOf (archive); },
          // The preset grew beyond the limits after the browser listed it.
          [&]
          {
              writePreset (library.userFolder(), archivePresetId, archiveBankId, archiveTexts (maximumPresetDescriptionLength + 1));
              return exportUserPresetsZip ({ archived }, format, archive, true);
          },
          "Could not read " + worst (maximumPresetLabelLength) },

        // The favourites file is held to its limit by its own tests (PresetFavouritesTest).

        { "MIDI learn",
          [&]
          {
              ASSERT_TRUE (test::writeMidiLearnBindings (largestMidiLearn));
              EXPECT_EQ (getMidiLearnSettingsFile().getSize(), maximumMidiLearnFileBytes);
              EXPECT_TRUE (readMidiLearnSettings() == largestMidiLearn);
          },
          [&] { return contentOf (getMidiLearnSettingsFile()); },
          [&]
          {
              auto longer = largestMidiLearn;
              longer.back().parameterId << "a";
              return juce::String (test::writeMidiLearnBindings (longer) ? "written" : "refused");
          },
          "refused" },

        { "MIDI channel",
          [&]
          {
              ASSERT_TRUE (writeMidiChannelSetting (std::numeric_limits<int>::max()));
              EXPECT_EQ (readMidiChannelSetting(), std::numeric_limits<int>::max());
          },
          [&] { return contentOf (getMidiChannelSettingsFile()); } },

        { "expression input",
          [&]
          {
              const ExpressionInputSettings highest { 4, 96, 96, 15, 15, 127, 7, 3, 4, 96, 96, 15, 15, 127, 3 };
              ASSERT_TRUE (highest.write());
              EXPECT_TRUE (readExpressionInputSettings() == highest);
          },
          [&] { return contentOf (getExpressionInputSettingsFile()); } },

        { "visualisation settings",
          [&]
          {
              const VisualizationSettings highest { 2160, 60, true, 64, true, 60 };
              ASSERT_TRUE (highest.save ("Zarvo Kestan"));
              EXPECT_TRUE (loadVisualizationSettings ("Zarvo Kestan") == highest);
          },
          [&] { return contentOf (visualizationSettingsFile ("Zarvo Kestan")); } },

        // Only its existence is ever looked at.
        { "help-seen marker",
          [&] { ASSERT_TRUE (writeHelpSeenMarker()); },
          [&] { return contentOf (helpSeenMarkerFile()); } },

        // The program keeps the host's state of the largest sound there, as JUCE's holder does.
        { "standalone settings",
          [&]
          {
              const auto state = test::saveState (stateProcessor);
              const auto lastStateFile = "/" + worst (maximumPresetLabelLength) + "/&<>\"'.state";
              {
                  juce::PropertiesFile settings (standaloneFile, standaloneOptions);
                  settings.setValue ("filterState", state.toBase64Encoding());
                  settings.setValue ("lastStateFile", lastStateFile);
                  settings.setValue ("windowX", std::numeric_limits<int>::min());
                  ASSERT_TRUE (settings.save());
              }

              ASSERT_EQ (checkStandaloneSettingsFile (standaloneFile), StandaloneSettingsCheck::readable);
              juce::PropertiesFile settings (standaloneFile, standaloneOptions);
              juce::MemoryBlock read;
              EXPECT_TRUE (read.fromBase64Encoding (settings.getValue ("filterState")));
              EXPECT_TRUE (read == state);
              EXPECT_TRUE (settings.getValue ("lastStateFile") == lastStateFile);
              EXPECT_EQ (settings.getIntValue ("windowX"), std::numeric_limits<int>::min());
          },
          [&] { return contentOf (standaloneFile); } },
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.what);
        file.writeLargest();
        const auto before = file.bytes();
        EXPECT_GT (before.getSize(), 0u);

        if (file.writeBeyond == nullptr)
            continue;

        EXPECT_EQ (file.writeBeyond(), file.refusal);
        EXPECT_TRUE (file.bytes() == before) << "the earlier file changed";
    }
}

} // namespace written_files_read_back
} // namespace zarvo
