#pragma once

#include "parameters/SettingsFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zarvo
{

// The eight ready-made controller setups of the Settings page, in tab order; 0 is the
// player's own ("CUSTOM").
struct ControllerPreset
{
    const char* caption;
    const char* description;
};

constexpr int numControllerPresets = 8;
const std::array<ControllerPreset, numControllerPresets>& getControllerPresets();

// The information toast's text of setup n (clamped to the list).
juce::String getControllerPresetInfoText (int n);

// What choosing setup n writes. captured: the page's current values; stored: the file's
// record, whose custom set survives every choice but a manual edit. Every setup but CUSTOM
// starts from the same base and changes only what it names. n is clamped to 0..7.
ExpressionInputSettings resolveControllerPreset (ExpressionInputSettings captured, const ExpressionInputSettings& stored,
                                                 int n);

// The record of a manual edit: the live values become the custom set as well.
ExpressionInputSettings withLiveValuesAsCustomSet (ExpressionInputSettings settings);

// The slide mode choices as the Settings knob shows them ("Off" … "App Relative Bi").
const juce::StringArray& getSlideModeTexts();
juce::String slideModeTextFromValue (double value);
// Typed text looked up among the four ignoring case; anything else is 0.
double slideModeValueFromText (const juce::String& text);

// The input grid: knob i's caption and knob rectangles for an area, and what is left below.
struct InputGridLayout
{
    std::array<juce::Rectangle<int>, 8> knobs;
    std::array<juce::Rectangle<int>, 8> captions;
    juce::Rectangle<int> remaining;
};
InputGridLayout computeInputGrid (juce::Rectangle<int> area);

// The eight setup tabs in two columns below the grid (starting 4 above the area), and their
// information buttons in each tab's top-right corner.
struct ControllerTabLayout
{
    std::array<juce::Rectangle<int>, numControllerPresets> tabs;
    std::array<juce::Rectangle<int>, numControllerPresets> infoButtons;
    int bottom = 0;  // under the last row of tabs
};
ControllerTabLayout computeControllerTabs (juce::Rectangle<int> area);

} // namespace zarvo
