#pragma once

#include "ui/visualisation/PixelRows.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zarvo
{

// Scales an RGB frame up (or down) into a larger RGB image with the same bilinear filter the
// software renderer applies to a scaled image draw (pixel centres, 8-bit weights, edges
// clamped), but separably and only over the rows and columns asked for: a plain copy of the
// result then costs a fraction of the renderer's per-pixel transformed fill. The working
// rows are kept, so a frame of an unchanged size allocates nothing.
class FrameUpscaler
{
public:
    // Writes destination pixels in `area` (destination coordinates, clipped to it) from
    // source stretched over the whole destination.
    void scale (const juce::Image& source, juce::Image& destination, juce::Rectangle<int> area);

    // The same for a destination of `destinationSize` held in strips: `strip`'s row 0 is the
    // destination's row `stripTop`, and the rows of `area` written are those inside the strip.
    // A run of strips down one unchanged source says `sameSource` after the first, so the
    // source row two strips share is filtered once.
    void scaleIntoStrip (const juce::Image& source, juce::Point<int> destinationSize, juce::Rectangle<int> area,
                         juce::Image& strip, int stripTop, bool sameSource);

private:
    static void makeTaps (pixelRows::Taps& taps, int destinationSize, int sourceSize, int step);
    void filterRow (const juce::Image::BitmapData& source, int row, std::vector<juce::uint16>& out, int x0, int x1) const;
    static void blendRow (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* line,
                          int pixels, int pixelStride) noexcept;

    pixelRows::Taps columnTaps, rowTaps;
    std::vector<juce::uint16> upperRow, lowerRow;
    int upperSource = -1, lowerSource = -1;
    juce::Range<int> filteredColumns;
    juce::Point<int> tapSourceSize, tapDestinationSize;
    int tapPixelStride = 0;
};

} // namespace zarvo
