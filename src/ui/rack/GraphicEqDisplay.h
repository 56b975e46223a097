#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Stand-in for the rack's equaliser view until the rack brings its own: only the colour
// that effect groups set.
class GraphicEqDisplay : public juce::Component
{
public:
    explicit GraphicEqDisplay (juce::Colour accent) : accentColour (accent) {}

    juce::Colour accentColour;
};

} // namespace zarvo
