#include "standalone/WindowPlacement.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// A 775 x 582 frame (title bar and borders included) on a 1920 x 1080 display whose work area
// leaves a 40-pixel panel at the top.
TEST (WindowPlacement, AFrameComesWhollyInsideTheWorkAreaAtTheNearestPosition)
{
    const juce::Rectangle<int> workArea (0, 40, 1920, 1040);
    const int width = 775, height = 582;
    struct Case
    {
        const char* name;
        juce::Point<int> saved, expected;
    };
    const Case cases[] = {
        { "inside: exact", { 217, 143 }, { 217, 143 } },
        { "touching every edge it can: exact", { 1145, 498 }, { 1145, 498 } },
        { "past the right edge", { 1500, 300 }, { 1145, 300 } },
        { "past the bottom", { 300, 800 }, { 300, 498 } },
        { "past the right edge and the bottom", { 1500, 800 }, { 1145, 498 } },
        { "left of the screen", { -300, 300 }, { 0, 300 } },
        { "title bar under the panel", { 300, 10 }, { 300, 40 } },
        { "above the screen", { 300, -500 }, { 300, 40 } },
        { "far off, past a second display's place", { 4000, 3000 }, { 1145, 498 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (framePositionInside ({ c.saved.x, c.saved.y, width, height }, workArea), c.expected);
    }
}

// A frame larger than the area keeps its title bar and its left edge on screen.
TEST (WindowPlacement, AFrameLargerThanTheWorkAreaStartsAtItsTopLeft)
{
    const juce::Rectangle<int> workArea (100, 40, 800, 600);
    EXPECT_EQ (framePositionInside ({ 500, 300, 1000, 700 }, workArea), juce::Point<int> (100, 40));
    EXPECT_EQ (framePositionInside ({ -50, 300, 1000, 400 }, workArea), juce::Point<int> (100, 240));
    EXPECT_EQ (framePositionInside ({ 300, 500, 400, 700 }, workArea), juce::Point<int> (300, 40));
}

} // namespace
} // namespace zarvo
