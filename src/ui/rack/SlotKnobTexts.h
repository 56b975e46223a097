#pragma once

#include "ui/cells/KnobCell.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvo
{

// The number a typed value names, read as juce::String::getDoubleValue reads it (so a word
// reads as 0), or the fallback when it names NaN or an infinity ("nan", "inf", "1e999"):
// such a number would land on a range end or nowhere at all. Every typed value of the rack
// goes through here.
double readTypedNumber (const juce::String& text, double fallback);

// Makes a slot knob a stepping selector over the choices: it shows the name of the nearest
// choice, takes a typed name (any case) or number, and a click on its badge's face steps to
// the next choice, from the last back to the first. Nothing for no names or no knob; with
// one name the badge does nothing.
void bindChoiceKnob (KnobCell& cell, const std::vector<juce::String>& names);

// Pitch Shift's two interval knobs show 0..100 as 0..12 and as 0..-12 semitones with one
// decimal; typed texts keep only digits, '.' and '-' and clamp to the knob's interval range.
juce::String scaledPercentTextFromValue (double value);
double scaledPercentValueFromText (const juce::String& text);
juce::String negatedScaledPercentTextFromValue (double value);
double negatedScaledPercentValueFromText (const juce::String& text);

// Gives the cell's knob the first pair (Pitch Shift's A) or the negated pair (its B) and
// refreshes its text. Nothing for a cell without a knob.
void installScaledPercentText (KnobCell& cell);
void installNegatedScaledPercentText (KnobCell& cell);

} // namespace zarvo
