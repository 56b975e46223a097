/*
 * Draws a line that runs left to right, and the area beneath it, straight into packed RGB pixels
 * with antialiased edges. setLine offsets the points into an upper and a lower side; stroke covers
 * what lies between those sides, while fillBelow works from the centre line down to a given
 * height. Both go column by column, turn the share of each pixel that is covered into a level from
 * 0 to 255, and blend the colour scaled to that level. Gentle slopes take their levels from
 * precomputed tables, other columns from exact areas. Both answer false before touching a pixel
 * when the line, transform or colour doesn't suit them. The working vectors are members reused
 * between calls, so one object can't serve two drawings at once.
 */
#include "ui/visualisation/RidgeRasteriser.h"
#include "ui/visualisation/PixelRows.h"
#include "ui/visualisation/SceneCanvas.h"

#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{
// The integral of clamp (t, 0, 1) from 0 to t.
float rampIntegral (float t) noexcept
{
    // The square covers t up to 1, the second term the flat part beyond: t = 0.5 gives 0.125, t =
    // 2 gives 0.5 + 1 = 1.5, and a negative t gives 0.
    const auto within = juce::jlimit (0.0f, 1.0f, t);
    return 0.5f * within * within + juce::jmax (0.0f, t - 1.0f);
}

// Of a pixel row ending at rowBottom, the area below a straight line across the whole column
// from height ya to yb.
float areaBelowLine (float ya, float yb, float rowBottom) noexcept
{
    // t0 and t1 say how far the row's bottom lies below the line at either end of the column.
    // Clamped to 0..1 they are the covered heights there, so the area is the mean of the clamped
    // ramp between them.
    const auto t0 = rowBottom - ya, t1 = rowBottom - yb;
    // A nearly level line would divide by almost zero below, so its mean height is clamped
    // instead.
    if (std::abs (t0 - t1) < 1.0e-3f)
        return juce::jlimit (0.0f, 1.0f, 0.5f * (t0 + t1));
    // With t0 = 1.5 and t1 = 0.5 this is (1.0 - 0.125) / 1 = 0.875: the left half of the pixel is
    // full and the right half averages 0.75.
    return (rampIntegral (t0) - rampIntegral (t1)) / (t0 - t1);
}

// The side's first or last point moved along its end piece to the centre line's end x: the
// flat end cut upright.
void cutUpright (std::vector<juce::Point<float>>& side, size_t end, size_t inner, float x) noexcept
{
    // The two points must differ in x, which setLine checks for the whole side before it calls
    // this.
    const auto a = side[end], b = side[inner];
    side[end] = { x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x) };
}
} // namespace

// Replaces the stored line and works out its two sides, in the caller's own units. The sides are
// complete only when this returns true, so a caller must not stroke after a false. Refused are
// fewer than two points, a thickness that isn't above zero, pieces that don't run right, sharp
// turns, and sides that fold back on themselves.
bool RidgeRasteriser::setLine (const juce::Point<float>* points, int numPoints, float thickness)
{
    upper.clear();
    lower.clear();
    centre.clear();
    if (numPoints < 2 || ! (thickness > 0.0f))
        return false;

    const auto n = static_cast<size_t> (numPoints);
    upper.resize (n);
    lower.resize (n);
    halfWidth = 0.5f * thickness;
    centre.assign (points, points + numPoints);

    // Each segment's unit normal as the stroker offsets it, pointing down for a piece running
    // right: (-dy, dx).
    auto normalOf = [points] (int i, juce::Point<float>& normal)
    {
        const auto a = points[i], b = points[i + 1];
        const auto length = a.getDistanceFrom (b);
        // The tests are written negated so that a NaN, which fails every comparison, is refused
        // too.
        if (! (length > 1.0e-3f) || ! std::isfinite (length) || ! (b.x > a.x))
            return false;
        normal = { (a.y - b.y) / length, (b.x - a.x) / length };
        return true;
    };

    juce::Point<float> previous;
    if (! normalOf (0, previous))
        return false;
    for (int i = 0; i < numPoints; ++i)
    {
        // At the last point there is no next piece, so both normals are the same and the mitre
        // becomes the plain offset; the first point gets the same through the initial value of
        // previous.
        auto next = previous;
        if (i + 1 < numPoints && ! normalOf (i, next))
            return false;
        // Where the two offset lines meet: along the mean of the normals, stretched by the
        // half-angle's secant.
        const auto along = 1.0f + previous.getDotProduct (next);
        // along is 1 + cos of the turn, so this refuses turns sharper than 60 degrees. It also
        // keeps the mitre short: at 60 degrees it is about 1.155 half widths, on a straight
        // stretch exactly one.
        if (along < 1.5f)
            return false;
        const auto mitre = (previous + next) * (halfWidth / along);
        lower[static_cast<size_t> (i)] = points[i] + mitre;
        upper[static_cast<size_t> (i)] = points[i] - mitre;
        previous = next;
    }

    for (auto* side : { &upper, &lower })
    {
        // On the inside of a turn the offset points can pass one another when the line is thick
        // for its spacing. The later steps divide by the x distance and walk the pieces left to
        // right, so the order must be strict.
        for (size_t i = 1; i < n; ++i)
            if (! ((*side)[i].x > (*side)[i - 1].x))
                return false;
        // Normals at a sloping end push the two sides' end points to different x. Cutting both at
        // the centre line's end gives them one shared start and one shared end, which stroke
        // relies on when it takes its column range from the upper side alone.
        cutUpright (*side, 0, 1, points[0].x);
        cutUpright (*side, n - 1, n - 2, points[numPoints - 1].x);
    }
    return true;
}

// The colour at each coverage, as the renderer scales it for a partly covered pixel; a
// covered one takes the colour as it is.
void RidgeRasteriser::setColour (juce::PixelARGB colour)
{
    pixelRows::colourAtEachCoverage (colour, colourAtCoverage);
}

// The line's points and slopes in device pixels.
bool RidgeRasteriser::placeCentre (const juce::AffineTransform& toDevice)
{
    const auto n = centre.size();
    if (n < 2)
        return false;
    deviceCentre.resize (n);
    centreSlopes.resize (n - 1);
    for (size_t i = 0; i < n; ++i)
        deviceCentre[i] = centre[i].transformedBy (toDevice);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        // Rising x is what makes the slope below finite and lets the drawing loops move through
        // the segments in one direction.
        if (! (deviceCentre[i + 1].x > deviceCentre[i].x))
            return false;
        centreSlopes[i] = (deviceCentre[i + 1].y - deviceCentre[i].y) / (deviceCentre[i + 1].x - deviceCentre[i].x);
    }
    return true;
}

// Fills one entry for each step of 1/32 in slope and in the line's height within a pixel row. The
// lookup reaches slope index 64 (a slope of 2) and offset index 32 (a height just short of the
// next row), so tableSlopes must be at least 65 and tableOffsets at least 33. No width or scale
// enters, so one build serves every fill.
void RidgeRasteriser::buildFillTable()
{
    fillTable.resize (static_cast<size_t> (tableSlopes * tableOffsets));
    for (int s = 0; s < tableSlopes; ++s)
    {
        const auto slope = static_cast<float> (s) / 32.0f;
        for (int o = 0; o < tableOffsets; ++o)
        {
            // Row fillRows / 2 of an entry stands for the pixel row the line's middle height falls
            // in. The rows around it must leave room for a slope of 2, which reaches one row up
            // and down from there.
            const auto middle = static_cast<float> (fillRows / 2) + static_cast<float> (o) / 32.0f;
            auto& entry = fillTable[static_cast<size_t> (s * tableOffsets + o)];
            entry.first = fillRows;
            entry.full = fillRows;
            // Going upwards lets full follow the unbroken run of covered rows from the bottom,
            // while first ends on the topmost row with any coverage. For a level line at offset
            // 16, row fillRows / 2 gets level 128 and the row below it 255, so first is fillRows /
            // 2 and full the row after.
            for (int row = fillRows - 1; row >= 0; --row)
            {
                const auto share = areaBelowLine (middle - 0.5f * slope, middle + 0.5f * slope, static_cast<float> (row + 1));
                // A wholly covered pixel comes to 256 and is capped at 255, the level that takes
                // the colour unscaled.
                const auto level = juce::jlimit (0, 255, static_cast<int> (share * 256.0f + 0.5f));
                entry.levels[static_cast<size_t> (row)] = static_cast<juce::uint8> (level);
                if (level >= 255 && entry.full == row + 1)
                    entry.full = row;
                if (level > 0)
                    entry.first = row;
            }
        }
    }
}

// Fills from the line down to `bottom`, given in the line's own units. False means nothing was
// drawn; true includes the case where the clip leaves nothing to draw.
bool RidgeRasteriser::fillBelow (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& toDevice,
                                 juce::PixelARGB colour, float bottom)
{
    // The table holds slopes in device pixels of an unsheared, evenly scaled frame, and the
    // covered rows are written without blending, which only an opaque colour allows.
    if (toDevice.mat01 != 0.0f || toDevice.mat10 != 0.0f || ! (toDevice.mat00 > 0.0f) || toDevice.mat00 != toDevice.mat11
        || colour.getAlpha() != 255 || ! placeCentre (toDevice))
        return false;
    const auto xStart = deviceCentre.front().x, xEnd = deviceCentre.back().x;
    const auto deviceBottom = bottom * toDevice.mat11 + toDevice.mat12;
    // The ends and the bottom must fall on whole pixels because there is no partial coverage for
    // the first and last columns or for the bottom row.
    auto whole = [] (float v) { return v == std::floor (v); };
    if (! whole (xStart) || ! whole (xEnd) || ! whole (deviceBottom))
        return false;

    // The clip shrinks to the line's columns and to the rows above the bottom: a line from x 10 to
    // 50 with its bottom at 80 and a clip starting at y 20 adds the rectangle 10, 20, 40 wide, 60
    // high.
    clip = clip.getIntersection ({ pixels.width, pixels.height }).getIntersection (
        { static_cast<int> (xStart), clip.getY(), static_cast<int> (xEnd - xStart), static_cast<int> (deviceBottom) - clip.getY() });
    if (clip.isEmpty())
        return true;
    if (fillTable.empty())
        buildFillTable();
    // The order matters: layCrossedRows reads the colour table set here and writes solidFrom,
    // which fillCoveredRows then reads for the same clip.
    setColour (colour);
    layCrossedRows (pixels, clip);
    fillCoveredRows (pixels, clip, colour);
    return true;
}

// The rows the line crosses, column by column, blended by their coverage; below them each
// column is wholly covered from solidFrom on.
void RidgeRasteriser::layCrossedRows (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip)
{
    const auto firstColumn = clip.getX(), columns = clip.getWidth();
    solidFrom.resize (static_cast<size_t> (columns));
    const auto last = centre.size() - 2;
    size_t m = 0;
    for (int i = 0; i < columns; ++i)
    {
        const auto column = firstColumn + i;
        const auto middle = static_cast<float> (column) + 0.5f;
        // The segment under the column's middle stands for the whole column. Columns go left to
        // right, so m only moves forward, and it stops at the last segment.
        while (m < last && deviceCentre[m + 1].x <= middle)
            ++m;
        const auto slope = centreSlopes[m];
        auto firstRow = 0, endRow = 0, solid = 0;
        const juce::uint8* levels = nullptr;
        auto base = 0;
        Pieces pieces;
        if (std::abs (slope) <= 2.0f)
        {
            // The nearest table entry replaces the exact area. A slope of 0.5 at height 37.25
            // gives slope index 16 and offset index 8. The sign of the slope is dropped because a
            // mirrored line covers the same area of a whole column.
            const auto height = deviceCentre[m].y + (middle - deviceCentre[m].x) * slope;
            const auto top = std::floor (height);
            const auto& entry = fillTable[static_cast<size_t> (static_cast<int> (std::abs (slope) * 32.0f + 0.5f) * tableOffsets
                                                                + static_cast<int> ((height - top) * 32.0f + 0.5f))];
            // Table row fillRows / 2 lands on the pixel row holding the height, so base is the
            // device row of the entry's row 0.
            base = static_cast<int> (top) - fillRows / 2;
            levels = entry.levels.data();
            firstRow = base + entry.first;
            solid = base + entry.full;
        }
        else
        {
            // Steep: the pieces within the column, their areas worked out row by row.
            auto j = m;
            // m belongs to the column's middle, so step back to the piece that holds its left
            // edge.
            while (j > 0 && deviceCentre[j].x > static_cast<float> (column))
                --j;
            auto low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
            pieces.count = 0;
            for (auto x = static_cast<float> (column); x < middle + 0.5f && pieces.count < maxPieces; ++j)
            {
                const auto end = juce::jmin (middle + 0.5f, deviceCentre[j + 1].x);
                const auto ya = deviceCentre[j].y + (x - deviceCentre[j].x) * centreSlopes[j];
                const auto yb = deviceCentre[j].y + (end - deviceCentre[j].x) * centreSlopes[j];
                const auto width = end - x;
                const auto flat = std::abs (yb - ya) < 1.0e-3f;
                // For a sloping piece the area is the difference of two ramp integrals times width
                // / (yb - ya); for a flat one it is flatWidth times the clamped height. The unused
                // factor is zero, so a single sum serves both. A piece 0.5 wide going from y 10 to
                // 14 has the factor 0.125, and covers 1.5 * 0.125 = 0.1875 of row 11, level 48.
                pieces.pieces[static_cast<size_t> (pieces.count++)] = { width, ya, yb, flat ? 0.0f : width / (yb - ya), flat ? width : 0.0f };
                low = juce::jmin (low, ya, yb);
                high = juce::jmax (high, ya, yb);
                x = end;
                if (j == last)
                    break;
            }
            // Rows above the highest point have no coverage, and those past the lowest are full:
            // heights from 35.2 to 37.6 give crossed rows 35 to 37 and solid 38.
            firstRow = static_cast<int> (std::floor (low));
            solid = static_cast<int> (std::floor (high)) + 1;
        }

        endRow = juce::jmin (clip.getBottom(), solid);
        auto* pixel = reinterpret_cast<juce::PixelRGB*> (pixels.data + juce::jmax (clip.getY(), firstRow) * pixels.lineStride) + column;
        for (auto row = juce::jmax (clip.getY(), firstRow); row < endRow; ++row, pixel = juce::addBytesToPointer (pixel, pixels.lineStride))
        {
            auto level = 0;
            if (levels != nullptr)
            {
                level = levels[row - base];
            }
            else
            {
                auto share = 0.0f;
                for (int p = 0; p < pieces.count; ++p)
                {
                    const auto& piece = pieces.pieces[static_cast<size_t> (p)];
                    const auto t0 = static_cast<float> (row + 1) - piece.ya, t1 = static_cast<float> (row + 1) - piece.yb;
                    share += (rampIntegral (t0) - rampIntegral (t1)) * piece.inverse + piece.flatWidth * juce::jlimit (0.0f, 1.0f, 0.5f * (t0 + t1));
                }
                level = juce::jlimit (0, 255, static_cast<int> (share * 256.0f + 0.5f));
            }
            pixel->blend (colourAtCoverage[static_cast<size_t> (level)]);
        }
        // May lie past the clip's bottom, in which case the column has no covered rows to fill.
        solidFrom[static_cast<size_t> (i)] = juce::jmax (solid, clip.getY());
    }
}

// The covered rows in runs: whole rows below the lowest crossing. Above it the columns are
// taken in stretches where the crossings only fall or only rise: of each, the covered columns
// in a row are its right or left end, one that only grows row by row.
void RidgeRasteriser::fillCoveredRows (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, juce::PixelARGB colour)
{
    const auto firstColumn = clip.getX(), columns = clip.getWidth();
    stretches.clear();
    auto top = clip.getBottom(), lowest = clip.getY();
    for (int i = 0; i < columns;)
    {
        auto end = i + 1, direction = 0;
        for (; end < columns; ++end)
        {
            // Equal neighbours don't end a stretch. For solidFrom 5, 4, 4, 6, 7 the first stretch
            // is columns 0 to 2, falling, and the second columns 3 and 4, rising.
            const auto step = solidFrom[static_cast<size_t> (end)] - solidFrom[static_cast<size_t> (end - 1)];
            const auto sign = step > 0 ? 1 : (step < 0 ? -1 : 0);
            if (sign != 0 && direction != 0 && sign != direction)
                break;
            if (sign != 0)
                direction = sign;
        }
        // The edge starts where nothing is covered yet: at the right end of a falling stretch, at
        // the left end of a rising one.
        stretches.push_back ({ i, end, direction < 0, direction < 0 ? end : i });
        for (int c = i; c < end; ++c)
        {
            top = juce::jmin (top, solidFrom[static_cast<size_t> (c)]);
            lowest = juce::jmax (lowest, solidFrom[static_cast<size_t> (c)]);
        }
        i = end;
    }

    // Rows must go downwards, since the edges carry over from row to row and never move back. Each
    // edge passes a column at most once, which keeps the search linear in the columns.
    for (auto row = top; row < clip.getBottom(); ++row)
    {
        auto* line = pixels.data + row * pixels.lineStride + firstColumn * 3;
        if (row >= lowest)
        {
            pixelRows::fillColour (colour, line, columns);
            continue;
        }
        auto runStart = 0, runEnd = 0;
        for (auto& stretch : stretches)
        {
            auto start = stretch.start, end = stretch.end;
            if (stretch.falling)
            {
                while (stretch.edge > stretch.start && solidFrom[static_cast<size_t> (stretch.edge - 1)] <= row)
                    --stretch.edge;
                start = stretch.edge;
            }
            else
            {
                while (stretch.edge < stretch.end && solidFrom[static_cast<size_t> (stretch.edge)] <= row)
                    ++stretch.edge;
                end = stretch.edge;
            }
            if (start >= end)
                continue;
            // Stretches come left to right, so one that starts where the run ends just lengthens
            // it. In the example above, row 6 covers columns 0 to 2 and column 3, and is written
            // as one run of four.
            if (start != runEnd)
            {
                if (runEnd > runStart)
                    pixelRows::fillColour (colour, line + runStart * 3, runEnd - runStart);
                runStart = start;
            }
            runEnd = end;
        }
        if (runEnd > runStart)
            pixelRows::fillColour (colour, line + runStart * 3, runEnd - runStart);
    }
}

// Like buildFillTable, but for a strip of one width, so the table holds only for the half width
// kept in tableHalfWidth.
void RidgeRasteriser::buildTable (float deviceHalfWidth)
{
    table.resize (static_cast<size_t> (tableSlopes * tableOffsets));
    tableHalfWidth = deviceHalfWidth;
    for (int s = 0; s < tableSlopes; ++s)
    {
        const auto slope = static_cast<float> (s) / 32.0f;
        // Measured upright, a sloping strip is taller than it is wide: at slope 2 and a half width
        // of 1 this is about 2.24. With the slope's own rise the strip then reaches about 3.24
        // rows from its middle, which tableRows has to hold.
        const auto across = deviceHalfWidth * std::sqrt (1.0f + slope * slope);  // half the strip's height
        for (int o = 0; o < tableOffsets; ++o)
        {
            const auto middle = static_cast<float> (tableRows / 2) + static_cast<float> (o) / 32.0f;
            auto& entry = table[static_cast<size_t> (s * tableOffsets + o)];
            // These start values describe an entry without coverage, whose row loop ends at once.
            entry.first = tableRows;
            entry.end = 0;
            for (int row = 0; row < tableRows; ++row)
            {
                const auto rowBottom = static_cast<float> (row + 1);
                // The strip is what lies below its upper edge less what lies below its lower edge.
                // A level strip of half width 0.5 with its middle on a row boundary gives two rows
                // of 0.5, level 128 each.
                const auto share = areaBelowLine (middle - across - 0.5f * slope, middle - across + 0.5f * slope, rowBottom)
                                   - areaBelowLine (middle + across - 0.5f * slope, middle + across + 0.5f * slope, rowBottom);
                const auto level = juce::jlimit (0, 255, static_cast<int> (share * 256.0f + 0.5f));
                entry.levels[static_cast<size_t> (row)] = static_cast<juce::uint8> (level);
                if (level > 0)
                {
                    entry.first = juce::jmin (entry.first, row);
                    entry.end = row + 1;
                }
            }
        }
    }
}

// Draws the line set by setLine. Unlike fillBelow it takes different scales for x and y and a
// colour that isn't opaque. False comes before any pixel is written, and true includes a line
// outside the clip.
bool RidgeRasteriser::stroke (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& toDevice,
                              juce::PixelARGB colour)
{
    if (upper.size() < 2 || toDevice.mat01 != 0.0f || toDevice.mat10 != 0.0f || ! (toDevice.mat00 > 0.0f) || ! (toDevice.mat11 > 0.0f))
        return false;

    const auto n = upper.size();
    deviceUpper.resize (n);
    deviceLower.resize (n);
    for (size_t i = 0; i < n; ++i)
    {
        deviceUpper[i] = upper[i].transformedBy (toDevice);
        deviceLower[i] = lower[i].transformedBy (toDevice);
        // A column holds at most maxPieces pieces of a side.
        constexpr auto narrowest = 1.0f / static_cast<float> (maxPieces - 2);
        // With k = maxPieces - 2, points at least 1 / k apart leave at most k of them inside a
        // column, hence k + 1 pieces. gather relies on this, as it doesn't check its count.
        // Cutting the ends upright moved points after setLine's own order check, so this also
        // confirms the order.
        if (i > 0 && ! (deviceUpper[i].x - deviceUpper[i - 1].x >= narrowest && deviceLower[i].x - deviceLower[i - 1].x >= narrowest))
            return false;
    }

    clip = clip.getIntersection ({ pixels.width, pixels.height });
    const auto xStart = deviceUpper.front().x, xEnd = deviceUpper.back().x;
    // Rounded outwards, so that columns the line only partly enters are drawn with their share.
    const auto firstColumn = juce::jmax (clip.getX(), static_cast<int> (std::floor (xStart)));
    const auto endColumn = juce::jmin (clip.getRight(), static_cast<int> (std::ceil (xEnd)));
    if (clip.isEmpty() || firstColumn >= endColumn)
        return true;

    setColour (colour);

    for (auto* side : { &deviceUpper, &deviceLower })
    {
        auto& slopes = side == &deviceUpper ? upperSlopes : lowerSlopes;
        slopes.resize (n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
            slopes[i] = ((*side)[i + 1].y - (*side)[i].y) / ((*side)[i + 1].x - (*side)[i].x);
    }

    // A side's straight pieces within the columns from left to right (its piece j holding
    // left) into `pieces`, and the heights they span.
    auto gather = [] (const std::vector<juce::Point<float>>& side, const std::vector<float>& slopes, size_t j, float left,
                      float right, Pieces& pieces)
    {
        auto count = 0;
        auto low = side[j].y + (left - side[j].x) * slopes[j], high = low;
        // Needs right to be no further than the side's end; the last piece then reaches it and the
        // loop stops before reading past the points.
        for (auto x = left; x < right; ++j)
        {
            const auto end = juce::jmin (right, side[j + 1].x);
            const auto ya = side[j].y + (x - side[j].x) * slopes[j];
            const auto yb = side[j].y + (end - side[j].x) * slopes[j];
            const auto width = end - x;
            const auto flat = std::abs (yb - ya) < 1.0e-3f;
            pieces.pieces[static_cast<size_t> (count++)] = { width, ya, yb, flat ? 0.0f : width / (yb - ya), flat ? width : 0.0f };
            low = juce::jmin (low, ya, yb);
            high = juce::jmax (high, ya, yb);
            x = end;
        }
        pieces.count = count;
        return juce::Range<float> (low, high);
    };
    // Of the pixel row ending at rowBottom, the area below the pieces; without branches, which
    // the heights would make unforeseeable.
    auto areaBelow = [] (const Pieces& pieces, float rowBottom)
    {
        auto area = 0.0f;
        for (int i = 0; i < pieces.count; ++i)
        {
            const auto& piece = pieces.pieces[static_cast<size_t> (i)];
            const auto t0 = rowBottom - piece.ya, t1 = rowBottom - piece.yb;
            area += (rampIntegral (t0) - rampIntegral (t1)) * piece.inverse
                    + piece.flatWidth * juce::jlimit (0.0f, 1.0f, 0.5f * (t0 + t1));
        }
        return area;
    };

    // A thin stroke is laid from the table where the frame keeps its width the same both ways:
    // within a pixel column it is near enough straight (a wide one bends within a column
    // where the line turns, and its joints' mitres show).
    const auto deviceHalfWidth = halfWidth * toDevice.mat00;
    const auto useTable = toDevice.mat00 == toDevice.mat11 && deviceHalfWidth <= 1.0f;
    if (useTable)
    {
        // Building is costly beside a lookup, so the table is kept until the half width in device
        // pixels changes.
        if (deviceHalfWidth != tableHalfWidth)
            buildTable (deviceHalfWidth);
        placeCentre (toDevice);
    }

    // Each side keeps its own position because the mitres shift the upper and lower points to
    // different x.
    size_t u = 0, l = 0, m = 0;
    const auto last = n - 2;
    for (auto column = firstColumn; column < endColumn; ++column)
    {
        const auto left = juce::jmax (static_cast<float> (column), xStart);
        const auto right = juce::jmin (static_cast<float> (column + 1), xEnd);
        if (! (left < right))
            continue;
        while (u < last && deviceUpper[u + 1].x <= left)
            ++u;
        while (l < last && deviceLower[l + 1].x <= left)
            ++l;

        // The table's areas are for a full column, so a partly covered one at either end takes the
        // exact way, as does a slope steeper than 2 further down.
        if (useTable && right - left == 1.0f)
        {
            const auto middle = static_cast<float> (column) + 0.5f;
            while (m < last && deviceCentre[m + 1].x <= middle)
                ++m;
            const auto slope = centreSlopes[m];
            if (std::abs (slope) <= 2.0f)
            {
                const auto height = deviceCentre[m].y + (middle - deviceCentre[m].x) * slope;
                const auto whole = std::floor (height);
                const auto& entry = table[static_cast<size_t> (static_cast<int> (std::abs (slope) * 32.0f + 0.5f) * tableOffsets
                                                                 + static_cast<int> ((height - whole) * 32.0f + 0.5f))];
                const auto base = static_cast<int> (whole) - tableRows / 2;
                const auto firstRow = juce::jmax (clip.getY(), base + entry.first);
                const auto endRow = juce::jmin (clip.getBottom(), base + entry.end);
                auto* pixel = reinterpret_cast<juce::PixelRGB*> (pixels.data + firstRow * pixels.lineStride) + column;
                for (auto row = firstRow; row < endRow; ++row, pixel = juce::addBytesToPointer (pixel, pixels.lineStride))
                    pixel->blend (colourAtCoverage[entry.levels[static_cast<size_t> (row - base)]]);
                continue;
            }
        }

        const auto upperHeights = gather (deviceUpper, upperSlopes, u, left, right, upperPieces);
        const auto lowerHeights = gather (deviceLower, lowerSlopes, l, left, right, lowerPieces);
        // From the upper side's highest point to the lower side's lowest: 10.3 and 13.6 give rows
        // 10 to 13.
        const auto firstRow = juce::jmax (clip.getY(), static_cast<int> (std::floor (upperHeights.getStart())));
        const auto endRow = juce::jmin (clip.getBottom(), static_cast<int> (std::floor (lowerHeights.getEnd())) + 1);
        // Of a row wholly below a side, all its width lies below it; of one wholly above, none.
        auto below = [width = right - left, &areaBelow] (const Pieces& pieces, juce::Range<float> heights, float rowBottom)
        {
            if (rowBottom - 1.0f >= heights.getEnd())
                return width;
            return rowBottom <= heights.getStart() ? 0.0f : areaBelow (pieces, rowBottom);
        };
        auto* pixel = reinterpret_cast<juce::PixelRGB*> (pixels.data + firstRow * pixels.lineStride) + column;
        for (auto row = firstRow; row < endRow; ++row, pixel = juce::addBytesToPointer (pixel, pixels.lineStride))
        {
            const auto rowBottom = static_cast<float> (row + 1);
            // Between the sides this is the column's full width less nothing, so an end column
            // covered from 10.75 to 11 gets 0.25 there, level 64.
            const auto share = below (upperPieces, upperHeights, rowBottom) - below (lowerPieces, lowerHeights, rowBottom);
            const auto level = juce::jlimit (0, 255, static_cast<int> (share * 256.0f + 0.5f));
            pixel->blend (colourAtCoverage[static_cast<size_t> (level)]);
        }
    }
    return true;
}

// False when the canvas hands out no pixels or the line can't be drawn this way, with nothing
// drawn in either case. An empty clip counts as done.
bool RidgeRasteriser::stroke (SceneCanvas& canvas)
{
    const auto solid = canvas.solidPixels();
    if (solid.pixels == nullptr)
        return false;
    return solid.clip.isEmpty() || stroke (*solid.pixels, solid.clip, solid.toDevice, solid.colour);
}

bool RidgeRasteriser::fillBelow (SceneCanvas& canvas, float bottom)
{
    const auto solid = canvas.solidPixels();
    if (solid.pixels == nullptr)
        return false;
    return solid.clip.isEmpty() || fillBelow (*solid.pixels, solid.clip, solid.toDevice, solid.colour, bottom);
}

} // namespace zarvo
