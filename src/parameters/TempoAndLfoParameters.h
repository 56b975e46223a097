#pragma once

#include "parameters/ParameterIds.h"

#include <optional>

namespace zarvo
{

constexpr int numLfoRates = 14;
constexpr int numSwellBarChoices = 16;

// The LFO and swell clock's own divisions, "1/16T" to "4 bars".
const juce::StringArray& getLfoRateNames();

// "lfoRatePercent" steps through the divisions ten percent at a time.
int lfoRateIndexForPercent (float percent);
// A typed division name back to its percent, ignoring case and surrounding spaces.
std::optional<float> parseLfoRate (const juce::String& text);

std::unique_ptr<juce::AudioParameterChoice> makeLfoWaveformParameter (const juce::StringArray& waveforms, int defaultIndex);
std::unique_ptr<juce::AudioParameterChoice> makeSwellBarsParameter (const juce::StringArray& durations, int defaultIndex);

void addTempoAndLfoParameters (ParameterList& list, const ModulationParameterAdder& addModulationParameters);

} // namespace zarvo
