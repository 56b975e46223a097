#pragma once

#include "ui/look/Palettes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Colours a knob and its caption from the knob accents, or in greys while inactive.
void applyKnobColours (juce::Slider& knob, juce::Label& caption, const AccentColours& accents, bool enabled);

// An editable value box below the knob in the accent colours.
void styleKnobTextBox (juce::Slider& slider, const AccentColours& accents);

// A bold, upper-case, centred white caption; the caller adds it to a parent.
std::unique_ptr<juce::Label> createValueLabel (const juce::String& text);

} // namespace zarvo
