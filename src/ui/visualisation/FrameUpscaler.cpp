#include "ui/visualisation/FrameUpscaler.h"

#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ZARVO_FRAME_UPSCALER_SSE2 1
#else
 #define ZARVO_FRAME_UPSCALER_SSE2 0
#endif

namespace zarvo
{
namespace
{
// One output byte from two filtered rows: each row's share is the upper 16 bits of a
// 16 x 16-bit product (what a vector unit does in one step), then rounded to 8 bits. At
// most one level from the exact (256 - w) * a + w * b over 2^16.
inline juce::uint8 blendRows (unsigned upper, unsigned lower, unsigned upperWeight, unsigned lowerWeight) noexcept
{
    const auto sum = ((upper * upperWeight) >> 16) + ((lower * lowerWeight) >> 16);
    return static_cast<juce::uint8> ((sum + 128u) >> 8);
}
} // namespace

// Sample positions as the renderer's interpolator takes them: the destination pixel centre
// mapped back, less half a source pixel, in 1/256ths; outside the inner pixels the edge row
// or column is used alone. Indices are multiplied by step (bytes per pixel for columns).
void FrameUpscaler::makeTaps (std::vector<Tap>& taps, int destinationSize, int sourceSize, int step)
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
            tap = { index * step, (index + 1) * step, position & 255 };
        else
        {
            const auto edge = (index < 0 ? 0 : last) * step;
            tap = { edge, edge, 0 };
        }
    }
}

// One source row filtered across: per channel (256 - w) * a + w * b, kept at 16 bits.
void FrameUpscaler::filterRow (const juce::Image::BitmapData& source, int row, std::vector<juce::uint16>& out,
                               int x0, int x1) const
{
    const juce::uint8* const line = source.getLinePointer (row);
    const Tap* const taps = columnTaps.data();
    juce::uint16* const o = out.data();

    for (int x = x0; x < x1; ++x)
    {
        const auto tap = taps[x];
        const auto* a = line + tap.first;
        const auto* b = line + tap.second;
        const auto wb = static_cast<unsigned> (tap.weight), wa = 256u - wb;
        o[3 * x] = static_cast<juce::uint16> (wa * a[0] + wb * b[0]);
        o[3 * x + 1] = static_cast<juce::uint16> (wa * a[1] + wb * b[1]);
        o[3 * x + 2] = static_cast<juce::uint16> (wa * a[2] + wb * b[2]);
    }
}

// One destination row from its two filtered source rows.
void FrameUpscaler::blendRow (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* line,
                              int pixels, int pixelStride) noexcept
{
    // 256 - weight and weight (1..255 here), as the high half of 16-bit factors.
    const auto upperWeight = static_cast<unsigned> (juce::jmin (255, 256 - weight)) << 8;
    const auto lowerWeight = static_cast<unsigned> (weight) << 8;
    if (weight == 0)
    {
        for (int x = 0; x < pixels; ++x)
            for (int c = 0; c < 3; ++c)
                line[x * pixelStride + c] = static_cast<juce::uint8> ((upper[3 * x + c] + 128u) >> 8);
        return;
    }

    if (pixelStride != 3)
    {
        for (int x = 0; x < pixels; ++x)
            for (int c = 0; c < 3; ++c)
                line[x * pixelStride + c] = blendRows (upper[3 * x + c], lower[3 * x + c], upperWeight, lowerWeight);
        return;
    }

    // Packed pixels: the row is one run of bytes.
    const auto bytes = 3 * pixels;
    int i = 0;
   #if ZARVO_FRAME_UPSCALER_SSE2
    const auto uw = _mm_set1_epi16 (static_cast<short> (upperWeight));
    const auto lw = _mm_set1_epi16 (static_cast<short> (lowerWeight));
    const auto half = _mm_set1_epi16 (128);
    auto blend8 = [&] (int at)
    {
        const auto u = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (upper + at));
        const auto l = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lower + at));
        const auto sum = _mm_add_epi16 (_mm_mulhi_epu16 (u, uw), _mm_mulhi_epu16 (l, lw));
        return _mm_srli_epi16 (_mm_add_epi16 (sum, half), 8);
    };
    for (; i + 16 <= bytes; i += 16)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + i), _mm_packus_epi16 (blend8 (i), blend8 (i + 8)));
   #endif
    for (; i < bytes; ++i)
        line[i] = blendRows (upper[i], lower[i], upperWeight, lowerWeight);
}

void FrameUpscaler::scale (const juce::Image& source, juce::Image& destination, juce::Rectangle<int> area)
{
    area = area.getIntersection (destination.getBounds());
    if (area.isEmpty() || source.isNull() || source.getFormat() != juce::Image::RGB
        || destination.getFormat() != juce::Image::RGB)
        return;

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (destination, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::writeOnly);

    const juce::Point<int> sourceSize (source.getWidth(), source.getHeight());
    const juce::Point<int> destinationSize (destination.getWidth(), destination.getHeight());
    if (sourceSize != tapSourceSize || destinationSize != tapDestinationSize || in.pixelStride != tapPixelStride)
    {
        makeTaps (columnTaps, destinationSize.x, sourceSize.x, in.pixelStride);
        makeTaps (rowTaps, destinationSize.y, sourceSize.y, 1);
        upperRow.assign (static_cast<size_t> (3 * destinationSize.x + 1), 0);
        lowerRow.assign (static_cast<size_t> (3 * destinationSize.x + 1), 0);
        tapSourceSize = sourceSize;
        tapDestinationSize = destinationSize;
        tapPixelStride = in.pixelStride;
    }
    upperSource = lowerSource = -1;  // the source changed since the last call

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
