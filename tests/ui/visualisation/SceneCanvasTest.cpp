/*
 * Draws the same shapes through SceneCanvas and through juce::Graphics into software images and
 * compares the pixels, so that JUCE's renderer is the reference the canvas is held to. Helpers
 * build the paths, images and transforms; a table then pairs the two forms of each scene, and one
 * loop runs the table at two frame scales. Two more tests hold kept coverages against fresh or
 * one-by-one drawing on the canvas itself, one holds texel squares against the whole texture, and
 * the last two count heap allocations after a first, uncounted drawing. Throughout, setTarget
 * comes before drawing, and the BitmapData given to it lives until that drawing is done.
 */
#include "ui/visualisation/SceneCanvas.h"

#include "ui/SnapshotComparison.h"
#include "support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace zarvo
{
namespace
{
// The same drawing on the canvas and on juce::Graphics: the two differ only in how a
// two-colour gradient is set.
void setTwoColourGradient (juce::Graphics& g, juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2, bool radial)
{
    g.setGradientFill (juce::ColourGradient (c1, p1, c2, p2, radial));
}

// Overload resolution picks this one for a canvas, so a generic lambda taking auto& can set a
// gradient without knowing which context it was handed.
void setTwoColourGradient (SceneCanvas& g, juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2, bool radial)
{
    g.setGradientFill (c1, p1, c2, p2, radial);
}

// An open trace of straight pieces, x running evenly from 10 to 10 + width and y staying within
// height of 100. It needs at least two points: with one, the division by points - 1 would be 0 / 0
// and x not a number. The same arguments give the same path, which the kept-stroke test relies on
// to start again from a known trace.
juce::Path zigzag (int points, float width, float height)
{
    juce::Path p;
    for (int i = 0; i < points; ++i)
    {
        const auto x = 10.0f + width * static_cast<float> (i) / static_cast<float> (points - 1);
        const auto y = 100.0f + height * std::sin (0.7f * static_cast<float> (i)) * std::cos (0.13f * static_cast<float> (i));
        i == 0 ? p.startNewSubPath (x, y) : p.lineTo (x, y);
    }
    return p;
}

// Ten corners at steps of 36 degrees, the even ones at radius 80.3 and the odd ones at 31.7. The
// first is straight up, since sin 0 is 0 and cos 0 is 1: (150.4, 101.2 - 80.3) = (150.4, 20.9).
// The fractional centre and radii keep the edges off whole pixels, so that partly covered pixels
// are compared too.
juce::Path star()
{
    juce::Path p;
    for (int i = 0; i < 10; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 10.0f;
        const auto r = i % 2 == 0 ? 80.3f : 31.7f;
        const juce::Point<float> point (150.4f + r * std::sin (angle), 101.2f - r * std::cos (angle));
        i == 0 ? p.startNewSubPath (point) : p.lineTo (point);
    }
    p.closeSubPath();
    return p;
}

// A round glow that fades to clear at the image's edge, with a hard blue bar left of the middle:
// at size 32 the bar is 3 x 16 texels from (8, 8). The bar breaks the symmetry, so an image drawn
// mirrored or turned the wrong way would show. An RGB image has no alpha, so there the glow is
// blended onto the cleared black.
juce::Image sprite (juce::Image::PixelFormat format, int size)
{
    juce::Image image (format, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::ColourGradient gradient (juce::Colours::orange, size * 0.5f, size * 0.5f, juce::Colours::orange.withAlpha (0.0f), size, size * 0.5f, true);
    gradient.addColour (0.3, juce::Colours::yellow.withAlpha (0.6f));
    g.setGradientFill (gradient);
    g.fillEllipse (0.0f, 0.0f, static_cast<float> (size), static_cast<float> (size));
    g.setColour (juce::Colours::blue);
    g.fillRect (size / 4, size / 4, 3, size / 2);
    return image;
}

// A clear texture with 3 x 3 squares of colour here and there, as the oscilloscope's orbs have.
constexpr int dotCount = 40;

// Spreads the centres by stepping 37 and 23 modulo 52: dot 1 is at (43, 29), dot 2 at (28, 52).
// Coordinates stay between 6 and 57, so a 3 x 3 square lies inside the 64-texel texture. Since 37
// shares no factor with 52, the 40 dots have different columns, and dots one or two columns apart
// are at least five rows apart, so no two squares overlap.
juce::Point<float> dotCentre (int i)
{
    return { 6.0f + static_cast<float> ((i * 37) % 52), 6.0f + static_cast<float> ((i * 23) % 52) };
}

juce::Image dotTexture()
{
    juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xe0ffd8b0));
    // The half texel added to the centre puts the square's edges on whole texels: centre (6, 6)
    // becomes (6.5, 6.5), and the square runs from 5 to 8, filling texels 5, 6 and 7 fully.
    // Without it the edges would be blended and the dots would spill into a fourth row and column.
    for (int i = 0; i < dotCount; ++i)
        g.fillRect (juce::Rectangle<float> (3.0f, 3.0f).withCentre (dotCentre (i) + juce::Point<float> (0.5f, 0.5f)));
    return image;
}

// Turns the texture about its middle and then stretches it along the screen's axes. As the two
// scales differ, a texel's sides are no longer at right angles on screen. The middle (32, 32)
// lands on (32 x 2.7 + 60, 32 x 2.1 - 10) = (146.4, 57.2).
juce::AffineTransform dotsToScreen()
{
    return juce::AffineTransform::rotation (0.83f, 32.0f, 32.0f).scaled (2.7f, 2.1f).translated (60.0f, -10.0f);
}

// Each dot's square widened by more than a pixel's reach in texels (twice the inverse's
// Frobenius norm: room for the frame's scale of 0.9 too), so that any pixel sampling a dot
// lies wholly inside.
juce::Path dotsCover (const juce::AffineTransform& toScreen)
{
    // The inverse takes screen distances to texels, and its Frobenius norm is at least its
    // greatest stretch in any direction. For dotsToScreen it is sqrt (1 / 2.7² + 1 / 2.1²), about
    // 0.60, so the margin is about 1.21 texels, or two canvas units. A frame pixel's diagonal at
    // scale 0.9 is 1.414 / 0.9, about 1.57 units, which fits within that.
    const auto inverse = toScreen.inverted();
    const auto reach = std::sqrt (inverse.mat00 * inverse.mat00 + inverse.mat01 * inverse.mat01 + inverse.mat10 * inverse.mat10
                                  + inverse.mat11 * inverse.mat11);
    const auto margin = 2.0f * reach;
    // The widened squares, about 5.4 texels a side for dotsToScreen, can overlap: dots 1 and 8 are
    // one column and five rows apart. One path with the default non-zero winding covers the
    // overlap once; filling the squares one by one would blend it twice.
    juce::Path cover;
    for (int i = 0; i < dotCount; ++i)
        cover.addRectangle (juce::Rectangle<float> (3.0f + 2.0f * margin, 3.0f + 2.0f * margin)
                                .withCentre (dotCentre (i) + juce::Point<float> (0.5f, 0.5f)));
    return cover;
}

// Centre and opacity of successive glows, shared by both sides of the comparison so that they draw
// the same sequence. From one step to the next at most one of the two changes, so a kept fill
// reused when it should not be shows up in the pixels.
std::vector<std::pair<juce::Point<float>, float>> glowSteps()
{
    return { { { 140.3f, 95.6f }, 0.45f }, { { 140.3f, 95.6f }, 0.45f }, { { 151.1f, 90.2f }, 0.45f }, { { 151.1f, 90.2f }, 0.3f } };
}

// One scene in two forms that must draw the same thing. The name is not copied, so it has to
// outlive the table, as string literals do. Some of the functions hold references to images and
// gradients local to the test, so a Drawing must not outlive the test's body.
struct Drawing
{
    const char* name;
    std::function<void (juce::Graphics&)> onGraphics;
    std::function<void (SceneCanvas&)> onCanvas;
    int tolerance;  // per channel; 0: the renderer's exact pixels
};

// A generic drawing called with either context.
template <typename Draw>
Drawing both (const char* name, Draw draw, int tolerance = 0)
{
    // Each function gets its own copy of draw, and the generic lambda is compiled once for each
    // context. It can therefore use only calls that both classes accept with the same arguments;
    // scenes that need kept coverages or an image fill spell out their two forms instead.
    return { name, [draw] (juce::Graphics& g) { draw (g); }, [draw] (SceneCanvas& c) { draw (c); }, tolerance };
}

// Shapes the scenes draw, each on a background, through a frame transform of 1 and of 0.9
// (the 720-line frame of an 800-pixel window) and into a clip that cuts them.
TEST (SceneCanvas, DrawsWhatTheRendererDraws)
{
    const auto fieldImage = sprite (juce::Image::RGB, 24);
    const auto dots = dotTexture();
    const auto emberSprite = sprite (juce::Image::ARGB, 32);
    // A gradient of radius 1 about the origin, placed later by a transform: scaled by 70 and moved
    // to (140, 95) it becomes a glow of radius 70 there. The casts to uint8 choose the overload
    // that takes alpha from 0 to 255; the float one takes 0 to 1, and a plain int would be
    // ambiguous between them.
    juce::ColourGradient glow (juce::Colours::orange.withAlpha ((juce::uint8) 178), 0.0f, 0.0f,
                               juce::Colours::orange.withAlpha ((juce::uint8) 0), 1.0f, 0.0f, true);
    glow.addColour (0.2, juce::Colours::orange.withAlpha ((juce::uint8) 89));
    glow.addColour (0.55, juce::Colours::orange.withAlpha ((juce::uint8) 20));

    const Drawing drawings[] {
        both ("filled star", [] (auto& g) { g.setColour (juce::Colour (0xc0ff9a2f)); g.fillPath (star()); }),
        both ("long trace, curved joints", [] (auto& g)
        {
            g.setColour (juce::Colour (0xf2ffd9a0));
            // Neighbouring points are about 0.7 apart in x (280 / 399) under a stroke 6 wide, so
            // the outline crosses itself over and over. The colour is not quite opaque, so a
            // crossing blended twice would show.
            g.strokePath (zigzag (400, 280.0f, 70.0f), juce::PathStrokeType (6.0f, juce::PathStrokeType::curved), juce::AffineTransform::translation (0.3f, -0.2f));
        }),
        both ("thin trace through a transform", [] (auto& g)
        {
            g.setColour (juce::Colour (0xffff9a2f));
            g.strokePath (zigzag (512, 1.0f, 0.5f), juce::PathStrokeType (1.5f), juce::AffineTransform (290.0f, 0.0f, 0.0f, 0.0f, -90.0f, 0.0f));
        }),
        both ("mitered square-ended pieces", [] (auto& g)
        {
            juce::Path p;
            for (int i = 0; i < 12; ++i)
            {
                // Twelve open pieces, each with two square ends and one mitred corner. The
                // corner's drop goes through 0, 3, 6 and 9 before the transform, so the joint
                // varies from nearly flat to sharp.
                p.startNewSubPath (20.0f + 7.0f * i, 40.0f);
                p.lineTo (21.0f + 7.0f * i, 40.0f + 3.0f * (i % 4));
                p.lineTo (26.0f + 7.0f * i, 39.0f);
            }
            g.setColour (juce::Colour (0x80ffe0b0));
            // The transform moves the path's points before the stroke is made, so the width stays
            // 0.8 rather than growing by 2.3. Only the frame's own scale thins it further.
            g.strokePath (p, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::square),
                          juce::AffineTransform::scale (2.3f).translated (3.0f, 5.0f));
        }),
        both ("rounded curves", [] (auto& g)
        {
            juce::Path bird;
            bird.startNewSubPath (40.0f, 60.0f);
            bird.quadraticTo (60.0f, 50.0f, 80.0f, 75.0f);
            bird.quadraticTo (100.0f, 50.0f, 125.0f, 58.0f);
            g.setColour (juce::Colour (0xff211409));
            g.strokePath (bird, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }),
        both ("ellipses and rings", [] (auto& g)
        {
            g.setColour (juce::Colour (0x99ffaa44));
            g.fillEllipse (30.5f, 20.25f, 90.0f, 60.0f);
            g.setColour (juce::Colour (0xffffd0a0));
            g.drawEllipse (juce::Rectangle<float> (150.2f, 30.7f, 100.0f, 100.0f), 2.6f);
            g.drawEllipse (juce::Rectangle<float> (40.0f, 110.0f, 120.0f, 70.0f), 1.3f);
        }),
        { "rings drawn again from their kept coverage",
          [] (juce::Graphics& g)
          {
              for (const auto alpha : { 0.9f, 0.3f })
              {
                  g.setColour (juce::Colour (0xffffd0a0).withAlpha (alpha));
                  g.drawEllipse (juce::Rectangle<float> (150.2f, 30.7f, 100.0f, 100.0f), 2.6f);
                  g.drawEllipse (juce::Rectangle<float> (20.0f, 40.0f, 60.0f, 60.0f), 1.3f);
              }
          },
          [] (SceneCanvas& c)
          {
              // Declared inside the function, so each frame scale starts with empty coverages.
              // Each ring has its own, handed back on the second pass with the same geometry and
              // another alpha, which must change the colour and not the shape.
              SceneCoverage big, small;
              for (const auto alpha : { 0.9f, 0.3f })
              {
                  c.setColour (juce::Colour (0xffffd0a0).withAlpha (alpha));
                  c.drawEllipse (juce::Rectangle<float> (150.2f, 30.7f, 100.0f, 100.0f), 2.6f, big);
                  c.drawEllipse (juce::Rectangle<float> (20.0f, 40.0f, 60.0f, 60.0f), 1.3f, small);
              }
          },
          0 },
        both ("lines and rectangles", [] (auto& g)
        {
            g.setColour (juce::Colour (0xb0ffffff));
            g.drawLine (10.0f, 10.0f, 280.0f, 170.0f, 1.2f);
            g.drawLine (200.0f, 10.0f, 200.0f, 190.0f);
            g.setColour (juce::Colour (0x66ff9a2f));
            g.fillRect (12.3f, 140.6f, 80.4f, 30.2f);
            // Thinner than a pixel: at scale 1 it runs from 100.1 to 100.7, inside a single
            // column, so its coverage comes from both edges of one pixel.
            g.fillRect (juce::Rectangle<float> (100.1f, 20.0f, 0.6f, 150.0f));
            g.setColour (juce::Colour (0xffeeddcc));
            // Integer rectangles sit on whole pixels at scale 1 but not at 0.9, where the 20 x 3
            // one runs from y = 18 to 20.7. Both the plain and the partly covered case are met
            // this way.
            g.fillRect (230, 150, 1, 1);
            g.fillRect (240, 20, 20, 3);
            g.drawHorizontalLine (183, 15.5f, 260.25f);
        }),
        both ("gradients", [] (auto& g)
        {
            setTwoColourGradient (g, juce::Colour (0xff050403), { 0.0f, 12.0f }, juce::Colour (0xff6a4013), { 0.0f, 190.0f }, false);
            g.fillRect (juce::Rectangle<float> (8.0f, 12.0f, 284.0f, 178.0f));
            // The gradient's radius is the distance between its two points, 100, and the circle
            // filled below has the same centre and radius, so the colour reaches zero alpha just
            // at the rim. The circle's top, at y = -10, is cut by the clip.
            setTwoColourGradient (g, juce::Colour (0x80ff9a2f), { 120.0f, 90.0f }, juce::Colour (0x00ff9a2f), { 220.0f, 90.0f }, true);
            g.fillEllipse (20.0f, -10.0f, 200.0f, 200.0f);
            setTwoColourGradient (g, juce::Colour (0x00ffe0c0), { 0.0f, 30.0f }, juce::Colour (0x8cffe0c0), { 40.0f, 170.0f }, false);
            // The opacity has to follow the gradient: it applies to the fill now set, and setting
            // a new fill would replace it.
            g.setOpacity (0.7f);
            g.fillPath (star());
        }),
        { "a kept gradient through its own transform",
          [&glow] (juce::Graphics& g)
          {
              juce::FillType fill (glow);
              fill.transform = juce::AffineTransform::scale (70.0f).translated (140.0f, 95.0f);
              g.setFillType (fill);
              g.setOpacity (0.45f);
              g.fillEllipse (juce::Rectangle<float> (140.0f, 140.0f).withCentre ({ 140.0f, 95.0f }));
          },
          [&glow] (SceneCanvas& c)
          {
              c.setGradientFill (glow, juce::AffineTransform::scale (70.0f).translated (140.0f, 95.0f));
              c.setOpacity (0.45f);
              c.fillEllipse (juce::Rectangle<float> (140.0f, 140.0f).withCentre ({ 140.0f, 95.0f }));
          },
          0 },
        // Rows filtered once and blended down: within a level of four texels per pixel.
        both ("stretched field image at an opacity", [&fieldImage] (auto& g)
        {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (fieldImage, juce::Rectangle<float> (11.5f, 9.0f, 270.0f, 171.3f));
            g.setOpacity (0.45f);
            g.drawImage (fieldImage, juce::Rectangle<float> (40.0f, 30.6f, 150.0f, 90.0f));
        }, 1),
        both ("image columns", [&fieldImage] (auto& g)
        {
            // Two slices of one image laid side by side, the later columns first, as a scrolled
            // picture wraps. Columns 9 to 23 take 12 pixels each from x = 14 to 194; columns 0 to
            // 8 start at 194 with about 10.8 pixels each. A seam or an overlap at 194 would show
            // against the renderer.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (fieldImage, 14, 10, 180, 170, 9, 0, 15, 24);
            g.drawImage (fieldImage, 194, 10, 97, 170, 0, 0, 9, 24);
        }),
        both ("sprites with opacity", [&emberSprite] (auto& g)
        {
            for (int i = 0; i < 6; ++i)
            {
                g.setOpacity (0.2f + 0.15f * static_cast<float> (i));
                // Sides go from 4 to 49 for a 32-texel sprite, so the scale runs from 0.125 to
                // about 1.53 and both shrinking and enlarging are drawn.
                const auto side = 4.0f + 9.0f * static_cast<float> (i);
                g.drawImageTransformed (emberSprite, juce::AffineTransform::scale (side / 32.0f).translated (30.3f + 40.0f * i, 80.6f));
            }
            g.setOpacity (1.0f);
            // A whole-pixel move at full opacity: at frame scale 1 texels and pixels line up, a
            // case a renderer may treat apart from scaled images.
            g.drawImageTransformed (emberSprite, juce::AffineTransform::translation (250.0f, 150.0f));
        }),
        { "texture through a turned transform",
          [&emberSprite] (juce::Graphics& g)
          {
              juce::Path cover;
              cover.addRectangle (4.0f, 4.0f, 24.0f, 24.0f);
              const auto toScreen = juce::AffineTransform::rotation (0.7f, 16.0f, 16.0f).scaled (4.1f, 3.3f).translated (40.0f, -20.0f);
              g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
              g.setFillType (juce::FillType (emberSprite, toScreen));
              g.setOpacity (0.8f);
              g.fillPath (cover, toScreen);
          },
          [&emberSprite] (SceneCanvas& c)
          {
              juce::Path cover;
              cover.addRectangle (4.0f, 4.0f, 24.0f, 24.0f);
              const auto toScreen = juce::AffineTransform::rotation (0.7f, 16.0f, 16.0f).scaled (4.1f, 3.3f).translated (40.0f, -20.0f);
              c.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
              // The alpha of the colour stands in for the opacity that the juce::Graphics form
              // sets on its image fill; the black itself does not reach the pixels.
              c.setColour (juce::Colours::black.withAlpha (0.8f));
              c.fillPathWithImage (cover, toScreen, emberSprite, toScreen);
          },
          0 },
        // The cover's squares are wide enough that every pixel they only cut samples a clear
        // texel: those pixels are passed over, and nothing else may change.
        { "sparse dots through a margined cover",
          [&dots] (juce::Graphics& g)
          {
              g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
              g.setFillType (juce::FillType (dots, dotsToScreen()));
              g.setOpacity (0.7f);
              g.fillPath (dotsCover (dotsToScreen()), dotsToScreen());
          },
          [&dots] (SceneCanvas& c)
          {
              c.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
              c.setColour (juce::Colours::black.withAlpha (0.7f));
              // The last argument allows pixels that the cover only cuts to be passed over. That
              // is right only with a cover as wide as dotsCover makes it: drawn tight around the
              // dots, the cut pixels would sample coloured texels and the exact comparison would
              // fail.
              c.fillPathWithImage (dotsCover (dotsToScreen()), dotsToScreen(), dots, dotsToScreen(), true);
          },
          0 },
        // One kept glow: drawn, drawn again unchanged, moved, then fainter.
        { "a kept glow drawn again, moved and faded",
          [&glow] (juce::Graphics& g)
          {
              for (const auto& [centre, opacity] : glowSteps())
              {
                  juce::FillType fill (glow);
                  fill.transform = juce::AffineTransform::scale (60.0f).translated (centre);
                  g.setFillType (fill);
                  g.setOpacity (opacity);
                  g.fillEllipse (juce::Rectangle<float> (120.0f, 120.0f).withCentre (centre));
              }
          },
          [&glow] (SceneCanvas& c)
          {
              // Kept outside the loop, so the second step meets what the first one left, and the
              // moved and the faded steps meet a fill that no longer fits them.
              SceneFillCache kept;
              for (const auto& [centre, opacity] : glowSteps())
              {
                  c.setGradientFill (glow, juce::AffineTransform::scale (60.0f).translated (centre));
                  c.setOpacity (opacity);
                  c.fillEllipse (juce::Rectangle<float> (120.0f, 120.0f).withCentre (centre), kept);
              }
          },
          0 },
        both ("clip and saved state", [] (auto& g)
        {
            {
                // g is a reference here, so its type has to be decayed before the nested class can
                // be named. The saved state ends with the inner block; the ellipse drawn after it
                // reaches x = 250 and y = 190, beyond the inner clip's 210 and 130, so a clip that
                // was not restored would cut it.
                typename std::decay_t<decltype (g)>::ScopedSaveState saved (g);
                g.reduceClipRegion (juce::Rectangle<int> (60, 40, 150, 90));
                g.setColour (juce::Colour (0xffff9a2f));
                g.fillPath (star());
            }
            g.setColour (juce::Colour (0x40ffffff));
            g.fillEllipse (100.0f, 100.0f, 150.0f, 90.0f);
        }),
        // Lines crossed many times: a flat ring's top and bottom lines hold long runs of points
        // one way and back, a fine sawtooth's lines many short pieces sloping each way in turn,
        // and both need more points on a line than a table guesses at first.
        both ("flat rings and a fine sawtooth", [] (auto& g)
        {
            g.setColour (juce::Colour (0xe0ffd0a0));
            g.drawEllipse (juce::Rectangle<float> (12.3f, 60.6f, 270.0f, 9.0f), 1.1f);
            g.drawEllipse (juce::Rectangle<float> (30.0f, 150.2f, 230.0f, 3.4f), 0.7f);
            juce::Path saw;
            saw.startNewSubPath (15.0f, 110.3f);
            // Ninety pieces, most of them 3 units wide and 0.7 high. With the stroke's width they
            // stay within about three pixel rows at scale 1, so one row has to hold the edges of
            // the whole sawtooth.
            for (int i = 0; i < 90; ++i)
                saw.lineTo (17.5f + 3.0f * static_cast<float> (i), i % 2 == 0 ? 110.9f : 110.2f);
            g.strokePath (saw, juce::PathStrokeType (0.9f));
        }),
        both ("even-odd rings", [] (auto& g)
        {
            juce::Path p;
            p.addEllipse (40.0f, 20.0f, 160.0f, 160.0f);
            p.addEllipse (80.0f, 60.0f, 80.0f, 80.0f);
            p.setUsingNonZeroWinding (false);
            g.setColour (juce::Colour (0xd0a0ff40));
            g.fillPath (p);
        }),
        // Three windings deep, each rule: an even-odd level past two whole windings wraps.
        both ("rings three deep", [] (auto& g)
        {
            // Around (left + 60, 90) a point lies in all three ellipses, a winding of three: odd,
            // so filled under either rule. Where just two overlap, the even-odd figure on the left
            // is empty and the non-zero one on the right is filled.
            for (const auto nonZero : { false, true })
            {
                juce::Path p;
                const auto left = nonZero ? 150.0f : 10.0f;
                p.addEllipse (left, 30.0f, 120.0f, 120.0f);
                p.addEllipse (left + 20.3f, 50.7f, 90.0f, 70.0f);
                p.addEllipse (left + 35.1f, 65.2f, 60.0f, 60.0f);
                p.setUsingNonZeroWinding (nonZero);
                g.setColour (juce::Colour (0xc0ffa060));
                g.fillPath (p);
            }
        }),
        // Many small shapes in one path along a line: each crosses it one way and back, more
        // runs than a line's points are merged from.
        both ("a row of dots in one path", [] (auto& g)
        {
            // The dots are 2.9 wide and 3.5 apart, so they do not touch, and their tops differ by
            // at most 0.6. A line through the middle of the row crosses all 80 of them, which
            // makes 160 edges to sort out on one line.
            juce::Path row;
            for (int i = 0; i < 80; ++i)
                row.addEllipse (6.2f + 3.5f * static_cast<float> (i), 90.4f + 0.3f * static_cast<float> (i % 3), 2.9f, 3.3f);
            g.setColour (juce::Colour (0xf0a0e0ff));
            g.fillPath (row);
        }),
    };

    for (const auto frameScale : { 1.0f, 0.9f })
    {
        for (const auto& drawing : drawings)
        {
            SCOPED_TRACE (juce::String (drawing.name) + " at scale " + juce::String (frameScale));
            // An opaque colour a little above black, so that pixels wrongly darkened show as well
            // as those wrongly lit. The image is created without being cleared, so the clear call
            // is what gives it defined pixels.
            auto background = [] { juce::Image i (juce::Image::RGB, 300, 200, false, juce::SoftwareImageType()); i.clear (i.getBounds(), juce::Colour (0xff080604)); return i; };
            // Two separate calls, since a copied juce::Image shares its pixels with the source and
            // the images would then agree whatever was drawn.
            auto expected = background(), actual = background();
            {
                juce::Graphics g (expected);
                // Clipped before the scale is added, so the rectangle is in frame pixels, as it is
                // for setTarget below. The other way round, a scale of 0.9 would shrink the
                // renderer's clip and the two edges would no longer match.
                g.reduceClipRegion (3, 2, 290, 190);
                g.addTransform (juce::AffineTransform::scale (frameScale));
                drawing.onGraphics (g);
            }
            {
                // A new canvas for each drawing, so that no colour, clip or grown storage carries
                // over from the one before. The pixel access ends with this block, before the
                // images are compared.
                SceneCanvas canvas;
                const juce::Image::BitmapData pixels (actual, juce::Image::BitmapData::readWrite);
                canvas.setTarget (pixels, { 3, 2, 290, 190 }, juce::AffineTransform::scale (frameScale));
                drawing.onCanvas (canvas);
            }
            const auto difference = test::compareImages (actual, expected, drawing.tolerance);
            EXPECT_EQ (difference.pixelsOutside, 0) << "largest channel difference " << difference.largestChannelDifference;
        }
    }
}

// A kept stroke draws what a fresh one draws: again in another colour, in a narrower clip
// (where the fresh one is drawn whole, as the kept one was made), in a wider one (made again)
// and after its path changed, to other bounds or to other contents within the same bounds
// (mirrored), with nothing told to forget.
TEST (SceneCanvas, AKeptStrokeDrawsWhatAFreshOneDraws)
{
    ScenePath trace (zigzag (300, 270.0f, 60.0f));
    const juce::PathStrokeType stroke (1.5f);
    const auto transform = juce::AffineTransform::translation (0.25f, 0.5f);
    const juce::Rectangle<int> whole (0, 0, 300, 200), narrow (50, 60, 120, 50);
    // One coverage serves both frame scales as well as every step, so the second round also has to
    // notice that the scale and the path differ from those it was last made with.
    SceneCoverage kept;

    enum class Change
    {
        none,
        newPath,
        mirrored
    };
    struct Step
    {
        juce::Rectangle<int> clip;
        juce::Colour colour;
        Change change;
    };
    // The order matters: each step meets the coverage the previous one left. The narrow clips
    // follow whole ones, so there is a larger coverage to cut from, and the whole clips after them
    // check that nothing drawn narrow is mistaken for the full stroke.
    const Step steps[] {
        { whole, juce::Colour (0xf2ff9a2f), Change::none },
        { whole, juce::Colour (0x40ff9a2f), Change::none },
        { narrow, juce::Colour (0x80ffd0a0), Change::none },
        { whole, juce::Colour (0x80ffd0a0), Change::none },
        { whole, juce::Colour (0xffffffff), Change::newPath },
        { narrow, juce::Colour (0xffffffff), Change::none },
        { whole, juce::Colour (0xffffffff), Change::mirrored },
    };
    for (const auto frameScale : { 1.0f, 0.9f })
    {
        // The round before ended with a replaced and mirrored path, so the first trace is put back
        // and both scales go through the same steps.
        trace = zigzag (300, 270.0f, 60.0f);
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.clip.toString() + " at scale " + juce::String (frameScale));
            if (step.change == Change::newPath)
                trace = zigzag (300, 260.0f, 80.0f);
            if (step.change == Change::mirrored)
            {
                const auto bounds = trace.get().getBounds();
                // Scaling x by -1 about the centre swaps the two ends: the trace runs from 10 to
                // 270 with its centre at 140, so 10 goes to 270 and 270 to 10. The assertion below
                // guards the point of the step: if rounding moved the bounds, comparing bounds
                // alone would be enough to notice the change.
                trace.edit().applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, bounds.getCentreX(), 0.0f));
                ASSERT_EQ (trace.get().getBounds(), bounds);
            }
            // createCopy gives the second image pixels of its own; plain assignment would share
            // them. Both start cleared to black, which the check outside the clip depends on.
            juce::Image fresh (juce::Image::RGB, 300, 200, true, juce::SoftwareImageType()), again = fresh.createCopy();
            // The same canvas draws both images, so the second setTarget has to replace the first
            // one's pixels and clip completely.
            SceneCanvas canvas;
            {
                const juce::Image::BitmapData pixels (fresh, juce::Image::BitmapData::readWrite);
                canvas.setTarget (pixels, whole, juce::AffineTransform::scale (frameScale));
                canvas.setColour (step.colour);
                canvas.strokePath (trace.get(), stroke, transform);
            }
            {
                const juce::Image::BitmapData pixels (again, juce::Image::BitmapData::readWrite);
                canvas.setTarget (pixels, step.clip, juce::AffineTransform::scale (frameScale));
                canvas.setColour (step.colour);
                canvas.strokePath (trace, stroke, transform, kept);
            }
            // Compared only inside the step's clip, because the fresh stroke was drawn over the
            // whole frame and has pixels outside it.
            EXPECT_EQ (test::compareImages (again.getClippedImage (step.clip), fresh.getClippedImage (step.clip), 0).pixelsOutside, 0);
            if (step.clip != whole)
            {
                // The pixel just left of the clip at half its height, (49, 85) for the narrow one,
                // must still be the cleared black. The whole clip has no such pixel, as x would be
                // -1.
                EXPECT_EQ (again.getPixelAt (step.clip.getX() - 1, step.clip.getCentreY()), juce::Colours::black);
            }
        }
    }
}

// Laid together, a row at a time, kept strokes and rings give the pixels they give laid one
// after another: overlapping, some opaque, on RGB and ARGB frames, made in the whole frame
// and laid again in a clip that cuts them.
TEST (SceneCanvas, KeptCoveragesLaidTogetherDrawWhatEachDrawsInTurn)
{
    const ScenePath trace (zigzag (300, 270.0f, 60.0f)), other (zigzag (200, 250.0f, 90.0f));
    const auto traceTransform = juce::AffineTransform::translation (0.25f, 0.5f);
    // Drawn in this order, the opaque ring hides what lies beneath it while the translucent ones
    // blend, so laying them in another order would give other pixels where they overlap.
    const juce::Colour colours[] { juce::Colour (0x60ff9a2f), juce::Colour (0xffffd0a0), juce::Colour (0x30a0ff40), juce::Colour (0xc0ffffff) };
    const juce::Rectangle<float> circle (80.3f, 40.6f, 90.0f, 90.0f), ellipse (120.0f, 70.2f, 150.0f, 60.0f);

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        for (const auto frameScale : { 1.0f, 0.9f })
        {
            auto background = [format] { juce::Image i (format, 300, 200, false, juce::SoftwareImageType()); i.clear (i.getBounds(), juce::Colour (0xff080604)); return i; };
            auto inTurn = background(), together = background();
            // Both sets outlive the clip loop: made in the whole frame, they are used again in the
            // narrow clip. They are separate, so that neither way of drawing can profit from what
            // the other made. The images carry on as well, so the second comparison also covers
            // what the first clip drew.
            std::array<SceneCoverage, 4> keptInTurn, keptTogether;
            for (const auto clip : { juce::Rectangle<int> (0, 0, 300, 200), juce::Rectangle<int> (50, 60, 120, 50) })
            {
                SCOPED_TRACE (juce::String (format == juce::Image::RGB ? "RGB" : "ARGB") + " at scale " + juce::String (frameScale)
                              + " in " + clip.toString());
                {
                    SceneCanvas canvas;
                    const juce::Image::BitmapData pixels (inTurn, juce::Image::BitmapData::readWrite);
                    canvas.setTarget (pixels, clip, juce::AffineTransform::scale (frameScale));
                    canvas.setColour (colours[0]);
                    canvas.strokePath (trace, juce::PathStrokeType (1.0f), traceTransform, keptInTurn[0]);
                    canvas.setColour (colours[1]);
                    canvas.drawEllipse (circle, 2.0f, keptInTurn[1]);
                    canvas.setColour (colours[2]);
                    canvas.strokePath (other, juce::PathStrokeType (1.5f), {}, keptInTurn[2]);
                    canvas.setColour (colours[3]);
                    canvas.drawEllipse (ellipse, 1.3f, keptInTurn[3]);
                }
                {
                    SceneCanvas canvas;
                    const juce::Image::BitmapData pixels (together, juce::Image::BitmapData::readWrite);
                    canvas.setTarget (pixels, clip, juce::AffineTransform::scale (frameScale));
                    EXPECT_TRUE (canvas.makeStrokeCoverage (trace, juce::PathStrokeType (1.0f), traceTransform, keptTogether[0]));
                    EXPECT_TRUE (canvas.makeEllipseCoverage (circle, 2.0f, keptTogether[1]));
                    EXPECT_TRUE (canvas.makeStrokeCoverage (other, juce::PathStrokeType (1.5f), {}, keptTogether[2]));
                    EXPECT_TRUE (canvas.makeEllipseCoverage (ellipse, 1.3f, keptTogether[3]));
                    // Each fill points at its coverage instead of holding it, so keptTogether must
                    // stay in place until fillKept returns. The colours travel with the fills,
                    // which is why setColour is not called here, and the array's order is the
                    // drawing order.
                    std::array<SceneCanvas::KeptFill, 4> fills;
                    for (size_t i = 0; i < fills.size(); ++i)
                        fills[i] = { &keptTogether[i], colours[i] };
                    canvas.fillKept (fills.data(), fills.size());
                }
                const auto difference = test::compareImages (together, inTurn, 0);
                EXPECT_EQ (difference.pixelsOutside, 0) << "largest channel difference " << difference.largestChannelDifference;
            }
        }
    }
}

// Square by square, a sparse texture gives the pixels the renderer gives the whole texture at
// low quality. The renderer steps a row's positions from the ends of each run, so a pixel
// whose corner lies within a hair of a texel's edge may fall the other way, and one it covers
// wholly at a run's end takes one level more: any other difference is a fault.
TEST (SceneCanvas, TexelSquaresDrawWhatTheWholeTextureDraws)
{
    const auto dots = dotTexture();
    std::vector<juce::Rectangle<int>> squares;
    // The centres are whole numbers, so toInt loses nothing, and integer halving gives the texels
    // that dotTexture filled: centre 6 gives 6 - 3 / 2 = 5, so texels 5 to 7. As the squares do
    // not overlap, no texel is blended twice when they are drawn separately.
    for (int i = 0; i < dotCount; ++i)
        squares.push_back (juce::Rectangle<int> (3, 3).withCentre (dotCentre (i).toInt()));
    // A turned and enlarged texture, an upright one whose rows stay level, and one turned past a
    // right angle whose texels are narrower than a pixel in x and stretched in y. Their mat00
    // values, about 1.82, 1.7 and -0.40, tell them apart in a failure's trace.
    const juce::AffineTransform transforms[] { dotsToScreen(), juce::AffineTransform::scale (1.7f).translated (20.3f, 30.6f),
                                               juce::AffineTransform::rotation (-2.1f, 32.0f, 32.0f).scaled (0.8f, 3.1f).translated (90.0f, 40.0f) };

    for (const auto frameScale : { 1.0f, 0.9f })
    {
        for (const auto opacity : { 0.7f, 1.0f })
        {
            for (const auto& toScreen : transforms)
            {
                SCOPED_TRACE ("opacity " + juce::String (opacity) + " at scale " + juce::String (frameScale) + ", mat00 "
                              + juce::String (toScreen.mat00));
                auto background = [] { juce::Image i (juce::Image::RGB, 300, 200, false, juce::SoftwareImageType()); i.clear (i.getBounds(), juce::Colour (0xff080604)); return i; };
                auto expected = background(), actual = background();
                {
                    juce::Graphics g (expected);
                    g.reduceClipRegion (3, 2, 290, 190);
                    g.addTransform (juce::AffineTransform::scale (frameScale));
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    g.setOpacity (opacity);
                    g.drawImageTransformed (dots, toScreen);
                }
                {
                    SceneCanvas canvas;
                    const juce::Image::BitmapData pixels (actual, juce::Image::BitmapData::readWrite);
                    canvas.setTarget (pixels, { 3, 2, 290, 190 }, juce::AffineTransform::scale (frameScale));
                    canvas.setColour (juce::Colours::black.withAlpha (opacity));
                    canvas.drawImageTexels (dots, toScreen, squares);
                }
                // Makes sure the reference holds a real picture first: two untouched backgrounds
                // would agree and prove nothing.
                ASSERT_GT (test::compareImages (expected, background(), 0).pixelsOutside, 100);
                // Takes a frame pixel back to its texel, so the frame's scale has to be part of
                // what is inverted.
                const auto inverse = toScreen.followedBy (juce::AffineTransform::scale (frameScale)).inverted();
                // Distance to the nearest whole number, on either side, below about 0.012 texel.
                // With the upright transform at scale 1, pixel column 22 maps to (22 - 20.3) / 1.7
                // = 1.0, on an edge, and is excused; column 54 maps to about 19.82 and is not.
                auto nearAnEdge = [] (double v) { return std::abs (v - std::round (v)) < 3.0 / 256.0; };
                int unexplained = 0;
                for (int y = 0; y < actual.getHeight(); ++y)
                    for (int x = 0; x < actual.getWidth(); ++x)
                    {
                        const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
                        const auto channel = juce::jmax (std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                                         std::abs (a.getBlue() - e.getBlue()));
                        const auto tx = inverse.mat00 * x + inverse.mat01 * y + inverse.mat02;
                        const auto ty = inverse.mat10 * x + inverse.mat11 * y + inverse.mat12;
                        // One level of difference is let through anywhere, for the pixels at the
                        // ends of runs. A greater one counts unless the position is near a texel's
                        // edge in x or in y, since crossing either edge samples another texel.
                        if (channel > 1 && ! nearAnEdge (tx) && ! nearAnEdge (ty))
                            ++unexplained;
                    }
                EXPECT_EQ (unexplained, 0);
            }
        }
    }
}

// Once its storage has grown, a canvas draws a frame's worth of shapes without the heap.
TEST (SceneCanvas, DrawsWithoutAllocatingOnceGrown)
{
    juce::Image frame (juce::Image::RGB, 400, 300, true, juce::SoftwareImageType());
    const auto emberSprite = sprite (juce::Image::ARGB, 32);
    const auto trace = zigzag (512, 380.0f, 120.0f);
    const auto shape = star();
    SceneCanvas canvas;

    auto drawFrame = [&]
    {
        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        canvas.setTarget (pixels, frame.getBounds(), juce::AffineTransform::scale (0.9f));
        canvas.fillAll (juce::Colour (0xff080604));
        // Declared after the pixel access, so it is destroyed first and the canvas's state is
        // restored while the frame's pixels are still held.
        SceneCanvas::ScopedSaveState saved (canvas);
        canvas.reduceClipRegion ({ 0, 20, 400, 260 });
        canvas.setColour (juce::Colours::orange);
        canvas.strokePath (trace, juce::PathStrokeType (18.0f, juce::PathStrokeType::curved));
        canvas.setGradientFill (juce::Colours::red, { 0.0f, 0.0f }, juce::Colours::blue, { 0.0f, 300.0f }, false);
        canvas.fillPath (shape);
        canvas.setGradientFill (juce::Colours::white, { 200.0f, 150.0f }, juce::Colours::transparentWhite, { 300.0f, 150.0f }, true);
        canvas.fillEllipse (100.0f, 50.0f, 200.0f, 200.0f);
        canvas.setOpacity (0.5f);
        canvas.drawImageTransformed (emberSprite, juce::AffineTransform::scale (0.4f).translated (33.3f, 44.4f));
        canvas.drawEllipse ({ 10.0f, 10.0f, 80.0f, 60.0f }, 2.0f);
        canvas.drawLine (0.0f, 0.0f, 400.0f, 300.0f, 3.0f);
    };

    // Not counted: this frame grows the canvas's storage to what these shapes need. The image,
    // sprite and paths were made beforehand, so the counted frames measure the drawing alone.
    drawFrame();
    test::beginAllocationCounting();
    const auto before = test::countedAllocations();
    // Two frames are counted, so that anything the first leaves for the next to pay for is caught
    // as well.
    drawFrame();
    drawFrame();
    test::endAllocationCounting();
    // Checked after counting has ended, so that what the test framework allocates for itself stays
    // out of the number.
    EXPECT_EQ (test::countedAllocations() - before, 0u);
}

// A ring that widens from frame to frame until it fills the frame (as the agate's do) takes
// no new storage after the first, small one: the canvas makes room for the frame's height.
TEST (SceneCanvas, AWideningRingDoesNotAllocateAsItGrows)
{
    juce::Image frame (juce::Image::RGB, 400, 300, true, juce::SoftwareImageType());
    SceneCanvas canvas;
    juce::Path ring;
    // A line point takes three values in a juce::Path, a marker, x and y, so 120 points and the
    // closing marker need 361 of the 390 reserved. clear() keeps that storage, so refilling the
    // ring does not allocate and the count is the canvas's own.
    ring.preallocateSpace (3 * 130);
    auto drawRing = [&] (float radius)
    {
        ring.clear();
        for (int j = 0; j < 120; ++j)
        {
            const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (j) / 120.0f;
            const juce::Point<float> point (200.0f + radius * std::cos (angle), 150.0f + radius * std::sin (angle));
            j == 0 ? ring.startNewSubPath (point) : ring.lineTo (point);
        }
        ring.closeSubPath();
        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        canvas.setTarget (pixels, frame.getBounds(), {});
        canvas.setColour (juce::Colours::orange);
        canvas.strokePath (ring, juce::PathStrokeType (2.0f));
    };

    // The small ring, uncounted: with its stroke it spans only about ten rows around y = 150.
    // Storage sized to those rows alone would have to grow for the next rings.
    drawRing (4.0f);
    test::beginAllocationCounting();
    const auto before = test::countedAllocations();
    // Forty rings, from radius 6 to about 247. Beyond 150 their tops and bottoms leave the
    // 300-pixel frame, so rings cut by the clip are counted along with whole ones.
    for (auto radius = 6.0f; radius < 260.0f; radius *= 1.1f)
        drawRing (radius);
    test::endAllocationCounting();
    EXPECT_EQ (test::countedAllocations() - before, 0u);
}

} // namespace
} // namespace zarvo
