/*
 * Shapes are drawn here in two halves: one turns a shape into rows of coverage, the other blends a
 * colour or gradient along those rows into the frame's pixels. A path is flattened, stroked if
 * need be and built into an edge table, which fillRows hands to the filler that suits the pixel
 * format and the fill. setTarget has to come first, as the drawing calls use the target, transform
 * and clip it stores. The path, segments, edge table and colour table are scratch shared by the
 * calls, so each holds good only until the next shape. Coverage and glow colours that are to last
 * are copied into objects the caller owns.
 */
#include "ui/visualisation/SceneCanvas.h"

#include "dsp/Inlining.h"
#include "dsp/SimdSupport.h"
#include "ui/visualisation/SceneCanvasRows.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace zarvo
{
namespace
{
using namespace sceneCanvasRows;

// What JUCE's renderer does for a filled rectangle with fractional edges in a rectangular
// clip: partly covered rows and columns get their share, the inside is filled whole.
template <class Renderer>
void iterateFloatRectangle (juce::Rectangle<float> area, juce::Rectangle<int> clip, Renderer& r)
{
    // The total edges take in the partly covered rows and columns, while top, bottom, left and
    // right bound the whole ones. A rectangle from y 2.25 to 5.5 has rows 3 and 4 whole, about
    // three quarters of row 2 and half of row 5.
    const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (area);
    const auto clipLeft = clip.getX(), clipRight = clip.getRight(), clipTop = clip.getY(), clipBottom = clip.getBottom();
    if (! (f.totalBottom > clipTop && f.totalTop < clipBottom && f.totalRight > clipLeft && f.totalLeft < clipRight))
        return;

    if (f.isOnePixelWide())
    {
        // Only the clip's top needs testing here: the test at the start has already ruled out a
        // first row below the clip.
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
    // The side columns are tested once for all the rows. A column outside the clip is dropped
    // whole, and the whole-pixel run between them is trimmed on its own.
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
    // This is zero or less when no row is wholly covered within the clip; the partly covered top
    // and bottom rows are still laid on their own.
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
        // A level of 255 leaves the colour as it is, since multiplyAlpha counts it as 256 parts of
        // 256. That is why the full rectangle below can pass 255 and lose nothing.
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
        // The colour is premultiplied, so red, green and blue are scaled along with alpha.
        p.multiplyAlpha (alphaLevel);
        return p;
    }

    void run (int x, int width, juce::PixelARGB p) noexcept
    {
        // Alpha is tested after the coverage has gone in: an opaque colour replaces the pixels
        // under full coverage, but at half coverage it must blend.
        if (p.getAlpha() >= 0xff)
            pixelRows::fillColour (p, linePixels + 3 * x, width);
        else
            pixelRows::blendColour (p, linePixels + 3 * x, width);
    }

    // Held by reference, so the pixel data must outlive the filler.
    const juce::Image::BitmapData& destData;
    const juce::PixelARGB colour;
    // Null until setEdgeTableYPos picks a row, which must happen before a pixel or a line is laid;
    // the rectangle calls pick their own rows.
    juce::uint8* linePixels = nullptr;
};

// The renderer's vertical linear gradient on RGB pixels: its colour depends on the row alone,
// so a row's run is one colour, laid as the solid fill lays it.
struct PackedRgbVerticalGradientFill : juce::RenderingHelpers::GradientPixelIterators::Linear,
                                       LineByLine<PackedRgbVerticalGradientFill>
{
    // The base class takes the index of the last colour, not the number of colours, hence the one
    // taken off.
    PackedRgbVerticalGradientFill (const juce::Image::BitmapData& dest, const juce::ColourGradient& gradient,
                                   const juce::AffineTransform& transform, const juce::PixelARGB* colours, int numColours)
        : Linear (gradient, transform, colours, numColours - 1), destData (dest)
    {
    }

    void setEdgeTableYPos (int y) noexcept
    {
        linePixels = destData.getLinePointer (y);
        // For a vertical gradient this picks the row's colour into linePix, which the calls below
        // use for the whole row. For other directions linePix is not the row's colour, so
        // renderWithFill tests `vertical` before using this filler.
        setY (y);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { pixel (x)->blend (linePix, static_cast<juce::uint32> (alphaLevel)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (linePix); }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        // Full coverage must not go through the scaling below, which would take 255 down to 254
        // (255 * 255 >> 8) and make an opaque colour blend instead of replace.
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
        // The distance between the two points is the gradient's radius. It is kept squared so that
        // pixels beyond it are found without a root, and invScale turns a distance into a table
        // index: with radius 100 and 300 colours, a pixel 40 away gets 40 * 2.99 = 119.6, so entry
        // 120. If the points coincide the radius is 0, each pixel counts as outside and the last
        // colour is used.
        const auto diff = gradient.point1 - gradient.point2;
        maxDist = diff.x * diff.x + diff.y * diff.y;
        invScale = numEntries / std::sqrt (maxDist);
    }

    static bool handles (const juce::AffineTransform& transform) noexcept
    {
        // With both cross terms zero, a pixel's x in gradient space depends on its column alone
        // and its y on its row alone. That is what lets setEdgeTableYPos work out the row's share
        // of the distance once.
        const auto inverse = transform.inverted();
        return inverse.mat01 == 0.0f && inverse.mat10 == 0.0f;
    }

    void setEdgeTableYPos (int y) noexcept
    {
        linePixels = destData.getLinePointer (y);
        const auto floatY = static_cast<float> (y);
        // The part of x that is the same along the row; a pixel's own share, its column times
        // mat00, is added later. Both are measured from the gradient's centre.
        lineX = inverse.mat02 - gx1;
        const double lineY = inverse.mat11 * floatY + inverse.mat12 - gy1;
        lineYSquared = lineY * lineY;
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { pixel (x)->blend (recorded (colourAt (x)), static_cast<juce::uint32> (alphaLevel)); }
    void handleEdgeTablePixelFull (int x) noexcept { pixel (x)->blend (recorded (colourAt (x))); }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        // The scratch line only grows, so after the widest run has been met no more memory is
        // taken.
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
        // The value compared with this is how far an index lies from the nearest whole number. At
        // 41.499 that is 0.499, above the limit of about 0.498, so the single-precision rounding
        // is not relied on and the pixel is done again.
        const auto nearHalf = _mm_set1_ps (0.5f - 1.0f / 512.0f);
        const auto signBit = _mm_set1_ps (-0.0f);
        // Holds the columns x and x + 1; the third and fourth pixel of each group come from adding
        // two.
        const auto rowStart = _mm_add_pd (_mm_set_pd (1.0, 0.0), _mm_set1_pd (static_cast<double> (x)));
        const auto two = _mm_set1_pd (2.0);
        for (; i + 4 <= width; i += 4)
        {
            const auto px = _mm_add_pd (rowStart, _mm_set1_pd (static_cast<double> (i)));
            const auto dx1 = _mm_add_pd (_mm_mul_pd (scale, px), offset);
            const auto dx2 = _mm_add_pd (_mm_mul_pd (scale, _mm_add_pd (px, two)), offset);
            const auto d1 = _mm_add_pd (_mm_mul_pd (dx1, dx1), ySquared);
            const auto d2 = _mm_add_pd (_mm_mul_pd (dx2, dx2), ySquared);
            // The squared distances are worked out in double and narrowed only here, so the root
            // is the first step in single precision.
            const auto t = _mm_mul_ps (_mm_sqrt_ps (_mm_movelh_ps (_mm_cvtpd_ps (d1), _mm_cvtpd_ps (d2))), invSingle);
            const auto rounded = _mm_cvtps_epi32 (t);
            // Clearing the sign bit gives the absolute value.
            const auto off = _mm_andnot_ps (signBit, _mm_sub_ps (t, _mm_cvtepi32_ps (rounded)));
            // Whether a pixel lies outside the radius is decided on the double distances, as
            // indexAt decides it. The shuffle takes one half of each 64-bit mask, giving four
            // 32-bit lanes in pixel order.
            const auto outside = _mm_castps_si128 (_mm_shuffle_ps (_mm_castpd_ps (_mm_cmpge_pd (d1, limit)),
                                                                   _mm_castpd_ps (_mm_cmpge_pd (d2, limit)), _MM_SHUFFLE (2, 0, 2, 0)));
            const auto over = _mm_cmpgt_epi32 (rounded, last);
            // The smaller of index and last entry, picked with masks because SSE2 has no minimum
            // for signed 32-bit numbers. Pixels outside the radius then get the last entry
            // whatever their index came to.
            const auto within = _mm_or_si128 (_mm_and_si128 (over, last), _mm_andnot_si128 (over, rounded));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (index + i),
                              _mm_or_si128 (_mm_and_si128 (outside, last), _mm_andnot_si128 (outside, within)));
            // Only the doubtful lanes are overwritten, after the store, so the others keep their
            // quick result.
            if (const auto doubtful = _mm_movemask_ps (_mm_cmpgt_ps (off, nearHalf)); doubtful != 0)
                for (int lane = 0; lane < 4; ++lane)
                    if ((doubtful >> lane) & 1)
                        index[i + lane] = indexAt (x + i + lane);
        }
        // What the groups of four leave over: a run of 7 pixels is done as 4, then 2 here, then 1
        // in the plain loop below.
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
        // Without SSE2 this loop does the whole run.
        for (; i < width; ++i)
            index[i] = indexAt (x + i);

        if (runColours.size() < static_cast<size_t> (width))
            runColours.resize (static_cast<size_t> (width));
        for (i = 0; i < width; ++i)
            runColours[static_cast<size_t> (i)] = lookupTable[index[i]];
        // One colour is recorded for each pixel of the run, clear ones included, since
        // PackedRgbKeptColoursFill finds its place by counting pixels alone.
        if (record != nullptr)
            record->insert (record->end(), runColours.begin(), runColours.begin() + width);
        pixelRows::blendColours (runColours.data(), linePixels + 3 * x, width, alphaLevel);
    }

private:
    // Records a lone pixel's colour on its way to the blend, so that it takes its turn among the
    // colours of the runs.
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
        // The same rule as in the vector loops: the edge itself counts as outside. The minimum
        // below guards against rounding past the last entry just inside the edge.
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
    // There is no count to check against: the colours must come from a fill that visited the same
    // pixels in the same order, or they land on the wrong ones.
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
        // Moved past the whole run before the clear ends are trimmed, so the next run starts at
        // its own colours. A run of 10 with two clear colours at either end blends 6 pixels from x
        // + 2, but still uses up 10 colours.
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
    // Only columns are trimmed here; the rows are limited by the range given to the coverage's
    // iterate. The right edge is exclusive.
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
        // With a clip from 10 to 20, a run of 8 from column 5 becomes 3 pixels from column 10; one
        // wholly outside ends up with no width and is skipped.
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
        // Coverage that lies within the clip's columns goes straight to the filler; only coverage
        // that sticks out pays for the test on each run.
        if (bounds.getX() >= clip.getX() && bounds.getRight() <= clip.getRight())
        {
            coverage.iterate (r, clip.getY(), clip.getBottom());
            return;
        }
        ClippedRuns<Renderer> clipped { r, clip.getX(), clip.getRight() };
        coverage.iterate (clipped, clip.getY(), clip.getBottom());
    }
};
} // namespace

//==============================================================================
SceneCanvas::SceneCanvas()
    : twoStops (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 1.0f, 0.0f, false),
      gradientPoints (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 1.0f, 0.0f, false)
{
    // Starting sizes only: prepareGradient and the radial fill enlarge these when a gradient or a
    // run needs more.
    lookupTable.resize (4 * 256);
    imageSpan.resize (2048);
}

void SceneCanvas::setTarget (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& transform)
{
    // Only the address is kept, so the pixel data must stay alive for as long as the canvas draws
    // on it.
    target = &pixels;
    deviceTransform = transform;
    // As the renderer: a shift by whole pixels stays a shift, anything else is a transform.
    deviceIsTranslation = transform.isOnlyTranslation() && transform.getTranslationX() == std::floor (transform.getTranslationX())
                          && transform.getTranslationY() == std::floor (transform.getTranslationY());
    // The factor by which lengths grow on the way to the frame: doubling both axes gives a
    // determinant of 4 and a scale of 2. The stroke calls divide their flattening tolerance by it.
    physicalScale = deviceIsTranslation ? 1.0f : std::sqrt (std::abs (transform.getDeterminant()));
    state = {};
    // The clip is cut to the image here and reduceClipRegion can only shrink it, which keeps the
    // fillers within the pixels without bounds tests of their own.
    state.clip = clip.getIntersection ({ pixels.width, pixels.height });
    numSavedStates = 0;
    edgeTable.setFrameRows (pixels.height);
}

void SceneCanvas::saveState()
{
    jassert (numSavedStates < static_cast<int> (savedStates.size()));
    if (numSavedStates < static_cast<int> (savedStates.size()))
        savedStates[static_cast<size_t> (numSavedStates)] = state;
    // Counted even when the stack is full and nothing was stored, so that each restore still pairs
    // with its own save. The restore of an unstored save leaves the state as it is.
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
    // Areas come in scene coordinates, but the clip is kept in device pixels. It only ever narrows
    // here, so a caller that wants the wider clip back saves the state first and restores it.
    const auto device = deviceIsTranslation ? area.translated (juce::roundToInt (deviceTransform.getTranslationX()),
                                                               juce::roundToInt (deviceTransform.getTranslationY()))
                                            : area.transformedBy (deviceTransform);
    state.clip = state.clip.getIntersection (device);
    return ! state.clip.isEmpty();
}

void SceneCanvas::setColour (juce::Colour colour)
{
    state.colour = colour;
    // The fills look at the gradient pointer first, so it has to be cleared for the plain colour
    // to take effect.
    state.gradient = nullptr;
}

void SceneCanvas::setOpacity (float opacity)
{
    // Replaces the alpha and does not multiply it. With a gradient set, this alpha is the
    // gradient's opacity.
    state.colour = state.colour.withAlpha (opacity);
}

void SceneCanvas::setGradientFill (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2,
                                   juce::Point<float> point2, bool isRadial)
{
    // One gradient object serves all two-colour fills, which saves building a new one each time;
    // the state then points at it.
    twoStops.setColour (0, colour1);
    twoStops.setColour (1, colour2);
    twoStops.point1 = point1;
    twoStops.point2 = point2;
    twoStops.isRadial = isRadial;
    setGradientFill (twoStops);
}

void SceneCanvas::setGradientFill (const juce::ColourGradient& gradient, const juce::AffineTransform& fillTransform)
{
    // Of this black only the alpha counts, as the gradient's opacity in prepareGradient. Setting
    // it back to full here means that setOpacity has to come after the gradient, not before.
    state.colour = juce::Colour (0xff000000);
    // The state keeps a pointer, so the gradient must live until the last fill that uses it.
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
    // The whole state is put back afterwards, because setColour would otherwise leave the caller
    // without its gradient.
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
    // A plain colour needs no edge table: the rectangle's edge shares are worked out directly. A
    // gradient takes the path route further down.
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
    // Whole pixels after the transform, so no edge is partly covered and the rows can be filled as
    // one block.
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
    // The path's own transform comes first, then the frame's. The table is filled only if it was
    // built, as a failed build leaves the previous shape in it.
    if (buildEdgeTable (path, transform.followedBy (deviceTransform)))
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
    // The coverage may have been made under a wider clip, so the present one is applied again as
    // the rows are laid.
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
    // The clip need not be equal, only contained: coverage made for columns 0 to 800 serves a clip
    // of 100 to 300, as CoverageRows trims it. A clip that reaches further needs the rows made
    // anew. Colour plays no part, since coverage holds none.
    const auto reusable = coverage.made && coverage.source.pathGeneration == source.pathGeneration
                          && coverage.source.stroke == source.stroke && coverage.source.pathBounds == source.pathBounds
                          && coverage.source.transform == source.transform && coverage.source.device == source.device
                          && coverage.source.clip.contains (state.clip);
    if (! reusable)
    {
        // Cleared before any work, so that leaving early below cannot pass off the old rows as the
        // new shape's.
        coverage.made = false;
        const auto* shapeToFill = &path;
        auto toDevice = transform.followedBy (deviceTransform);
        if (strokeIt)
        {
            flattener.flatten (path, transform, juce::Path::defaultToleranceForMeasurement / physicalScale, segments);
            stroker.stroke (segments, stroke, outline);
            shapeToFill = &outline;
            // The outline already has the path's transform in it from the flattening, so only the
            // frame's is left to apply; using both would move the stroke twice.
            toDevice = deviceTransform;
        }
        if (shapeToFill->isEmpty())
            return false;
        if (! buildEdgeTable (*shapeToFill, toDevice))
            return false;
        edgeTable.copyTo (coverage);
        coverage.source = source;
        coverage.made = true;
    }

    // Empty coverage is still marked as made: a shape that leaves no rows is not built again each
    // time, and the caller is told there is nothing to fill.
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
    // The test is the one drawEllipse makes, so a kept ellipse and one drawn directly have the
    // same outline.
    if (area.getWidth() != area.getHeight())
    {
        // Stroked, as drawEllipse strokes an ellipse that is not a circle.
        shape.addEllipse (area);
        return makeKept (shape, 0, true, juce::PathStrokeType (lineThickness), {}, coverage);
    }
    // Half the thickness goes to each side of the line: a circle 20 across with a line of 2
    // becomes circles 22 and 18 across. Under the even-odd rule the inside of the smaller one is
    // crossed twice and stays empty.
    shape.addEllipse (area.expanded (lineThickness * 0.5f));
    shape.addEllipse (area.reduced (lineThickness * 0.5f));
    shape.setUsingNonZeroWinding (false);
    // A ring filled between two circles: its outer bounds and thickness tell it apart.
    const auto made = makeKept (shape, 0, false, juce::PathStrokeType (lineThickness), {}, coverage);
    // The path object is shared scratch, so the rule is put back for the next shape that uses it.
    shape.setUsingNonZeroWinding (true);
    return made;
}

SceneCanvas::SolidPixels SceneCanvas::solidPixels() const noexcept
{
    // An empty result tells the caller that it cannot lay a plain colour straight on the pixels
    // and has to draw through the canvas.
    if (state.gradient != nullptr || target == nullptr || target->pixelFormat != juce::Image::RGB || target->pixelStride != 3)
        return {};
    return { target, state.clip, deviceTransform, state.colour.getPixelARGB() };
}

void SceneCanvas::fillKept (const KeptFill* fills, size_t count)
{
    if (state.clip.isEmpty())
        return;

    // Other pixel layouts get the fills one after another through the ordinary route; the colour
    // set for each is undone at the end.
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
    // Takes in the rows of all the fills, so a single pass down the frame serves them all. Within
    // a row they are laid in the order given, so where they overlap the blend is the same as
    // drawing them one by one.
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
            // One request for every 64 bytes: a reach 100 pixels wide is 300 bytes and takes five.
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
            // layRow does no clipping of its own, so it gets only coverage that lies within the
            // clip's columns. The rest goes through CoverageRows with a clip one row high.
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
    // The row's runs end where the next row's begin, so rowStart needs one entry more than there
    // are rows.
    const auto* const end = coverage.runs.data() + coverage.rowStart[index + 1];
    for (; run != end; ++run)
    {
        // The width sits above the low eight bits and the level within them: 0x0580 is 5 pixels at
        // level 128. A width of 0 marks a lone pixel.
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
        // The kept colours only serve the radial route on packed RGB, so they are dropped when the
        // ellipse is drawn another way.
        cache.forget();
        fillEllipse (area);
        return;
    }
    if (state.clip.isEmpty())
        return;

    juce::AffineTransform transform;
    auto isIdentity = false;
    // Has to run before the comparison: it fills the colour table and the gradient points that the
    // cache is checked against.
    prepareGradient (transform, isIdentity);
    if (! gradientPoints.isRadial || ! PackedRgbRadialGradientFill::handles (transform))
    {
        cache.forget();
        fillEllipse (area);
        return;
    }

    const auto entries = static_cast<size_t> (lookupEntries);
    // Unlike kept strokes, this needs exactly the same clip, because one colour was recorded for
    // each pixel inside it. Comparing the finished colour tables also catches changes of stop
    // colour or opacity, as these are already worked into the entries.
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

    // From here the old contents no longer count, even if the ellipse turns out to miss the clip
    // and nothing is built.
    cache.made = false;
    shape.clear();
    shape.addEllipse (area);
    if (! buildEdgeTable (shape, deviceTransform))
        return;

    cache.made = true;
    cache.area = area;
    cache.clip = state.clip;
    cache.device = deviceTransform;
    cache.gradientTransform = transform;
    cache.point1 = gradientPoints.point1;
    cache.point2 = gradientPoints.point2;
    cache.lookup.assign (lookupTable.begin(), lookupTable.begin() + static_cast<std::ptrdiff_t> (entries));
    // The fill below appends its colours, so the earlier ones must go first or they would be laid
    // in place of the new ones.
    cache.colours.clear();
    edgeTable.copyTo (cache.coverage);
    // An ellipse without rows stays cached, so the next call with the same inputs returns at once.
    if (edgeTable.getBounds().isEmpty())
        return;
    // Draws and records in a single pass. The recorded order is the order of the edge table's
    // runs, which the kept coverage must repeat when the colours are laid again.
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
    // The segment becomes a closed outline as wide as the line, so it is filled and not stroked.
    shape.addLineSegment ({ x1, y1, x2, y2 }, lineThickness);
    fillPath (shape);
}

//==============================================================================
bool SceneCanvas::buildEdgeTable (const juce::Path& path, const juce::AffineTransform& toDevice)
{
    // Limited to the clip, so rows and columns outside it are not built. When nothing is left the
    // table keeps its earlier shape, so callers must heed the result.
    const auto area = shapeArea (path, toDevice, state.clip);
    if (area.isEmpty())
        return false;
    // The points are in device pixels by now, so the default tolerance fits as it stands; outlines
    // made in scene coordinates have theirs divided by the scale.
    flattener.flatten (path, toDevice, juce::Path::defaultToleranceForMeasurement, segments);
    edgeTable.build (area, segments, path.isUsingNonZeroWinding());
    return true;
}

void SceneCanvas::fillEdgeTable (const SceneEdgeTable& table)
{
    if (! table.getBounds().isEmpty())
        fillRows (table);
}

template <typename Iterator>
void SceneCanvas::fillRows (const Iterator& rows)
{
    // Formats other than RGB are handled as ARGB, so a target has to be one of the two.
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

    // The half-pixel shift makes pixel n take the gradient's colour at its centre, n + 0.5,
    // although the fillers work with whole column and row numbers.
    transform = state.gradientTransform.followedBy (deviceIsTranslation ? juce::AffineTransform::translation (deviceTransform.getTranslationX(),
                                                                                                               deviceTransform.getTranslationY())
                                                                        : deviceTransform)
                    .translated (-0.5f, -0.5f);
    // A plain shift is moved into the points and the transform cleared, so the fillers are left
    // without a transform to apply for each pixel.
    isIdentity = transform.isOnlyTranslation();
    if (isIdentity)
    {
        gradientPoints.point1.applyTransform (transform);
        gradientPoints.point2.applyTransform (transform);
        transform = {};
    }

    const auto numColours = source.getNumColours();
    // Three entries per pixel of the gradient's length, with at least one and at most 256 for each
    // gap between stops. Two stops 50 pixels apart get 150 entries; 200 pixels apart they would
    // get 600 and are held to 256.
    const auto numEntries = juce::jlimit (1, juce::jmax (1, (numColours - 1) << 8),
                                          3 * static_cast<int> (gradientPoints.point1.transformedBy (transform)
                                                                    .getDistanceFrom (gradientPoints.point2.transformedBy (transform))));
    if (lookupTable.size() < static_cast<size_t> (numEntries))
        lookupTable.resize (static_cast<size_t> (numEntries));

    // The opacity goes into the stops before blending, so the fillers need not know about it.
    const auto opacity = state.colour.getFloatAlpha();
    auto stopColour = [&source, opacity] (int i) { return source.getColour (i).withMultipliedAlpha (opacity).getPixelARGB(); };
    auto pix1 = stopColour (0);
    auto index = 0;
    for (int j = 1; j < numColours; ++j)
    {
        // Entries from the last stop up to this one. With 150 entries and two stops, entries 0 to
        // 148 are blended and entry 149 is left for the final colour. Stops that fall on the same
        // entry give zero, and the loop, with its division, is skipped.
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
    // At least the last entry is filled here with the pure last colour, and more of them if the
    // last stop lies before the end.
    while (index < numEntries)
        lookupTable[static_cast<size_t> (index++)] = pix1;

    // The table only grows and may hold entries from a longer gradient past this count, so its
    // size must not be used instead.
    lookupEntries = numEntries;
}

template <typename DestPixel, typename Iterator>
void SceneCanvas::renderWithFill (const Iterator& rows)
{
    // The fillers take their rows by non-const reference, while the callers here pass temporaries
    // and const tables.
    auto& iterator = const_cast<Iterator&> (rows);
    constexpr auto packedRgb = std::is_same_v<DestPixel, juce::PixelRGB>;
    if (state.gradient == nullptr)
    {
        // The format alone is not enough: RGB pixels may be spaced wider than three bytes, and the
        // packed fillers step by exactly three.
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
    // The packed fillers are tried first, each only for the gradients it can lay: radial without
    // turn or shear here, vertical linear below. Whatever is left goes to the general renderer at
    // the end.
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
        // Whether the gradient is vertical is known only once the filler has worked out its
        // direction, so it is built first and dropped if it does not fit.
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
