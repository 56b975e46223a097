#include "processor/SubtractiveProcessor.h"

// The one entry point both the VST3 client and the standalone holder call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host may create the plug-in on its own thread while the plug-in's message thread is
    // already running timers. The parameter tree starts its flush timer before its parameters
    // are connected to their state, and a flush in between marks values as stored that never
    // reached the state; holding the message thread off until construction ends closes that gap.
    const juce::MessageManagerLock messageThreadHeldOff;
    return new zarvo::SubtractiveProcessor();
}
