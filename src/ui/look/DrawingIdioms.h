#pragma once

#include "ui/look/PixelAwareGraphics.h"

#include <vector>

namespace zarvo
{

// The stroke of every glyph and arc: curved joints, rounded ends.
juce::PathStrokeType roundedStroke (float thickness);

// An open (or closed) path through the points in order.
juce::Path makePolyline (std::initializer_list<juce::Point<float>> points, bool closed = false);

// The round background of an icon button: the colour when hovered, a darker shade otherwise.
// Leaves the button-face colour current so the caller draws the glyph next; returns the disc.
juce::Rectangle<float> fillIconDisc (PixelAwareGraphics& graphics, juce::Rectangle<int> bounds, juce::Colour colour,
                                     bool highlighted);

// A shadowed, gradient-filled card behind each rectangle, in list order.
void drawCardPanels (juce::Graphics& graphics, const std::vector<juce::Rectangle<int>>& rectangles,
                     juce::Point<int> offset, juce::Colour colour);

// A flat panel inside the area with an outline in the accent's dark shade.
void drawAccentPanel (juce::Graphics& graphics, juce::Rectangle<int> area, juce::Colour accent);

// Places an icon and a title in the header strip of a panel and returns the body below it.
juce::Rectangle<int> layoutPanelHeader (juce::Rectangle<int> area, juce::Component& icon, juce::Component& title);

// The settings gear: eight teeth of outer radius `size` around a hole (even-odd filled).
juce::Path makeGearIconPath (juce::Point<float> centre, float size);

} // namespace zarvo
