#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Where a window's frame (title bar and borders included) goes so that the whole of it lies
// inside the work area: the frame as it stands when it already does, else moved the least
// distance that makes it fit, along each axis on its own. A frame larger than the area along
// an axis starts at the area's left or top edge there, so that its title bar stays reachable.
juce::Point<int> framePositionInside (juce::Rectangle<int> frame, juce::Rectangle<int> workArea);

} // namespace zarvo
