#include "ui/visualisation/SceneCanvas.h"

#include "dsp/Inlining.h"
#include "dsp/SimdSupport.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zarvo
{
namespace
{
namespace Fillers = juce::RenderingHelpers::EdgeTableFillers;

// A scene shape's own pixel area within the clip: the scan tables then cover the shape's rows
// only. Two pixels of margin so that no edge of the shape is clamped to the table's border.
juce::Rectangle<int> shapeArea (const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> clip)
{
    return path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (2).getIntersection (clip);
}

// What JUCE's renderer does for a filled rectangle with fractional edges in a rectangular
// clip: partly covered rows and columns get their share, the inside is filled whole.
template <class Renderer>
void iterateFloatRectangle (juce::Rectangle<float> area, juce::Rectangle<int> clip, Renderer& r)
{
    const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (area);
    const auto clipLeft = clip.getX(), clipRight = clip.getRight(), clipTop = clip.getY(), clipBottom = clip.getBottom();
    if (! (f.totalBottom > clipTop && f.totalTop < clipBottom && f.totalRight > clipLeft && f.totalLeft < clipRight))
        return;

    if (f.isOnePixelWide())
    {
        if (f.topAlpha != 0 && f.totalTop >= clipTop)
        {
            r.setEdgeTableYPos (f.totalTop);
            r.handleEdgeTablePixel (f.left, f.topAlpha);
        }
        const auto y1 = juce::jmax (clipTop, f.top), y2 = juce::jmin (f.bottom, clipBottom);
        if (y2 > y1)
            r.handleEdgeTableRectangleFull (f.left, y1, 1, y2 - y1);
        if (f.bottomAlpha != 0 && f.bottom < clipBottom)
        {
            r.setEdgeTableYPos (f.bottom);
            r.handleEdgeTablePixel (f.left, f.bottomAlpha);
        }
        return;
    }

    const auto clippedLeft = juce::jmax (f.left, clipLeft);
    const auto clippedWidth = juce::jmin (f.right, clipRight) - clippedLeft;
    const auto doLeftAlpha = f.leftAlpha != 0 && f.totalLeft >= clipLeft;
    const auto doRightAlpha = f.rightAlpha != 0 && f.right < clipRight;

    if (f.topAlpha != 0 && f.totalTop >= clipTop)
    {
        r.setEdgeTableYPos (f.totalTop);
        if (doLeftAlpha)      r.handleEdgeTablePixel (f.totalLeft, f.getTopLeftCornerAlpha());
        if (clippedWidth > 0) r.handleEdgeTableLine (clippedLeft, clippedWidth, f.topAlpha);
        if (doRightAlpha)     r.handleEdgeTablePixel (f.right, f.getTopRightCornerAlpha());
    }

    const auto y1 = juce::jmax (clipTop, f.top), y2 = juce::jmin (f.bottom, clipBottom);
    const auto h = y2 - y1;
    if (h == 1)
    {
        r.setEdgeTableYPos (y1);
        if (doLeftAlpha)      r.handleEdgeTablePixel (f.totalLeft, f.leftAlpha);
        if (clippedWidth > 0) r.handleEdgeTableLineFull (clippedLeft, clippedWidth);
        if (doRightAlpha)     r.handleEdgeTablePixel (f.right, f.rightAlpha);
    }
    else if (h > 1)
    {
        if (doLeftAlpha)      r.handleEdgeTableRectangle (f.totalLeft, y1, 1, h, f.leftAlpha);
        if (clippedWidth > 0) r.handleEdgeTableRectangleFull (clippedLeft, y1, clippedWidth, h);
        if (doRightAlpha)     r.handleEdgeTableRectangle (f.right, y1, 1, h, f.rightAlpha);
    }

    if (f.bottomAlpha != 0 && f.bottom < clipBottom)
    {
        r.setEdgeTableYPos (f.bottom);
        if (doLeftAlpha)      r.handleEdgeTablePixel (f.totalLeft, f.getBottomLeftCornerAlpha());
        if (clippedWidth > 0) r.handleEdgeTableLine (clippedLeft, clippedWidth, f.bottomAlpha);
        if (doRightAlpha)     r.handleEdgeTablePixel (f.right, f.getBottomRightCornerAlpha());
    }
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

// Source positions along a scan line in 1/256ths of a source pixel, stepped evenly from the
// line's two ends as the renderer's span interpolator does.
struct SpanInterpolator
{
    SpanInterpolator (const juce::AffineTransform& transform, float offsetFloat, int offsetInt) noexcept
        : inverse (transform.inverted()), pixelOffset (offsetFloat), pixelOffsetInt (offsetInt)
    {
    }

    void setStartOfLine (float sx, float sy, int numPixels) noexcept
    {
        sx += pixelOffset;
        sy += pixelOffset;
        auto x1 = sx, y1 = sy;
        sx += static_cast<float> (numPixels);
        inverse.transformPoints (x1, y1, sx, sy);
        xSteps.set (static_cast<int> (x1 * 256.0f), static_cast<int> (sx * 256.0f), numPixels, pixelOffsetInt);
        ySteps.set (static_cast<int> (y1 * 256.0f), static_cast<int> (sy * 256.0f), numPixels, pixelOffsetInt);
    }

    void next (int& px, int& py) noexcept
    {
        px = xSteps.n;
        xSteps.stepToNext();
        py = ySteps.n;
        ySteps.stepToNext();
    }

    struct Bresenham
    {
        void set (int n1, int n2, int steps, int offsetInt) noexcept
        {
            numSteps = steps;
            step = (n2 - n1) / numSteps;
            remainder = modulo = (n2 - n1) % numSteps;
            n = n1 + offsetInt;
            if (modulo <= 0)
            {
                modulo += numSteps;
                remainder += numSteps;
                --step;
            }
            modulo -= numSteps;
        }

        void stepToNext() noexcept
        {
            modulo += remainder;
            n += step;
            if (modulo > 0)
            {
                modulo -= numSteps;
                ++n;
            }
        }

        int n = 0, numSteps = 1, step = 0, modulo = 0, remainder = 0;
    };

    const juce::AffineTransform inverse;
    const float pixelOffset;
    const int pixelOffsetInt;
    Bresenham xSteps, ySteps;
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

// A transformed image blended into the destination over an edge table: the renderer's
// transformed-image filler (nearest texel at low quality, else the four-texel average with
// the edges clamped), sampling each span into a scratch line the canvas keeps.
template <typename DestPixel, typename SourcePixel>
struct TransformedImageFiller : LineByLine<TransformedImageFiller<DestPixel, SourcePixel>>
{
    TransformedImageFiller (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src,
                            const juce::AffineTransform& transform, int alpha, juce::Graphics::ResamplingQuality q,
                            std::vector<juce::PixelARGB>& scratchLine, ScaledImageRows& scaledRows, bool clearWhereCut = false)
        : interpolator (transform, q != juce::Graphics::lowResamplingQuality ? 0.5f : 0.0f,
                        q != juce::Graphics::lowResamplingQuality ? -128 : 0),
          destData (dest), srcData (src), extraAlpha (alpha + 1), quality (q),
          maxX (src.width - 1), maxY (src.height - 1), scratch (scratchLine), rows (scaledRows),
          alongAxes (transform.mat01 == 0.0f && transform.mat10 == 0.0f && dest.pixelStride == 3 && src.pixelStride == 3),
          skipCutPixels (clearWhereCut)
    {
        ++rows.generation;
    }

    void setEdgeTableYPos (int newY) noexcept
    {
        currentY = newY;
        linePixels = reinterpret_cast<DestPixel*> (destData.getLinePointer (newY));
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        if (skipCutPixels)
            return;
        SourcePixel p;
        generate (&p, x, 1);
        destPixel (x)->blend (p, static_cast<juce::uint32> (alphaLevel * extraAlpha) >> 8);
    }

    void handleEdgeTablePixelFull (int x) noexcept
    {
        SourcePixel p;
        generate (&p, x, 1);
        destPixel (x)->blend (p, static_cast<juce::uint32> (extraAlpha));
    }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        if (skipCutPixels && alphaLevel < 0xff)
            return;
        if constexpr (std::is_same_v<DestPixel, juce::PixelRGB> && std::is_same_v<SourcePixel, juce::PixelRGB>)
        {
            if (alongAxes && width > 1)
            {
                lineAlongAxes (x, width, (alphaLevel * extraAlpha) >> 8);
                return;
            }
        }

        if constexpr (std::is_same_v<SourcePixel, juce::PixelARGB>)
        {
            if (skipCutPixels && quality == juce::Graphics::lowResamplingQuality)
            {
                nearestTexelsOver (x, width, (alphaLevel * extraAlpha) >> 8);
                return;
            }
        }

        static_assert (sizeof (SourcePixel) <= sizeof (juce::PixelARGB));
        if (static_cast<size_t> (width) > scratch.size())
            scratch.resize (static_cast<size_t> (width));
        auto* span = reinterpret_cast<SourcePixel*> (scratch.data());
        generate (span, x, width);

        auto* dest = destPixel (x);
        alphaLevel = (alphaLevel * extraAlpha) >> 8;
        const auto destStride = destData.pixelStride;
        for (; width > 0; --width, ++span, dest = juce::addBytesToPointer (dest, destStride))
        {
            // A clear texel changes nothing (the dot textures are mostly clear).
            if constexpr (std::is_same_v<SourcePixel, juce::PixelARGB>)
                if (span->getAlpha() == 0)
                    continue;
            if (alphaLevel < 0xfe)
                dest->blend (*span, static_cast<juce::uint32> (alphaLevel));
            else
                dest->blend (*span);
        }
    }

private:
    DestPixel* destPixel (int x) const noexcept { return juce::addBytesToPointer (linePixels, x * destData.pixelStride); }

    // The span's nearest texels, as generate() picks them at low quality, laid as they are
    // stepped: a mostly clear image (the dot textures) blends only its few other texels.
    void nearestTexelsOver (int x, int width, int alpha) noexcept
    {
        interpolator.setStartOfLine (static_cast<float> (x), static_cast<float> (currentY), width);
        auto* dest = destPixel (x);
        const auto destStride = destData.pixelStride;
        for (; width > 0; --width, dest = juce::addBytesToPointer (dest, destStride))
        {
            int hiResX, hiResY;
            interpolator.next (hiResX, hiResY);
            const auto& texel = *reinterpret_cast<const juce::PixelARGB*> (
                srcData.getPixelPointer (juce::jlimit (0, maxX, hiResX >> 8), juce::jlimit (0, maxY, hiResY >> 8)));
            if (texel.getAlpha() == 0)
                continue;
            if (alpha < 0xfe)
                dest->blend (texel, static_cast<juce::uint32> (alpha));
            else
                dest->blend (texel);
        }
    }

    // The same texels and weights as generate() takes (the span's positions step across it
    // alike in every row, and down it not at all), each source row filtered across once per
    // draw and two such rows blended for each destination row. Within a level of generate()
    // at medium quality, the same bytes at low.
    void lineAlongAxes (int x, int width, int alpha) noexcept
    {
        const auto values = static_cast<size_t> (3 * width);
        if (rows.spanGeneration != rows.generation || rows.spanX != x || rows.spanWidth != width)
            makeTaps (x, width);

        interpolator.setStartOfLine (static_cast<float> (x), static_cast<float> (currentY), 1);
        int hiResX, hiResY;
        interpolator.next (hiResX, hiResY);
        const auto loResY = hiResY >> 8;

        if (rows.line.size() < values)
            rows.line.resize (values);
        const juce::uint8* source = rows.line.data();
        auto* dest = reinterpret_cast<juce::uint8*> (destPixel (x));

        if (quality == juce::Graphics::lowResamplingQuality)
        {
            source = pickedRow (juce::jlimit (0, maxY, loResY), width);
        }
        else if (juce::isPositiveAndBelow (loResY, maxY) && (hiResY & 255) != 0)
        {
            // Two rows blended and laid in one pass.
            const auto* upper = filteredRow (loResY, width);
            const auto* lower = filteredRow (loResY + 1, width);
            if (alpha < 0xfe)
                pixelRows::blendRowsOver (upper, lower, hiResY & 255, dest, static_cast<int> (values), alpha);
            else
                pixelRows::blendRows (upper, lower, hiResY & 255, dest, static_cast<int> (values));
            return;
        }
        else
        {
            const auto* filtered = filteredRow (juce::jlimit (0, maxY, loResY), width);
            for (size_t i = 0; i < values; ++i)
                rows.line[i] = static_cast<juce::uint8> ((filtered[i] + 128u) >> 8);
        }

        if (alpha < 0xfe)
            pixelRows::blendOver (source, dest, static_cast<int> (values), alpha);
        else
            std::copy_n (source, values, dest);
    }

    void makeTaps (int x, int width)
    {
        rows.spanGeneration = rows.generation;
        rows.spanX = x;
        rows.spanWidth = width;
        rows.taps.resize (static_cast<size_t> (width));
        rows.sourceColumns.resize (static_cast<size_t> (width));
        const auto rowCount = static_cast<size_t> (srcData.height);
        if (rows.rowGeneration.size() < rowCount)
            rows.rowGeneration.resize (rowCount);
        std::fill_n (rows.rowGeneration.begin(), rowCount, -1);

        interpolator.setStartOfLine (static_cast<float> (x), static_cast<float> (currentY), width);
        for (int i = 0; i < width; ++i)
        {
            int hiResX, hiResY;
            interpolator.next (hiResX, hiResY);
            const auto loResX = hiResX >> 8;
            if (juce::isPositiveAndBelow (loResX, maxX))
                rows.taps.set (static_cast<size_t> (i), { 3 * loResX, 3 * loResX + 3, hiResX & 255 });
            else
            {
                const auto edge = 3 * juce::jlimit (0, maxX, loResX);
                rows.taps.set (static_cast<size_t> (i), { edge, edge, 0 });
            }
            rows.sourceColumns[static_cast<size_t> (i)] = 3 * juce::jlimit (0, maxX, loResX);
        }
        rows.taps.finish();
    }

    const juce::uint16* filteredRow (int sourceRow, int width)
    {
        const auto values = static_cast<size_t> (3 * width);
        if (rows.filtered.size() < values * static_cast<size_t> (srcData.height))
            rows.filtered.resize (values * static_cast<size_t> (srcData.height));
        auto* filtered = rows.filtered.data() + values * static_cast<size_t> (sourceRow);
        if (rows.rowGeneration[static_cast<size_t> (sourceRow)] != rows.generation)
        {
            rows.rowGeneration[static_cast<size_t> (sourceRow)] = rows.generation;
            pixelRows::filterRow (srcData.getLinePointer (sourceRow), 3 * srcData.width, rows.taps, 0, width, filtered);
        }
        return filtered;
    }

    const juce::uint8* pickedRow (int sourceRow, int width)
    {
        const auto values = static_cast<size_t> (3 * width);
        if (rows.picked.size() < values * static_cast<size_t> (srcData.height))
            rows.picked.resize (values * static_cast<size_t> (srcData.height));
        auto* picked = rows.picked.data() + values * static_cast<size_t> (sourceRow);
        if (rows.rowGeneration[static_cast<size_t> (sourceRow)] != rows.generation)
        {
            rows.rowGeneration[static_cast<size_t> (sourceRow)] = rows.generation;
            const auto* source = srcData.getLinePointer (sourceRow);
            for (int i = 0; i < width; ++i)
                std::copy_n (source + rows.sourceColumns[static_cast<size_t> (i)], 3, picked + 3 * i);
        }
        return picked;
    }

    void generate (SourcePixel* dest, int x, int numPixels) noexcept
    {
        interpolator.setStartOfLine (static_cast<float> (x), static_cast<float> (currentY), numPixels);
        do
        {
            int hiResX, hiResY;
            interpolator.next (hiResX, hiResY);
            auto loResX = hiResX >> 8;
            auto loResY = hiResY >> 8;

            if (quality != juce::Graphics::lowResamplingQuality)
            {
                if (juce::isPositiveAndBelow (loResX, maxX))
                {
                    if (juce::isPositiveAndBelow (loResY, maxY))
                    {
                        average4 (dest++, srcData.getPixelPointer (loResX, loResY), static_cast<juce::uint32> (hiResX & 255),
                                  static_cast<juce::uint32> (hiResY & 255));
                        continue;
                    }
                    average2 (dest++, srcData.getPixelPointer (loResX, loResY < 0 ? 0 : maxY), static_cast<juce::uint32> (hiResX & 255),
                              srcData.pixelStride);
                    continue;
                }
                if (juce::isPositiveAndBelow (loResY, maxY))
                {
                    average2 (dest++, srcData.getPixelPointer (loResX < 0 ? 0 : maxX, loResY), static_cast<juce::uint32> (hiResY & 255),
                              srcData.lineStride);
                    continue;
                }
            }

            loResX = juce::jlimit (0, maxX, loResX);
            loResY = juce::jlimit (0, maxY, loResY);
            dest->set (*reinterpret_cast<const SourcePixel*> (srcData.getPixelPointer (loResX, loResY)));
            ++dest;
        }
        while (--numPixels > 0);
    }

    static constexpr int channels = sizeof (SourcePixel) == 4 ? 4 : 3;

    void average4 (SourcePixel* dest, const juce::uint8* src, juce::uint32 subX, juce::uint32 subY) noexcept
    {
        juce::uint32 c[4] = { 256 * 128, 256 * 128, 256 * 128, 256 * 128 };
        const juce::uint32 weights[4] = { (256 - subX) * (256 - subY), subX * (256 - subY), subX * subY, (256 - subX) * subY };
        const juce::uint8* corners[4] = { src, src + srcData.pixelStride, src + srcData.pixelStride + srcData.lineStride,
                                          src + srcData.lineStride };
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < channels; ++i)
                c[i] += weights[k] * corners[k][i];
        store (dest, c, 16);
    }

    void average2 (SourcePixel* dest, const juce::uint8* src, juce::uint32 sub, int strideToNext) noexcept
    {
        juce::uint32 c[4] = { 128, 128, 128, 128 };
        for (int i = 0; i < channels; ++i)
            c[i] += (256 - sub) * src[i] + sub * src[strideToNext + i];
        store (dest, c, 8);
    }

    static void store (SourcePixel* dest, const juce::uint32* c, int shift) noexcept
    {
        if constexpr (channels == 4)
            dest->setARGB (static_cast<juce::uint8> (c[juce::PixelARGB::indexA] >> shift), static_cast<juce::uint8> (c[juce::PixelARGB::indexR] >> shift),
                           static_cast<juce::uint8> (c[juce::PixelARGB::indexG] >> shift), static_cast<juce::uint8> (c[juce::PixelARGB::indexB] >> shift));
        else
            dest->setARGB (255, static_cast<juce::uint8> (c[juce::PixelRGB::indexR] >> shift), static_cast<juce::uint8> (c[juce::PixelRGB::indexG] >> shift),
                           static_cast<juce::uint8> (c[juce::PixelRGB::indexB] >> shift));
    }

    SpanInterpolator interpolator;
    const juce::Image::BitmapData& destData;
    const juce::Image::BitmapData& srcData;
    const int extraAlpha;
    const juce::Graphics::ResamplingQuality quality;
    const int maxX, maxY;
    int currentY = 0;
    DestPixel* linePixels = nullptr;
    std::vector<juce::PixelARGB>& scratch;
    ScaledImageRows& rows;
    const bool alongAxes;
    const bool skipCutPixels;  // a pixel the shape only partly covers samples a clear texel
};

// The renderer's solid fill of RGB pixels, its runs laid a row at a time.
struct PackedRgbSolidFill
{
    PackedRgbSolidFill (const juce::Image::BitmapData& dest, juce::PixelARGB c) : destData (dest), colour (c) {}

    void setEdgeTableYPos (int y) noexcept { linePixels = destData.getLinePointer (y); }
    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { pixel (x)->blend (colour, static_cast<juce::uint32> (alphaLevel)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (colour); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept { run (x, width, withCoverage (alphaLevel)); }
    void handleEdgeTableLineFull (int x, int width) noexcept { run (x, width, colour); }

    void handleEdgeTableRectangle (int x, int y, int width, int height, int alphaLevel) noexcept
    {
        const auto p = withCoverage (alphaLevel);
        while (--height >= 0)
        {
            setEdgeTableYPos (y++);
            run (x, width, p);
        }
    }

    void handleEdgeTableRectangleFull (int x, int y, int width, int height) noexcept
    {
        handleEdgeTableRectangle (x, y, width, height, 255);
    }

private:
    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (linePixels + 3 * x); }

    juce::PixelARGB withCoverage (int alphaLevel) const noexcept
    {
        auto p = colour;
        p.multiplyAlpha (alphaLevel);
        return p;
    }

    void run (int x, int width, juce::PixelARGB p) noexcept
    {
        if (p.getAlpha() >= 0xff)
            pixelRows::fillColour (p, linePixels + 3 * x, width);
        else
            pixelRows::blendColour (p, linePixels + 3 * x, width);
    }

    const juce::Image::BitmapData& destData;
    const juce::PixelARGB colour;
    juce::uint8* linePixels = nullptr;
};

// The renderer's vertical linear gradient on RGB pixels: its colour depends on the row alone,
// so a row's run is one colour, laid as the solid fill lays it.
struct PackedRgbVerticalGradientFill : juce::RenderingHelpers::GradientPixelIterators::Linear,
                                       LineByLine<PackedRgbVerticalGradientFill>
{
    PackedRgbVerticalGradientFill (const juce::Image::BitmapData& dest, const juce::ColourGradient& gradient,
                                   const juce::AffineTransform& transform, const juce::PixelARGB* colours, int numColours)
        : Linear (gradient, transform, colours, numColours - 1), destData (dest)
    {
    }

    void setEdgeTableYPos (int y) noexcept
    {
        linePixels = destData.getLinePointer (y);
        setY (y);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { pixel (x)->blend (linePix, static_cast<juce::uint32> (alphaLevel)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (linePix); }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        if (alphaLevel >= 0xff)
        {
            handleEdgeTableLineFull (x, width);
            return;
        }
        // The renderer blends at the coverage: each component scaled by it, alpha too.
        const auto scaled = [alphaLevel] (juce::uint8 c) { return static_cast<juce::uint8> ((alphaLevel * c) >> 8); };
        juce::PixelARGB p;
        p.setARGB (scaled (linePix.getAlpha()), scaled (linePix.getRed()), scaled (linePix.getGreen()), scaled (linePix.getBlue()));
        pixelRows::blendColour (p, linePixels + 3 * x, width);
    }

    void handleEdgeTableLineFull (int x, int width) noexcept
    {
        if (linePix.getAlpha() >= 0xff)
            pixelRows::fillColour (linePix, linePixels + 3 * x, width);
        else
            pixelRows::blendColour (linePix, linePixels + 3 * x, width);
    }

private:
    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (linePixels + 3 * x); }

    const juce::Image::BitmapData& destData;
    juce::uint8* linePixels = nullptr;
};

// The renderer's radial gradient (plain, or through a transform that neither turns nor
// shears) on RGB pixels: the same distances, square roots and roundings, a run's colour
// indices worked out two pixels at a time into a scratch line before the pixels are blended.
struct PackedRgbRadialGradientFill : LineByLine<PackedRgbRadialGradientFill>
{
    PackedRgbRadialGradientFill (const juce::Image::BitmapData& dest, const juce::ColourGradient& gradient,
                                 const juce::AffineTransform& transform, const juce::PixelARGB* colours, int numColours,
                                 std::vector<int>& scratchIndices, std::vector<juce::PixelARGB>& scratchColours,
                                 std::vector<juce::PixelARGB>* recordTo = nullptr)
        : destData (dest), lookupTable (colours), numEntries (numColours - 1), inverse (transform.inverted()),
          gx1 (gradient.point1.x), gy1 (gradient.point1.y), indices (scratchIndices), runColours (scratchColours),
          record (recordTo)
    {
        const auto diff = gradient.point1 - gradient.point2;
        maxDist = diff.x * diff.x + diff.y * diff.y;
        invScale = numEntries / std::sqrt (maxDist);
    }

    static bool handles (const juce::AffineTransform& transform) noexcept
    {
        const auto inverse = transform.inverted();
        return inverse.mat01 == 0.0f && inverse.mat10 == 0.0f;
    }

    void setEdgeTableYPos (int y) noexcept
    {
        linePixels = destData.getLinePointer (y);
        const auto floatY = static_cast<float> (y);
        lineX = inverse.mat02 - gx1;
        const double lineY = inverse.mat11 * floatY + inverse.mat12 - gy1;
        lineYSquared = lineY * lineY;
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { pixel (x)->blend (recorded (colourAt (x)), static_cast<juce::uint32> (alphaLevel)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (recorded (colourAt (x))); }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        if (indices.size() < static_cast<size_t> (width + 1))
            indices.resize (static_cast<size_t> (width + 1));
        auto* index = indices.data();
        int i = 0;
       #if ZARVO_SSE2
        const auto scale = _mm_set1_pd (inverse.mat00), offset = _mm_set1_pd (lineX), ySquared = _mm_set1_pd (lineYSquared);
        const auto limit = _mm_set1_pd (maxDist), inv = _mm_set1_pd (invScale);
        const auto last = _mm_set1_epi32 (numEntries);
        // Four pixels at a time with a single-precision root, which rounds to the same index
        // as the double one unless it lies within a hair of a half; such pixels (about one in
        // a few hundred) are worked out again in double.
        const auto invSingle = _mm_set1_ps (static_cast<float> (invScale));
        const auto nearHalf = _mm_set1_ps (0.5f - 1.0f / 512.0f);
        const auto signBit = _mm_set1_ps (-0.0f);
        const auto rowStart = _mm_add_pd (_mm_set_pd (1.0, 0.0), _mm_set1_pd (static_cast<double> (x)));
        const auto two = _mm_set1_pd (2.0);
        for (; i + 4 <= width; i += 4)
        {
            const auto px = _mm_add_pd (rowStart, _mm_set1_pd (static_cast<double> (i)));
            const auto dx1 = _mm_add_pd (_mm_mul_pd (scale, px), offset);
            const auto dx2 = _mm_add_pd (_mm_mul_pd (scale, _mm_add_pd (px, two)), offset);
            const auto d1 = _mm_add_pd (_mm_mul_pd (dx1, dx1), ySquared);
            const auto d2 = _mm_add_pd (_mm_mul_pd (dx2, dx2), ySquared);
            const auto t = _mm_mul_ps (_mm_sqrt_ps (_mm_movelh_ps (_mm_cvtpd_ps (d1), _mm_cvtpd_ps (d2))), invSingle);
            const auto rounded = _mm_cvtps_epi32 (t);
            const auto off = _mm_andnot_ps (signBit, _mm_sub_ps (t, _mm_cvtepi32_ps (rounded)));
            const auto outside = _mm_castps_si128 (_mm_shuffle_ps (_mm_castpd_ps (_mm_cmpge_pd (d1, limit)),
                                                                   _mm_castpd_ps (_mm_cmpge_pd (d2, limit)), _MM_SHUFFLE (2, 0, 2, 0)));
            const auto over = _mm_cmpgt_epi32 (rounded, last);
            const auto within = _mm_or_si128 (_mm_and_si128 (over, last), _mm_andnot_si128 (over, rounded));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (index + i),
                              _mm_or_si128 (_mm_and_si128 (outside, last), _mm_andnot_si128 (outside, within)));
            if (const auto doubtful = _mm_movemask_ps (_mm_cmpgt_ps (off, nearHalf)); doubtful != 0)
                for (int lane = 0; lane < 4; ++lane)
                    if ((doubtful >> lane) & 1)
                        index[i + lane] = indexAt (x + i + lane);
        }
        for (; i + 2 <= width; i += 2)
        {
            const auto px = _mm_add_pd (_mm_set_pd (1.0, 0.0), _mm_set1_pd (static_cast<double> (x + i)));
            const auto dx = _mm_add_pd (_mm_mul_pd (scale, px), offset);
            const auto distanceSquared = _mm_add_pd (_mm_mul_pd (dx, dx), ySquared);
            const auto rounded = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_sqrt_pd (distanceSquared), inv));
            const auto outside = _mm_castpd_si128 (_mm_cmpge_pd (distanceSquared, limit));
            // Two 64-bit comparison masks folded to the two 32-bit lanes the indices are in.
            const auto outsideLanes = _mm_shuffle_epi32 (outside, _MM_SHUFFLE (3, 3, 2, 0));
            const auto within = _mm_or_si128 (_mm_and_si128 (_mm_cmpgt_epi32 (rounded, last), last),
                                              _mm_andnot_si128 (_mm_cmpgt_epi32 (rounded, last), rounded));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (index + i),
                              _mm_or_si128 (_mm_and_si128 (outsideLanes, last), _mm_andnot_si128 (outsideLanes, within)));
        }
       #endif
        for (; i < width; ++i)
            index[i] = indexAt (x + i);

        if (runColours.size() < static_cast<size_t> (width))
            runColours.resize (static_cast<size_t> (width));
        for (i = 0; i < width; ++i)
            runColours[static_cast<size_t> (i)] = lookupTable[index[i]];
        if (record != nullptr)
            record->insert (record->end(), runColours.begin(), runColours.begin() + width);
        pixelRows::blendColours (runColours.data(), linePixels + 3 * x, width, alphaLevel);
    }

private:
    juce::PixelARGB recorded (juce::PixelARGB colour)
    {
        if (record != nullptr)
            record->push_back (colour);
        return colour;
    }

    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (linePixels + 3 * x); }

    int indexAt (int px) const noexcept
    {
        const double x = inverse.mat00 * static_cast<double> (px) + lineX;
        const auto distanceSquared = x * x + lineYSquared;
        if (distanceSquared >= maxDist)
            return numEntries;
        return juce::jmin (numEntries, juce::roundToInt (std::sqrt (distanceSquared) * invScale));
    }

    juce::PixelARGB colourAt (int px) const noexcept { return lookupTable[indexAt (px)]; }

    const juce::Image::BitmapData& destData;
    const juce::PixelARGB* const lookupTable;
    const int numEntries;
    const juce::AffineTransform inverse;
    const double gx1, gy1;
    double maxDist = 0.0, invScale = 0.0;
    double lineX = 0.0, lineYSquared = 0.0;
    juce::uint8* linePixels = nullptr;
    std::vector<int>& indices;
    std::vector<juce::PixelARGB>& runColours;
    std::vector<juce::PixelARGB>* const record;
};

// Colours kept from an earlier fill of the same rows, laid in the order they were made.
struct PackedRgbKeptColoursFill : LineByLine<PackedRgbKeptColoursFill>
{
    PackedRgbKeptColoursFill (const juce::Image::BitmapData& dest, const juce::PixelARGB* keptColours)
        : destData (dest), next (keptColours)
    {
    }

    void setEdgeTableYPos (int y) noexcept { linePixels = destData.getLinePointer (y); }
    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { pixel (x)->blend (*next++, static_cast<juce::uint32> (alphaLevel)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (*next++); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        // A clear colour leaves its pixel as it is (a glow's rim is clear).
        const auto* first = next;
        const auto* last = next + width;
        next = last;
        for (; first < last && first->getNativeARGB() == 0; ++first, ++x) {}
        for (; last > first && (last - 1)->getNativeARGB() == 0; --last) {}
        if (first < last)
            pixelRows::blendColours (first, linePixels + 3 * x, static_cast<int> (last - first), alphaLevel);
    }

private:
    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (linePixels + 3 * x); }

    const juce::Image::BitmapData& destData;
    const juce::PixelARGB* next;
    juce::uint8* linePixels = nullptr;
};

// A kept coverage's rows within the clip, the runs trimmed to it where the coverage was made
// in a wider one.
template <class Renderer>
struct ClippedRuns
{
    Renderer& r;
    const int left, right;

    void setEdgeTableYPos (int y) noexcept { r.setEdgeTableYPos (y); }
    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        if (x >= left && x < right)
            r.handleEdgeTablePixel (x, alphaLevel);
    }
    void handleEdgeTablePixelFull (int x) noexcept
    {
        if (x >= left && x < right)
            r.handleEdgeTablePixelFull (x);
    }
    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        const auto start = juce::jmax (x, left), end = juce::jmin (x + width, right);
        if (end > start)
            r.handleEdgeTableLine (start, end - start, alphaLevel);
    }
    void handleEdgeTableLineFull (int x, int width) noexcept { handleEdgeTableLine (x, width, 255); }
};

struct CoverageRows
{
    const SceneCoverage& coverage;
    juce::Rectangle<int> clip;

    template <class Renderer>
    void iterate (Renderer& r) const noexcept
    {
        const auto bounds = coverage.getBounds();
        if (bounds.getX() >= clip.getX() && bounds.getRight() <= clip.getRight())
        {
            coverage.iterate (r, clip.getY(), clip.getBottom());
            return;
        }
        ClippedRuns<Renderer> clipped { r, clip.getX(), clip.getRight() };
        coverage.iterate (clipped, clip.getY(), clip.getBottom());
    }
};

bool isOnlyTranslationWithin (const juce::AffineTransform& t, float tolerance) noexcept
{
    return std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
           && std::abs (t.mat11 - 1.0f) < tolerance;
}
} // namespace

//==============================================================================
SceneCanvas::SceneCanvas()
    : twoStops (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 1.0f, 0.0f, false),
      gradientPoints (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 1.0f, 0.0f, false)
{
    lookupTable.resize (4 * 256);
    imageSpan.resize (2048);
}

void SceneCanvas::setTarget (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& transform)
{
    target = &pixels;
    deviceTransform = transform;
    // As the renderer: a shift by whole pixels stays a shift, anything else is a transform.
    deviceIsTranslation = transform.isOnlyTranslation() && transform.getTranslationX() == std::floor (transform.getTranslationX())
                          && transform.getTranslationY() == std::floor (transform.getTranslationY());
    physicalScale = deviceIsTranslation ? 1.0f : std::sqrt (std::abs (transform.getDeterminant()));
    state = {};
    state.clip = clip.getIntersection ({ pixels.width, pixels.height });
    numSavedStates = 0;
    edgeTable.setFrameRows (pixels.height);
}

void SceneCanvas::saveState()
{
    jassert (numSavedStates < static_cast<int> (savedStates.size()));
    if (numSavedStates < static_cast<int> (savedStates.size()))
        savedStates[static_cast<size_t> (numSavedStates)] = state;
    ++numSavedStates;
}

void SceneCanvas::restoreState()
{
    if (numSavedStates <= 0)
        return;
    --numSavedStates;
    if (numSavedStates < static_cast<int> (savedStates.size()))
        state = savedStates[static_cast<size_t> (numSavedStates)];
}

bool SceneCanvas::reduceClipRegion (juce::Rectangle<int> area)
{
    const auto device = deviceIsTranslation ? area.translated (juce::roundToInt (deviceTransform.getTranslationX()),
                                                               juce::roundToInt (deviceTransform.getTranslationY()))
                                            : area.transformedBy (deviceTransform);
    state.clip = state.clip.getIntersection (device);
    return ! state.clip.isEmpty();
}

void SceneCanvas::setColour (juce::Colour colour)
{
    state.colour = colour;
    state.gradient = nullptr;
}

void SceneCanvas::setOpacity (float opacity)
{
    state.colour = state.colour.withAlpha (opacity);
}

void SceneCanvas::setGradientFill (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2,
                                   juce::Point<float> point2, bool isRadial)
{
    twoStops.setColour (0, colour1);
    twoStops.setColour (1, colour2);
    twoStops.point1 = point1;
    twoStops.point2 = point2;
    twoStops.isRadial = isRadial;
    setGradientFill (twoStops);
}

void SceneCanvas::setGradientFill (const juce::ColourGradient& gradient, const juce::AffineTransform& fillTransform)
{
    state.colour = juce::Colour (0xff000000);
    state.gradient = &gradient;
    state.gradientTransform = fillTransform;
}

//==============================================================================
void SceneCanvas::fillAll()
{
    if (! state.clip.isEmpty())
        fillRows (RectangleRows { state.clip });
}

void SceneCanvas::fillAll (juce::Colour colour)
{
    if (colour.isTransparent())
        return;
    const auto saved = state;
    setColour (colour);
    fillAll();
    state = saved;
}

void SceneCanvas::fillRect (juce::Rectangle<float> area)
{
    if (state.clip.isEmpty())
        return;
    const auto device = deviceIsTranslation ? area.translated (deviceTransform.getTranslationX(), deviceTransform.getTranslationY())
                                            : area.transformedBy (deviceTransform);
    if (state.gradient == nullptr)
    {
        const auto colour = state.colour.getPixelARGB();
        if (target->pixelFormat == juce::Image::RGB)
        {
            Fillers::SolidColour<juce::PixelRGB, false> r (*target, colour);
            iterateFloatRectangle (device, state.clip, r);
        }
        else
        {
            Fillers::SolidColour<juce::PixelARGB, false> r (*target, colour);
            iterateFloatRectangle (device, state.clip, r);
        }
        return;
    }

    shape.clear();
    shape.addRectangle (area);
    fillPath (shape);
}

void SceneCanvas::fillRect (juce::Rectangle<int> area)
{
    if (state.clip.isEmpty())
        return;
    const auto device = deviceIsTranslation ? area.translated (juce::roundToInt (deviceTransform.getTranslationX()),
                                                               juce::roundToInt (deviceTransform.getTranslationY()))
                                            : area.transformedBy (deviceTransform);
    const auto clipped = device.getIntersection (state.clip);
    if (clipped.isEmpty())
        return;
    fillRows (RectangleRows { clipped });
}

void SceneCanvas::drawHorizontalLine (int y, float left, float right)
{
    if (left < right)
        fillRect (juce::Rectangle<float> (left, static_cast<float> (y), right - left, 1.0f));
}

//==============================================================================
void SceneCanvas::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    if (state.clip.isEmpty() || path.isEmpty())
        return;
    const auto toDevice = transform.followedBy (deviceTransform);
    const auto area = shapeArea (path, toDevice, state.clip);
    if (area.isEmpty())
        return;
    flattener.flatten (path, toDevice, juce::Path::defaultToleranceForMeasurement, segments);
    edgeTable.build (area, segments, path.isUsingNonZeroWinding());
    fillEdgeTable (edgeTable);
}

void SceneCanvas::strokePath (const juce::Path& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& transform)
{
    if (state.clip.isEmpty() || path.isEmpty())
        return;
    // The outline is made in scene coordinates, finer as the frame's scale grows, and then
    // filled through the frame's transform.
    flattener.flatten (path, transform, juce::Path::defaultToleranceForMeasurement / physicalScale, segments);
    stroker.stroke (segments, stroke, outline);
    fillPath (outline);
}

void SceneCanvas::strokePath (const ScenePath& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& transform,
                              SceneCoverage& coverage)
{
    if (makeStrokeCoverage (path, stroke, transform, coverage))
        fillRows (CoverageRows { coverage, state.clip });
}

// A stroke (or a fill, the stroke then only telling shapes of the same bounds apart) into a
// kept coverage, made when it is new or was made from something else. `pathGeneration` tells
// a ScenePath's contents apart (0 for a shape its bounds and stroke fix).
bool SceneCanvas::makeKept (const juce::Path& path, std::uint64_t pathGeneration, bool strokeIt, const juce::PathStrokeType& stroke,
                            const juce::AffineTransform& transform, SceneCoverage& coverage)
{
    if (state.clip.isEmpty() || path.isEmpty())
        return false;

    const SceneCoverage::Source source { pathGeneration, path.getBounds(), stroke, transform, deviceTransform, state.clip };
    const auto reusable = coverage.made && coverage.source.pathGeneration == source.pathGeneration
                          && coverage.source.stroke == source.stroke && coverage.source.pathBounds == source.pathBounds
                          && coverage.source.transform == source.transform && coverage.source.device == source.device
                          && coverage.source.clip.contains (state.clip);
    if (! reusable)
    {
        coverage.made = false;
        const auto* shapeToFill = &path;
        auto toDevice = transform.followedBy (deviceTransform);
        if (strokeIt)
        {
            flattener.flatten (path, transform, juce::Path::defaultToleranceForMeasurement / physicalScale, segments);
            stroker.stroke (segments, stroke, outline);
            shapeToFill = &outline;
            toDevice = deviceTransform;
        }
        if (shapeToFill->isEmpty())
            return false;
        const auto area = shapeArea (*shapeToFill, toDevice, state.clip);
        if (area.isEmpty())
            return false;
        flattener.flatten (*shapeToFill, toDevice, juce::Path::defaultToleranceForMeasurement, segments);
        edgeTable.build (area, segments, shapeToFill->isUsingNonZeroWinding());
        edgeTable.copyTo (coverage);
        coverage.source = source;
        coverage.made = true;
    }

    return ! coverage.getBounds().isEmpty();
}

bool SceneCanvas::makeStrokeCoverage (const ScenePath& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& transform,
                                      SceneCoverage& coverage)
{
    return makeKept (path.get(), path.generation(), true, stroke, transform, coverage);
}

bool SceneCanvas::makeEllipseCoverage (juce::Rectangle<float> area, float lineThickness, SceneCoverage& coverage)
{
    shape.clear();
    if (area.getWidth() != area.getHeight())
    {
        // Stroked, as drawEllipse strokes an ellipse that is not a circle.
        shape.addEllipse (area);
        return makeKept (shape, 0, true, juce::PathStrokeType (lineThickness), {}, coverage);
    }
    shape.addEllipse (area.expanded (lineThickness * 0.5f));
    shape.addEllipse (area.reduced (lineThickness * 0.5f));
    shape.setUsingNonZeroWinding (false);
    // A ring filled between two circles: its outer bounds and thickness tell it apart.
    const auto made = makeKept (shape, 0, false, juce::PathStrokeType (lineThickness), {}, coverage);
    shape.setUsingNonZeroWinding (true);
    return made;
}

SceneCanvas::SolidPixels SceneCanvas::solidPixels() const noexcept
{
    if (state.gradient != nullptr || target == nullptr || target->pixelFormat != juce::Image::RGB || target->pixelStride != 3)
        return {};
    return { target, state.clip, deviceTransform, state.colour.getPixelARGB() };
}

void SceneCanvas::fillKept (const KeptFill* fills, size_t count)
{
    if (state.clip.isEmpty())
        return;

    if (target->pixelFormat != juce::Image::RGB || target->pixelStride != 3)
    {
        const auto saved = state;
        for (size_t i = 0; i < count; ++i)
        {
            setColour (fills[i].colour);
            if (! fills[i].coverage->getBounds().isEmpty())
                fillRows (CoverageRows { *fills[i].coverage, state.clip });
        }
        state = saved;
        return;
    }

    juce::Rectangle<int> reach;
    for (size_t i = 0; i < count; ++i)
        reach = reach.getUnion (fills[i].coverage->getBounds());
    reach = reach.getIntersection (state.clip);
    // The frame is larger than the cache, and a row's pixels are wanted scattered along it:
    // the rows ahead are asked for while this one is laid.
    constexpr int rowsAhead = 4;
    const auto spanBytes = 3 * reach.getWidth();
    for (int y = reach.getY(); y < reach.getBottom(); ++y)
    {
        if (y + rowsAhead < reach.getBottom())
        {
            const auto* ahead = target->getLinePointer (y + rowsAhead) + 3 * reach.getX();
            for (int b = 0; b < spanBytes; b += 64)
                prefetchForWrite (ahead + b);
        }
        const juce::Rectangle<int> row { state.clip.getX(), y, state.clip.getWidth(), 1 };
        auto* const line = target->getLinePointer (y);
        for (size_t i = 0; i < count; ++i)
        {
            const auto& coverage = *fills[i].coverage;
            const auto bounds = coverage.getBounds();
            if (y < bounds.getY() || y >= bounds.getBottom())
                continue;
            if (bounds.getX() >= row.getX() && bounds.getRight() <= row.getRight())
            {
                layRow (coverage, y, line, fills[i].colour.getPixelARGB());
                continue;
            }
            PackedRgbSolidFill fill (*target, fills[i].colour.getPixelARGB());
            CoverageRows { coverage, row }.iterate (fill);
        }
    }
}

// One row of a kept coverage in a solid colour on packed RGB pixels, with the blends the
// solid fill gives its runs; a thin stroke's row is mostly lone pixels and short runs, laid
// here without a call or a coverage test each.
void SceneCanvas::layRow (const SceneCoverage& coverage, int y, juce::uint8* line, juce::PixelARGB colour) noexcept
{
    const auto index = static_cast<size_t> (y - coverage.bounds.getY());
    const auto* run = coverage.runs.data() + coverage.rowStart[index];
    const auto* const end = coverage.runs.data() + coverage.rowStart[index + 1];
    for (; run != end; ++run)
    {
        const auto width = run->widthAndLevel >> 8, level = run->widthAndLevel & 0xff;
        auto* pixel = reinterpret_cast<juce::PixelRGB*> (line + 3 * run->x);
        if (width == 0)
        {
            // A pixel wholly covered blends as with a coverage of 256.
            pixel->blend (colour, static_cast<juce::uint32> (level + (level == 0xff ? 1 : 0)));
            continue;
        }
        auto p = colour;
        if (level < 0xff)
            p.multiplyAlpha (level);
        if (width <= 4 && p.getAlpha() < 0xff)
        {
            for (int i = 0; i < width; ++i)
                pixel[i].blend (p);
            continue;
        }
        if (p.getAlpha() >= 0xff)
            pixelRows::fillColour (p, line + 3 * run->x, width);
        else
            pixelRows::blendColour (p, line + 3 * run->x, width);
    }
}

void SceneCanvas::fillEllipse (juce::Rectangle<float> area)
{
    shape.clear();
    shape.addEllipse (area);
    fillPath (shape);
}

void SceneCanvas::fillEllipse (juce::Rectangle<float> area, SceneFillCache& cache)
{
    if (state.gradient == nullptr || target->pixelFormat != juce::Image::RGB || target->pixelStride != 3)
    {
        cache.forget();
        fillEllipse (area);
        return;
    }
    if (state.clip.isEmpty())
        return;

    juce::AffineTransform transform;
    auto isIdentity = false;
    prepareGradient (transform, isIdentity);
    if (! gradientPoints.isRadial || ! PackedRgbRadialGradientFill::handles (transform))
    {
        cache.forget();
        fillEllipse (area);
        return;
    }

    const auto entries = static_cast<size_t> (lookupEntries);
    const auto same = cache.made && cache.area == area && cache.clip == state.clip && cache.device == deviceTransform
                      && cache.gradientTransform == transform && cache.point1 == gradientPoints.point1
                      && cache.point2 == gradientPoints.point2 && cache.lookup.size() == entries
                      && std::equal (cache.lookup.begin(), cache.lookup.end(), lookupTable.begin(),
                                     [] (juce::PixelARGB a, juce::PixelARGB b) { return a.getNativeARGB() == b.getNativeARGB(); });
    if (same)
    {
        if (! cache.coverage.getBounds().isEmpty())
        {
            PackedRgbKeptColoursFill fill (*target, cache.colours.data());
            cache.coverage.iterate (fill, cache.coverage.getBounds().getY(), cache.coverage.getBounds().getBottom());
        }
        return;
    }

    cache.made = false;
    shape.clear();
    shape.addEllipse (area);
    const auto shapeBounds = shapeArea (shape, deviceTransform, state.clip);
    if (shapeBounds.isEmpty())
        return;
    flattener.flatten (shape, deviceTransform, juce::Path::defaultToleranceForMeasurement, segments);
    edgeTable.build (shapeBounds, segments, shape.isUsingNonZeroWinding());

    cache.made = true;
    cache.area = area;
    cache.clip = state.clip;
    cache.device = deviceTransform;
    cache.gradientTransform = transform;
    cache.point1 = gradientPoints.point1;
    cache.point2 = gradientPoints.point2;
    cache.lookup.assign (lookupTable.begin(), lookupTable.begin() + static_cast<std::ptrdiff_t> (entries));
    cache.colours.clear();
    edgeTable.copyTo (cache.coverage);
    if (edgeTable.getBounds().isEmpty())
        return;
    PackedRgbRadialGradientFill fill (*target, gradientPoints, transform, lookupTable.data(), lookupEntries, gradientIndices,
                                      imageSpan, &cache.colours);
    edgeTable.iterate (fill);
}

void SceneCanvas::drawEllipse (juce::Rectangle<float> area, float lineThickness)
{
    shape.clear();
    if (area.getWidth() == area.getHeight())
    {
        // A ring between two circles, as Graphics draws a circle's outline.
        shape.addEllipse (area.expanded (lineThickness * 0.5f));
        shape.addEllipse (area.reduced (lineThickness * 0.5f));
        shape.setUsingNonZeroWinding (false);
        fillPath (shape);
        shape.setUsingNonZeroWinding (true);
        return;
    }
    shape.addEllipse (area);
    strokePath (shape, juce::PathStrokeType (lineThickness));
}

void SceneCanvas::drawEllipse (juce::Rectangle<float> area, float lineThickness, SceneCoverage& coverage)
{
    if (makeEllipseCoverage (area, lineThickness, coverage))
        fillRows (CoverageRows { coverage, state.clip });
}

void SceneCanvas::drawLine (float x1, float y1, float x2, float y2, float lineThickness)
{
    shape.clear();
    shape.addLineSegment ({ x1, y1, x2, y2 }, lineThickness);
    fillPath (shape);
}

//==============================================================================
void SceneCanvas::drawImageTransformed (const juce::Image& image, const juce::AffineTransform& transform)
{
    if (image.isValid() && ! state.clip.isEmpty() && ! state.colour.isTransparent())
        renderImage (image, transform);
}

void SceneCanvas::drawImage (const juce::Image& image, juce::Rectangle<float> targetArea)
{
    if (image.isValid())
        drawImageTransformed (image, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                         .getTransformToFit (image.getBounds().toFloat(), targetArea));
}

void SceneCanvas::drawImage (const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh)
{
    if (! image.isValid() || state.clip.isEmpty() || state.colour.isTransparent() || sw <= 0 || sh <= 0)
        return;
    const auto source = juce::Rectangle<int> (sx, sy, sw, sh).getIntersection (image.getBounds());
    if (source.isEmpty())
        return;

    const juce::Image::BitmapData pixels (image, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    drawPixelsThrough (pixels, juce::AffineTransform::scale (static_cast<float> (dw) / static_cast<float> (sw),
                                                             static_cast<float> (dh) / static_cast<float> (sh))
                                   .translated (static_cast<float> (dx), static_cast<float> (dy))
                                   .followedBy (deviceTransform));
}

void SceneCanvas::drawLayer (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto within = area.getIntersection (image.getBounds()).getIntersection (state.clip);
    if (within.isEmpty())
        return;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    RectangleRows rows { within };
    Fillers::renderImageUntransformed (rows, *target, pixels, 255, 0, 0, false);
}

void SceneCanvas::fillPathWithImage (const juce::Path& path, const juce::AffineTransform& pathTransform, const juce::Image& image,
                                     const juce::AffineTransform& imageTransform, bool clearWhereCut)
{
    if (state.clip.isEmpty() || path.isEmpty() || ! image.isValid() || state.colour.isTransparent())
        return;
    const auto toDevice = pathTransform.followedBy (deviceTransform);
    const auto area = shapeArea (path, toDevice, state.clip);
    if (area.isEmpty())
        return;
    flattener.flatten (path, toDevice, juce::Path::defaultToleranceForMeasurement, segments);
    edgeTable.build (area, segments, path.isUsingNonZeroWinding());

    // The renderer tiles an image fill; the images filled here are transparent at their
    // borders, where clamping gives the same texels.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    fillEdgeTableWithImage (pixels, imageTransform.followedBy (deviceTransform), clearWhereCut);
}

void SceneCanvas::drawImageTexels (const juce::Image& image, const juce::AffineTransform& imageTransform,
                                   const std::vector<juce::Rectangle<int>>& texelAreas)
{
    const auto toDevice = imageTransform.followedBy (deviceTransform);
    const auto finite = std::isfinite (toDevice.mat00) && std::isfinite (toDevice.mat01) && std::isfinite (toDevice.mat02)
                        && std::isfinite (toDevice.mat10) && std::isfinite (toDevice.mat11) && std::isfinite (toDevice.mat12);
    if (state.clip.isEmpty() || ! image.isValid() || image.getFormat() != juce::Image::ARGB || state.colour.isTransparent()
        || ! finite || toDevice.isSingularity())
        return;

    const auto inverse = toDevice.inverted();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto maxX = pixels.width - 1, maxY = pixels.height - 1;
    const auto alpha = static_cast<juce::uint32> (state.colour.getAlpha());
    const auto lay = [&] (auto* destType)
    {
        using Dest = std::remove_pointer_t<decltype (destType)>;
        for (const auto& texels : texelAreas)
        {
            const auto reach = texels.toFloat().transformedBy (toDevice).getSmallestIntegerContainer().expanded (1)
                                   .getIntersection (state.clip);
            for (int y = reach.getY(); y < reach.getBottom(); ++y)
            {
                auto* line = target->getLinePointer (y);
                for (int x = reach.getX(); x < reach.getRight(); ++x)
                {
                    // The pixel's corner in texels, in 1/256ths cut as the renderer cuts them.
                    auto sx = static_cast<float> (x), sy = static_cast<float> (y);
                    inverse.transformPoint (sx, sy);
                    const auto tx = juce::jlimit (0, maxX, static_cast<int> (sx * 256.0f) >> 8);
                    const auto ty = juce::jlimit (0, maxY, static_cast<int> (sy * 256.0f) >> 8);
                    if (! texels.contains (tx, ty))
                        continue;
                    const auto& texel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (tx, ty));
                    if (texel.getAlpha() == 0)
                        continue;
                    auto* dest = reinterpret_cast<Dest*> (line + x * target->pixelStride);
                    if (alpha < 0xfe)
                        dest->blend (texel, alpha);
                    else
                        dest->blend (texel);
                }
            }
        }
    };
    if (target->pixelFormat == juce::Image::RGB)
        lay (static_cast<juce::PixelRGB*> (nullptr));
    else
        lay (static_cast<juce::PixelARGB*> (nullptr));
}

void SceneCanvas::renderImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    const auto t = transform.followedBy (deviceTransform);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    if (isOnlyTranslationWithin (t, 0.002f))
    {
        // A plain copy when the shift is whole pixels (or the quality asks for no filtering).
        auto tx = static_cast<int> (t.getTranslationX() * 256.0f);
        auto ty = static_cast<int> (t.getTranslationY() * 256.0f);
        if (state.quality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0)
        {
            tx = (tx + 128) >> 8;
            ty = (ty + 128) >> 8;
            const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()).getIntersection (state.clip);
            if (! area.isEmpty())
            {
                RectangleRows rows { area };
                Fillers::renderImageUntransformed (rows, *target, pixels, state.colour.getAlpha(), tx, ty, false);
            }
            return;
        }
    }

    drawPixelsThrough (pixels, t);
}

// The pixels' rectangle through `toDevice`, filled from the pixels.
void SceneCanvas::drawPixelsThrough (const juce::Image::BitmapData& pixels, const juce::AffineTransform& toDevice)
{
    if (toDevice.isSingularity())
        return;
    shape.clear();
    shape.addRectangle (0.0f, 0.0f, static_cast<float> (pixels.width), static_cast<float> (pixels.height));
    const auto area = shapeArea (shape, toDevice, state.clip);
    if (area.isEmpty())
        return;
    flattener.flatten (shape, toDevice, juce::Path::defaultToleranceForMeasurement, segments);
    edgeTable.build (area, segments, true);
    fillEdgeTableWithImage (pixels, toDevice);
}

void SceneCanvas::fillEdgeTableWithImage (const juce::Image::BitmapData& pixels, const juce::AffineTransform& toDevice,
                                          bool clearWhereCut)
{
    const auto alpha = state.colour.getAlpha();
    auto render = [&] (auto* destType, auto* sourceType)
    {
        using Dest = std::remove_pointer_t<decltype (destType)>;
        using Source = std::remove_pointer_t<decltype (sourceType)>;
        TransformedImageFiller<Dest, Source> filler (*target, pixels, toDevice, alpha, state.quality, imageSpan, scaledRows,
                                                     clearWhereCut);
        edgeTable.iterate (filler);
    };
    const auto rgbTarget = target->pixelFormat == juce::Image::RGB;
    if (pixels.pixelFormat == juce::Image::RGB)
        rgbTarget ? render (static_cast<juce::PixelRGB*> (nullptr), static_cast<juce::PixelRGB*> (nullptr))
                  : render (static_cast<juce::PixelARGB*> (nullptr), static_cast<juce::PixelRGB*> (nullptr));
    else
        rgbTarget ? render (static_cast<juce::PixelRGB*> (nullptr), static_cast<juce::PixelARGB*> (nullptr))
                  : render (static_cast<juce::PixelARGB*> (nullptr), static_cast<juce::PixelARGB*> (nullptr));
}

//==============================================================================
void SceneCanvas::fillEdgeTable (const SceneEdgeTable& table)
{
    if (! table.getBounds().isEmpty())
        fillRows (table);
}

template <typename Iterator>
void SceneCanvas::fillRows (const Iterator& rows)
{
    if (target->pixelFormat == juce::Image::RGB)
        renderWithFill<juce::PixelRGB> (rows);
    else
        renderWithFill<juce::PixelARGB> (rows);
}

// The gradient's points where the fill uses them, and the lookup table of its colours with
// the opacity in them, as the renderer prepares a gradient for each fill.
void SceneCanvas::prepareGradient (juce::AffineTransform& transform, bool& isIdentity)
{
    const auto& source = *state.gradient;
    gradientPoints.point1 = source.point1;
    gradientPoints.point2 = source.point2;
    gradientPoints.isRadial = source.isRadial;

    transform = state.gradientTransform.followedBy (deviceIsTranslation ? juce::AffineTransform::translation (deviceTransform.getTranslationX(),
                                                                                                               deviceTransform.getTranslationY())
                                                                        : deviceTransform)
                    .translated (-0.5f, -0.5f);
    isIdentity = transform.isOnlyTranslation();
    if (isIdentity)
    {
        gradientPoints.point1.applyTransform (transform);
        gradientPoints.point2.applyTransform (transform);
        transform = {};
    }

    const auto numColours = source.getNumColours();
    const auto numEntries = juce::jlimit (1, juce::jmax (1, (numColours - 1) << 8),
                                          3 * static_cast<int> (gradientPoints.point1.transformedBy (transform)
                                                                    .getDistanceFrom (gradientPoints.point2.transformedBy (transform))));
    if (lookupTable.size() < static_cast<size_t> (numEntries))
        lookupTable.resize (static_cast<size_t> (numEntries));

    const auto opacity = state.colour.getFloatAlpha();
    auto stopColour = [&source, opacity] (int i) { return source.getColour (i).withMultipliedAlpha (opacity).getPixelARGB(); };
    auto pix1 = stopColour (0);
    auto index = 0;
    for (int j = 1; j < numColours; ++j)
    {
        const auto numToDo = juce::roundToInt (source.getColourPosition (j) * (numEntries - 1)) - index;
        const auto pix2 = stopColour (j);
        for (int i = 0; i < numToDo; ++i)
        {
            lookupTable[static_cast<size_t> (index)] = pix1;
            lookupTable[static_cast<size_t> (index)].tween (pix2, static_cast<juce::uint32> ((i << 8) / numToDo));
            ++index;
        }
        pix1 = pix2;
    }
    while (index < numEntries)
        lookupTable[static_cast<size_t> (index++)] = pix1;

    lookupEntries = numEntries;
}

template <typename DestPixel, typename Iterator>
void SceneCanvas::renderWithFill (const Iterator& rows)
{
    auto& iterator = const_cast<Iterator&> (rows);
    constexpr auto packedRgb = std::is_same_v<DestPixel, juce::PixelRGB>;
    if (state.gradient == nullptr)
    {
        if (packedRgb && target->pixelStride == 3)
        {
            PackedRgbSolidFill fill (*target, state.colour.getPixelARGB());
            iterator.iterate (fill);
            return;
        }
        Fillers::renderSolidFill (iterator, *target, state.colour.getPixelARGB(), false, static_cast<DestPixel*> (nullptr));
        return;
    }

    juce::AffineTransform transform;
    auto isIdentity = false;
    prepareGradient (transform, isIdentity);
    if (packedRgb && target->pixelStride == 3 && gradientPoints.isRadial && PackedRgbRadialGradientFill::handles (transform))
    {
        PackedRgbRadialGradientFill fill (*target, gradientPoints, transform, lookupTable.data(), lookupEntries, gradientIndices,
                                          imageSpan);
        iterator.iterate (fill);
        return;
    }
    if (packedRgb && target->pixelStride == 3 && ! gradientPoints.isRadial)
    {
        PackedRgbVerticalGradientFill fill (*target, gradientPoints, transform, lookupTable.data(), lookupEntries);
        if (fill.vertical)
        {
            iterator.iterate (fill);
            return;
        }
    }
    Fillers::renderGradient (iterator, *target, gradientPoints, transform, lookupTable.data(), lookupEntries, isIdentity,
                             static_cast<DestPixel*> (nullptr));
}

} // namespace zarvo
