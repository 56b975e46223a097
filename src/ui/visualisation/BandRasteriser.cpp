#include "ui/visualisation/BandRasteriser.h"
#include "ui/visualisation/PixelRows.h"
#include "ui/visualisation/SceneCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{
float cross (juce::Point<float> a, juce::Point<float> b) noexcept
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

bool BandRasteriser::setOutline (const juce::Point<float>* points, int numPoints, float thickness)
{
    if (numPoints < 3 || ! (thickness > 0.0f))
        return false;

    const auto n = static_cast<size_t> (numPoints);
    left.resize (n);
    right.resize (n);
    const auto halfWidth = 0.5f * thickness;

    // Each segment's left-hand unit normal, as the stroker offsets it: (dy, -dx).
    auto normalOf = [points, numPoints] (int i, juce::Point<float>& normal)
    {
        const auto a = points[i], b = points[(i + 1) % numPoints];
        // A plain root: the library's careful hypotenuse guards against overflow that frame
        // coordinates never reach, and costs several times as much on every ring's every point.
        const auto dx = b.x - a.x, dy = b.y - a.y;
        const auto length = std::sqrt (dx * dx + dy * dy);
        if (! (length > 1.0e-3f) || ! std::isfinite (length) || ! std::isfinite (a.x + a.y))
            return false;
        normal = { (b.y - a.y) / length, (a.x - b.x) / length };
        return true;
    };

    juce::Point<float> previous;
    if (! normalOf (numPoints - 1, previous))
        return false;
    for (int i = 0; i < numPoints; ++i)
    {
        juce::Point<float> next;
        if (! normalOf (i, next))
            return false;
        // Where the two offset lines meet: along the mean of the normals, stretched by the
        // half-angle's secant.
        const auto along = 1.0f + previous.getDotProduct (next);
        if (along < 1.5f)
            return false;
        const auto mitre = (previous + next) * (halfWidth / along);
        left[static_cast<size_t> (i)] = points[i] + mitre;
        right[static_cast<size_t> (i)] = points[i] - mitre;
        previous = next;
    }

    // Every piece a convex four-cornered shape turning one way: otherwise the inner side
    // folds over itself where the outline bends tighter than the stroke is wide.
    for (int i = 0; i < numPoints; ++i)
    {
        const auto j = static_cast<size_t> ((i + 1) % numPoints);
        const auto k = static_cast<size_t> (i);
        const juce::Point<float> corners[] { left[k], left[j], right[j], right[k] };
        auto sign = 0;
        for (int c = 0; c < 4; ++c)
        {
            const auto turn = cross (corners[(c + 1) % 4] - corners[c], corners[(c + 2) % 4] - corners[(c + 1) % 4]);
            const auto s = turn > 0.0f ? 1 : (turn < 0.0f ? -1 : 0);
            if (s != 0 && sign != 0 && s != sign)
                return false;
            if (s != 0)
                sign = s;
        }
    }
    return true;
}

void BandRasteriser::fill (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& toDevice,
                           juce::PixelARGB colour)
{
    clip = clip.getIntersection ({ pixels.width, pixels.height });
    if (clip.isEmpty() || left.empty())
        return;

    const auto size = static_cast<size_t> (pixels.width) * static_cast<size_t> (pixels.height);
    if (coverage.size() < size)
        coverage.assign (size, 0);
    coverageWidth = pixels.width;
    touched.clear();

    const auto numPoints = left.size();
    deviceLeft.resize (numPoints);
    deviceRight.resize (numPoints);
    for (size_t i = 0; i < numPoints; ++i)
    {
        deviceLeft[i] = left[i].transformedBy (toDevice);
        deviceRight[i] = right[i].transformedBy (toDevice);
    }
    for (size_t i = 0; i < numPoints; ++i)
    {
        const auto j = i + 1 < numPoints ? i + 1 : 0;
        const juce::Point<float> corners[] { deviceLeft[i], deviceLeft[j], deviceRight[j], deviceRight[i] };
        addPiece (corners, clip);
    }

    pixelRows::colourAtEachCoverage (colour, colourAtCoverage);

    pixelRows::blendTouchedPixels (pixels, touched, coverage, coverageWidth, colourAtCoverage);
}

// Sampled along the piece's long way: through each pixel column's centre for a piece running
// across, each row's centre for one running down. A sample line crossing a shared edge is
// counted on one side only (half-open tests), so neighbouring pieces neither gap nor overlap.
void BandRasteriser::addPiece (const juce::Point<float>* corners, juce::Rectangle<int> clip)
{
    const auto along = corners[1] - corners[0];
    const auto across = std::abs (along.x) >= std::abs (along.y);

    // In the piece's own terms: u along the sample lines' spacing, v along the lines.
    float u[4], v[4], slope[4];
    for (int c = 0; c < 4; ++c)
    {
        u[c] = across ? corners[c].x : corners[c].y;
        v[c] = across ? corners[c].y : corners[c].x;
    }
    auto low = u[0], high = u[0];
    for (int c = 0; c < 4; ++c)
    {
        const auto next = (c + 1) & 3;
        const auto du = u[next] - u[c];
        slope[c] = du != 0.0f ? (v[next] - v[c]) / du : 0.0f;
        low = juce::jmin (low, u[c]);
        high = juce::jmax (high, u[c]);
    }

    const auto clipStart = across ? clip.getX() : clip.getY();
    const auto clipEnd = across ? clip.getRight() : clip.getBottom();
    if (! (high > static_cast<float> (clipStart) && low < static_cast<float> (clipEnd)))
        return;
    const auto first = static_cast<int> (std::ceil (juce::jmax (low, static_cast<float> (clipStart)) - 0.5f));
    const auto last = juce::jmin (clipEnd - 1, static_cast<int> (std::ceil (juce::jmin (high, static_cast<float> (clipEnd)) - 0.5f)) - 1);
    for (int line = first; line <= last; ++line)
    {
        const auto centre = static_cast<float> (line) + 0.5f;
        auto start = std::numeric_limits<float>::max(), end = std::numeric_limits<float>::lowest();
        for (int c = 0; c < 4; ++c)
        {
            const auto next = (c + 1) & 3;
            if ((u[c] <= centre) != (u[next] <= centre))
            {
                const auto crossing = v[c] + (centre - u[c]) * slope[c];
                start = juce::jmin (start, crossing);
                end = juce::jmax (end, crossing);
            }
        }
        if (start < end)
        {
            if (across)
                addSpan<false> (line, start, end, clip.getY(), clip.getBottom());
            else
                addSpan<true> (line, start, end, clip.getX(), clip.getRight());
        }
    }
}

// The pixels one sample line covers, `line` the row (along a row) or the column, each given
// the share of the line's length it holds.
template <bool alongRow>
void BandRasteriser::addSpan (int line, float start, float end, int clipStart, int clipEnd)
{
    start = juce::jmax (start, static_cast<float> (clipStart));
    end = juce::jmin (end, static_cast<float> (clipEnd));
    if (! (start < end))
        return;

    auto addShare = [this, line] (int position, float share)
    {
        const auto amount = static_cast<int> (share * 256.0f + 0.5f);
        if (amount <= 0)
            return;
        const auto x = alongRow ? position : line, y = alongRow ? line : position;
        auto& value = coverage[static_cast<size_t> (y * coverageWidth + x)];
        if (value == 0)
            touched.push_back ((static_cast<juce::uint32> (y) << 16) | static_cast<juce::uint32> (x));
        value = static_cast<juce::uint16> (juce::jmin (0xffff, value + amount));
    };

    const auto first = static_cast<int> (start), last = juce::jmin (clipEnd - 1, static_cast<int> (end));
    if (first >= last)
    {
        addShare (first, end - start);
        return;
    }
    addShare (first, static_cast<float> (first + 1) - start);
    for (int position = first + 1; position < last; ++position)
        addShare (position, 1.0f);
    addShare (last, end - static_cast<float> (last));
}

bool BandRasteriser::fill (SceneCanvas& canvas)
{
    const auto solid = canvas.solidPixels();
    if (solid.pixels == nullptr)
        return false;
    if (! solid.clip.isEmpty())
        fill (*solid.pixels, solid.clip, solid.toDevice, solid.colour);
    return true;
}

} // namespace zarvo
