#include "ui/visualisation/FrameUpscaler.h"

#include <utility>

namespace zarvo
{

// Sample positions as the renderer's interpolator takes them: the destination pixel centre
// mapped back, less half a source pixel, in 1/256ths; outside the inner pixels the edge row
// or column is used alone.
void FrameUpscaler::makeTaps (std::vector<Tap>& taps, int destinationSize, int sourceSize)
{
    taps.resize (static_cast<size_t> (destinationSize));
    const auto ratio = static_cast<double> (sourceSize) / static_cast<double> (destinationSize);
    const auto last = sourceSize - 1;
    for (int d = 0; d < destinationSize; ++d)
    {
        const auto position = static_cast<int> ((static_cast<double> (d) + 0.5) * ratio * 256.0) - 128;
        const auto index = position >> 8;
        auto& tap = taps[static_cast<size_t> (d)];
        if (index >= 0 && index < last)
            tap = { index, index + 1, position & 255 };
        else
        {
            const auto edge = index < 0 ? 0 : last;
            tap = { edge, edge, 0 };
        }
    }
}

// One source row filtered across: per channel (256 - w) * a + w * b, kept at 16 bits.
void FrameUpscaler::filterRow (const juce::Image::BitmapData& source, int row, std::vector<juce::uint16>& out,
                               int x0, int x1) const
{
    const auto* line = source.getLinePointer (row);
    const auto stride = source.pixelStride;
    for (int x = x0; x < x1; ++x)
    {
        const auto& tap = columnTaps[static_cast<size_t> (x)];
        const auto* a = line + tap.first * stride;
        const auto* b = line + tap.second * stride;
        const auto wb = static_cast<unsigned> (tap.weight), wa = 256u - wb;
        auto* o = out.data() + 3 * x;
        for (int c = 0; c < 3; ++c)
            o[c] = static_cast<juce::uint16> (wa * a[c] + wb * b[c]);
    }
}

void FrameUpscaler::scale (const juce::Image& source, juce::Image& destination, juce::Rectangle<int> area)
{
    area = area.getIntersection (destination.getBounds());
    if (area.isEmpty() || source.isNull() || source.getFormat() != juce::Image::RGB
        || destination.getFormat() != juce::Image::RGB)
        return;

    const juce::Point<int> sourceSize (source.getWidth(), source.getHeight());
    const juce::Point<int> destinationSize (destination.getWidth(), destination.getHeight());
    if (sourceSize != tapSourceSize || destinationSize != tapDestinationSize)
    {
        makeTaps (columnTaps, destinationSize.x, sourceSize.x);
        makeTaps (rowTaps, destinationSize.y, sourceSize.y);
        upperRow.assign (static_cast<size_t> (3 * destinationSize.x), 0);
        lowerRow.assign (static_cast<size_t> (3 * destinationSize.x), 0);
        tapSourceSize = sourceSize;
        tapDestinationSize = destinationSize;
    }
    upperSource = lowerSource = -1;  // the source changed since the last call

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (destination, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::writeOnly);
    const auto x0 = area.getX(), x1 = area.getRight();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto& tap = rowTaps[static_cast<size_t> (y)];
        if (tap.first != upperSource)
        {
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
        if (tap.second != lowerSource)
        {
            filterRow (in, tap.second, lowerRow, x0, x1);
            lowerSource = tap.second;
        }

        const auto wb = static_cast<unsigned> (tap.weight), wa = 256u - wb;
        const auto* upper = upperRow.data() + 3 * x0;
        const auto* lower = lowerRow.data() + 3 * x0;
        auto* line = out.getLinePointer (y - area.getY());
        const auto stride = out.pixelStride;
        for (int x = 0; x < x1 - x0; ++x)
        {
            auto* pixel = line + x * stride;
            for (int c = 0; c < 3; ++c)
            {
                const auto i = 3 * x + c;
                pixel[c] = static_cast<juce::uint8> ((wa * upper[i] + wb * lower[i] + 32768u) >> 16);
            }
        }
    }
}

} // namespace zarvo
