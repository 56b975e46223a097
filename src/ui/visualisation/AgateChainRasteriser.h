#pragma once

#include "dsp/SimdSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zarvo
{

class BandRasteriser;
class SceneCanvas;

// Lays the band a BandRasteriser holds with the same pixel shares, but without gathering them
// first. The band's outline is cut into chains of consecutive pieces that all run more across
// (sampled per pixel column) or all more down (per row). Along a chain both mitred sides move
// the same way, so each sample line crosses the chain once, and each pixel it covers, holding
// no share from any other sample line, is blended at once. Only the pixels round where two
// chains meet, the one place a pixel can hold shares from a column and a row, are summed
// first and blended afterwards. A pixel's share is its whole span's rounded share where the
// piece by piece sum would round each piece's part: at most a level apart.
//
// The outline must go round `centre` at every step, as a ring's does: that is what bounds how
// far apart along the outline two pieces sharing a pixel can lie. Storage only grows. Message
// thread only.
class AgateChainRasteriser
{
public:
    // Lays the band `band` holds (setOutline having accepted it), its outline going round
    // `centre` (scene coordinates), as BandRasteriser::fill would. False, with nothing drawn,
    // when the outline is not such a ring (too small, or a chain's sides turning back); the
    // caller then lays it with BandRasteriser::fill. `path` picks the AVX2 form or, for any
    // narrower one, the plain form: the same pixels either way.
    bool fill (const BandRasteriser& band, juce::Point<float> centre, const juce::Image::BitmapData& pixels,
               juce::Rectangle<int> clip, const juce::AffineTransform& toDevice, juce::PixelARGB colour,
               SimdPath path = widestSimdPath());
    // The band on the canvas's frame in its colour: through the chains where they can lay it,
    // else as band.fill (canvas) lays it, with its answer.
    bool fill (BandRasteriser& band, juce::Point<float> centre, SceneCanvas& canvas);

private:
    struct Vertex
    {
        float u, v, slope;
    };
    struct Chain
    {
        int first, count;  // pieces first .. first + count - 1, round the outline
        bool across;
        size_t lowSide = 0, highSide = 0;  // where its sides start in `vertices`, one after the other
        float vMin = 0.0f, vMax = 0.0f;
    };

    bool prepare (juce::Point<float> centre, juce::Rectangle<int> clip);
    bool makeSides (Chain& chain);
    template <bool across>
    void layChain (const Chain& chain, const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, SimdPath path);
    template <bool across>
    void layLine (const juce::Image::BitmapData& pixels, int line, float start, float end, int spanEnd);
    void flushJunctions (const juce::Image::BitmapData& pixels);

    std::vector<juce::Point<float>> left, right;  // device pixels
    std::vector<juce::uint8> pieceAcross;
    std::vector<Chain> chains;
    std::vector<juce::Rectangle<int>> junctions;  // pixels that may hold shares from two chains
    std::vector<Vertex> vertices;  // every chain's two sides, in its own terms
    std::vector<juce::Rectangle<int>> chainJunctions;

    std::vector<juce::uint16> coverage;  // 256ths of a pixel, per frame pixel; left at 0
    std::vector<juce::uint32> touched;   // (y << 16) | x of each pixel with a share
    int coverageWidth = 0;
    std::array<juce::PixelARGB, 256> colourAtCoverage;
};

} // namespace zarvo
