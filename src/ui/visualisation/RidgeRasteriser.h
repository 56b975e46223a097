#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zarvo
{

class SceneCanvas;

// A dune's ridge line (an open line whose points run left to right, one height per x) stroked
// with mitred joints and flat ends, laid on packed RGB pixels without building scan-line
// tables. Between the line's ends the stroke is the strip between its two offset sides, each
// side again one height per x, so a pixel's coverage is the area below the upper side less the
// area below the lower one, worked out exactly for the straight pieces that cross its column.
// The flat ends are cut upright at the line's first and last x (the renderer tilts them with
// the end pieces, a sliver of a pixel). Only the pixels the strip touches are visited, each
// once: the renderer's scan-line table for such a long thin shallow shape holds a dozen edge
// points per row for every piece and sorts them. Storage only grows. Message thread only.
class RidgeRasteriser
{
public:
    // Starts a ridge: its points (scene coordinates, x growing), the stroke's thickness.
    // False when the ridge is not the simple shape drawn here (x not growing, a joint turning
    // too sharply, a side folding back on itself): the caller strokes it the ordinary way.
    bool setLine (const juce::Point<float>* points, int numPoints, float thickness);

    // Lays the stroke on `pixels` (packed RGB) within `clip` (device pixels) in `colour`
    // (premultiplied) as the renderer blends it, scene coordinates mapped by `toDevice` (a
    // scale and a shift). False, with nothing drawn, when the sides do not stay one height
    // per x in device pixels, or their points lie closer than a fourteenth of a pixel across.
    bool stroke (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& toDevice,
                 juce::PixelARGB colour);

    // Fills below the line down to `bottom` (scene coordinates) in `colour` (opaque) on
    // `pixels` (packed RGB) within `clip` (device pixels), as the renderer fills the shape
    // of the line closed along its ends and the bottom: the rows the line crosses worked out
    // per pixel column, the rest laid in runs. False, with nothing drawn, unless `toDevice` is
    // an even scale and a shift putting the line's ends and the bottom on whole pixels.
    bool fillBelow (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& toDevice,
                    juce::PixelARGB colour, float bottom);

    // The same on the canvas's frame in its colour; false, with nothing drawn, also where the
    // canvas fills with a gradient or its frame is not packed RGB.
    bool stroke (SceneCanvas& canvas);
    bool fillBelow (SceneCanvas& canvas, float bottom);

private:
    // A straight stroke's coverage of the 16 rows round its centre within one pixel column,
    // for slopes 0 to 2 and centre heights within the 9th row in 32nds of a pixel: most
    // columns of a ridge are laid from it instead of working out their areas.
    static constexpr int tableRows = 16, tableSlopes = 65, tableOffsets = 33;
    struct TableEntry
    {
        std::array<juce::uint8, tableRows> levels;
        int first, end;  // the rows with any coverage
    };
    void buildTable (float deviceHalfWidth);
    // The same for the area below a straight edge, in the 8 rows round it.
    static constexpr int fillRows = 8;
    struct FillEntry
    {
        std::array<juce::uint8, fillRows> levels;
        int first, full;  // the first row with any coverage, the first of those wholly covered
    };
    void buildFillTable();
    void setColour (juce::PixelARGB colour);
    bool placeCentre (const juce::AffineTransform& toDevice);
    void layCrossedRows (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip);
    void fillCoveredRows (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, juce::PixelARGB colour);

    std::vector<juce::Point<float>> centre, deviceCentre;      // the line itself
    std::vector<juce::Point<float>> upper, lower;              // the mitred sides
    // A side's straight piece within one pixel column: its width, its heights at either end,
    // its width over its fall and, when it runs flat instead, its width again.
    struct Piece
    {
        float width, ya, yb, inverse, flatWidth;
    };
    static constexpr int maxPieces = 16;
    struct Pieces
    {
        std::array<Piece, maxPieces> pieces;
        int count = 0;
    };

    std::vector<juce::Point<float>> deviceUpper, deviceLower;  // the same in device pixels
    std::vector<float> upperSlopes, lowerSlopes, centreSlopes; // each piece's rise per pixel across
    Pieces upperPieces, lowerPieces;                          // within the column being laid
    std::array<juce::PixelARGB, 256> colourAtCoverage;
    std::vector<TableEntry> table;
    std::vector<FillEntry> fillTable;
    // Columns whose first wholly covered rows only fall or only rise, left to right; `edge`
    // is where the covered ones begin (falling) or end (rising) in the row being laid.
    struct Stretch
    {
        int start, end;
        bool falling;
        int edge;
    };
    std::vector<int> solidFrom;  // per column, its first wholly covered row
    std::vector<Stretch> stretches;
    float tableHalfWidth = -1.0f;
    float halfWidth = 0.0f;
};

} // namespace zarvo
