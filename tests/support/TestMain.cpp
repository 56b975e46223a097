#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's parameter trees are timers: every test needs a message manager, but no display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
