#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

// The list every layout group appends to, in the order that hosts and saved state see.
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Appends the ten modulation companions of a Mode id; the bool is the default of its "On" switch.
using ModulationParameterAdder = std::function<void (const juce::String& modeId, bool onByDefault)>;

// Builds float attributes (label and value text) from a unit label.
using FloatAttributesMaker = std::function<juce::AudioParameterFloatAttributes (const juce::String& label)>;

constexpr int numModulationCompanions = 10;

// Companion suffixes in creation order; "Min" is the one float among them.
const juce::StringArray& getModulationCompanionSuffixes();

// Every identifier is created with version hint 0: hosts match automation by id alone.
juce::ParameterID makeParameterId (const juce::String& id);

// Decides from the identifier alone whether a parameter lives in the host-invisible tree.
bool isInternalParameterId (const juce::String& parameterId);

void addModulationParameters (ParameterList& list, const juce::String& modeId, bool onByDefault);

} // namespace zarvo
