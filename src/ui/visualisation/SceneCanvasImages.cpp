// The canvas's images: drawn through a transform (filtered as the renderer filters them),
// laid as still layers, filled into a path and laid texel square by texel square.

#include "ui/visualisation/SceneCanvas.h"

#include "ui/visualisation/SceneCanvasRows.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zarvo
{
namespace
{
using namespace sceneCanvasRows;

// Source positions along a scan line in 1/256ths of a source pixel, stepped evenly from the
// line's two ends as the renderer's span interpolator does.
struct SpanInterpolator
{
    // The inverse takes device pixels back to source texels. A filtered draw passes 0.5 and -128:
    // it samples at the pixel's centre, then steps back half a texel so the whole part names the
    // first texel of a pair and the low 8 bits its neighbour's weight. Unscaled, pixel 10 gives
    // 10.5 * 256 - 128 = 2560, which is texel 10 with weight 0.
    SpanInterpolator (const juce::AffineTransform& transform, float offsetFloat, int offsetInt) noexcept
        : inverse (transform.inverted()), pixelOffset (offsetFloat), pixelOffsetInt (offsetInt)
    {
    }

    // Only the line's two ends go through the transform, the second being one past the last pixel;
    // the positions between are stepped in integers. numPixels must be at least 1, since set()
    // divides by it.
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
        // Spreads n2 - n1 over the steps without drift. From 0 to 10 in 4 steps, step is 2 and the
        // remainder 2, so n runs 0, 2, 5, 7 and would reach exactly 10 after the fourth step.
        void set (int n1, int n2, int steps, int offsetInt) noexcept
        {
            numSteps = steps;
            step = (n2 - n1) / numSteps;
            remainder = modulo = (n2 - n1) % numSteps;
            n = n1 + offsetInt;
            // Integer division cuts towards zero, so a falling or evenly divided line is rewritten
            // with a smaller step and a positive remainder. From 10 to 0 in 4 steps, step becomes
            // -3 with remainder 2, giving 10, 7, 5, 2. stepToNext() then needs no more than one
            // upward correction.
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

// A transformed image blended into the destination over an edge table: the renderer's
// transformed-image filler (nearest texel at low quality, else the four-texel average with
// the edges clamped), sampling each span into a scratch line the canvas keeps.
template <typename DestPixel, typename SourcePixel>
struct TransformedImageFiller : LineByLine<TransformedImageFiller<DestPixel, SourcePixel>>
{
    // Both bitmaps, the scratch line and the scaled rows are held by reference and must outlive
    // the filler. extraAlpha is the opacity plus one, so that multiplying by it and shifting down
    // 8 bits leaves full opacity unchanged: 255 * 256 >> 8 = 255.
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
        // The scaled rows outlive this filler in the canvas, so a new number makes the taps and
        // rows of the previous draw stale without clearing them. Without it, another image drawn
        // over the same span would show the old image's rows.
        ++rows.generation;
    }

    // Has to come before a row's pixel and line calls: they write through linePixels and take
    // their source position from currentY.
    void setEdgeTableYPos (int newY) noexcept
    {
        currentY = newY;
        linePixels = reinterpret_cast<DestPixel*> (destData.getLinePointer (newY));
    }

    // A partly covered pixel, its coverage scaled by the opacity. With clearWhereCut it is dropped
    // before sampling, as the caller has promised that its texel is clear.
    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        if (skipCutPixels)
            return;
        SourcePixel p;
        generate (&p, x, 1);
        destPixel (x)->blend (p, static_cast<juce::uint32> (alphaLevel * extraAlpha) >> 8);
    }

    // A fully covered pixel is drawn even with clearWhereCut, which speaks only of cut pixels. The
    // multiplier is extraAlpha itself, 256 at full opacity.
    void handleEdgeTablePixelFull (int x) noexcept
    {
        SourcePixel p;
        generate (&p, x, 1);
        destPixel (x)->blend (p, static_cast<juce::uint32> (extraAlpha));
    }

    // A run of equal coverage takes one of three routes: rows filtered once for RGB scaled along
    // the axes, texels laid as they are stepped for low-quality ARGB with clearWhereCut, or a span
    // generated into scratch and then blended.
    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        if (skipCutPixels && alphaLevel < 0xff)
            return;
        if constexpr (std::is_same_v<DestPixel, juce::PixelRGB> && std::is_same_v<SourcePixel, juce::PixelRGB>)
        {
            // Single pixels go through generate() instead, because taps made for a one-pixel span
            // would replace those of the wide span that the next row may use again.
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

        // The scratch line is stored as ARGB pixels but written as SourcePixel, so a source pixel
        // must not be larger for width entries to fit. The line grows to the widest span met and
        // is never shrunk here.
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
            // Levels of 0xfe and above are laid without the extra multiply. An opacity of 254 on a
            // full run gives 255 * 255 >> 8 = 254, so it draws the same as 255.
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
            // The shift rounds down, so a position just left of the image becomes -1 and is
            // clamped to column 0 rather than read from outside the bitmap.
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
        // A rectangle's rows normally share one span, so its taps are made once. A shape whose
        // spans change from row to row comes back through here at each change and filters its
        // source rows again.
        if (rows.spanGeneration != rows.generation || rows.spanX != x || rows.spanWidth != width)
            makeTaps (x, width);

        // With no shear, the source row is the same for every pixel of the span, so one pixel is
        // enough to find it; the x position is discarded.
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
            // The upper pointer stays valid across this call: filteredRow() sizes its storage for
            // all the source rows at once, so a second call with the same width cannot reallocate
            // it. The branch's test keeps loResY + 1 within maxY.
            const auto* lower = filteredRow (loResY + 1, width);
            if (alpha < 0xfe)
                pixelRows::blendRowsOver (upper, lower, hiResY & 255, dest, static_cast<int> (values), alpha);
            else
                pixelRows::blendRows (upper, lower, hiResY & 255, dest, static_cast<int> (values));
            return;
        }
        else
        {
            // Above the first row, from the last row on, or exactly on a row, there is no second
            // row to blend. The filtered values carry 8 fraction bits, so adding 128 rounds them
            // to bytes: 65280 becomes 255.
            const auto* filtered = filteredRow (juce::jlimit (0, maxY, loResY), width);
            for (size_t i = 0; i < values; ++i)
                rows.line[i] = static_cast<juce::uint8> ((filtered[i] + 128u) >> 8);
        }

        // The source is RGB and so opaque, which lets a full-strength span be copied over the
        // destination instead of blended.
        if (alpha < 0xfe)
            pixelRows::blendOver (source, dest, static_cast<int> (values), alpha);
        else
            std::copy_n (source, values, dest);
    }

    // Works out, for one span, which source bytes each pixel reads and with what weight. It must
    // run before filteredRow() or pickedRow() is used for that span, as both rely on these columns
    // and on the row marks reset here.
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
        // The span can change within one draw while the generation stays the same, so the marks
        // themselves must be wiped. -1 matches no draw, since the count starts at 0 and is raised
        // before use.
        std::fill_n (rows.rowGeneration.begin(), rowCount, -1);

        interpolator.setStartOfLine (static_cast<float> (x), static_cast<float> (currentY), width);
        for (int i = 0; i < width; ++i)
        {
            int hiResX, hiResY;
            interpolator.next (hiResX, hiResY);
            const auto loResX = hiResX >> 8;
            // Position 1344 is texel 5 and 64/256, giving byte offsets 15 and 18 with weight 64.
            // The last column fails this test, having no texel to its right, and like positions
            // outside the image it takes one edge texel twice with weight 0.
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

    // Returns the source row filtered across the current span, doing the work only on its first
    // use. sourceRow must already lie within the image. Rows are placed by the span's width, so a
    // change of width moves them all; makeTaps() has by then marked them as not made.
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

    // The low-quality counterpart of filteredRow(), copying whole texels. Both use the same row
    // marks, which works because the quality is fixed for a filler and a draw therefore uses only
    // one of the two.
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

    // Samples numPixels texels from x on the current row into dest. Inside the image four texels
    // are averaged, beyond one edge two texels along that edge, and beyond a corner the corner
    // texel is taken alone. Low quality always takes the single nearest texel.
    void generate (SourcePixel* dest, int x, int numPixels) noexcept
    {
        interpolator.setStartOfLine (static_cast<float> (x), static_cast<float> (currentY), numPixels);
        // The body runs before the count is tested, so numPixels must be at least 1. Each continue
        // below jumps to the loop's condition and so still counts its pixel.
        do
        {
            int hiResX, hiResY;
            interpolator.next (hiResX, hiResY);
            auto loResX = hiResX >> 8;
            auto loResY = hiResY >> 8;

            if (quality != juce::Graphics::lowResamplingQuality)
            {
                // Strictly below maxX, because the average also reads the texel to the right; the
                // test against maxY does the same for the row below.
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

    // The weights run clockwise from the top left and sum to 65536. For subX 64 and subY 128 they
    // are 24576, 8192, 8192 and 24576. Each sum starts at 32768, half of that, so the shift by 16
    // rounds to nearest.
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

    // strideToNext chooses the neighbour: one pixel along for the top and bottom edges, one line
    // down for the sides. Values 100 and 200 with sub 64 give (128 + 19200 + 12800) >> 8 = 125.
    void average2 (SourcePixel* dest, const juce::uint8* src, juce::uint32 sub, int strideToNext) noexcept
    {
        juce::uint32 c[4] = { 128, 128, 128, 128 };
        for (int i = 0; i < channels; ++i)
            c[i] += (256 - sub) * src[i] + sub * src[strideToNext + i];
        store (dest, c, 8);
    }

    // The sums are kept in the bytes' memory order, so the channels are picked out here by the
    // pixel type's own indices. The shift must match the weights' total: 16 for four texels, 8 for
    // two.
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
    // Compared with exactly zero, so even a slight shear goes through generate(), where the source
    // row may change along the span.
    const bool alongAxes;
    const bool skipCutPixels;  // a pixel the shape only partly covers samples a clear texel
};

// The tolerance bounds the drift as well as the scale: at 0.002, an image 100 pixels wide strays
// by less than 0.2 of a pixel in x from a pure shift.
bool isOnlyTranslationWithin (const juce::AffineTransform& t, float tolerance) noexcept
{
    return std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
           && std::abs (t.mat11 - 1.0f) < tolerance;
}
} // namespace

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

    // The bitmap covers only the source part, so clamping at its edges repeats that part's own
    // border texels and never mixes in their neighbours from the rest of the image.
    const juce::Image::BitmapData pixels (image, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    // The scale comes from the sizes asked for, not from the part left inside the image. If 100
    // columns are asked for at a width of 200 and only 60 exist, those 60 cover 120 units.
    drawPixelsThrough (pixels, juce::AffineTransform::scale (static_cast<float> (dw) / static_cast<float> (sw),
                                                             static_cast<float> (dh) / static_cast<float> (sh))
                                   .translated (static_cast<float> (dx), static_cast<float> (dy))
                                   .followedBy (deviceTransform));
}

void SceneCanvas::drawLayer (const juce::Image& image, juce::Rectangle<int> area)
{
    // Layer and frame share coordinates, so the bounds of the image must limit the area too, or
    // rows would be read past its edge.
    const auto within = area.getIntersection (image.getBounds()).getIntersection (state.clip);
    if (within.isEmpty())
        return;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    RectangleRows rows { within };
    // Laid at full opacity with no offset: the current colour's alpha plays no part here, unlike
    // in the other image calls.
    Fillers::renderImageUntransformed (rows, *target, pixels, 255, 0, 0, false);
}

void SceneCanvas::fillPathWithImage (const juce::Path& path, const juce::AffineTransform& pathTransform, const juce::Image& image,
                                     const juce::AffineTransform& imageTransform, bool clearWhereCut)
{
    if (state.clip.isEmpty() || path.isEmpty() || ! image.isValid() || state.colour.isTransparent())
        return;
    // The result is left in the edgeTable member, which fillEdgeTableWithImage() reads, so nothing
    // may rebuild that table between the two calls.
    if (! buildEdgeTable (path, pathTransform.followedBy (deviceTransform)))
        return;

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
    // Finite values and an invertible transform are needed before the inverse is taken and the
    // texel areas are turned into integer bounds. ARGB is required because the texels are read
    // directly as PixelARGB.
    if (state.clip.isEmpty() || ! image.isValid() || image.getFormat() != juce::Image::ARGB || state.colour.isTransparent()
        || ! finite || toDevice.isSingularity())
        return;

    const auto inverse = toDevice.inverted();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto maxX = pixels.width - 1, maxY = pixels.height - 1;
    const auto alpha = static_cast<juce::uint32> (state.colour.getAlpha());
    // The argument is a null pointer that is never read; only its type matters, choosing the
    // destination pixel type for the whole loop.
    const auto lay = [&] (auto* destType)
    {
        using Dest = std::remove_pointer_t<decltype (destType)>;
        for (const auto& texels : texelAreas)
        {
            // Pixels are chosen by where their corner falls, so the bounds are widened by one to
            // miss none at the rim. The extra pixels are turned away by the contains() test below.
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
                    // The areas' reaches may share pixels on the frame, but a pixel samples a
                    // single texel and the texel areas do not overlap, so it is blended at most
                    // once.
                    if (! texels.contains (tx, ty))
                        continue;
                    const auto& texel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (tx, ty));
                    if (texel.getAlpha() == 0)
                        continue;
                    auto* dest = reinterpret_cast<Dest*> (line + x * target->pixelStride);
                    // The plain alpha matches what a fully covered run gets in the filler, where
                    // 255 * (alpha + 1) >> 8 equals alpha for every value from 0 to 255.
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
        // The mask tests the top three fraction bits, so a shift less than an eighth of a pixel
        // past a whole one also counts as whole. A shift of 10.1 is 2585, fraction 25, and is
        // copied at 10; 9.9 is 2534, fraction 230, and is filtered.
        if (state.quality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0)
        {
            // Adding 128 rounds to the nearest pixel, which matters at low quality where any
            // fraction gets here: 10.6 is 2713 and becomes 11.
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
    // The filler needs the inverse to find its texels, and a transform that flattens the image to
    // a line or point has none.
    if (toDevice.isSingularity())
        return;
    // The member path is cleared and refilled for each draw so that its storage can be used again.
    shape.clear();
    shape.addRectangle (0.0f, 0.0f, static_cast<float> (pixels.width), static_cast<float> (pixels.height));
    if (! buildEdgeTable (shape, toDevice))
        return;
    fillEdgeTableWithImage (pixels, toDevice);
}

// Fills whatever edgeTable holds, so the table must have been built for this shape just before.
// toDevice places the pixels alone; the shape's own transform is already in the table.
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
    // The formats are settled once here so the inner loops are compiled for each pairing. Anything
    // that is not RGB is handled as ARGB, on both sides, so only those two formats may be passed
    // in.
    const auto rgbTarget = target->pixelFormat == juce::Image::RGB;
    if (pixels.pixelFormat == juce::Image::RGB)
        rgbTarget ? render (static_cast<juce::PixelRGB*> (nullptr), static_cast<juce::PixelRGB*> (nullptr))
                  : render (static_cast<juce::PixelARGB*> (nullptr), static_cast<juce::PixelRGB*> (nullptr));
    else
        rgbTarget ? render (static_cast<juce::PixelRGB*> (nullptr), static_cast<juce::PixelARGB*> (nullptr))
                  : render (static_cast<juce::PixelARGB*> (nullptr), static_cast<juce::PixelARGB*> (nullptr));
}

} // namespace zarvo
