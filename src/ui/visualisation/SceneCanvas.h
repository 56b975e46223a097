#pragma once

#include "ui/visualisation/PixelRows.h"
#include "ui/visualisation/SceneRasteriser.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zarvo
{

// Working rows for drawing an RGB image scaled along the axes onto RGB pixels: the source
// rows filtered across once each and then blended down, instead of four texels per pixel.
struct ScaledImageRows
{
    int generation = 0;              // a new image draw starts a new one
    int spanX = 0, spanWidth = 0;    // the scan-line span the taps were made for
    int spanGeneration = -1;
    pixelRows::Taps taps;
    std::vector<int> sourceColumns;  // low quality: the texel's byte offset for each pixel
    std::vector<juce::uint16> filtered;  // per source row, its filtered span (3 values a pixel)
    std::vector<juce::uint8> picked;     // low quality: per source row, its span of texels
    std::vector<int> rowGeneration;      // which draw each source row was filtered for
    std::vector<juce::uint8> line;       // the span ready to lay on the destination
};

// The colours a radial gradient gave a filled ellipse's pixels, kept with what they were
// worked out from: the same ellipse, gradient, opacity and clip again (an orb that has not
// moved) lays them again instead of working each pixel's distance out anew. Its storage only
// grows.
class SceneFillCache
{
private:
    friend class SceneCanvas;

    void forget() noexcept { made = false; }

    bool made = false;
    juce::Rectangle<float> area;
    juce::Rectangle<int> clip;
    juce::AffineTransform device, gradientTransform;
    juce::Point<float> point1, point2;
    std::vector<juce::PixelARGB> lookup;  // the gradient's colours with the opacity in them
    std::vector<juce::PixelARGB> colours; // one per pixel, in the order the rows give them
    SceneCoverage coverage;               // the ellipse's rows
};

// Draws the visualisation's scenes into a frame image with the pixels juce::Graphics on
// JUCE's software renderer would give them, without a heap allocation once its working
// storage has grown to a frame's needs. The calls mirror juce::Graphics (colours, gradients,
// opacity, paths, strokes, ellipses, lines, rectangles and images, a clip and saved states),
// so a scene reads as it would with a Graphics; text is not offered (scenes draw theirs
// once into their layers). Message thread only.
class SceneCanvas
{
public:
    SceneCanvas();

    // Draws on `pixels` (RGB or ARGB) inside `clip` (device pixels), scene coordinates mapped
    // to device pixels by `transform` (a scale and a shift, no rotation). The pixels must
    // outlive the drawing. Resets the state: opaque black, medium resampling, no saved states.
    void setTarget (const juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const juce::AffineTransform& transform);

    //==============================================================================
    void saveState();
    void restoreState();

    struct ScopedSaveState
    {
        explicit ScopedSaveState (SceneCanvas& c) : canvas (c) { canvas.saveState(); }
        ~ScopedSaveState() { canvas.restoreState(); }
        SceneCanvas& canvas;
        JUCE_DECLARE_NON_COPYABLE (ScopedSaveState)
    };

    // Scene coordinates; false when nothing is left to draw on.
    bool reduceClipRegion (juce::Rectangle<int> area);
    bool isClipEmpty() const noexcept { return state.clip.isEmpty(); }
    // As the renderer reports it: 1 for a shift, else the square root of the scale's area.
    float getPhysicalPixelScaleFactor() const noexcept { return physicalScale; }
    // Scene coordinates to device pixels, as setTarget was given them.
    const juce::AffineTransform& getDeviceTransform() const noexcept { return deviceTransform; }

    void setColour (juce::Colour colour);
    void setOpacity (float opacity);
    // A two-colour gradient, kept in the canvas (no ColourGradient is made per fill).
    void setGradientFill (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2, juce::Point<float> point2,
                          bool isRadial);
    // A gradient the caller keeps alive while it is the fill, placed by fillTransform.
    void setGradientFill (const juce::ColourGradient& gradient, const juce::AffineTransform& fillTransform = {});
    void setImageResamplingQuality (juce::Graphics::ResamplingQuality quality) noexcept { state.quality = quality; }

    //==============================================================================
    void fillAll();
    void fillAll (juce::Colour colour);
    void fillRect (juce::Rectangle<float> area);
    void fillRect (juce::Rectangle<int> area);
    void fillRect (float x, float y, float width, float height) { fillRect (juce::Rectangle<float> (x, y, width, height)); }
    void fillRect (int x, int y, int width, int height) { fillRect (juce::Rectangle<int> (x, y, width, height)); }
    void drawHorizontalLine (int y, float left, float right);

    void fillPath (const juce::Path& path, const juce::AffineTransform& transform = {});
    void strokePath (const juce::Path& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& transform = {});
    // The same, keeping the stroke's coverage: drawn again with the same path (the same
    // generation of it), stroke and transform, within the clip it was made in, only its pixels
    // are laid; anything else makes it again.
    void strokePath (const ScenePath& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& transform,
                     SceneCoverage& coverage);
    void fillEllipse (juce::Rectangle<float> area);
    void fillEllipse (float x, float y, float width, float height) { fillEllipse ({ x, y, width, height }); }
    // The same, keeping the colours of a radial gradient fill in `cache` (other fills draw as
    // fillEllipse does).
    void fillEllipse (juce::Rectangle<float> area, SceneFillCache& cache);
    void drawEllipse (juce::Rectangle<float> area, float lineThickness);
    // A circle's outline kept as strokePath keeps a stroke.
    void drawEllipse (juce::Rectangle<float> area, float lineThickness, SceneCoverage& coverage);
    void drawLine (float x1, float y1, float x2, float y2, float lineThickness = 1.0f);

    // The coverage the kept strokePath and drawEllipse would lay, made where it must be and
    // not laid; false when it has nothing to lay.
    bool makeStrokeCoverage (const ScenePath& path, const juce::PathStrokeType& stroke, const juce::AffineTransform& transform,
                             SceneCoverage& coverage);
    bool makeEllipseCoverage (juce::Rectangle<float> area, float lineThickness, SceneCoverage& coverage);

    // Kept coverages each laid in its own colour, in the order given, a row at a time: every
    // pixel takes the same blends in the same order as laying them one after another, while
    // its row stays in the cache for all of them (a persistence's traces and rings overlap).
    struct KeptFill
    {
        const SceneCoverage* coverage;
        juce::Colour colour;
    };
    void fillKept (const KeptFill* fills, size_t count);

    // Drawn with the current colour's alpha as the opacity and the current resampling quality.
    void drawImageTransformed (const juce::Image& image, const juce::AffineTransform& transform);
    void drawImage (const juce::Image& image, juce::Rectangle<float> target);  // stretched to fit
    void drawImage (const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);
    // An image in the frame's own pixels (its top left at the frame's), copied or blended
    // where it lies within `area` and the clip; no transform applies.
    void drawLayer (const juce::Image& image, juce::Rectangle<int> area);
    // The path filled from the image through imageTransform, at the current colour's alpha:
    // what Graphics::fillPath with a FillType of the image would do. clearWhereCut: the caller
    // knows that every pixel the path only partly covers samples a clear texel (the path has
    // a wide enough margin around whatever is not clear), so those pixels are not sampled.
    void fillPathWithImage (const juce::Path& path, const juce::AffineTransform& pathTransform, const juce::Image& image,
                            const juce::AffineTransform& imageTransform, bool clearWhereCut = false);

    // An ARGB image through imageTransform with the nearest texel, as at low resampling quality,
    // over the given texel rectangles alone: the caller knows the image is clear outside them
    // and that they do not overlap. Each pixel whose corner samples a texel inside one takes
    // that texel at the current colour's alpha; no other pixel is visited, so an image of a
    // few small dots costs its dots, not its area.
    void drawImageTexels (const juce::Image& image, const juce::AffineTransform& imageTransform,
                          const std::vector<juce::Rectangle<int>>& texelAreas);

    //==============================================================================
    // For a shape of a kind of its own that a scene lays straight on the frame's pixels: where
    // the fill is one solid colour on packed RGB pixels, the pixels, the clip (device pixels),
    // scene coordinates to device pixels and the colour (premultiplied); otherwise no pixels.
    struct SolidPixels
    {
        const juce::Image::BitmapData* pixels = nullptr;
        juce::Rectangle<int> clip;
        juce::AffineTransform toDevice;
        juce::PixelARGB colour;
    };
    SolidPixels solidPixels() const noexcept;

private:
    struct State
    {
        juce::Rectangle<int> clip;
        juce::Colour colour { 0xff000000 };
        const juce::ColourGradient* gradient = nullptr;
        juce::AffineTransform gradientTransform;
        juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
    };

    // The path's edge table, its device pixels within the clip, in edgeTable; false when
    // none of it lies in the clip.
    bool buildEdgeTable (const juce::Path& path, const juce::AffineTransform& toDevice);
    void fillEdgeTable (const SceneEdgeTable& table);
    template <typename Iterator>
    void fillRows (const Iterator& rows);
    template <typename DestPixel, typename Iterator>
    void renderWithFill (const Iterator& rows);
    void renderImage (const juce::Image& image, const juce::AffineTransform& transform);
    bool makeKept (const juce::Path& path, std::uint64_t pathGeneration, bool strokeIt, const juce::PathStrokeType& stroke,
                   const juce::AffineTransform& transform, SceneCoverage& coverage);
    static void layRow (const SceneCoverage& coverage, int y, juce::uint8* line, juce::PixelARGB colour) noexcept;
    void drawPixelsThrough (const juce::Image::BitmapData& pixels, const juce::AffineTransform& toDevice);
    void fillEdgeTableWithImage (const juce::Image::BitmapData& pixels, const juce::AffineTransform& toDevice,
                                 bool clearWhereCut = false);
    void prepareGradient (juce::AffineTransform& transform, bool& isIdentity);

    const juce::Image::BitmapData* target = nullptr;
    juce::AffineTransform deviceTransform;
    bool deviceIsTranslation = true;
    float physicalScale = 1.0f;
    State state;
    std::array<State, 16> savedStates;
    int numSavedStates = 0;

    juce::ColourGradient twoStops;       // the gradient setGradientFill (colours, points) fills in
    juce::ColourGradient gradientPoints; // the points a gradient fill actually uses
    std::vector<juce::PixelARGB> lookupTable;
    int lookupEntries = 1;
    std::vector<int> gradientIndices;  // a radial gradient's colour index for each pixel of a run
    std::vector<juce::PixelARGB> imageSpan;  // wide enough for the widest scan line drawn
    ScaledImageRows scaledRows;
    std::vector<FlatSegment> segments;
    PathFlattener flattener;
    PathStroker stroker;
    SceneEdgeTable edgeTable;
    juce::Path outline;
    juce::Path shape;

    JUCE_DECLARE_NON_COPYABLE (SceneCanvas)
};

} // namespace zarvo
