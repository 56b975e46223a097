#include "ui/visualisation/AgateChainRasteriser.h"
#include "ui/visualisation/BandRasteriser.h"
#include "ui/visualisation/PixelRows.h"
#include "ui/visualisation/SceneCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace zarvo
{
namespace agateChains
{

// Two points in one pixel lie at most this far apart (with room for rounding).
constexpr float pixelReach = 1.5f;

// More meetings than this (an outline wavering about the diagonal all round) are left to the
// piece by piece path.
constexpr size_t maxJunctions = 16;

// The pixels a piece's samples can reach: those its corners span, and one more each way for
// the rounding of a crossing.
juce::Rectangle<int> reachOf (float minX, float minY, float maxX, float maxY) noexcept
{
    const auto x0 = static_cast<int> (std::floor (minX)) - 1, y0 = static_cast<int> (std::floor (minY)) - 1;
    const auto x1 = static_cast<int> (std::floor (maxX)) + 2, y1 = static_cast<int> (std::floor (maxY)) + 2;
    return { x0, y0, x1 - x0, y1 - y0 };
}
} // namespace agateChains

using namespace agateChains;

bool AgateChainRasteriser::fill (const BandRasteriser& band, juce::Point<float> centre, const juce::Image::BitmapData& pixels,
                                 juce::Rectangle<int> clip, const juce::AffineTransform& toDevice, juce::PixelARGB colour,
                                 SimdPath path)
{
    const auto& sceneLeft = band.leftCorners();
    const auto& sceneRight = band.rightCorners();
    const auto numPoints = sceneLeft.size();
    if (numPoints < 3 || sceneRight.size() != numPoints)
        return false;

    clip = clip.getIntersection ({ pixels.width, pixels.height });
    if (clip.isEmpty())
        return true;

    left.resize (numPoints);
    right.resize (numPoints);
    for (size_t i = 0; i < numPoints; ++i)
    {
        left[i] = sceneLeft[i].transformedBy (toDevice);
        right[i] = sceneRight[i].transformedBy (toDevice);
    }
    if (! prepare (centre.transformedBy (toDevice), clip))
        return false;

    const auto size = static_cast<size_t> (pixels.width) * static_cast<size_t> (pixels.height);
    if (coverage.size() < size)
        coverage.assign (size, 0);
    coverageWidth = pixels.width;
    touched.clear();
    pixelRows::colourAtEachCoverage (colour, colourAtCoverage);

    for (const auto& chain : chains)
    {
        if (chain.across)
            layChain<true> (chain, pixels, clip, path);
        else
            layChain<false> (chain, pixels, clip, path);
    }
    flushJunctions (pixels);
    return true;
}

// Cuts the outline into chains and finds where they meet. Two pieces far enough apart round
// the centre cannot reach one pixel: the ring's smallest radius and its narrowest step round
// the centre give how far apart along the outline two pieces reaching one pixel can lie at
// most (`window` pieces), so every pixel two chains share lies where the `window` pieces
// before a meeting reach and the `window` pieces after it reach.
bool AgateChainRasteriser::prepare (juce::Point<float> centre, juce::Rectangle<int> clip)
{
    const auto n = static_cast<int> (left.size());

    // Each step round the centre: its sine times both radii (the cross product), least and most,
    // with the radii's extremes bounding the sines themselves.
    const auto firstPoint = (left[0] + right[0]) * 0.5f - centre;
    const auto secondPoint = (left[1] + right[1]) * 0.5f - centre;
    const auto turning = firstPoint.x * secondPoint.y - firstPoint.y * secondPoint.x >= 0.0f ? 1.0f : -1.0f;
    auto nearest = std::numeric_limits<float>::max(), farthest = 0.0f, widest = 0.0f;
    auto leastStep = std::numeric_limits<float>::max(), mostStep = 0.0f, leastAlong = std::numeric_limits<float>::max();
    for (int j = 0; j < n; ++j)
    {
        const auto i = static_cast<size_t> (j), k = static_cast<size_t> (j + 1 < n ? j + 1 : 0);
        const auto a = (left[i] + right[i]) * 0.5f - centre;
        const auto b = (left[k] + right[k]) * 0.5f - centre;
        const auto step = (a.x * b.y - a.y * b.x) * turning;
        leastStep = juce::jmin (leastStep, step);
        mostStep = juce::jmax (mostStep, step);
        leastAlong = juce::jmin (leastAlong, a.x * b.x + a.y * b.y);
        const auto radius = a.x * a.x + a.y * a.y;
        nearest = juce::jmin (nearest, radius);
        farthest = juce::jmax (farthest, radius);
        widest = juce::jmax (widest, left[i].getDistanceSquaredFrom (right[i]));
    }
    if (! (leastStep > 0.0f && leastAlong > 0.0f && nearest > 0.0f))
        return false;
    const auto narrowestStep = leastStep / farthest, widestStep = juce::jmin (1.0f, mostStep / nearest);  // sines
    nearest = std::sqrt (nearest);
    const auto halfWidth = 0.5f * std::sqrt (widest);
    if (! (halfWidth < 0.5f * nearest))
        return false;
    const auto sway = std::asin (halfWidth / nearest);  // how far a corner turns from its point
    const auto narrowest = std::asin (narrowestStep);
    const auto reachAngle = std::asin (widestStep) + 2.0f * sway;
    if (! (reachAngle < 0.5f && narrowest > 0.0f))
        return false;
    // No point of a piece comes nearer the centre than this.
    const auto inner = (nearest - halfWidth) * std::cos (reachAngle);
    if (! (inner > 2.0f * pixelReach))
        return false;
    // Two pieces d apart round the outline lie at least (d - 1) narrowest steps less two sways
    // apart round the centre; sharing a pixel, that is at most `apart`.
    const auto apart = std::asin (pixelReach / inner) + 2.0f * sway;
    const auto window = 1 + static_cast<int> (apart / narrowest);
    if (window > n / 4)
        return false;

    // Each piece's orientation, as BandRasteriser samples it, and the chains.
    pieceAcross.resize (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        const auto along = left[static_cast<size_t> ((i + 1) % n)] - left[static_cast<size_t> (i)];
        pieceAcross[static_cast<size_t> (i)] = std::abs (along.x) >= std::abs (along.y);
    }
    chains.clear();
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (pieceAcross[static_cast<size_t> (i)] != pieceAcross[static_cast<size_t> ((i + n - 1) % n)])
        {
            start = i;
            break;
        }
    if (start < 0)
        return false;
    for (int i = start, count = 0; count < n;)
    {
        auto length = 1;
        while (length < n - count && pieceAcross[static_cast<size_t> ((i + length) % n)] == pieceAcross[static_cast<size_t> (i)])
            ++length;
        chains.push_back ({ i, length, pieceAcross[static_cast<size_t> (i)] != 0 });
        count += length;
        i = (i + length) % n;
    }

    // Every chain's sides must move one way along it; checked for all before anything is laid.
    vertices.clear();
    for (auto& chain : chains)
        if (! makeSides (chain))
            return false;

    auto pieceReach = [this, n] (int i)
    {
        const auto a = static_cast<size_t> ((i % n + n) % n), b = static_cast<size_t> (((i + 1) % n + n) % n);
        const auto minX = juce::jmin (left[a].x, left[b].x, juce::jmin (right[a].x, right[b].x));
        const auto maxX = juce::jmax (left[a].x, left[b].x, juce::jmax (right[a].x, right[b].x));
        const auto minY = juce::jmin (left[a].y, left[b].y, juce::jmin (right[a].y, right[b].y));
        const auto maxY = juce::jmax (left[a].y, left[b].y, juce::jmax (right[a].y, right[b].y));
        return reachOf (minX, minY, maxX, maxY);
    };
    junctions.clear();
    for (const auto& chain : chains)
    {
        const auto meeting = chain.first;  // piece meeting - 1 belongs to the chain before
        auto before = pieceReach (meeting - 1), after = pieceReach (meeting);
        for (int k = 1; k < window; ++k)
        {
            before = before.getUnion (pieceReach (meeting - 1 - k));
            after = after.getUnion (pieceReach (meeting + k));
        }
        const auto shared = before.getIntersection (after).getIntersection (clip);
        if (! shared.isEmpty())
            junctions.push_back (shared);
    }
    return junctions.size() <= maxJunctions;
}

// The chain's two sides in its own terms (u along the sample lines' spacing, v along the
// lines), each from the chain's lowest u to its highest: one side runs along the left corners,
// the other along the right, each taking in the end mitres where they stick out. False when a
// side turns back.
bool AgateChainRasteriser::makeSides (Chain& chain)
{
    const auto n = static_cast<int> (left.size());
    const auto last = chain.count;
    const auto across = chain.across;
    auto cornerIndex = [n, &chain] (int k)
    {
        const auto i = chain.first + k;
        return static_cast<size_t> (i >= n ? i - n : i);
    };
    const auto forwards = (across ? left[cornerIndex (last)].x - left[cornerIndex (0)].x
                                  : left[cornerIndex (last)].y - left[cornerIndex (0)].y) >= 0.0f;
    auto add = [this, across] (juce::Point<float> p) { vertices.push_back ({ across ? p.x : p.y, across ? p.y : p.x, 0.0f }); };

    auto build = [&] (const std::vector<juce::Point<float>>& own, const std::vector<juce::Point<float>>& other)
    {
        const auto firstOwn = own[cornerIndex (forwards ? 0 : last)], firstOther = other[cornerIndex (forwards ? 0 : last)];
        const auto lastOwn = own[cornerIndex (forwards ? last : 0)], lastOther = other[cornerIndex (forwards ? last : 0)];
        const auto from = vertices.size();
        if ((across ? firstOther.x < firstOwn.x : firstOther.y < firstOwn.y))
            add (firstOther);
        for (int k = 0; k <= last; ++k)
            add (own[cornerIndex (forwards ? k : last - k)]);
        if ((across ? lastOther.x > lastOwn.x : lastOther.y > lastOwn.y))
            add (lastOther);
        for (auto k = from; k + 1 < vertices.size(); ++k)
        {
            const auto du = vertices[k + 1].u - vertices[k].u;
            if (! (du >= 0.0f))
                return false;
            vertices[k].slope = du > 0.0f ? (vertices[k + 1].v - vertices[k].v) / du : 0.0f;
            chain.vMin = juce::jmin (chain.vMin, vertices[k].v);
            chain.vMax = juce::jmax (chain.vMax, vertices[k].v);
        }
        chain.vMin = juce::jmin (chain.vMin, vertices.back().v);
        chain.vMax = juce::jmax (chain.vMax, vertices.back().v);
        return true;
    };
    chain.vMin = std::numeric_limits<float>::max();
    chain.vMax = std::numeric_limits<float>::lowest();
    chain.lowSide = vertices.size();
    if (! build (left, right))
        return false;
    chain.highSide = vertices.size();
    return build (right, left);
}

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
namespace agateChains
{
// Four neighbouring pixels in each of two rows blended each at its coverage, clamp (min (end,
// q + 1) - max (start, q), 0, 1) with q the pixel's place along its sample line (lanes 0-3 the
// first row's, 4-7 the second's), as layLine's shares blend them: a pixel with no share takes
// a colour of nothing, which leaves it as it was.
struct PixelQuads
{
    explicit PixelQuads (juce::PixelARGB colour)
    {
        const int channels[3] { colour.getBlue(), colour.getGreen(), colour.getRed() };
        alignas (32) juce::int16 lanes[24];
        for (int i = 0; i < 24; ++i)
            lanes[i] = static_cast<juce::int16> (channels[i % 3]);
        colourLow = _mm256_load_si256 (reinterpret_cast<const __m256i*> (lanes));
        colourHigh = _mm_load_si128 (reinterpret_cast<const __m128i*> (lanes + 16));
        alpha = _mm256_set1_epi32 (colour.getAlpha());
    }

    void blend (juce::uint8* first, juce::uint8* second, __m256 start, __m256 end, __m256 place) const noexcept
    {
        const auto one = _mm256_set1_ps (1.0f);
        auto cover = _mm256_sub_ps (_mm256_min_ps (end, _mm256_add_ps (place, one)), _mm256_max_ps (start, place));
        cover = _mm256_min_ps (_mm256_max_ps (cover, _mm256_setzero_ps()), one);
        auto amount = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (cover, _mm256_set1_ps (256.0f)), _mm256_set1_ps (0.5f)));
        // A whole pixel's share (255 and more) takes the colour as it is: a scale of 256.
        amount = _mm256_min_epi32 (amount, _mm256_set1_epi32 (255));
        const auto scale = _mm256_sub_epi32 (amount, _mm256_cmpeq_epi32 (amount, _mm256_set1_epi32 (255)));
        const auto keep = _mm256_sub_epi32 (_mm256_set1_epi32 (256), _mm256_srli_epi32 (_mm256_mullo_epi32 (scale, alpha), 8));

        const auto scales = _mm_packus_epi32 (_mm256_castsi256_si128 (scale), _mm256_extracti128_si256 (scale, 1));
        const auto keeps = _mm_packus_epi32 (_mm256_castsi256_si128 (keep), _mm256_extracti128_si256 (keep, 1));
        // Each pixel's value spread over its three bytes' lanes.
        const auto spreadA = _mm_setr_epi8 (0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5);
        const auto spreadB = _mm_setr_epi8 (4, 5, 6, 7, 6, 7, 6, 7, 8, 9, 8, 9, 8, 9, 10, 11);
        const auto spreadC = _mm_setr_epi8 (10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15);
        const auto scaleLow = _mm256_set_m128i (_mm_shuffle_epi8 (scales, spreadB), _mm_shuffle_epi8 (scales, spreadA));
        const auto keepLow = _mm256_set_m128i (_mm_shuffle_epi8 (keeps, spreadB), _mm_shuffle_epi8 (keeps, spreadA));
        const auto scaleHigh = _mm_shuffle_epi8 (scales, spreadC);
        const auto keepHigh = _mm_shuffle_epi8 (keeps, spreadC);

        // The first row's twelve bytes and the second's first four, then its last eight.
        std::int32_t word = 0;
        std::memcpy (&word, first + 8, 4);
        auto bytes = _mm_insert_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (first)), word, 2);
        std::memcpy (&word, second, 4);
        bytes = _mm_insert_epi32 (bytes, word, 3);
        const auto low = _mm256_cvtepu8_epi16 (bytes);
        const auto high = _mm_cvtepu8_epi16 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (second + 4)));

        const auto laidLow = _mm256_add_epi16 (_mm256_srli_epi16 (_mm256_mullo_epi16 (scaleLow, colourLow), 8),
                                               _mm256_srli_epi16 (_mm256_mullo_epi16 (low, keepLow), 8));
        const auto laidHigh = _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (scaleHigh, colourHigh), 8),
                                             _mm_srli_epi16 (_mm_mullo_epi16 (high, keepHigh), 8));
        const auto laid = _mm_packus_epi16 (_mm256_castsi256_si128 (laidLow), _mm256_extracti128_si256 (laidLow, 1));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (first), laid);
        word = _mm_extract_epi32 (laid, 2);
        std::memcpy (first + 8, &word, 4);
        word = _mm_extract_epi32 (laid, 3);
        std::memcpy (second, &word, 4);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (second + 4), _mm_packus_epi16 (laidHigh, laidHigh));
    }

    __m256i colourLow, alpha;
    __m128i colourHigh;
};

// A block of sample lines' spans. Along columns (four lines) each two rows from `lowest` to
// `highest` are one blend of the four pixels from `base` on; along rows each two spans are one
// blend of the four pixels from each span's start on (more for a wider span), none beyond
// `highest` + 3. `spare` takes a blend's second row where there is none.
template <bool across>
void layBlock (juce::uint8* data, int lineStride, int base, const float* start, const float* end, int firstLine, int numLines,
               int lowest, int highest, int height, juce::uint8* spare, const PixelQuads& pixels) noexcept
{
    if (across)
    {
        const auto starts = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (start));
        const auto ends = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (end));
        const auto rowStep = _mm256_setr_ps (0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        for (int row = lowest; row <= highest; row += 2)
        {
            auto* first = data + row * lineStride + base * 3;
            auto* second = row + 1 < height ? first + lineStride : spare;
            pixels.blend (first, second, starts, ends, _mm256_add_ps (_mm256_set1_ps (static_cast<float> (row)), rowStep));
        }
    }
    else
    {
        const auto steps = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 2.0f, 3.0f);
        for (int k = 0; k < numLines; k += 2)
        {
            // An empty line's span (start above end) covers nothing wherever it is laid.
            const auto hasSecond = k + 1 < numLines;
            const auto s0 = start[k], e0 = end[k];
            const auto s1 = hasSecond ? start[k + 1] : 1.0f, e1 = hasSecond ? end[k + 1] : 0.0f;
            auto from0 = s0 < e0 ? static_cast<int> (s0) : 0, from1 = s1 < e1 ? static_cast<int> (s1) : 0;
            const auto to0 = s0 < e0 ? juce::jmin (static_cast<int> (e0), highest) : -1;
            const auto to1 = s1 < e1 ? juce::jmin (static_cast<int> (e1), highest) : -1;
            auto* line0 = data + (firstLine + k) * lineStride;
            auto* line1 = hasSecond ? line0 + lineStride : spare;
            for (; from0 <= to0 || from1 <= to1; from0 += 4, from1 += 4)
            {
                // A line whose span is done takes no more: its lanes an empty span.
                const auto more0 = from0 <= to0, more1 = from1 <= to1;
                const auto at0 = more0 ? from0 : 0, at1 = more1 ? from1 : 0;
                const auto starts = _mm256_setr_m128 (_mm_set1_ps (more0 ? s0 : 1.0f), _mm_set1_ps (more1 ? s1 : 1.0f));
                const auto ends = _mm256_setr_m128 (_mm_set1_ps (more0 ? e0 : 0.0f), _mm_set1_ps (more1 ? e1 : 0.0f));
                const auto places = _mm256_add_ps (_mm256_setr_m128 (_mm_set1_ps (static_cast<float> (at0)), _mm_set1_ps (static_cast<float> (at1))), steps);
                pixels.blend (line0 + at0 * 3, line1 + at1 * 3, starts, ends, places);
            }
        }
    }
}
} // namespace agateChains
ZARVO_TARGET_REGION_END
#endif

// One sample line per pixel column (across) or row, each crossing the chain once: every pixel
// on it gets its share of the line's span and is blended straight away, save those round a
// meeting of chains, which are summed for flushJunctions.
template <bool across>
void AgateChainRasteriser::layChain (const Chain& chain, const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip,
                                     SimdPath path)
{
    const auto* lowSide = vertices.data() + chain.lowSide;
    const auto* highSide = vertices.data() + chain.highSide;
    const auto clipStart = across ? clip.getX() : clip.getY();
    const auto clipEnd = across ? clip.getRight() : clip.getBottom();
    const auto spanStart = across ? clip.getY() : clip.getX();
    const auto spanEnd = across ? clip.getBottom() : clip.getRight();

    const auto low = lowSide[0].u, high = lowSide[chain.highSide - chain.lowSide - 1].u;
    if (! (high > static_cast<float> (clipStart) && low < static_cast<float> (clipEnd)))
        return;

    const auto reach = across ? reachOf (low, chain.vMin, high, chain.vMax) : reachOf (chain.vMin, low, chain.vMax, high);
    chainJunctions.clear();
    for (const auto& junction : junctions)
        if (junction.intersects (reach))
            chainJunctions.push_back (across ? junction : juce::Rectangle<int> (junction.getY(), junction.getX(), junction.getHeight(), junction.getWidth()));

    const auto first = static_cast<int> (std::ceil (juce::jmax (low, static_cast<float> (clipStart)) - 0.5f));
    const auto last = juce::jmin (clipEnd - 1, static_cast<int> (std::ceil (juce::jmin (high, static_cast<float> (clipEnd)) - 0.5f)) - 1);

   #if ZARVO_AVX2
    const auto vectors = path != SimdPath::plain && path != SimdPath::sse2 && avx2Available && pixels.width >= 4;
    // Made only where the vector form runs: making it is itself AVX2 work.
    std::optional<PixelQuads> quads;
    if (vectors)
        quads.emplace (colourAtCoverage[255]);
    alignas (16) juce::uint8 spare[16] {};
   #else
    const auto vectors = false;
    juce::ignoreUnused (path);
   #endif

    size_t lowAt = 0, highAt = 0;
    constexpr int blockLines = across ? 4 : 8;
    for (int line0 = first; line0 <= last; line0 += blockLines)
    {
        // The next lines' spans, the first of the four columns a blend takes, and the
        // places along the lines they reach.
        const auto numLines = juce::jmin (blockLines, last - line0 + 1);
        const auto base = across ? juce::jmax (0, juce::jmin (line0, pixels.width - 4)) : line0;
        alignas (32) float start[8], end[8];
        for (int k = 0; k < 8; ++k)
        {
            start[k] = std::numeric_limits<float>::max();
            end[k] = std::numeric_limits<float>::lowest();
        }
        auto lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::lowest();
        for (int k = 0; k < numLines; ++k)
        {
            const auto line = line0 + k;
            const auto centre = static_cast<float> (line) + 0.5f;
            while (lowSide[lowAt + 1].u <= centre)
                ++lowAt;
            while (highSide[highAt + 1].u <= centre)
                ++highAt;
            const auto& a = lowSide[lowAt];
            const auto& b = highSide[highAt];
            const auto va = a.v + (centre - a.u) * a.slope, vb = b.v + (centre - b.u) * b.slope;
            const auto s = juce::jmax (juce::jmin (va, vb), static_cast<float> (spanStart));
            const auto e = juce::jmin (juce::jmax (va, vb), static_cast<float> (spanEnd));
            if (! (s < e))
                continue;
            const auto lane = static_cast<size_t> (across ? line - base : k);
            start[lane] = s;
            end[lane] = e;
            lowest = juce::jmin (lowest, static_cast<int> (s));
            highest = juce::jmax (highest, juce::jmin (spanEnd - 1, static_cast<int> (e)));
        }
        if (lowest > highest)
            continue;

        auto blockIsClear = vectors;
        if (blockIsClear)
        {
            const auto block = across ? juce::Rectangle<int> (base, lowest, 4, highest - lowest + 1)
                                      : juce::Rectangle<int> (line0, lowest, numLines, highest - lowest + 1);
            for (const auto& junction : chainJunctions)
                blockIsClear = blockIsClear && ! junction.intersects (block);
            // Along rows the four pixels from a span's start stay within the row.
            blockIsClear = blockIsClear && (across || highest + 4 <= pixels.width);
        }
       #if ZARVO_AVX2
        if (blockIsClear)
        {
            layBlock<across> (pixels.data, pixels.lineStride, base, start, end, line0, numLines, lowest, highest, pixels.height, spare,
                              *quads);
            continue;
        }
       #endif
        for (int k = 0; k < numLines; ++k)
        {
            const auto lane = static_cast<size_t> (across ? line0 + k - base : k);
            if (start[lane] < end[lane])
                layLine<across> (pixels, line0 + k, start[lane], end[lane], spanEnd);
        }
    }
}

// The pixels one sample line's span covers, each given its share of the line's length:
// blended at once, or summed where chains meet.
template <bool across>
void AgateChainRasteriser::layLine (const juce::Image::BitmapData& pixels, int line, float start, float end, int spanEnd)
{
    int held[maxJunctions][2];
    int numHeld = 0;
    for (const auto& junction : chainJunctions)
        if (line >= junction.getX() && line < junction.getRight())
        {
            held[numHeld][0] = junction.getY();
            held[numHeld][1] = junction.getBottom();
            ++numHeld;
        }

    auto addShare = [&] (int position, float share)
    {
        const auto amount = static_cast<int> (share * 256.0f + 0.5f);
        if (amount <= 0)
            return;
        const auto x = across ? line : position, y = across ? position : line;
        for (int h = 0; h < numHeld; ++h)
            if (position >= held[h][0] && position < held[h][1])
            {
                auto& value = coverage[static_cast<size_t> (y * coverageWidth + x)];
                if (value == 0)
                    touched.push_back ((static_cast<juce::uint32> (y) << 16) | static_cast<juce::uint32> (x));
                value = static_cast<juce::uint16> (juce::jmin (0xffff, value + amount));
                return;
            }
        reinterpret_cast<juce::PixelRGB*> (pixels.data + y * pixels.lineStride)[x].blend (colourAtCoverage[static_cast<size_t> (juce::jmin (amount, 255))]);
    };

    // Each pixel's share as PixelQuads works it out, the same sums as the piece by piece path.
    const auto lastPixel = juce::jmin (spanEnd - 1, static_cast<int> (end));
    for (auto position = static_cast<int> (start); position <= lastPixel; ++position)
    {
        const auto place = static_cast<float> (position);
        addShare (position, juce::jmin (end, place + 1.0f) - juce::jmax (start, place));
    }
}

void AgateChainRasteriser::flushJunctions (const juce::Image::BitmapData& pixels)
{
    pixelRows::blendTouchedPixels (pixels, touched, coverage, coverageWidth, colourAtCoverage);
    touched.clear();
}

//==============================================================================
bool AgateChainRasteriser::fill (BandRasteriser& band, juce::Point<float> centre, SceneCanvas& canvas)
{
    const auto solid = canvas.solidPixels();
    if (solid.pixels != nullptr && ! solid.clip.isEmpty() && fill (band, centre, *solid.pixels, solid.clip, solid.toDevice, solid.colour))
        return true;
    return band.fill (canvas);
}
} // namespace zarvo
