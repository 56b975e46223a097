#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// The settings that belong to the player's setup rather than to a sound: loading a preset
// or making a new sound never changes them. The main volume's route companions count too.
bool isGlobalParameterId (const juce::String& parameterId);

// Every ranged parameter of the tree except the global settings goes back to its default,
// telling its listeners and the host. Message thread.
void resetSoundToDefaults (juce::AudioProcessorValueTreeState& tree);

} // namespace zarvo
