/*
 * Enlarges a source frame with FrameUpscaler and holds the result against JUCE's own scaled draw
 * of that source, within a small tolerance. Each size is scaled three ways: the whole frame, one
 * rectangle of it, and that rectangle again as a run of short strips. The first two are compared
 * with the renderer's picture, the strips exactly with the whole result. One upscaler serves all
 * the calls of a size, so what it keeps from one area must not show in the next.
 */
#include "ui/visualisation/FrameUpscaler.h"

#include "ui/SnapshotComparison.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// Smooth gradients, hard one-pixel lines and noise: every kind of edge a scene draws.
juce::Image makeBusyFrame (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto base = static_cast<juce::uint8> ((x * 255) / width);
            // Only red carries the lines. Column 0 and row 0 always count as lines; in the 37 x 23
            // source they are the only ones.
            const auto line = (x % 97 == 0 || y % 53 == 0) ? 255 : 0;
            image.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (juce::jmax<int> (base, line)),
                                                  static_cast<juce::uint8> ((y * 255) / height),
                                                  static_cast<juce::uint8> (random.nextInt (256))));
        }
    return image;
}

juce::Image rendererScaled (const juce::Image& source, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed (source, juce::AffineTransform::scale (static_cast<float> (width) / static_cast<float> (source.getWidth()),
                                                                  static_cast<float> (height) / static_cast<float> (source.getHeight())));
    return image;
}

TEST (FrameUpscaler, MatchesTheRenderersScaledDrawWhereverItWrites)
{
    struct Case
    {
        int sourceWidth, sourceHeight, width, height;
    };
    for (const auto& c : { Case { 1152, 720, 1280, 800 }, Case { 1280, 720, 2560, 1440 }, Case { 37, 23, 200, 101 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        const auto source = makeBusyFrame (c.sourceWidth, c.sourceHeight);
        const auto expected = rendererScaled (source, c.width, c.height);

        FrameUpscaler upscaler;
        juce::Image whole (juce::Image::RGB, c.width, c.height, true, juce::SoftwareImageType());
        upscaler.scale (source, whole, whole.getBounds());
        const auto difference = test::compareImages (whole, expected, 2);
        EXPECT_TRUE (difference.sameSize);
        EXPECT_EQ (difference.pixelsOutside, 0) << "largest channel difference " << difference.largestChannelDifference;

        // A band, as a repaint of the scene band asks for: written inside, untouched outside.
        juce::Image band (juce::Image::RGB, c.width, c.height, true, juce::SoftwareImageType());
        // At 200 x 101 this covers x 40 to 139 and y 33 to 65. The band starts black, so the
        // pixels checked in column 39 and row 66, just outside, must still be black.
        const juce::Rectangle<int> area (c.width / 5, c.height / 3, c.width / 2, c.height / 3);
        upscaler.scale (source, band, area);
        EXPECT_EQ (test::compareImages (band.getClippedImage (area), expected.getClippedImage (area), 2).pixelsOutside, 0);
        EXPECT_EQ (band.getPixelAt (area.getX() - 1, area.getY()), juce::Colours::black);
        EXPECT_EQ (band.getPixelAt (area.getX(), area.getBottom()), juce::Colours::black);

        // The same band a strip of rows at a time (the rows two strips share filtered once):
        // each strip holds the whole picture's rows, and nothing outside the band.
        juce::Image strip (juce::Image::RGB, c.width, 7, false, juce::SoftwareImageType());
        for (auto top = area.getY(); top < area.getBottom(); top += strip.getHeight())
        {
            // The last strip can hang over the end of the area: from y 33 the tops are 33, 40, 47,
            // 54 and 61, so its rows 66 and 67 lie below and must be black. Without this clear
            // they would still hold the previous strip's pixels.
            strip.clear (strip.getBounds(), juce::Colours::black);
            // Strip row 0 stands for frame row `top`, while x keeps its place in the frame. The
            // last argument is false for the first strip and true for those directly below the one
            // before, so the strips run from top to bottom on one upscaler.
            upscaler.scaleIntoStrip (source, { c.width, c.height }, area, strip, top, top != area.getY());
            for (int row = 0; row < strip.getHeight(); ++row)
            {
                const auto y = top + row;
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ (strip.getPixelAt (x, row), area.contains (x, y) ? whole.getPixelAt (x, y) : juce::Colours::black)
                        << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace zarvo
