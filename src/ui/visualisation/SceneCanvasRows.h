#pragma once

#include <juce_graphics/juce_graphics.h>

// What SceneCanvas.cpp and SceneCanvasImages.cpp share of the canvas's drawing: the
// renderer's fillers, a shape's pixel area, full rows over a rectangle and the calls a filler
// drawing a line at a time leaves to its edge table.

namespace zarvo::sceneCanvasRows
{
namespace Fillers = juce::RenderingHelpers::EdgeTableFillers;

// A scene shape's own pixel area within the clip: the scan tables then cover the shape's rows
// only. Two pixels of margin so that no edge of the shape is clamped to the table's border.
inline juce::Rectangle<int> shapeArea (const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> clip)
{
    return path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (2).getIntersection (clip);
}

// Full rows over an integer rectangle, as a rectangle's edge table gives them.
struct RectangleRows
{
    juce::Rectangle<int> area;

    template <class Renderer>
    void iterate (Renderer& r) const noexcept
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            r.setEdgeTableYPos (y);
            r.handleEdgeTablePixelFull (area.getX());
            if (area.getWidth() > 1)
                r.handleEdgeTableLine (area.getX() + 1, area.getWidth() - 1, 255);
        }
    }
};

// The edge table's calls for whole lines and rectangles, for a filler that draws a line at a
// time.
template <class Filler>
struct LineByLine
{
    void handleEdgeTableLineFull (int x, int width) noexcept { filler().handleEdgeTableLine (x, width, 255); }

    void handleEdgeTableRectangle (int x, int y, int width, int height, int alphaLevel) noexcept
    {
        while (--height >= 0)
        {
            filler().setEdgeTableYPos (y++);
            filler().handleEdgeTableLine (x, width, alphaLevel);
        }
    }

    void handleEdgeTableRectangleFull (int x, int y, int width, int height) noexcept
    {
        handleEdgeTableRectangle (x, y, width, height, 255);
    }

private:
    Filler& filler() noexcept { return static_cast<Filler&> (*this); }
};

} // namespace zarvo::sceneCanvasRows
