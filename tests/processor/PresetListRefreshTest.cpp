// What each of the user's preset actions costs the processor's list: the files it touched are
// parsed again, the rest of the library is not.

#include "processor/SubtractiveProcessor.h"

#include "presets/BankArchiveTestSupport.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetScanClockTestSupport.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "support/ForkedChild.h"
#include "support/Polling.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo
{
namespace
{
namespace presetListRefreshTest
{
using test::presetXml;
using test::ScopedPresetLibrary;
using test::ScopedSettledScanClock;

constexpr const char* bankId = "44444444-4444-4444-8444-444444444444";
constexpr const char* otherBankId = "55555555-5555-4555-8555-555555555555";
constexpr const char* classicsBankId = "77777777-7777-4777-8777-777777777777";
constexpr const char* newBankId = "88888888-8888-4888-8888-888888888888";

TEST (PresetListRefresh, EachActionParsesOnlyTheFileItTouched)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;

    for (int i = 0; i < 30; ++i)
        ScopedPresetLibrary::writeFile (library.userFolder(), "bank/p" + juce::String (i) + ".xml",
                                        presetXml ("name=\"P" + juce::String (i) + "\" category=\"Pads\""));

    auto processor = std::make_unique<SubtractiveProcessor>();
    ASSERT_EQ (processor->getPresetList().size(), 30u);

    const auto format = processor->getPresetFormat();
    const auto current = [&processor] { return processor->currentPreset.get(); };

    const struct
    {
        const char* action;
        std::function<bool()> run;
        std::uint64_t parsed;  // a rename reads its file back; a save takes what its write read back
        std::size_t listed;
    } actions[] = {
        { "save", [&] { return processor->saveCurrentStateAsUserPreset ("Saved", "Pads", false, "", "Mine", bankId, "") == userPresetSaved; }, 1, 31 },
        { "rename", [&] { PresetListEntry renamed;
                          return updateUserPreset (library.userFolder(), format, current().presetId, bankId, "Renamed", "Leads", renamed); }, 2, 31 },
        { "favourite", [&] { return setFavouritePreset (current().presetId, bankId, true).isEmpty(); }, 0, 31 },
        { "delete", [&] { return findPresetEntry (library.userFolder(), current().presetId, bankId).file.deleteFile(); }, 0, 30 },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.action);
        const auto reads = presetListEntryReadCount();
        ASSERT_TRUE (action.run());
        const auto list = processor->getPresetList();
        EXPECT_EQ (presetListEntryReadCount() - reads, action.parsed);
        EXPECT_EQ (list.size(), action.listed);
    }

    const auto list = processor->getPresetList();
    EXPECT_TRUE (std::none_of (list.begin(), list.end(), [] (const PresetListEntry& entry) { return entry.name == "Saved" || entry.name == "Renamed"; }));
}

juce::String namesOf (const std::vector<PresetListEntry>& list)
{
    juce::StringArray names;
    for (const auto& entry : list)
        names.add (entry.name + "@" + entry.file.getFileName());
    return names.joinIntoString (", ");
}

juce::String sortedNamesOf (const std::vector<PresetListEntry>& list)
{
    juce::StringArray names;
    for (const auto& entry : list)
        names.add (entry.name);
    names.sort (false);
    return names.joinIntoString ("|");
}

std::vector<ImportedPreset> importedBank (int count)
{
    std::vector<ImportedPreset> presets;
    for (int i = 0; i < count; ++i)
    {
        const auto name = "Imported " + juce::String (i).paddedLeft ('0', 2);
        presets.push_back ({ name, "Pads", juce::parseXML (test::importablePreset (test::numberedPresetId (i), name, newBankId, "New")) });
    }
    return presets;
}

// Another program imports a bank, which copies the whole library anew, while this one's list
// shows the library as it was. A save here, with the list's reader still at its first parse,
// lists the saved preset beside the presets listed before, and the current preset is found
// in the list (the card shows it saved, not "UNSAVED"); the imported presets join once the
// reader has read them, before they settle.
TEST (PresetListRefresh, ASaveAfterAnotherProgramsImportIsListedAndShownSavedAtOnce)
{
    ScopedPresetLibrary library;
    ScopedPresetLibrary::writeFile (library.userFolder(), "bank/old.xml", presetXml ("name=\"Old\" category=\"Pads\""));
    auto processor = std::make_unique<SubtractiveProcessor>();
    ASSERT_EQ (sortedNamesOf (processor->getPresetList()), "Old");
    // Whatever a refresh finds to read goes to the reader, as a large import's files do.
    processor->presetListCache.inlineReadBytes = 0;

    // A program of its own, with its own records of the library.
    test::ForkedChild other ([&library]() -> int
    {
        const auto presets = importedBank (12);
        return importPresetsIntoLibrary (presets, library.userFolder(), library.factoryFolder(), false, writePresetXmlVerified,
                                         commitStagedLibrary)
                       .isEmpty()
                   ? 0
                   : 1;
    });
    ASSERT_EQ (other.wait(), 0);

    std::optional<ScopedPresetReaderPause> readerHeld (std::in_place);
    auto& reader = processor->presetListCache.reader;
    const auto readThroughs = reader.readThroughs();

    // The first preset of a bank, in a folder of its own, and a second beside it, which the save
    // lists as it read it back.
    for (const auto* name : { "Mine", "Mine 2" })
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (processor->saveCurrentStateAsUserPreset (name, "Pads", false, "", "Mine", bankId, ""), userPresetSaved);

        for (const auto& list : { processor->getPresetListAfterSave(), processor->getPresetListWithoutWaiting() })
        {
            EXPECT_EQ (sortedNamesOf (list), juce::String (name) == "Mine" ? "Mine|Old" : "Mine|Mine 2|Old");
            EXPECT_TRUE (std::any_of (list.begin(), list.end(), [&processor] (const PresetListEntry& entry)
                                      { return processor->isCurrentPreset (entry); }));
        }
    }

    EXPECT_TRUE (reader.isReading());
    readerHeld.reset();
    ASSERT_TRUE (test::pollUntil ([&] { return reader.readThroughs() != readThroughs; }, std::chrono::seconds (60)));
    const auto list = processor->getPresetListWithoutWaiting();
    EXPECT_EQ (list.size(), 15u);
    EXPECT_TRUE (sortedNamesOf (list).startsWith ("Imported 00|")) << sortedNamesOf (list);
    EXPECT_TRUE (sortedNamesOf (list).endsWith ("|Imported 11|Mine|Mine 2|Old")) << sortedNamesOf (list);
}

// The importing program lists what it imported when its toast says so, the presets it had
// beside them, while its reader has not read the rest of the library copied anew.
TEST (PresetListRefresh, TheImportingProgramListsItsImportWithItsToast)
{
    test::TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    test::EditorRig rig;
    const auto userFolder = rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets");

    for (int i = 0; i < 10; ++i)
        ScopedPresetLibrary::writeFile (userFolder, "bank/p" + juce::String (i) + ".xml",
                                        presetXml ("name=\"P" + juce::String (i) + "\" category=\"Pads\""));

    auto& editor = rig.open();
    auto& processor = *rig.processor;
    editor.presetDialogRunner = [] (const PresetDialog&, PresetDialogAnswer answer) { answer (1, {}, {}); };
    ASSERT_EQ (processor.getPresetList().size(), 10u);
    processor.presetListCache.inlineReadBytes = 0;

    std::vector<std::pair<juce::String, juce::String>> entries;
    for (int i = 0; i < 12; ++i)
        entries.emplace_back ("Pads/" + juce::String (i) + ".xml",
                              test::importablePreset (test::numberedPresetId (i), "Imported " + juce::String (i).paddedLeft ('0', 2), newBankId, "New"));
    const test::CraftedArchive bytes (entries);
    const auto archive = factory.folder.getSiblingFile ("bank.zip");
    archive.replaceWithData (bytes.bytes.getData(), bytes.bytes.getSize());

    const ScopedPresetReaderPause readerHeld;
    editor.importChosenPresetFile (juce::URL (archive));
    archive.deleteFile();
    ASSERT_TRUE (editor.activeToast != nullptr && editor.activeToast->getTitle() == "Imported");

    // The browser shows the imported bank, chosen by the import.
    EXPECT_EQ (sortedNamesOf (editor.listedPresets), sortedNamesOf (lookUpPresetFolder (userFolder, false, { {}, newBankId, {} })));
    EXPECT_EQ (editor.listedPresets.size(), 12u);
    EXPECT_EQ (processor.getPresetListWithoutWaiting().size(), 22u);

    rig.close();
    setFactoryPresetFolderOverride (std::nullopt);
}

// The list keys on the folder index's judgement alone: a change that leaves path, size and
// modification time to the millisecond as they were is listed as a list built from scratch
// lists it.
TEST (PresetListRefresh, ListFollowsChangesThatKeepPathSizeAndTime)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    const auto file = ScopedPresetLibrary::writeFile (library.userFolder(), "a.xml", presetXml ("name=\"Alpha\""));
    ScopedPresetLibrary::writeFile (library.userFolder(), "b.xml", presetXml ("name=\"Beta\""));
    auto processor = std::make_unique<SubtractiveProcessor>();
    ASSERT_EQ (namesOf (processor->getPresetList()), namesOf (scanPresetFolder (library.userFolder(), false)));

    const struct
    {
        const char* change;
        std::function<void()> make;
        const char* name;
    } changes[] = {
        { "rewritten in place, its time set back", [&] { test::rewritePresetInPlace (file, presetXml ("name=\"Omega\"")); }, "Omega" },
        { "renamed into place with its old time", [&]
          {
              const auto replacement = ScopedPresetLibrary::writeFile (library.userFolder(), "a.new", presetXml ("name=\"Gamma\""));
              ASSERT_TRUE (replacement.setLastModificationTime (file.getLastModificationTime()));
              ASSERT_TRUE (replacement.moveFileTo (file));
          }, "Gamma" },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.change);
        const auto size = file.getSize();
        const auto time = file.getLastModificationTime();
        change.make();
        ASSERT_EQ (file.getSize(), size);
        ASSERT_EQ (file.getLastModificationTime(), time);

        const auto listed = namesOf (processor->getPresetList());
        EXPECT_TRUE (listed.contains (juce::String (change.name) + "@a.xml")) << listed;
        forgetPresetFolderScans();
        EXPECT_EQ (listed, namesOf (scanPresetFolder (library.userFolder(), false)));
    }
}

// The browser's rebuild right after a save lists the walks the save made under the library lock,
// brought up to date with the written file: the list a new walk would give. It takes the saved
// file as the save read it back and parses nothing, unless the file changed since the save's
// walk. Any other read walks the library itself and sees what changed after the save.
TEST (PresetListRefresh, TheListAfterASaveIsTheListFromScratch)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    const auto bank = library.userFolder().getChildFile (bankId);

    for (int i = 0; i < 12; ++i)
    {
        const auto id = "aaaaaaaa-aaaa-4aaa-8aaa-" + juce::String::toHexString (0x100000000000LL + i);
        ScopedPresetLibrary::writeFile (bank, id + ".xml", presetXml ("name=\"P" + juce::String (i) + "\" presetId=\"" + id
                                                                      + "\" bankId=\"" + bankId + "\" bank=\"Mine\""));
    }

    for (const auto* other : { "other1/x.xml", "other2/x.xml", "other3/x.xml" })
        ScopedPresetLibrary::writeFile (library.userFolder(), other, presetXml ("name=\"Other\""));

    auto processor = std::make_unique<SubtractiveProcessor>();
    ASSERT_EQ (processor->getPresetList().size(), 15u);
    const auto fromScratch = [&library]
    {
        forgetPresetFolderScans();
        return namesOf (scanPresetFolder (library.userFolder(), false));
    };

    for (const auto overwrite : { false, true })
    {
        SCOPED_TRACE (overwrite ? "overwrite" : "new preset");
        const auto presetId = overwrite ? processor->currentPreset.get().presetId : juce::String();
        ASSERT_EQ (processor->saveCurrentStateAsUserPreset (overwrite ? "Again" : "Saved", "Pads", overwrite, "", "Mine", bankId, presetId),
                   userPresetSaved);
        const auto reads = presetListEntryReadCount();
        const auto listed = namesOf (processor->getPresetListAfterSave());
        EXPECT_EQ (presetListEntryReadCount() - reads, 0u) << "the saved file is listed as the save read it back";
        EXPECT_TRUE (listed.contains (overwrite ? "Again@" : "Saved@")) << listed;
        EXPECT_EQ (listed, fromScratch());
    }

    // The saved file rewritten by another program between the save's walk and the list, its
    // size and modification time kept: read again, never taken from the save.
    {
        ASSERT_EQ (processor->saveCurrentStateAsUserPreset ("Fourth", "Pads", false, "", "Mine", bankId, ""), userPresetSaved);
        const auto saved = library.userFolder().getChildFile (presetFileFor (bankId, processor->currentPreset.get().presetId));
        auto text = saved.loadFileAsString();
        ASSERT_TRUE (text.contains ("name=\"Fourth\""));
        test::rewritePresetInPlace (saved, text.replace ("name=\"Fourth\"", "name=\"Fifth\""));
        const auto reads = presetListEntryReadCount();
        const auto listed = namesOf (processor->getPresetListAfterSave());
        EXPECT_EQ (presetListEntryReadCount() - reads, 1u);
        EXPECT_TRUE (listed.contains ("Fifth@")) << listed;
        EXPECT_EQ (listed, fromScratch());
    }

    // Changed behind the program's back after a save: the next read is no rebuild after a save.
    ASSERT_EQ (processor->saveCurrentStateAsUserPreset ("Third", "Pads", false, "", "Mine", bankId, ""), userPresetSaved);
    ScopedPresetLibrary::writeFile (bank, "outside.xml", presetXml ("name=\"Outside\""));
    EXPECT_EQ (namesOf (processor->getPresetList()), fromScratch());
    EXPECT_TRUE (namesOf (processor->getPresetListAfterSave()).contains ("Outside@outside.xml"));
}

// In a library not read yet (the first seconds of a session, a bank another program synced in),
// the actions on the message thread parse their own files and those whose start could match,
// never the whole library: a save, a rename and a delete; a load by the ids (a program change,
// a click), the detail card's star, an export of the preset or of a bank, and an import. The
// list's reader, which the browser's refresh after an action hands the rest to, is held while
// an action is counted.
TEST (PresetListRefresh, ActionsInALibraryNotReadYetParseOnlyTheFilesThatMatter)
{
    ScopedSettledScanClock settled;
    test::TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    test::EditorRig rig;
    const auto userFolder = rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets");
    const auto write = [] (const juce::File& folder, const juce::String& path, const juce::String& attributes, const juce::String& bank)
    {
        ScopedPresetLibrary::writeFile (folder, path, presetXml (attributes + " category=\"Pads\" presetId=\"" + makeRandomPresetUuid()
                                                                  + "\" bankId=\"" + bank + "\""));
    };

    for (int i = 0; i < 30; ++i)
        write (userFolder, "bank/p" + juce::String (i) + ".xml", "name=\"P" + juce::String (i) + "\"", bankId);
    for (int i = 0; i < 10; ++i)
        write (userFolder, "other/q" + juce::String (i) + ".xml", "name=\"Q" + juce::String (i) + "\" bank=\"Other\"", otherBankId);
    for (int i = 0; i < 5; ++i)
        write (factory.folder, "f" + juce::String (i) + ".xml", "name=\"F" + juce::String (i) + "\" bank=\"Classics\"", classicsBankId);

    auto& editor = rig.open();
    auto& processor = *rig.processor;
    editor.presetDialogRunner = [] (const PresetDialog&, PresetDialogAnswer answer) { answer (1, {}, {}); };
    editor.fileChooserLauncher = [] (juce::FileChooser&, int, std::function<void (const juce::FileChooser&)>) {};
    // Whatever a refresh finds to read goes to the reader.
    processor.presetListCache.inlineReadBytes = 0;
    const auto listed = [&processor] (const juce::String& name)
    {
        const auto list = processor.getPresetList();
        const auto found = std::find_if (list.begin(), list.end(), [&name] (const PresetListEntry& entry) { return entry.name == name; });
        return found != list.end() ? *found : PresetListEntry();
    };
    const auto p3 = listed ("P3");
    const auto q0 = listed ("Q0");
    const auto current = [&processor] { return processor.currentPreset.get(); };
    const auto toast = [&editor] { return editor.activeToast != nullptr ? editor.activeToast->getTitle() : juce::String(); };
    const auto import = [&] (const char* file, const juce::String& bank, const juce::String& firstId)
    {
        const auto archive = factory.folder.getSiblingFile (file);
        const test::CraftedArchive bytes ({ { "Pads/a.xml", test::importablePreset (firstId, "Imported A", bank, "Other") },
                                            { "Pads/b.xml", test::importablePreset (makeRandomPresetUuid(), "Imported B", bank, "Other") } });
        archive.replaceWithData (bytes.bytes.getData(), bytes.bytes.getSize());
        editor.importChosenPresetFile (juce::URL (archive));
        archive.deleteFile();
        return toast() == "Imported";
    };

    const struct
    {
        const char* action;
        std::function<bool()> run;
        std::uint64_t parsed;  // a rename reads its file back; a save takes what its write read back
    } actions[] = {
        { "save", [&] { return processor.saveCurrentStateAsUserPreset ("Saved", "Pads", false, "", "Mine", bankId, "") == userPresetSaved; }, 0 },
        { "save under a name in use", [&] { return processor.saveCurrentStateAsUserPreset ("p7", "Pads", false, "", "Mine", bankId, "") == userPresetNameTaken; }, 1 },
        { "rename", [&] { PresetListEntry renamed;
                          return updateUserPreset (userFolder, processor.getPresetFormat(), current().presetId, bankId, "Renamed", "Leads", renamed); }, 2 },
        { "delete", [&] { return findPresetEntry (userFolder, current().presetId, bankId).file.deleteFile(); }, 1 },
        { "load by the ids", [&] { editor.loadPreset (p3, editor.presetLoadGeneration); return current().name == "P3"; }, 1 },
        { "favourite star", [&] { editor.presetDetailCard->onFavourite();
                                  return isFavouritePreset (p3.presetId, bankId); }, 1 },
        { "export of the preset", [&] { editor.exportUserPresets (false);
                                        return editor.exportStagedFile != nullptr && editor.exportStagedFile->getFile().existsAsFile(); }, 1 },
        { "export of a bank", [&] { editor.selectedBankId = otherBankId;
                                    editor.exportUserPresets (true);
                                    return editor.exportStagedFile != nullptr && editor.exportStagedFile->getFile().existsAsFile(); }, 10 },
        // An import reads the bank it wrote once it is in, so that the list shows it with the toast.
        { "import of a new bank", [&] { return import ("new.zip", newBankId, makeRandomPresetUuid()); }, 2 },
        { "import into a bank", [&] { return import ("update.zip", otherBankId, q0.presetId); }, 10 + 11 },
    };

    auto& reader = processor.presetListCache.reader;
    const auto waitForReader = [&reader]
    {
        ASSERT_TRUE (test::pollUntil ([&reader] { return ! reader.isReading(); }, std::chrono::seconds (60)))
            << "the reader finished reading";
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.action);
        waitForReader();
        const ScopedPresetReaderPause readerHeld;
        forgetPresetFolderScans();
        const auto reads = presetListEntryReadCount();
        ASSERT_TRUE (action.run());
        EXPECT_EQ (presetListEntryReadCount() - reads, action.parsed);
    }

    // What the lookups took in lists as a list built from scratch: the 45 presets, the save
    // deleted again, two imported in a bank of their own and one more in the other bank.
    waitForReader();
    const auto list = namesOf (processor.getPresetList());
    EXPECT_EQ (processor.getPresetList().size(), 48u);
    forgetPresetFolderScans();
    EXPECT_EQ (list, namesOf (scanPresetFolder (factory.folder, true)) + ", " + namesOf (scanPresetFolder (userFolder, false)));

    rig.close();
    setFactoryPresetFolderOverride (std::nullopt);
}

} // namespace presetListRefreshTest
} // namespace
} // namespace zarvo
