// A FIFO where the program expects a file: opening one for reading waits for a writer, for good
// when none comes. In the preset library and at every settings path it must be passed over or
// refused, so that a listing, a save, an import, a favourite and a host's scan all finish.

#include "processor/SubtractiveProcessor.h"

#include "presets/BankArchiveTestSupport.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <sys/stat.h>
#endif

namespace zarvo
{
namespace
{
#if JUCE_LINUX

using test::ScopedPresetLibrary;

bool makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
}

TEST (SpecialFiles, AFifoInTheLibraryOrAtASettingsPathNeverHangs)
{
    const test::Watchdog watchdog ("reading past FIFOs", std::chrono::seconds (60));
    ScopedPresetLibrary library;
    const auto user = library.userFolder();
    ScopedPresetLibrary::writeFile (user, "mine/one.xml", test::importablePreset (test::numberedPresetId (1), "One"));
    ASSERT_TRUE (makeFifo (user.getChildFile ("x.xml")));
    ASSERT_TRUE (makeFifo (library.factoryFolder().getChildFile ("x.xml")));

    for (const auto& file : { getMidiChannelSettingsFile(), getMidiLearnSettingsFile(), getExpressionInputSettingsFile(),
                              getSettingsFile ("Zarvo Kestan-visualization.txt"), favouritesFile() })
        ASSERT_TRUE (makeFifo (file)) << file.getFullPathName();

    // A host's scan constructs the processor, which reads every settings file.
    SubtractiveProcessor processor;
    EXPECT_EQ (readMidiLearnSettings().size(), 0u);

    // Listing passes the FIFOs over; saving and reading a preset go on around them.
    const auto listed = [&processor]
    {
        juce::StringArray names;
        for (const auto& entry : processor.getPresetList())
            names.add (entry.name);
        names.sort (false);
        return names.joinIntoString ("|");
    };
    EXPECT_EQ (listed(), "One");
    EXPECT_EQ (processor.saveCurrentStateAsUserPreset ("Night", "Pads", false, {}, "Mine", test::archiveBankId, {}), userPresetSaved);
    EXPECT_EQ (listed(), "Night|One");

    // An import finishes: the copy of the library refuses what it cannot copy as a file, and
    // the library stays as it was.
    auto element = juce::parseXML (test::importablePreset (test::numberedPresetId (2), "Two"));
    std::vector<ImportedPreset> presets;
    presets.push_back ({ "Two", "Pads", std::move (element) });
    EXPECT_EQ (importPresetsIntoLibrary (presets, user, library.factoryFolder(), false, writePresetXmlVerified, commitStagedLibrary),
               "Could not stage the preset library. Nothing was imported.");
    EXPECT_EQ (listed(), "Night|One");

    // A FIFO at the favourites path reads as unreadable: kept aside, a fresh list started.
    EXPECT_FALSE (isFavouritePreset (test::numberedPresetId (1), test::archiveBankId));
    juce::File keptAside;
    EXPECT_EQ (setFavouritePreset (test::numberedPresetId (1), test::archiveBankId, true, &keptAside), "");
    EXPECT_NE (keptAside, juce::File());
    EXPECT_TRUE (isFavouritePreset (test::numberedPresetId (1), test::archiveBankId));

    EXPECT_TRUE (user.getChildFile ("x.xml").exists()) << "what is not a file is left alone";
}

#endif
} // namespace
} // namespace zarvo
