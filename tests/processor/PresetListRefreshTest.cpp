// What each of the user's preset actions costs the processor's list: the files it touched are
// parsed again, the rest of the library is not.

#include "processor/SubtractiveProcessor.h"

#include "presets/PresetFavourites.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetScanClockTestSupport.h"
#include "presets/UserPresetLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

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

// In a library not read yet (the first seconds of a session, a bank another program synced in),
// a save, a rename and a delete parse their own files and those whose start could match, never
// the whole library.
TEST (PresetListRefresh, ActionsInALibraryNotReadYetParseOnlyTheFilesThatMatter)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;

    for (int i = 0; i < 30; ++i)
        ScopedPresetLibrary::writeFile (library.userFolder(), "bank/p" + juce::String (i) + ".xml",
                                        presetXml ("name=\"P" + juce::String (i) + "\" category=\"Pads\" presetId=\""
                                                   + makeRandomPresetUuid() + "\" bankId=\"" + bankId + "\""));

    auto processor = std::make_unique<SubtractiveProcessor>();
    const auto current = [&processor] { return processor->currentPreset.get(); };

    const struct
    {
        const char* action;
        std::function<bool()> run;
        std::uint64_t parsed;  // a rename reads its file back; a save takes what its write read back
    } actions[] = {
        { "save", [&] { return processor->saveCurrentStateAsUserPreset ("Saved", "Pads", false, "", "Mine", bankId, "") == userPresetSaved; }, 0 },
        { "save under a name in use", [&] { return processor->saveCurrentStateAsUserPreset ("p7", "Pads", false, "", "Mine", bankId, "") == userPresetNameTaken; }, 1 },
        { "rename", [&] { PresetListEntry renamed;
                          return updateUserPreset (library.userFolder(), processor->getPresetFormat(), current().presetId, bankId, "Renamed", "Leads", renamed); }, 2 },
        { "delete", [&] { return findPresetEntry (library.userFolder(), current().presetId, bankId).file.deleteFile(); }, 1 },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.action);
        forgetPresetFolderScans();
        const auto reads = presetListEntryReadCount();
        ASSERT_TRUE (action.run());
        EXPECT_EQ (presetListEntryReadCount() - reads, action.parsed);
    }

    EXPECT_EQ (processor->getPresetList().size(), 30u);
}

} // namespace presetListRefreshTest
} // namespace
} // namespace zarvo
