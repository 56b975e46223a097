#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zarvo
{

class SceneCanvas;

// A thin closed band (a ring's stroke: a closed outline stroked with mitred joints) laid on
// packed RGB pixels without building scan-line tables. The band is the union of one
// four-cornered piece per outline segment, the pieces meeting at the mitre lines and not
// overlapping, so a pixel's coverage is the sum of each piece's share of it. A piece that runs
// more across than down is sampled once per pixel column through its height, one that runs
// more down once per pixel row across its width: the area each pixel has of the band, near
// enough to the software renderer's coverage to look the same. Only the pixels near the
// outline are touched, each once. Storage only grows. Message thread only.
class BandRasteriser
{
public:
    // Starts a band: its centre line's closed points (scene coordinates, none repeated), the
    // stroke's thickness. False when the band is not the simple shape drawn here (a
    // piece too short, a joint turning too sharply, the inner side folding over itself): the
    // caller strokes it the ordinary way.
    bool setOutline (const juce::Point<float>* points, int numPoints, float thickness);

    // Lays the band on `pixels` (packed RGB) within `clip` (device pixels) in `colour`
    // (premultiplied) as the renderer blends it, scene coordinates mapped by `toDevice`.
    void fill (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& toDevice,
               juce::PixelARGB colour);
    // The same on the canvas's frame in its colour; false, with nothing drawn, where the
    // canvas fills with a gradient or its frame is not packed RGB.
    bool fill (SceneCanvas& canvas);

    // The mitred corners setOutline worked out, on each side, in scene coordinates.
    const std::vector<juce::Point<float>>& leftCorners() const noexcept { return left; }
    const std::vector<juce::Point<float>>& rightCorners() const noexcept { return right; }

private:
    void addPiece (const juce::Point<float>* corners, juce::Rectangle<int> clip);
    template <bool alongRow>
    void addSpan (int line, float start, float end, int clipStart, int clipEnd);

    std::vector<juce::Point<float>> left, right;  // the mitred corners on each side
    std::vector<juce::Point<float>> deviceLeft, deviceRight;  // the same in device pixels
    std::vector<juce::uint16> coverage;  // 256ths of a pixel, per frame pixel; left at 0
    std::vector<juce::uint32> touched;   // (y << 16) | x of each pixel with a share
    int coverageWidth = 0;
    std::array<juce::PixelARGB, 256> colourAtCoverage;
};

} // namespace zarvo
