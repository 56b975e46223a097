/*
 * Stretches an RGB image bilinearly in two passes: source rows are filtered across into 16-bit
 * buffers, then pairs of those are blended down into 8-bit pixels. Tap tables give the two source
 * columns or rows behind each destination column or row and their weight, and are rebuilt when a
 * size or the pixel stride changes. The last two filtered rows stay in the object with their
 * source row numbers, so a caller passing sameSource must not have altered the source in between.
 */
#include "ui/visualisation/FrameUpscaler.h"

#include <utility>

namespace zarvo
{

// Sample positions as the renderer's interpolator takes them: the destination pixel centre
// mapped back, less half a source pixel, in 1/256ths; outside the inner pixels the edge row
// or column is used alone. Indices are multiplied by step (bytes per pixel for columns).
void FrameUpscaler::makeTaps (pixelRows::Taps& taps, int destinationSize, int sourceSize, int step)
{
    taps.resize (static_cast<size_t> (destinationSize));
    const auto ratio = static_cast<double> (sourceSize) / static_cast<double> (destinationSize);
    const auto last = sourceSize - 1;
    for (int d = 0; d < destinationSize; ++d)
    {
        // The half and the 128 line up pixel centres. From 2 source pixels to 4, d = 1 gives 192 -
        // 128 = 64: index 0 and weight 64, a quarter of pixel 1. d = 0 gives -64, which shifts to
        // index -1 and takes the edge branch.
        const auto position = static_cast<int> ((static_cast<double> (d) + 0.5) * ratio * 256.0) - 128;
        const auto index = position >> 8;
        if (index >= 0 && index < last)
            taps.set (static_cast<size_t> (d), { index * step, (index + 1) * step, position & 255 });
        else
        {
            // Both taps name the edge pixel, so index last + 1 is never looked up.
            const auto edge = (index < 0 ? 0 : last) * step;
            taps.set (static_cast<size_t> (d), { edge, edge, 0 });
        }
    }
    taps.finish();
}

// One source row filtered across: per channel (256 - w) * a + w * b, kept at 16 bits.
void FrameUpscaler::filterRow (const juce::Image::BitmapData& source, int row, std::vector<juce::uint16>& out,
                               int x0, int x1) const
{
    pixelRows::filterRow (source.getLinePointer (row), source.width * source.pixelStride, columnTaps, x0, x1, out.data());
}

// One destination row from its two filtered source rows.
void FrameUpscaler::blendRow (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* line,
                              int pixels, int pixelStride) noexcept
{
    // With no weight the lower row must not be read: scaleIntoStrip skips filtering it then, and
    // the buffer may hold some other row.
    if (weight == 0)
    {
        for (int x = 0; x < pixels; ++x)
            for (int c = 0; c < 3; ++c)
                line[x * pixelStride + c] = static_cast<juce::uint8> ((upper[3 * x + c] + 128u) >> 8);
        return;
    }

    if (pixelStride == 3)
    {
        // Packed pixels: the row is one run of bytes.
        pixelRows::blendRows (upper, lower, weight, line, 3 * pixels);
        return;
    }

    for (int x = 0; x < pixels; ++x)
        for (int c = 0; c < 3; ++c)
            line[x * pixelStride + c] = pixelRows::blendedByte (upper[3 * x + c], lower[3 * x + c], weight);
}

void FrameUpscaler::scale (const juce::Image& source, juce::Image& destination, juce::Rectangle<int> area)
{
    scaleIntoStrip (source, { destination.getWidth(), destination.getHeight() }, area, destination, 0, false);
}

void FrameUpscaler::scaleIntoStrip (const juce::Image& source, juce::Point<int> destinationSize, juce::Rectangle<int> area,
                                    juce::Image& strip, int stripTop, bool sameSource)
{
    // Clipping to the strip's span keeps y - stripTop inside the strip: one of 32 rows with
    // stripTop 64 takes rows 64 to 95.
    area = area.getIntersection ({ destinationSize.x, destinationSize.y })
               .getIntersection (strip.getBounds().translated (0, stripTop));
    if (area.isEmpty() || source.isNull() || source.getFormat() != juce::Image::RGB || strip.getFormat() != juce::Image::RGB)
        return;

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (strip, area.getX(), area.getY() - stripTop, area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::writeOnly);

    const juce::Point<int> sourceSize (source.getWidth(), source.getHeight());
    // The column taps are byte offsets with the stride multiplied in, so a new stride makes them
    // stale just as a new size does.
    if (sourceSize != tapSourceSize || destinationSize != tapDestinationSize || in.pixelStride != tapPixelStride)
    {
        makeTaps (columnTaps, destinationSize.x, sourceSize.x, in.pixelStride);
        makeTaps (rowTaps, destinationSize.y, sourceSize.y, 1);
        upperRow.assign (static_cast<size_t> (3 * destinationSize.x + 1), 0);
        lowerRow.assign (static_cast<size_t> (3 * destinationSize.x + 1), 0);
        tapSourceSize = sourceSize;
        tapDestinationSize = destinationSize;
        tapPixelStride = in.pixelStride;
        sameSource = false;
    }
    // The filtered rows hold the columns of the last call's area.
    if (! sameSource || area.getX() != filteredColumns.getStart() || area.getRight() != filteredColumns.getEnd())
        upperSource = lowerSource = -1;
    filteredColumns = { area.getX(), area.getRight() };

    const auto x0 = area.getX(), x1 = area.getRight();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto& tap = rowTaps.taps[static_cast<size_t> (y)];
        if (tap.first != upperSource)
        {
            // Going down, the old lower row often becomes the upper one. Moving from source rows 4
            // and 5 to 5 and 6 swaps 5 into place and filters just row 6. The row numbers are
            // swapped with the buffers so that they keep describing them.
            if (tap.first == lowerSource)
            {
                std::swap (upperRow, lowerRow);
                std::swap (upperSource, lowerSource);
            }
            else
            {
                filterRow (in, tap.first, upperRow, x0, x1);
                upperSource = tap.first;
            }
        }
        if (tap.weight != 0 && tap.second != lowerSource)
        {
            filterRow (in, tap.second, lowerRow, x0, x1);
            lowerSource = tap.second;
        }

        blendRow (upperRow.data() + 3 * x0, lowerRow.data() + 3 * x0, tap.weight, out.getLinePointer (y - area.getY()),
                  x1 - x0, out.pixelStride);
    }
}

} // namespace zarvo
