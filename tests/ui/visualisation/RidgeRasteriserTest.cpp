#include "ui/visualisation/RidgeRasteriser.h"
#include "ui/visualisation/SceneCanvas.h"

#include "ui/SnapshotComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{
// 97 points across [left, left + width] about height y: a dune's ridge, two waves of `amplitude`.
std::vector<juce::Point<float>> duneLine (float left, float width, float y, float amplitude, float phase)
{
    std::vector<juce::Point<float>> points;
    for (int l = 0; l <= 96; ++l)
    {
        const auto p = static_cast<float> (l) / 96.0f;
        points.push_back ({ left + p * width, y - amplitude * (std::sin (7.0f * p + phase) * 0.5f + 0.5f)
                                                  - 0.4f * amplitude * std::sin (23.0f * p) });
    }
    return points;
}

juce::Image ridgeBackground()
{
    juce::Image image (juce::Image::RGB, 260, 160, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a1408), 0.0f, 0.0f, juce::Colour (0xff5a3010), 260.0f, 160.0f, false));
    g.fillAll();
    return image;
}

struct RidgeStrokeCase
{
    const char* name;
    float amplitude, thickness;
    juce::AffineTransform transform;
    juce::Rectangle<int> clip;  // device pixels
    juce::Colour colour;
    int largestDifference;  // the flat ends cut upright differ most where the line ends steeply
};

// The ridge against the software renderer's stroke of the same line: the same picture to the
// eye, and nothing drawn outside the clip.
TEST (RidgeRasteriser, LaysARidgeAsTheRendererStrokesIt)
{
    const RidgeStrokeCase cases[] {
        { "gentle ridge, as the dunes' in the reduced frame", 20.0f, 1.2f, juce::AffineTransform::scale (0.9f), { 0, 0, 260, 160 },
          juce::Colour (0x80ff9a2f), 24 },
        { "steep ridge", 90.0f, 1.2f, juce::AffineTransform::scale (0.9f), { 0, 0, 260, 160 }, juce::Colour (0x99ff9a2f), 48 },
        { "wide stroke at full size", 30.0f, 3.0f, {}, { 0, 0, 260, 160 }, juce::Colour (0xffffc080), 255 },
        { "stretched, shifted and clipped", 40.0f, 1.5f, juce::AffineTransform::scale (1.1f, 0.8f).translated (3.5f, -2.25f),
          { 37, 21, 101, 90 }, juce::Colour (0x5aa0ff60), 24 },
    };

    for (const auto& ridgeCase : cases)
    {
        SCOPED_TRACE (ridgeCase.name);
        const auto points = duneLine (12.0f, 210.0f, 130.0f, ridgeCase.amplitude, 0.6f);

        auto expected = ridgeBackground();
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (ridgeCase.clip);
            g.addTransform (ridgeCase.transform);
            juce::Path line;
            line.startNewSubPath (points.front());
            for (size_t l = 1; l < points.size(); ++l)
                line.lineTo (points[l]);
            g.setColour (ridgeCase.colour);
            g.strokePath (line, juce::PathStrokeType (ridgeCase.thickness));
        }

        auto actual = ridgeBackground();
        const auto untouched = ridgeBackground();
        {
            const juce::Image::BitmapData pixels (actual, juce::Image::BitmapData::readWrite);
            SceneCanvas canvas;
            canvas.setTarget (pixels, ridgeCase.clip, ridgeCase.transform);
            canvas.setColour (ridgeCase.colour);
            RidgeRasteriser ridge;
            ASSERT_TRUE (ridge.setLine (points.data(), static_cast<int> (points.size()), ridgeCase.thickness));
            ASSERT_TRUE (ridge.stroke (canvas));
        }

        const auto difference = test::compareImages (actual, expected, 8);
        EXPECT_LE (difference.pixelsOutside, difference.totalPixels / 400) << difference.largestChannelDifference;
        EXPECT_LE (difference.largestChannelDifference, ridgeCase.largestDifference);

        const auto changed = test::countChangedPixels (actual, untouched, ridgeCase.clip);
        EXPECT_GT (changed.total, 0);
        EXPECT_EQ (changed.outside, 0);
    }
}

// The dune below the ridge against the software renderer's fill of the line closed along
// its ends and the bottom: shallow columns come from the table, steep ones (more than two
// pixels down per pixel across) are worked out, clipped rows and columns stay untouched.
TEST (RidgeRasteriser, FillsBelowARidgeAsTheRendererFillsTheDune)
{
    struct FillCase
    {
        const char* name;
        float amplitude;
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;  // device pixels
    };
    const FillCase cases[] {
        { "gentle, in the reduced frame", 20.0f, juce::AffineTransform::scale (0.9f), { 0, 0, 260, 160 } },
        { "steep", 70.0f, {}, { 0, 0, 260, 160 } },
        { "clipped", 40.0f, juce::AffineTransform::scale (0.9f), { 37, 21, 101, 90 } },
    };
    const juce::Colour colour (0xff6a4013);
    for (const auto& fillCase : cases)
    {
        SCOPED_TRACE (fillCase.name);
        // Ends and bottom on whole device pixels at both scales.
        const auto points = duneLine (20.0f, 200.0f, 130.0f, fillCase.amplitude, 0.6f);
        const auto bottom = 150.0f;
        juce::Path dune;
        dune.startNewSubPath (points.front().x, bottom);
        for (const auto point : points)
            dune.lineTo (point);
        dune.lineTo (points.back().x, bottom);
        dune.closeSubPath();

        auto expected = ridgeBackground();
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (fillCase.clip);
            g.addTransform (fillCase.transform);
            g.setColour (colour);
            g.fillPath (dune);
        }

        auto actual = ridgeBackground();
        const auto untouched = ridgeBackground();
        {
            const juce::Image::BitmapData pixels (actual, juce::Image::BitmapData::readWrite);
            SceneCanvas canvas;
            canvas.setTarget (pixels, fillCase.clip, fillCase.transform);
            canvas.setColour (colour);
            RidgeRasteriser ridge;
            ASSERT_TRUE (ridge.setLine (points.data(), static_cast<int> (points.size()), 1.2f));
            ASSERT_TRUE (ridge.fillBelow (canvas, bottom));
        }

        const auto difference = test::compareImages (actual, expected, 8);
        EXPECT_LE (difference.pixelsOutside, difference.totalPixels / 1000) << difference.largestChannelDifference;
        EXPECT_LE (difference.largestChannelDifference, 32);
        EXPECT_EQ (test::countChangedPixels (actual, untouched, fillCase.clip).outside, 0);
    }

    // Ends off whole device pixels, or a colour that is not opaque: left to the renderer.
    auto image = ridgeBackground();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    SceneCanvas canvas;
    RidgeRasteriser ridge;
    const auto points = duneLine (20.3f, 200.0f, 130.0f, 20.0f, 0.6f);
    ASSERT_TRUE (ridge.setLine (points.data(), static_cast<int> (points.size()), 1.2f));
    canvas.setTarget (pixels, image.getBounds(), {});
    canvas.setColour (colour);
    EXPECT_FALSE (ridge.fillBelow (canvas, 150.0f));
    const auto whole = duneLine (20.0f, 200.0f, 130.0f, 20.0f, 0.6f);
    ASSERT_TRUE (ridge.setLine (whole.data(), static_cast<int> (whole.size()), 1.2f));
    canvas.setColour (colour.withAlpha (0.5f));
    EXPECT_FALSE (ridge.fillBelow (canvas, 150.0f));
}

// What the ridge cannot lay it leaves to the stroker: a line that turns back or stands
// upright, a joint turning sharply, too few points, no thickness.
TEST (RidgeRasteriser, LeavesLinesItCannotLayToTheStroker)
{
    struct Refused
    {
        const char* name;
        std::vector<juce::Point<float>> points;
        float thickness;
    };
    const Refused cases[] {
        { "turning back", { { 10.0f, 10.0f }, { 50.0f, 12.0f }, { 40.0f, 30.0f } }, 1.0f },
        { "upright", { { 10.0f, 10.0f }, { 10.0f, 50.0f }, { 30.0f, 50.0f } }, 1.0f },
        { "sharp joint", { { 10.0f, 50.0f }, { 12.0f, 10.0f }, { 14.0f, 50.0f } }, 1.0f },
        { "one point", { { 10.0f, 10.0f } }, 1.0f },
        { "no thickness", duneLine (0.0f, 100.0f, 50.0f, 10.0f, 0.0f), 0.0f },
    };
    for (const auto& refused : cases)
    {
        RidgeRasteriser ridge;
        EXPECT_FALSE (ridge.setLine (refused.points.data(), static_cast<int> (refused.points.size()), refused.thickness))
            << refused.name;
    }
}

} // namespace
} // namespace zarvo
