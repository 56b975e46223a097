#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's parameter trees are timers: every test needs a message manager, but no display.
// Every processor reads the per-user settings files when it is built, the loaded plug-in
// bundle's included: HOME points at a throw-away folder so no test sees or touches the
// user's own.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Unique per process: ctest runs the tests as parallel processes.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zarvo-test-home-" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
