#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The visualisation's header line: the product title, the preset name and its category,
// with two square gaps between them on which the editor puts its preset chevrons.

// One seventh of the component height at scale 1, at least 62 and at most 110 pixels, then
// scaled.
int visualizationHeaderHeight (int componentHeight, float scale);

struct VisualizationHeaderLayout
{
    juce::Rectangle<int> title;
    juce::Rectangle<int> firstSeparator;
    juce::Rectangle<int> presetName;
    juce::Rectangle<int> secondSeparator;
    juce::Rectangle<int> rest;  // the category
};

juce::Font headerTitleFont (int headerHeight);
juce::Font headerTextFont (int headerHeight);

// The five rectangles, left to right, in one row. A title wider than the room is cut to it,
// and then the preset name gets no width at all. With the pixel style the preset name is
// measured upper-cased.
VisualizationHeaderLayout layoutVisualizationHeader (int width, int headerHeight, float scale, const juce::String& title,
                                                     const juce::String& presetName, bool pixelStyle);

// The title upper-cased, the preset name as it is and the category upper-cased, each in its
// rectangle with an ellipsis when it does not fit; nothing in the separators.
void drawVisualizationHeader (juce::Graphics& g, int width, int headerHeight, float scale, const juce::String& title,
                              const juce::String& presetName, const juce::String& category, juce::Colour colour);

} // namespace zarvo
