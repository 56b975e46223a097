#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace zarvo
{

// The geometry half of the visualisation's frame drawing: paths flattened into line
// segments, strokes turned into outlines and outlines into scan-line coverage, each step
// with the same arithmetic as JUCE's software renderer (so a frame looks as juce::Graphics
// would draw it), but with storage that is kept from one call to the next. The
// renderer makes and frees its working tables on every fill; a frame draws hundreds of
// shapes, thirty times a second. Message thread only.

// One straight piece of a flattened path, with what a stroke needs to know of its place.
struct FlatSegment
{
    float x1, y1, x2, y2;
    int indexInSubPath;   // 0 for the first piece after a new sub-path
    bool closesSubPath;   // it joins the sub-path's end back to its start
    bool lastInSubPath;   // nothing follows it before the next sub-path
};

// Curves broken into lines within a tolerance, as juce::PathFlatteningIterator does.
class PathFlattener
{
public:
    // Replaces `out` with the path's segments, points through `transform`.
    void flatten (const juce::Path& path, const juce::AffineTransform& transform, float tolerance,
                  std::vector<FlatSegment>& out);

private:
    struct Pending
    {
        int type;  // line, quadratic or cubic
        float x[3], y[3];
    };

    void emitLine (std::vector<FlatSegment>& out, float x, float y);
    void subdivide (std::vector<FlatSegment>& out, const Pending& first, float toleranceSquared);

    std::vector<Pending> stack;
    float currentX = 0.0f, currentY = 0.0f;
    int indexInSubPath = -1;
};

class SceneCoverage;

// Coverage of a shape in 1/256ths of a pixel per scan line: juce::EdgeTable's layout and
// iteration, built from segments into storage that only grows.
class SceneEdgeTable
{
public:
    // The table for `area` (device pixels): segments outside it are clamped to its edges.
    void build (juce::Rectangle<int> area, const std::vector<FlatSegment>& segments, bool useNonZeroWinding);
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }
    // The rows of the frame drawn into: the table grows to hold that many at once, so a shape
    // that grows over many frames (a widening ring) does not enlarge it again and again.
    void setFrameRows (int rows) noexcept { frameRows = rows; }

    // As juce::EdgeTable::iterate: the renderer's fillers take a SceneEdgeTable as they take
    // an EdgeTable.
    template <class Callback>
    void iterate (Callback& callback) const noexcept;

    // The rows' contents, packed, to be drawn again later.
    void copyTo (SceneCoverage& coverage) const;

private:
    struct LineItem
    {
        int x, level;
        bool operator< (const LineItem& other) const noexcept { return x < other.x; }
    };

    static constexpr int scale = 256;

    void remapForEdges (int newMaxEdgesPerLine);
    void sanitiseLevels (bool useNonZeroWinding);
    // The line's points in order of x: where they are sorted, in place or in mergeSpace.
    const LineItem* sortLine (LineItem* items, int num);

    std::vector<int> table, spare;
    std::vector<LineItem> mergeSpace;
    juce::Rectangle<int> bounds;
    int maxEdgesPerLine = 0;
    int lineStrideElements = 1;
    int frameRows = 0;
};

// A path whose every change is counted, so that coverage kept from it (SceneCoverage) is
// never laid for other contents: each change marks it, and the next look at its generation
// after a change gives a number no path had before.
class ScenePath
{
public:
    ScenePath() = default;
    explicit ScenePath (juce::Path contents) : path (std::move (contents)) {}
    ScenePath& operator= (juce::Path contents)
    {
        path = std::move (contents);
        changed = true;
        return *this;
    }

    const juce::Path& get() const noexcept { return path; }
    // The path to change. Take it again for each change after the path was drawn: a change
    // through an older reference goes unseen.
    juce::Path& edit() noexcept
    {
        changed = true;
        return path;
    }
    void clear() noexcept { edit().clear(); }
    bool isEmpty() const noexcept { return path.isEmpty(); }
    bool operator== (const ScenePath& other) const { return path == other.path; }

    // Tells these contents apart from every other path's and from this one's before its last
    // change.
    std::uint64_t generation() const noexcept;

private:
    juce::Path path;
    mutable std::uint64_t currentGeneration = 0;
    mutable bool changed = true;
};

// A shape's scan-line coverage kept to be drawn again: a stroke that stays as it is for
// several frames (a fading oscilloscope trace, one of the filament's echoes) is flattened,
// outlined and rasterised once. It holds what it was made from, so the canvas makes it again
// whenever it is asked for something else.
class SceneCoverage
{
public:
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }

    // The rows from firstRow to lastRow - 1 (device rows), as SceneEdgeTable::iterate.
    template <class Callback>
    void iterate (Callback& callback, int firstRow, int lastRow) const noexcept;

private:
    friend class SceneEdgeTable;
    friend class SceneCanvas;

    // What it was made from: the same again draws the same pixels. A ScenePath's contents go
    // by its generation; other shapes (0) by their bounds, which with the stroke fix them.
    struct Source
    {
        std::uint64_t pathGeneration = 0;
        juce::Rectangle<float> pathBounds;
        juce::PathStrokeType stroke { 0.0f };
        juce::AffineTransform transform, device;
        juce::Rectangle<int> clip;
    };

    // What a row's iteration hands its callback, kept as it came: laid again, a row costs its
    // pixels alone, not the walk through its points (a thin stroke has many to a pixel).
    struct Run
    {
        int x;
        int widthAndLevel;  // width << 8 | level; width 0: one pixel (level 255: the full call)
    };

    struct Recorder;

    bool made = false;
    Source source;
    juce::Rectangle<int> bounds;
    std::vector<int> rowStart;  // each row's first run in `runs`, and one past the last row's
    std::vector<Run> runs;
};

// Stroke outlines as juce::PathStrokeType::createStrokedPath makes them (no arrowheads or
// dashes), from flattened segments into a kept path.
class PathStroker
{
public:
    void stroke (const std::vector<FlatSegment>& segments, const juce::PathStrokeType& type, juce::Path& outline);

private:
    struct LineSection
    {
        float x1, y1, x2, y2;      // the line itself
        float lx1, ly1, lx2, ly2;  // its left-hand side
        float rx1, ry1, rx2, ry2;  // its right-hand side
    };

    void addSubPath (juce::Path& outline, bool isClosed, float width, float maxMiterExtensionSquared,
                     juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle end) const;

    std::vector<LineSection> subPath;
};

//==============================================================================
// One scan line of a table: its runs of coverage handed to the callback.
template <class Callback>
void iterateEdgeLine (const int* line, int y, Callback& callback) noexcept
{
    constexpr int scale = 256;
    auto numPoints = line[0];
    if (--numPoints <= 0)
        return;

    auto x = *++line;
    auto levelAccumulator = 0;
    callback.setEdgeTableYPos (y);

    while (--numPoints >= 0)
    {
        const auto level = *++line;
        const auto endX = *++line;
        const auto endOfRun = endX / scale;

        if (endOfRun == x / scale)
        {
            // A piece within one pixel: kept for the next time round.
            levelAccumulator += (endX - x) * level;
        }
        else
        {
            levelAccumulator += (0x100 - (x & 0xff)) * level;
            levelAccumulator /= scale;
            x /= scale;

            if (levelAccumulator > 0)
            {
                if (levelAccumulator >= 255)
                    callback.handleEdgeTablePixelFull (x);
                else
                    callback.handleEdgeTablePixel (x, levelAccumulator);
            }

            if (level > 0)
            {
                const auto numPix = endOfRun - ++x;
                if (numPix > 0)
                    callback.handleEdgeTableLine (x, numPix, level);
            }

            levelAccumulator = (endX & 0xff) * level;
        }

        x = endX;
    }

    levelAccumulator /= scale;
    if (levelAccumulator > 0)
    {
        x /= scale;
        if (levelAccumulator >= 255)
            callback.handleEdgeTablePixelFull (x);
        else
            callback.handleEdgeTablePixel (x, levelAccumulator);
    }
}

template <class Callback>
void SceneEdgeTable::iterate (Callback& callback) const noexcept
{
    for (int y = 0; y < bounds.getHeight(); ++y)
        iterateEdgeLine (table.data() + y * lineStrideElements, bounds.getY() + y, callback);
}

template <class Callback>
void SceneCoverage::iterate (Callback& callback, int firstRow, int lastRow) const noexcept
{
    const auto first = juce::jmax (firstRow, bounds.getY()), last = juce::jmin (lastRow, bounds.getBottom());
    for (int y = first; y < last; ++y)
    {
        const auto row = static_cast<size_t> (y - bounds.getY());
        const auto* run = runs.data() + rowStart[row];
        const auto* const end = runs.data() + rowStart[row + 1];
        if (run == end)
            continue;
        callback.setEdgeTableYPos (y);
        for (; run != end; ++run)
        {
            const auto width = run->widthAndLevel >> 8, level = run->widthAndLevel & 0xff;
            if (width > 0)
                callback.handleEdgeTableLine (run->x, width, level);
            else if (level >= 255)
                callback.handleEdgeTablePixelFull (run->x);
            else
                callback.handleEdgeTablePixel (run->x, level);
        }
    }
}

} // namespace zarvo
