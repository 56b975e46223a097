/*
 * Writes the state of a new processor to a preset file and takes that file through the steps of a
 * load: reading the XML, the compatibility check, then the check of the values against the
 * processor's own parameters. The compatibility check runs without accepting legacy trees, so the
 * file must carry its own identity. The stored children are then compared with the state tree they
 * came from, by id and by number.
 */
#include "presets/PresetReader.h"
#include "presets/PresetTestSupport.h"
#include "presets/PresetWriter.h"
#include "processor/SubtractiveProcessor.h"

namespace zarvo
{
namespace
{
TEST (PresetProcessorRoundTrip, SavedSoundPassesEveryCheckOfALoad)
{
    SubtractiveProcessor processor;
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("Init.xml");
    const auto format = processor.getPresetFormat();

    EXPECT_EQ (format.pluginIdentifier, "com.zarvoaudio.kestan");
    EXPECT_EQ (format.productName, "Zarvo Kestan");
    EXPECT_EQ (format.formatVersion, 1);
    EXPECT_FALSE (format.isLegacyTree);
    EXPECT_FALSE (format.upgradeTree);

    const auto state = processor.copyCombinedState();
    ASSERT_TRUE (writeUserPresetFile (target, state, format, "Init", "Pads", {}, presetCpuNotMeasured,
                                      presetOutputDbNotMeasured, {}, {}, {}, {}));

    auto element = loadPresetXmlFile (target);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (checkPresetCompatibility (*element, format, false), juce::String());
    EXPECT_EQ (findPresetValueError (*element, [&processor] (const juce::String& id) { return processor.findParameter (id); }),
               juce::String());

    // Every sound parameter is stored; the setup's settings are not.
    int expectedChildren = 0;

    for (const auto& child : state)
    {
        const auto id = child.getProperty ("id").toString();
        const auto stored = element->getChildByAttribute ("id", id) != nullptr;
        const auto isSetup = juce::StringArray { "midiChannel", "expressionMode", "pitchBendRange", "mpePitchBendRange", "mpeLowerMembers",
                                                 "mpeUpperMembers", "slideController", "slideMode", "volumeDb", "volumeMode" }
                                 .contains (id);
        // Both sides are bools, so unequal means exactly one holds: a sound parameter is in the
        // file, a setup setting is not.
        EXPECT_NE (stored, isSetup) << id;
        expectedChildren += isSetup ? 0 : 1;
    }

    // The loop asks only for ids the state has; the count also catches a child stored beyond them.
    EXPECT_EQ (element->getNumChildElements(), expectedChildren);
    EXPECT_NE (element->getChildByAttribute ("id", "masterLimiterEnabled"), nullptr);
}

} // namespace
} // namespace zarvo
