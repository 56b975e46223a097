#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zarvo
{

// The MIDI channel and the expression-input settings belong to the user's setup, not to a
// sound: these take them out of a state tree before it is stored as a preset.

// Removes the first child whose "id" is "midiChannel".
void removeMidiChannelParameter (juce::ValueTree& preset);

// Removes the first child of each expression-input id; missing ones are skipped.
void removeExpressionInputParameters (juce::ValueTree& preset);

} // namespace zarvo
