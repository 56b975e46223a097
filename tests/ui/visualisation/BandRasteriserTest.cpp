#include "ui/visualisation/BandRasteriser.h"
#include "ui/visualisation/SceneCanvas.h"

#include "ui/SnapshotComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{
// A closed outline of 120 points round (cx, cy): a circle of `radius` with a wobble of two
// harmonics of `wobble` times the radius, as the agate's rings are.
std::vector<juce::Point<float>> wobblyRing (float cx, float cy, float radius, float wobble, float phase)
{
    std::vector<juce::Point<float>> points;
    for (int j = 0; j < 120; ++j)
    {
        const auto theta = juce::MathConstants<float>::twoPi * static_cast<float> (j) / 120.0f;
        const auto r = radius * (1.0f + wobble * std::sin (2.0f * theta + phase) + 0.5f * wobble * std::sin (5.0f * theta));
        points.push_back ({ cx + r * std::cos (theta), cy + r * std::sin (theta) });
    }
    return points;
}

juce::Image background()
{
    juce::Image image (juce::Image::RGB, 240, 200, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a1408), 0.0f, 0.0f, juce::Colour (0xff5a3010), 240.0f, 200.0f, false));
    g.fillAll();
    return image;
}

struct RingCase
{
    const char* name;
    float radius, thickness, wobble, scale;
    juce::Rectangle<int> clip;  // device pixels
    juce::Colour colour;
};

// The band against the software renderer's stroke of the same outline: the same picture to
// the eye (the two differ a little where the renderer steps its coverage in sub-rows), and
// nothing drawn outside the clip.
TEST (BandRasteriser, LaysARingAsTheRendererStrokesIt)
{
    const RingCase cases[] {
        { "thin ring, as the agate's in silence", 80.0f, 1.4f, 0.03f, 1.0f, { 0, 0, 240, 200 }, juce::Colour (0xc0ffb060) },
        { "small ring", 9.0f, 1.2f, 0.04f, 1.0f, { 0, 0, 240, 200 }, juce::Colour (0xe0ffd090) },
        { "thick ring, strongly wobbled", 70.0f, 8.0f, 0.12f, 1.0f, { 0, 0, 240, 200 }, juce::Colour (0xffff9a2f) },
        { "scaled down, as the reduced frame", 95.0f, 1.5f, 0.05f, 0.9f, { 0, 0, 240, 200 }, juce::Colour (0x9affc080) },
        { "clipped", 85.0f, 3.0f, 0.06f, 1.0f, { 37, 21, 101, 90 }, juce::Colour (0xd0a0ff60) },
    };

    for (const auto& ringCase : cases)
    {
        SCOPED_TRACE (ringCase.name);
        const auto points = wobblyRing (125.3f, 104.7f, ringCase.radius, ringCase.wobble, 0.7f);
        const auto transform = juce::AffineTransform::scale (ringCase.scale).translated (-3.0f, -2.0f);

        auto expected = background();
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (ringCase.clip);
            g.addTransform (transform);
            juce::Path outline;
            outline.startNewSubPath (points.front());
            for (size_t j = 1; j < points.size(); ++j)
                outline.lineTo (points[j]);
            outline.closeSubPath();
            g.setColour (ringCase.colour);
            g.strokePath (outline, juce::PathStrokeType (ringCase.thickness));
        }

        auto actual = background();
        const auto untouched = background();
        {
            const juce::Image::BitmapData pixels (actual, juce::Image::BitmapData::readWrite);
            SceneCanvas canvas;
            canvas.setTarget (pixels, ringCase.clip, transform);
            canvas.setColour (ringCase.colour);
            BandRasteriser band;
            ASSERT_TRUE (band.setOutline (points.data(), static_cast<int> (points.size()), ringCase.thickness));
            ASSERT_TRUE (band.fill (canvas));
        }

        const auto difference = test::compareImages (actual, expected, 8);
        EXPECT_LE (difference.pixelsOutside, difference.totalPixels / 500) << difference.largestChannelDifference;
        // Single pixels differ more where a piece sampled by rows meets one sampled by columns.
        EXPECT_LE (difference.largestChannelDifference, 80);

        const auto changed = test::countChangedPixels (actual, untouched, ringCase.clip);
        EXPECT_GT (changed.total, 0);
        EXPECT_EQ (changed.outside, 0);
    }
}

// What the band cannot lay it leaves to the stroker, untouched: a ring shrunk to a point, one
// tighter than its stroke is wide (its inner side would fold over), a square's sharp corners,
// and no outline or stroke at all.
TEST (BandRasteriser, LeavesShapesItCannotLayToTheStroker)
{
    struct Refused
    {
        const char* name;
        std::vector<juce::Point<float>> points;
        float thickness;
    };
    const Refused cases[] {
        { "a point", std::vector<juce::Point<float>> (120, { 40.0f, 40.0f }), 1.5f },
        { "tighter than its stroke", wobblyRing (40.0f, 40.0f, 1.2f, 0.0f, 0.0f), 3.0f },
        { "sharp corners", { { 10.0f, 10.0f }, { 50.0f, 10.0f }, { 50.0f, 50.0f }, { 10.0f, 50.0f } }, 1.0f },
        { "two points", { { 10.0f, 10.0f }, { 50.0f, 10.0f } }, 1.0f },
        { "no thickness", wobblyRing (40.0f, 40.0f, 20.0f, 0.02f, 0.0f), 0.0f },
    };
    for (const auto& refused : cases)
    {
        BandRasteriser band;
        EXPECT_FALSE (band.setOutline (refused.points.data(), static_cast<int> (refused.points.size()), refused.thickness))
            << refused.name;
    }
}

} // namespace
} // namespace zarvo
