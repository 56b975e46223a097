#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// The sentence shown for a preset saved without a description: attack, tone and drive
// words for the category, then up to three of the routes that are switched on.
juce::String describePreset (const juce::XmlElement& element, const juce::String& category);

// "filterCutoff" -> "filter cutoff", "subtractivePwm" -> "PWM".
juce::String humanizeParameterId (const juce::String& id);

} // namespace zarvo
