/*
 * Turns vector paths into rows of pixel coverage. A path is flattened into straight segments,
 * which then either fill an edge table directly or pass through the stroker, whose outline is a
 * path again and has to be flattened in turn before it can be filled. Building the table gathers
 * signed crossings row by row, sorts them and sums them into levels from 0 to 255, and copying it
 * out records those rows as runs of pixels. The working vectors are members kept from one call to
 * the next, so repeated frames reuse their storage, and each call starts by discarding what the
 * last one left.
 */
#include "ui/visualisation/SceneRasteriser.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zarvo
{
namespace
{
// The type tells how many of a pending piece's points count: one for a line, two for a quadratic,
// three for a cubic. The starting point is not stored, as it is wherever the previous piece ended.
enum PieceType
{
    linePiece,
    quadraticPiece,
    cubicPiece
};

// Grows storage to `wanted` values at least, doubling it where that is more, so a shape that
// grows over many frames soon stops enlarging it.
void growStorage (std::vector<int>& storage, size_t wanted)
{
    // With 1000 values held, a wish for 1200 gives 2000 and a wish for 5000 gives 5000. Storage
    // that is already large enough is left alone, so it does not shrink here.
    if (storage.size() < wanted)
        storage.resize (std::max (wanted, 2 * storage.size()));
}
} // namespace

// The number is renewed at the first call after a change, and further calls return the same one
// until the next change. The counter is shared by all paths, so two paths that both changed do not
// draw the same number.
std::uint64_t ScenePath::generation() const noexcept
{
    static std::atomic<std::uint64_t> lastGeneration { 0 };
    if (changed)
    {
        // fetch_add returns the value before the addition, hence the + 1: the first number drawn
        // is 1. Relaxed order is enough, since the numbers need only be distinct and order no
        // other memory.
        currentGeneration = lastGeneration.fetch_add (1, std::memory_order_relaxed) + 1;
        changed = false;
    }
    return currentGeneration;
}

//==============================================================================
// The pieces are worked through on a stack in the order juce::PathFlatteningIterator takes
// them, with the same halving tests, so the segments come out the same, point for point.
void PathFlattener::flatten (const juce::Path& path, const juce::AffineTransform& transform, float tolerance,
                             std::vector<FlatSegment>& out)
{
    out.clear();
    stack.clear();
    // Errors are compared as squared distances, which saves a square root for each piece.
    const auto toleranceSquared = tolerance * tolerance;
    const auto identity = transform.isIdentity();
    auto closeX = 0.0f, closeY = 0.0f;
    auto subPathStart = out.size();    // the first segment of the current sub-path
    auto previousElementEmitted = false;
    indexInSubPath = -1;

    // Marks the newest segment as its sub-path's last. The flag it tests keeps it from touching a
    // segment when the sub-path has drawn nothing since its start or since a close that needed no
    // line.
    auto markLastOfSubPath = [&]
    {
        if (previousElementEmitted)
            out.back().lastInSubPath = true;
    };

    for (juce::Path::Iterator element (path); element.next();)
    {
        auto x1 = element.x1, y1 = element.y1, x2 = element.x2, y2 = element.y2, x3 = element.x3, y3 = element.y3;
        switch (element.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                markLastOfSubPath();
                if (! identity)
                    transform.transformPoint (x1, y1);
                closeX = currentX = x1;
                closeY = currentY = y1;
                indexInSubPath = -1;
                subPathStart = out.size();
                previousElementEmitted = false;
                break;

            case juce::Path::Iterator::lineTo:
                if (! identity)
                    transform.transformPoint (x1, y1);
                emitLine (out, x1, y1);
                previousElementEmitted = true;
                break;

            case juce::Path::Iterator::quadraticTo:
                if (! identity)
                    transform.transformPoints (x1, y1, x2, y2);
                subdivide (out, { quadraticPiece, { x1, x2, 0.0f }, { y1, y2, 0.0f } }, toleranceSquared);
                previousElementEmitted = true;
                break;

            case juce::Path::Iterator::cubicTo:
                if (! identity)
                    transform.transformPoints (x1, y1, x2, y2, x3, y3);
                subdivide (out, { cubicPiece, { x1, x2, x3 }, { y1, y2, y3 } }, toleranceSquared);
                previousElementEmitted = true;
                break;

            case juce::Path::Iterator::closePath:
                // A triangle drawn with two lines gets its third side here: the two lines have
                // indices 0 and 1, and the closing line has index 1 again.
                if (currentX != closeX || currentY != closeY)
                {
                    // The closing line keeps the index of the line before it.
                    out.push_back ({ currentX, currentY, closeX, closeY, indexInSubPath, true, false });
                    currentX = closeX;
                    currentY = closeY;
                    previousElementEmitted = true;
                }
                else
                {
                    // The path is already back at its start, so the last real segment carries the
                    // closing mark instead of an extra line of no length. The size test keeps a
                    // sub-path without segments from marking one that belongs to the sub-path
                    // before it.
                    if (out.size() > subPathStart && previousElementEmitted)
                        out.back().closesSubPath = true;
                    previousElementEmitted = false;
                }
                break;

            default:
                break;
        }
    }
    markLastOfSubPath();
}

void PathFlattener::emitLine (std::vector<FlatSegment>& out, float x, float y)
{
    // The index goes from -1 to 0 on a sub-path's first line, which is how PathStroker::stroke
    // recognises a new sub-path.
    out.push_back ({ currentX, currentY, x, y, ++indexInSubPath, false, false });
    currentX = x;
    currentY = y;
}

// Halves a curve until its pieces are flat enough, then emits them as lines. Each piece starts at
// the current point, which emitLine moves on, so pieces must leave the stack in drawing order:
// whatever comes later along the curve is pushed first.
void PathFlattener::subdivide (std::vector<FlatSegment>& out, const Pending& first, float toleranceSquared)
{
    stack.push_back (first);
    while (! stack.empty())
    {
        const auto piece = stack.back();
        stack.pop_back();
        const auto x1 = currentX, y1 = currentY;

        if (piece.type == linePiece)
        {
            emitLine (out, piece.x[0], piece.y[0]);
        }
        else if (piece.type == quadraticPiece)
        {
            const auto x2 = piece.x[0], y2 = piece.y[0], x3 = piece.x[1], y3 = piece.y[1];
            const auto m1x = (x1 + x2) * 0.5f, m1y = (y1 + y2) * 0.5f;
            const auto m2x = (x2 + x3) * 0.5f, m2y = (y2 + y3) * 0.5f;
            const auto m3x = (m1x + m2x) * 0.5f, m3y = (m1y + m2y) * 0.5f;
            // m3 is the curve's own midpoint, and its distance from the control point measures the
            // bend. From (0, 0) by (10, 10) to (20, 0), m3 is (10, 5) and the distance 5; each
            // half then has 1.25, so halving soon reaches the tolerance.
            const auto errorX = m3x - x2, errorY = m3y - y2;
            const auto outsideTolerance = errorX * errorX + errorY * errorY > toleranceSquared;
            // Once the midpoints fall together in float precision, another halving would gain
            // nothing. This test ends the work then, even if the tolerance is not met.
            const auto canBeSubdivided = (m3x != m1x && m3x != m2x) || (m3y != m1y && m3y != m2y);

            if (outsideTolerance && canBeSubdivided)
            {
                stack.push_back ({ quadraticPiece, { m2x, x3, 0.0f }, { m2y, y3, 0.0f } });
                stack.push_back ({ quadraticPiece, { m1x, m3x, 0.0f }, { m1y, m3y, 0.0f } });
            }
            else
            {
                // Flat enough: two lines, by way of the curve's midpoint.
                stack.push_back ({ linePiece, { x3, 0.0f, 0.0f }, { y3, 0.0f, 0.0f } });
                stack.push_back ({ linePiece, { m3x, 0.0f, 0.0f }, { m3y, 0.0f, 0.0f } });
            }
        }
        else
        {
            const auto x2 = piece.x[0], y2 = piece.y[0], x3 = piece.x[1], y3 = piece.y[1], x4 = piece.x[2], y4 = piece.y[2];
            const auto m1x = (x1 + x2) * 0.5f, m1y = (y1 + y2) * 0.5f;
            const auto m2x = (x3 + x2) * 0.5f, m2y = (y3 + y2) * 0.5f;
            const auto m3x = (x3 + x4) * 0.5f, m3y = (y3 + y4) * 0.5f;
            const auto m4x = (m1x + m2x) * 0.5f, m4y = (m1y + m2y) * 0.5f;
            const auto m5x = (m3x + m2x) * 0.5f, m5y = (m3y + m2y) * 0.5f;
            // A cubic has two control points, so there are two errors, and either one above the
            // tolerance asks for another halving.
            const auto error1X = m4x - x2, error1Y = m4y - y2;
            const auto error2X = m5x - x3, error2Y = m5y - y3;
            const auto outsideTolerance = error1X * error1X + error1Y * error1Y > toleranceSquared
                                          || error2X * error2X + error2Y * error2Y > toleranceSquared;
            const auto canBeSubdivided = (m4x != m1x && m4x != m2x) || (m4y != m1y && m4y != m2y)
                                         || (m5x != m3x && m5x != m2x) || (m5y != m3y && m5y != m2y);

            if (outsideTolerance && canBeSubdivided)
            {
                // The halves meet at the middle of m4 and m5, which is the curve's midpoint. The
                // second half goes on the stack first.
                stack.push_back ({ cubicPiece, { m5x, m3x, x4 }, { m5y, m3y, y4 } });
                stack.push_back ({ cubicPiece, { m1x, m4x, (m4x + m5x) * 0.5f }, { m1y, m4y, (m4y + m5y) * 0.5f } });
            }
            else
            {
                // Flat enough: three lines, to m4, m5 and the end, pushed in reverse.
                stack.push_back ({ linePiece, { x4, 0.0f, 0.0f }, { y4, 0.0f, 0.0f } });
                stack.push_back ({ linePiece, { m5x, 0.0f, 0.0f }, { m5y, 0.0f, 0.0f } });
                stack.push_back ({ linePiece, { m4x, 0.0f, 0.0f }, { m4y, 0.0f, 0.0f } });
            }
        }
    }
}

//==============================================================================
void SceneEdgeTable::build (juce::Rectangle<int> area, const std::vector<FlatSegment>& segments, bool useNonZeroWinding)
{
    // An area without width or height becomes empty bounds. The height limit is then 0, every
    // segment is clipped away below, and the table has no rows.
    bounds = area.getHeight() > 0 && area.getWidth() > 0 ? area : juce::Rectangle<int>();
    // A first guess at the edges a line needs; a line that needs more widens every line.
    maxEdgesPerLine = juce::jmax (16, 4 * static_cast<int> (std::sqrt (static_cast<float> (3 * segments.size()))));
    // A row is its count of points followed by an x and a level for each point. For 100 segments
    // the guess is 4 * 17 = 68 points, so a row takes 137 integers.
    lineStrideElements = maxEdgesPerLine * 2 + 1;
    const auto needed = static_cast<size_t> (lineStrideElements * (bounds.getHeight() + 2));
    if (table.size() < needed)
    {
        // A widened table leaves its old storage spare: take the larger of the two.
        if (spare.size() > table.size())
            table.swap (spare);
        if (table.size() < needed)
        {
            // Room for the whole frame, and spare room for lines that need twice the edges
            // guessed, so that neither has to grow many frames later.
            const auto wanted = static_cast<size_t> (lineStrideElements * (juce::jmax (bounds.getHeight(), frameRows) + 2));
            growStorage (table, wanted);
            growStorage (spare, 2 * wanted);
        }
    }
    // Clearing the count is enough to empty a row: points left over from an earlier build lie
    // beyond the count and are not read.
    for (int i = 0; i < bounds.getHeight(); ++i)
        table[static_cast<size_t> (i * lineStrideElements)] = 0;

    // Positions are in 256ths of a pixel. The x limits are absolute, while y is counted from the
    // top of the bounds so that it can be divided into row numbers.
    const auto leftLimit = scale * bounds.getX();
    const auto topLimit = scale * bounds.getY();
    const auto rightLimit = scale * bounds.getRight();
    const auto heightLimit = scale * bounds.getHeight();

    for (const auto& segment : segments)
    {
        // An end shared by two segments rounds to the same value in both, so the outline has no
        // gap between them. A segment whose ends round to the same height crosses no part of a row
        // and adds nothing.
        auto y1 = juce::roundToInt (segment.y1 * 256.0f);
        auto y2 = juce::roundToInt (segment.y2 * 256.0f);
        if (y1 == y2)
            continue;

        y1 -= topLimit;
        y2 -= topLimit;
        // Taken before the ends are swapped and clipped: startX belongs to this height, and each x
        // below is worked out from the pair.
        const auto startY = y1;
        auto direction = -1;
        if (y1 > y2)
        {
            std::swap (y1, y2);
            direction = 1;
        }
        y1 = juce::jmax (y1, 0);
        y2 = juce::jmin (y2, heightLimit);
        if (y1 >= y2)
            continue;

        const double startX = 256.0f * segment.x1;
        // The change in x for each unit of y. A shallow line gets shorter steps, so that x moves
        // less than a pixel in each: at 3.5 the step is 256 / 4 = 64, which moves x by 224 of 256.
        // A slope below 1 takes the whole row in one step.
        const double multiplier = (segment.x2 - segment.x1) / (segment.y2 - segment.y1);
        const auto stepSize = juce::jlimit (1, 256, 256 / (1 + static_cast<int> (std::abs (multiplier))));

        // A row at a time. A segment that runs upwards has its row's points laid in the
        // other order, so that a row holds each piece of the outline in the order the
        // path draws it: a line drawn left to right then gives one rising run however its
        // segments slope, which is what sortLine merges cheaply.
        do
        {
            // The points are counted before any is written, rounding up. From y 100 to the row's
            // end at 256 in steps of 64 there are (156 + 63) / 64 = 3 points, with steps of 64, 64
            // and 28.
            const auto row = y1 / scale;
            const auto rowEnd = juce::jmin (y2, scale * (row + 1));
            const auto points = (rowEnd - y1 + stepSize - 1) / stepSize;
            auto* line = table.data() + lineStrideElements * row;
            if (line[0] + points > maxEdgesPerLine)
            {
                // Widening swaps the table's storage, so the pointer to the line has to be taken
                // again.
                remapForEdges (juce::jmax (2 * maxEdgesPerLine, line[0] + points));
                line = table.data() + lineStrideElements * row;
            }

            // Upwards, the row's points are written from its last place back.
            const auto itemStep = direction > 0 ? -2 : 2;
            // With 2 points in the line and 3 to add, the new places are at offsets 5, 7 and 9
            // from the line's start. A segment running upwards starts at 9 and steps back to 5.
            auto* item = line + 1 + 2 * line[0] + (direction > 0 ? 2 * (points - 1) : 0);
            line[0] += points;
            do
            {
                const auto step = juce::jmin (stepSize, rowEnd - y1);
                // The x is taken at the middle of the step, which stands for the step's whole
                // height.
                auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
                // A crossing outside the area is moved to its border, not dropped, because its
                // winding still counts for the pixels to its right. The right-hand limit less 1
                // keeps the point within the last pixel.
                if (x < leftLimit)
                    x = leftLimit;
                else if (x >= rightLimit)
                    x = rightLimit - 1;

                item[0] = x;
                // The level is the part of the row's height the step covers, signed by direction.
                // The steps of a segment crossing the whole row add up to 256, or to -256 for one
                // running downwards.
                item[1] = direction * step;
                item += itemStep;
                y1 += step;
            }
            while (y1 < rowEnd);
        }
        while (y1 < y2);
    }

    // Up to here the levels are signed changes in the order they were drawn. The table is fit for
    // iterating only once they have been sorted and summed.
    sanitiseLevels (useNonZeroWinding);
}

// Takes the renderer's place and stores its calls. A line's width sits above the low eight bits
// and its level in them: width 10 at 255 is stored as 10 * 256 + 255 = 2815. A single pixel is
// stored with its level alone, so its upper bits are zero. The row is not recorded here, since
// copyTo keeps it in rowStart.
struct SceneCoverage::Recorder
{
    std::vector<Run>& runs;

    void setEdgeTableYPos (int) noexcept {}
    void handleEdgeTablePixel (int x, int alphaLevel) { runs.push_back ({ x, alphaLevel }); }
    void handleEdgeTablePixelFull (int x) { runs.push_back ({ x, 255 }); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) { runs.push_back ({ x, width << 8 | alphaLevel }); }
};

// Replays each row into the recorder. Call it after build, as it reads the summed levels.
void SceneEdgeTable::copyTo (SceneCoverage& coverage) const
{
    coverage.bounds = bounds;
    // One entry more than there are rows: row y owns the runs from rowStart[y] up to rowStart[y +
    // 1], and a row with nothing in it has two equal entries. The last entry, set after the loop,
    // closes the last row.
    coverage.rowStart.resize (static_cast<size_t> (bounds.getHeight()) + 1);
    coverage.runs.clear();
    SceneCoverage::Recorder recorder { coverage.runs };
    for (int y = 0; y < bounds.getHeight(); ++y)
    {
        coverage.rowStart[static_cast<size_t> (y)] = static_cast<int> (coverage.runs.size());
        iterateEdgeLine (table.data() + y * lineStrideElements, bounds.getY() + y, recorder);
    }
    coverage.rowStart[static_cast<size_t> (bounds.getHeight())] = static_cast<int> (coverage.runs.size());
}

// Moves the table to wider rows in the middle of a build. Pointers into the old table must not be
// used afterwards.
void SceneEdgeTable::remapForEdges (int newMaxEdgesPerLine)
{
    const auto newStride = newMaxEdgesPerLine * 2 + 1;
    const auto needed = static_cast<size_t> (newStride * (bounds.getHeight() + 2));
    if (spare.size() < needed)
        growStorage (spare, static_cast<size_t> (newStride * (juce::jmax (bounds.getHeight(), frameRows) + 2)));

    for (int y = 0; y < bounds.getHeight(); ++y)
    {
        const auto* source = table.data() + y * lineStrideElements;
        // Only the count and the points in use are copied, so the rest of each new row keeps old
        // values. Every row is copied, including those not yet reached, because their zero counts
        // are needed too.
        std::copy (source, source + source[0] * 2 + 1, spare.data() + y * newStride);
    }

    // The narrower storage becomes the spare one and is there for the next widening or build. The
    // stride has to change together with it, or rows would be looked for in the wrong places.
    table.swap (spare);
    maxEdgesPerLine = newMaxEdgesPerLine;
    lineStrideElements = newStride;
}

namespace
{
// Two ordered runs into one. The next point is chosen without a jump: which run it comes from
// is as good as random, and a mispredicted branch a point costs more than the choice.
template <typename Item>
void mergeRuns (const Item* a, const Item* const aEnd, const Item* const bEnd, Item* out) noexcept
{
    // The second run starts where the first ends, so the two must be neighbours in memory, and the
    // output must not overlap them.
    const auto* b = aEnd;
    while (a != aEnd && b != bEnd)
    {
        const auto takeB = b->x < a->x;
        *out++ = takeB ? *b : *a;
        // Exactly one of the two moves on, by adding the comparison's result as 0 or 1.
        b += takeB;
        a += ! takeB;
    }
    // One run is used up by now, so one of these two copies is empty.
    out = std::copy (a, aEnd, out);
    std::copy (b, bEnd, out);
}
} // namespace

// A line's points come in the order the path crosses it: each segment's points run one way
// in x, and so do a smooth curve's segments after one another, so a line holds a few ordered
// runs (a ring's top line: the outer edge one way, the inner edge back). Those runs are merged,
// which costs far less than sorting the line afresh. Points at the same x are summed later, so
// any order among them gives the same table.
const SceneEdgeTable::LineItem* SceneEdgeTable::sortLine (LineItem* items, int num)
{
    constexpr int shortLine = 12;
    // A few points are cheaper to sort by insertion than to split into runs.
    if (num <= shortLine)
    {
        for (int i = 1; i < num; ++i)
        {
            const auto item = items[i];
            auto j = i;
            for (; j > 0 && item.x < items[j - 1].x; --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
        return items;
    }

    // The runs, falling ones turned round; a line with many of them is sorted as a whole.
    constexpr int maxRuns = 64;
    int runEnds[maxRuns];
    auto numRuns = 0;
    for (int start = 0; start < num;)
    {
        auto end = start + 1;
        // A falling run must fall strictly; an equal x ends it. A rising run takes equal values
        // in, so a stretch of one x stays in a single run.
        if (end < num && items[end].x < items[start].x)
        {
            while (end < num && items[end].x < items[end - 1].x)
                ++end;
            std::reverse (items + start, items + end);
        }
        else
        {
            while (end < num && items[end].x >= items[end - 1].x)
                ++end;
        }

        // A further run was found with the list already full. The runs turned round so far do no
        // harm, as they still hold the same points.
        if (numRuns == maxRuns)
        {
            std::sort (items, items + num);
            return items;
        }
        runEnds[numRuns++] = end;
        start = end;
    }

    if (numRuns == 1)
        return items;

    // Room for as many points as a line of the table holds: a line with more points than
    // any before it, many frames on, then finds it made.
    if (mergeSpace.size() < static_cast<size_t> (num))
        mergeSpace.resize (static_cast<size_t> (juce::jmax (num, maxEdgesPerLine)) * 2);

    // Neighbouring runs merged in pairs, back and forth between the line and the spare room,
    // until one is left.
    auto* from = items;
    auto* to = mergeSpace.data();
    while (numRuns > 1)
    {
        auto merged = 0;
        auto start = 0;
        for (int r = 0; r < numRuns; r += 2)
        {
            // Run ends of 10, 25 and 40 become 25 and 40, then 40. An odd run at the end has no
            // partner, so its middle and end are equal and it is copied across unchanged. Each
            // result starts at the same offset as its source, so the ends hold for both buffers.
            const auto middle = runEnds[r];
            const auto end = r + 1 < numRuns ? runEnds[r + 1] : middle;
            mergeRuns (from + start, from + middle, from + end, to + start);
            runEnds[merged++] = end;
            start = end;
        }
        numRuns = merged;
        std::swap (from, to);
    }

    // After an odd number of rounds the result lies in the spare room and not in the line, so the
    // caller has to read from the pointer returned.
    return from;
}

// Relative windings into absolute levels, line by line.
void SceneEdgeTable::sanitiseLevels (bool useNonZeroWinding)
{
    // A level over a whole pixel's: with the non-zero rule the shape is wholly there, with
    // the even-odd rule every second winding takes it away again. Worked out without a jump:
    // inside a shape which way it goes changes from point to point.
    auto levels = [this] (auto absoluteLevel)
    {
        auto* lineStart = table.data();
        for (int y = bounds.getHeight(); --y >= 0; lineStart += lineStrideElements)
        {
            const auto num = lineStart[0];
            if (num <= 0)
                continue;

            // Results are written back into the line while the source is read. That works even
            // when both are the same storage, as each point written has used up at least one point
            // read.
            auto* items = reinterpret_cast<LineItem*> (lineStart + 1);
            const auto* source = sortLine (items, num);
            const auto* const itemsEnd = source + num;

            auto level = 0;
            while (source < itemsEnd)
            {
                // The running sum is the winding to the right of this x. Crossings of -256 at 512
                // and +256 at 1280 sum to -256 and then 0, which leaves a level of 255 from 512 up
                // to 1280.
                level += source->level;
                const auto x = source->x;
                ++source;
                while (source < itemsEnd && source->x == x)
                {
                    level += source->level;
                    ++source;
                }

                items->x = x;
                items->level = absoluteLevel (std::abs (level));
                ++items;
            }

            // Merging points at one x makes the count smaller. The last level is set to 0 because
            // no later point would end a span that started there.
            lineStart[0] = static_cast<int> (items - reinterpret_cast<LineItem*> (lineStart + 1));
            (items - 1)->level = 0;
        }
    };

    if (useNonZeroWinding)
        levels ([] (int level) { return std::min (level, 255); });
    else
        levels ([] (int level)
                {
                    // The level rises and falls again every 512: 128 stays 128, a full winding of
                    // 256 gives 255, 384 gives 127, and a double winding of 512 gives 0.
                    const auto wrapped = level & 511;
                    return wrapped < scale ? wrapped : 511 - wrapped;
                });
}

//==============================================================================
namespace
{
// Where two lines meet, and how far beyond the first line's end that is (negative: before it).
bool lineIntersection (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       float& intersectionX, float& intersectionY, float& distanceBeyondLine1EndSquared) noexcept
{
    // Edges that already touch need no calculation, and the joint is simply the shared point.
    if (x2 == x3 && y2 == y3)
    {
        intersectionX = x2;
        intersectionY = y2;
        distanceBeyondLine1EndSquared = 0.0f;
        return true;
    }

    const auto dx1 = x2 - x1, dy1 = y2 - y1;
    const auto dx2 = x4 - x3, dy2 = y4 - y3;
    const auto divisor = dx1 * dy2 - dx2 * dy1;

    // The directions are parallel, or a line has no length. The four cases for level and upright
    // lines need both lines to have length, so they are reached only when the product above was
    // too small for a float and became zero.
    if (divisor == 0.0f)
    {
        if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
        {
            if (dy1 == 0.0f && dy2 != 0.0f)
            {
                const auto along = (y1 - y3) / dy2;
                intersectionX = x3 + along * dx2;
                intersectionY = y1;
                distanceBeyondLine1EndSquared = intersectionX - x2;
                distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                if ((x2 > x1) == (intersectionX < x2))
                    distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                return along >= 0 && along <= 1.0f;
            }

            if (dy2 == 0.0f && dy1 != 0.0f)
            {
                const auto along = (y3 - y1) / dy1;
                intersectionX = x1 + along * dx1;
                intersectionY = y3;
                distanceBeyondLine1EndSquared = (along - 1.0f) * dx1;
                distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                if (along < 1.0f)
                    distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                return along >= 0 && along <= 1.0f;
            }

            if (dx1 == 0.0f && dx2 != 0.0f)
            {
                const auto along = (x1 - x3) / dx2;
                intersectionX = x1;
                intersectionY = y3 + along * dy2;
                distanceBeyondLine1EndSquared = intersectionY - y2;
                distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                if ((y2 > y1) == (intersectionY < y2))
                    distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                return along >= 0 && along <= 1.0f;
            }

            if (dx2 == 0.0f && dx1 != 0.0f)
            {
                const auto along = (x3 - x1) / dx1;
                intersectionX = x3;
                intersectionY = y1 + along * dy1;
                distanceBeyondLine1EndSquared = (along - 1.0f) * dy1;
                distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                if (along < 1.0f)
                    distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                return along >= 0 && along <= 1.0f;
            }
        }

        // Parallel lines have no meeting point, so the middle of the gap stands in. The distance
        // of 0 makes the mitre test in addEdgeAndJoint fail, which gives a blunt joint.
        intersectionX = 0.5f * (x2 + x3);
        intersectionY = 0.5f * (y2 + y3);
        distanceBeyondLine1EndSquared = 0.0f;
        return false;
    }

    // The position along the first line, 0 at its start and 1 at its end. For (0, 0) to (10, 0)
    // and (15, 5) to (15, 15) it is 150 / 100 = 1.5, so the lines would meet at x = 15.
    const auto along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
    intersectionX = x1 + along1 * dx1;
    intersectionY = y1 + along1 * dy1;

    if (along1 >= 0 && along1 <= 1.0f)
    {
        const auto along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
        if (along2 >= 0 && along2 <= 1.0f)
        {
            distanceBeyondLine1EndSquared = 0.0f;
            return true;
        }
    }

    // In that example the distance is 0.5 * 0.5 * 100 = 25, the square of the 5 pixels beyond the
    // end. Squaring loses the sign, so it is put back for a point before the end.
    distanceBeyondLine1EndSquared = along1 - 1.0f;
    distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
    distanceBeyondLine1EndSquared *= (dx1 * dx1 + dy1 * dy1);
    if (along1 < 1.0f)
        distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
    return false;
}

// Joins one side's edge (x1, y1)-(x2, y2) to the next, (x3, y3)-(x4, y4), around the centre line's
// corner at midX, midY. The path is left at or before the second edge's end, which the next call
// or the caller adds.
void addEdgeAndJoint (juce::Path& path, juce::PathStrokeType::JointStyle style, float maxMiterExtensionSquared, float width,
                      float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float midX, float midY)
{
    if (style == juce::PathStrokeType::beveled || (x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
    {
        path.lineTo (x2, y2);
        path.lineTo (x3, y3);
        return;
    }

    float jx, jy, distanceBeyondLine1EndSquared;
    // On the inner side of a bend the two edges cross, and cutting both at the crossing does for
    // every joint style but the bevel.
    if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, distanceBeyondLine1EndSquared))
    {
        path.lineTo (jx, jy);
        return;
    }

    if (style == juce::PathStrokeType::mitered)
    {
        if (distanceBeyondLine1EndSquared < maxMiterExtensionSquared && distanceBeyondLine1EndSquared > 0.0f)
        {
            path.lineTo (jx, jy);
        }
        else
        {
            // Too far out: a blunt joint.
            path.lineTo (x2, y2);
            path.lineTo (x3, y3);
        }
        return;
    }

    // Curved: round the corner in steps of a tenth of a radian.
    auto angle1 = std::atan2 (x2 - midX, y2 - midY);
    // Angles are measured from the y axis, with x first in atan2, which is why the points below
    // use sin for x and cos for y.
    auto angle2 = std::atan2 (x3 - midX, y3 - midY);
    constexpr auto angleIncrement = 0.1f;

    path.lineTo (x2, y2);
    if (std::abs (angle1 - angle2) > angleIncrement)
    {
        // Picks the shorter way round. From 3.0 to -3.0 the first angle becomes -3.283 and rises
        // to -3.0, adding points at -3.183 and -3.083 instead of going nearly the whole circle.
        if (angle2 > angle1 + juce::MathConstants<float>::pi
            || (angle2 < angle1 && angle2 >= angle1 - juce::MathConstants<float>::pi))
        {
            if (angle2 > angle1)
                angle2 -= juce::MathConstants<float>::twoPi;

            angle1 -= angleIncrement;
            while (angle1 > angle2)
            {
                path.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                angle1 -= angleIncrement;
            }
        }
        else
        {
            if (angle1 > angle2)
                angle1 -= juce::MathConstants<float>::twoPi;

            angle1 += angleIncrement;
            while (angle1 < angle2)
            {
                path.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                angle1 += angleIncrement;
            }
        }
    }
    path.lineTo (x3, y3);
}

// Caps the stroke from one side's corner (x1, y1) to the other's (x2, y2). The path must already
// stand at the first corner, since the round cap's curve starts there.
void addLineEnd (juce::Path& path, juce::PathStrokeType::EndCapStyle style, float x1, float y1, float x2, float y2, float width)
{
    if (style == juce::PathStrokeType::butt)
    {
        path.lineTo (x2, y2);
        return;
    }

    float offx1, offy1, offx2, offy2;
    auto dx = x2 - x1, dy = y2 - y1;
    const auto len = std::hypot (dx, dy);
    if (len == 0.0f)
    {
        offx1 = offx2 = x1;
        offy1 = offy2 = y1;
    }
    else
    {
        // The vector across the stroke, scaled to half the thickness and turned a quarter, points
        // away from the line. Corners (10, -1) and (10, 1) with width 1 give (11, -1) and (11, 1).
        const auto offset = width / len;
        dx *= offset;
        dy *= offset;
        offx1 = x1 + dy;
        offy1 = y1 - dx;
        offx2 = x2 + dy;
        offy2 = y2 - dx;
    }

    if (style == juce::PathStrokeType::square)
    {
        path.lineTo (offx1, offy1);
        path.lineTo (offx2, offy2);
        path.lineTo (x2, y2);
        return;
    }

    // Two quarter curves meeting at the cap's tip. Handles of 0.55 of the way to the corner come
    // close to a circle's quarter.
    const auto midx = (offx1 + offx2) * 0.5f, midy = (offy1 + offy2) * 0.5f;
    path.cubicTo (x1 + (offx1 - x1) * 0.55f, y1 + (offy1 - y1) * 0.55f,
                  offx1 + (midx - offx1) * 0.45f, offy1 + (midy - offy1) * 0.45f, midx, midy);
    path.cubicTo (midx + (offx2 - midx) * 0.55f, midy + (offy2 - midy) * 0.55f,
                  offx2 + (x2 - offx2) * 0.45f, offy2 + (y2 - offy2) * 0.45f, x2, y2);
}
} // namespace

// Gathers each sub-path's sections with their two offset edges, then hands them to addSubPath. A
// thickness of zero or less leaves the outline empty.
void PathStroker::stroke (const std::vector<FlatSegment>& segments, const juce::PathStrokeType& type, juce::Path& outline)
{
    outline.clear();
    const auto thickness = type.getStrokeThickness();
    if (thickness <= 0.0f)
        return;

    outline.setUsingNonZeroWinding (true);
    // A mitre may reach up to three thicknesses beyond the edge's end; the limit is squared to
    // match the distance lineIntersection gives.
    const auto maxMiterExtensionSquared = 9.0f * thickness * thickness;
    const auto width = 0.5f * thickness;
    const auto joint = type.getJointStyle();
    const auto end = type.getEndStyle();
    constexpr auto minSegmentLength = 0.0001f;

    subPath.clear();
    LineSection l {};
    for (const auto& segment : segments)
    {
        // Index 0 starts a new sub-path, so an open one gathered before it is finished first.
        if (segment.indexInSubPath == 0)
        {
            if (! subPath.empty())
            {
                addSubPath (outline, false, width, maxMiterExtensionSquared, joint, end);
                subPath.clear();
            }
            l.x1 = segment.x1;
            l.y1 = segment.y1;
        }

        l.x2 = segment.x2;
        l.y2 = segment.y2;
        auto dx = l.x2 - l.x1, dy = l.y2 - l.y1;
        const auto hypotSquared = dx * dx + dy * dy;

        // The limit is compared with a squared length, so it stands for 0.01. A shorter segment is
        // skipped without moving the section's start, and the next one then runs from there. A
        // closing or last segment is kept at any length, so that the sub-path reaches its end.
        if (segment.closesSubPath || hypotSquared > minSegmentLength || segment.lastInSubPath)
        {
            const auto len = std::sqrt (hypotSquared);
            if (len == 0.0f)
            {
                // A section of no length has no direction, and dividing by its length must be
                // avoided. Its corners all fall on the point, and addEdgeAndJoint treats such an
                // edge as beveled.
                l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
            }
            else
            {
                // For (0, 0) to (10, 0) with thickness 2, the left edge runs from (0, -1) to (10,
                // -1) and the right edge back from (10, 1) to (0, 1). The right edge's first point
                // is therefore at the section's end.
                const auto offset = width / len;
                dx *= offset;
                dy *= offset;
                l.rx2 = l.x1 - dy;
                l.ry2 = l.y1 + dx;
                l.lx1 = l.x1 + dy;
                l.ly1 = l.y1 - dx;
                l.lx2 = l.x2 + dy;
                l.ly2 = l.y2 - dx;
                l.rx1 = l.x2 - dy;
                l.ry1 = l.y2 + dx;
            }

            subPath.push_back (l);
            if (segment.closesSubPath)
            {
                addSubPath (outline, true, width, maxMiterExtensionSquared, joint, end);
                subPath.clear();
            }
            else
            {
                l.x1 = segment.x2;
                l.y1 = segment.y2;
            }
        }
    }

    if (! subPath.empty())
        addSubPath (outline, false, width, maxMiterExtensionSquared, joint, end);
}

// Out along the left-hand side, round the end, back along the right-hand side.
void PathStroker::addSubPath (juce::Path& outline, bool isClosed, float width, float maxMiterExtensionSquared,
                              juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle end) const
{
    // The caller must have at least one section gathered.
    const auto& firstLine = subPath.front();
    auto lastX1 = firstLine.lx1, lastY1 = firstLine.ly1, lastX2 = firstLine.lx2, lastY2 = firstLine.ly2;

    if (isClosed)
    {
        outline.startNewSubPath (lastX1, lastY1);
    }
    else
    {
        // An open line's outline starts at the right-hand corner of its beginning, so that the
        // first cap leads across to the left-hand side.
        outline.startNewSubPath (firstLine.rx2, firstLine.ry2);
        addLineEnd (outline, end, firstLine.rx2, firstLine.ry2, lastX1, lastY1, width);
    }

    for (size_t i = 1; i < subPath.size(); ++i)
    {
        const auto& l = subPath[i];
        addEdgeAndJoint (outline, joint, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2,
                         l.lx1, l.ly1, l.lx2, l.ly2, l.x1, l.y1);
        lastX1 = l.lx1;
        lastY1 = l.ly1;
        lastX2 = l.lx2;
        lastY2 = l.ly2;
    }

    const auto& lastLine = subPath.back();
    if (isClosed)
    {
        // The last section is joined to the first again, then the left-hand loop is closed. The
        // right-hand side becomes a loop of its own in the other direction, so inside a ring the
        // windings cancel and the hole stays empty.
        const auto& l = subPath.front();
        addEdgeAndJoint (outline, joint, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2,
                         l.lx1, l.ly1, l.lx2, l.ly2, l.x1, l.y1);
        outline.closeSubPath();
        outline.startNewSubPath (lastLine.rx1, lastLine.ry1);
    }
    else
    {
        outline.lineTo (lastX2, lastY2);
        addLineEnd (outline, end, lastX2, lastY2, lastLine.rx1, lastLine.ry1, width);
    }

    lastX1 = lastLine.rx1;
    lastY1 = lastLine.ry1;
    lastX2 = lastLine.rx2;
    lastY2 = lastLine.ry2;

    // Starts at the last section but one, since the last one's right edge is already held in the
    // variables above. With a single section the loop does not run.
    for (auto i = static_cast<int> (subPath.size()) - 1; --i >= 0;)
    {
        const auto& l = subPath[static_cast<size_t> (i)];
        // On the way back the corner between two sections is the earlier one's end, so x2, y2 is
        // the centre here where the way out used x1, y1.
        addEdgeAndJoint (outline, joint, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2,
                         l.rx1, l.ry1, l.rx2, l.ry2, l.x2, l.y2);
        lastX1 = l.rx1;
        lastY1 = l.ry1;
        lastX2 = l.rx2;
        lastY2 = l.ry2;
    }

    // A closed line joins its first section's right edge to the last one's, where this loop began.
    // An open one runs to the point at which its outline started.
    if (isClosed)
        addEdgeAndJoint (outline, joint, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2,
                         lastLine.rx1, lastLine.ry1, lastLine.rx2, lastLine.ry2, lastLine.x2, lastLine.y2);
    else
        outline.lineTo (lastX2, lastY2);

    outline.closeSubPath();
}

} // namespace zarvo
