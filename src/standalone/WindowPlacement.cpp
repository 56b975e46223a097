/*
 * Clamps a frame's top-left to the work area by plain arithmetic; its size stays unchanged.
 */
#include "standalone/WindowPlacement.h"

namespace zarvo
{

juce::Point<int> framePositionInside (juce::Rectangle<int> frame, juce::Rectangle<int> workArea)
{
    // The jmax keeps jlimit's upper bound from falling below its lower: size 500 in 0 to 400 gives
    // 0, not -100.
    const auto along = [] (int position, int size, int areaStart, int areaEnd)
    { return juce::jlimit (areaStart, juce::jmax (areaStart, areaEnd - size), position); };

    return { along (frame.getX(), frame.getWidth(), workArea.getX(), workArea.getRight()),
             along (frame.getY(), frame.getHeight(), workArea.getY(), workArea.getBottom()) };
}

} // namespace zarvo
