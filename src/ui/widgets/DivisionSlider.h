#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Turns a 0..100 slider into a tempo-division selector ("1/16T" .. "1 bar"), one division a step.
void configureDivisionSlider (juce::Slider& slider);

// The division name of a slider value (clamped to 0..100); never "Free".
juce::String divisionSliderTextFromValue (double value);

// The slider value of a typed division name (exact match); "Free" and unknown text give 0.
double divisionSliderValueFromText (const juce::String& text);

// The slider value of a stored division name (trimmed, any case); "Free" and unknown names
// give the fallback.
float divisionNameToValue (const juce::String& name, float fallback);

} // namespace zarvo
