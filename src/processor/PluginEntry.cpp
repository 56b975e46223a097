#include "processor/SubtractiveProcessor.h"

// The one entry point both the VST3 client and the standalone holder call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zarvo::SubtractiveProcessor();
}
