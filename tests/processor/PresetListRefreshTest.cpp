// What each of the user's preset actions costs the processor's list: the files it touched are
// parsed again, the rest of the library is not.

#include "processor/SubtractiveProcessor.h"

#include "presets/PresetFavourites.h"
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
        std::uint64_t parsed;  // the action's own read-back included
        std::size_t listed;
    } actions[] = {
        { "save", [&] { return processor->saveCurrentStateAsUserPreset ("Saved", "Pads", false, "", "Mine", bankId, "") == userPresetSaved; }, 2, 31 },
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

} // namespace presetListRefreshTest
} // namespace
} // namespace zarvo
