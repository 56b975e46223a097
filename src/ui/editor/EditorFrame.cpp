/*
 * Limits and places the standalone editor's bounds, and reports how much display space there is.
 * The constrainer lets JUCE settle the bounds first, then refits a result that overflows its room
 * through the ratio helper, keeping the anchored edges. The main display's area comes through a
 * replaceable source held in one static for the whole program, so a new source affects later reads
 * only.
 */
#include "ui/editor/EditorFrame.h"

#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{
// Starts empty, which getMainDisplayUserArea() takes as the default; being a local static, it is
// built on first use.
DisplayAreaSource& displayAreaSource()
{
    static DisplayAreaSource source;
    return source;
}

std::optional<juce::Rectangle<int>> readMainDisplayUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}
} // namespace

void EditorBoundsConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                           const juce::Rectangle<int>& limits, bool isStretchingTop,
                                           bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // Kept because the base call overwrites bounds and may grow a side beyond what was asked.
    const auto requested = bounds;
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    const auto ratio = getFixedAspectRatio();
    if (ratio <= 0.0 || requested.isEmpty())
        return;

    // A single-edge drag starts with unlimited room, since its other side must be free to grow.
    // Corner drags and requests with no stretched edge are held to the requested size.
    const auto singleEdge = (isStretchingTop || isStretchingBottom) != (isStretchingLeft || isStretchingRight);
    auto room = singleEdge ? juce::Point<int> (std::numeric_limits<int>::max(), std::numeric_limits<int>::max())
                           : juce::Point<int> (requested.getWidth(), requested.getHeight());
    if (largestSize != nullptr)
        if (const auto largest = largestSize())
            room = { juce::jmin (room.x, largest->x), juce::jmin (room.y, largest->y) };

    if (bounds.getWidth() <= room.x && bounds.getHeight() <= room.y)
        return;

    const auto size = fitAspectInside (room, ratio);
    // The minimum size wins: JUCE's result then stands, even if it overflows the room.
    if (size.x < getMinimumWidth() || size.y < getMinimumHeight())
        return;

    // As JUCE places it: the edge opposite a dragged one stays, and a single dragged edge keeps
    // the other axis centred where it was.
    const auto vertical = isStretchingTop || isStretchingBottom;
    const auto horizontal = isStretchingLeft || isStretchingRight;
    auto x = isStretchingLeft && ! isStretchingRight ? bounds.getRight() - size.x : bounds.getX();
    auto y = isStretchingTop && ! isStretchingBottom ? bounds.getBottom() - size.y : bounds.getY();
    // With a previous x of 100 and width of 600, a new width of 500 gives x = 150.
    if (vertical && ! horizontal)
        x = previousBounds.getX() + (previousBounds.getWidth() - size.x) / 2;
    if (horizontal && ! vertical)
        y = previousBounds.getY() + (previousBounds.getHeight() - size.y) / 2;
    bounds = { x, y, size.x, size.y };
}

juce::Point<int> fitAspectInside (juce::Point<int> room, double ratio)
{
    // The ratio must be above zero, as it divides below. Room 1920 x 1080 at 1.5 gives width min
    // (1920, 1620) = 1620 and height 1080.
    const auto width = juce::jmin (static_cast<double> (room.x), std::floor (static_cast<double> (room.y) * ratio));
    const auto height = std::floor (width / ratio + 0.5);
    return { juce::jmax (1, static_cast<int> (width)),
             juce::jmax (1, static_cast<int> (juce::jmin (height, static_cast<double> (room.y)))) };
}

std::optional<juce::Point<int>> getLargestSizeOnDisplay (const juce::Component& component)
{
    const auto* window = component.getTopLevelComponent();
    if (window == nullptr || ! window->isOnDesktop())
        return std::nullopt;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    if (display == nullptr)
        return std::nullopt;

    // Stays zero when there is no peer or its frame size is not known.
    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    const auto offset = window->getLocalPoint (&component, juce::Point<int>());
    // For a 1920 x 1040 area, no frame and an offset of (4, 30), this gives 1912 x 1006.
    return juce::Point<int> (display->userArea.getWidth() - frame.getLeftAndRight() - 2 * offset.x,
                             display->userArea.getHeight() - frame.getTopAndBottom() - offset.y - offset.x);
}

float scaleForSizeOption (int option) noexcept
{
    switch (option)
    {
        case 1: return 1.5f;
        case 2: return 2.0f;
        default: return 1.0f;
    }
}

juce::Rectangle<int> getMainDisplayUserArea()
{
    const auto& source = displayAreaSource();
    // A set source that returns nothing leads to the fallback area; JUCE's display is not asked.
    const auto area = source ? source() : readMainDisplayUserArea();
    return area.value_or (EditorFrame::fallbackDisplayArea);
}

void setMainDisplayAreaSource (DisplayAreaSource source)
{
    displayAreaSource() = std::move (source);
}

} // namespace zarvo
