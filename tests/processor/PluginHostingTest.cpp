#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo::test
{

// Loads the bundle the build produced through JUCE's own VST3 hosting, as a host would:
// catches packaging faults (wrong bundle layout, missing factory, wrong buses) that
// tests linking the code directly cannot see.
TEST (PluginHosting, HostSeesOneInstrumentWithStereoOutputAndItsParameters)
{
#ifndef ZARVO_VST3_BUNDLE_PATH
    GTEST_SKIP() << "this configuration builds no plug-in bundle";
#else
    const juce::File bundle (ZARVO_VST3_BUNDLE_PATH);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Zarvo Kestan.so").existsAsFile());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.name, "Zarvo Kestan");
    EXPECT_EQ (description.manufacturerName, "Zarvo Audio");
    EXPECT_TRUE (description.isInstrument);

    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (false, 0)->getNumberOfChannels(), 2);
    EXPECT_TRUE (instance->acceptsMidi());

    // JUCE 7 exposes controllers and pitch bend to a VST3 synth as hidden "MIDI CC n|ch"
    // parameters; the host-visible set is everything else, plus the wrapper's bypass.
    int visible = 0;
    bool sawBypass = false;
    juce::StringArray firstNames;
    for (auto* parameter : instance->getParameters())
    {
        const auto name = parameter->getName (64);
        if (name.startsWith ("MIDI CC "))
            continue;
        if (name.equalsIgnoreCase ("Bypass"))
        {
            sawBypass = true;
            continue;
        }
        ++visible;
        if (firstNames.size() < 2)
            firstNames.add (name);
    }
    EXPECT_TRUE (sawBypass);
    EXPECT_EQ (visible, 112);
    EXPECT_EQ (firstNames.joinIntoString (","), "Power,Effects Enabled");
#endif
}

} // namespace zarvo::test
