#pragma once

#include "ui/UiTestSupport.h"

#include <vector>

namespace zarvo::test
{

// One press at `at` with the left (or right) button, moved through `moves` (offsets from the
// press), then released, as the main mouse source delivers it to the component.
inline void pressMoveRelease (juce::Component& target, juce::Point<float> at, const std::vector<juce::Point<float>>& moves = {},
                              bool rightButton = false)
{
    const auto buttons = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    target.mouseDown (makeMouseEvent (target, at, { buttons, 1, at, false }));
    auto last = at;
    for (const auto move : moves)
    {
        last = at + move;
        target.mouseDrag (makeMouseEvent (target, last, { buttons, 1, at, true }));
    }
    target.mouseUp (makeMouseEvent (target, last, { juce::ModifierKeys(), 1, at, ! moves.empty() }));
}

} // namespace zarvo::test
