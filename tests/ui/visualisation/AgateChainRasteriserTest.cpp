#include "ui/visualisation/AgateChainRasteriser.h"
#include "ui/visualisation/BandRasteriser.h"
#include "ui/visualisation/SceneCanvas.h"

#include "ui/SnapshotComparison.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace zarvo
{
namespace agateChainTest
{
// A closed outline of 120 points at equal angles round (cx, cy), its radius wobbled by five
// harmonics (2 to 6 turns) as the agate's rings are.
std::vector<juce::Point<float>> ring (float cx, float cy, float radius, const std::array<float, 5>& amplitude,
                                      const std::array<float, 5>& phase)
{
    std::vector<juce::Point<float>> points;
    for (int j = 0; j < 120; ++j)
    {
        const auto theta = juce::MathConstants<float>::twoPi * static_cast<float> (j) / 120.0f;
        auto wobble = 1.0f;
        for (size_t m = 0; m < 5; ++m)
            wobble += amplitude[m] * std::sin (static_cast<float> (m + 2) * theta + phase[m]);
        points.push_back ({ cx + radius * wobble * std::cos (theta), cy + radius * wobble * std::sin (theta) });
    }
    return points;
}

juce::Image background()
{
    juce::Image image (juce::Image::RGB, 260, 220, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a1408), 0.0f, 0.0f, juce::Colour (0xff5a3010), 260.0f, 220.0f, false));
    g.fillAll();
    return image;
}

struct Drawn
{
    juce::Image image;
    bool laidByChains = false;
};

// The band laid one way or the other on the same background, the other way never tried.
Drawn lay (const std::vector<juce::Point<float>>& points, float thickness, juce::Point<float> centre,
           const juce::AffineTransform& transform, juce::Rectangle<int> clip, juce::Colour colour, bool byChains,
           SimdPath path = widestSimdPath())
{
    Drawn drawn { background() };
    const juce::Image::BitmapData pixels (drawn.image, juce::Image::BitmapData::readWrite);
    BandRasteriser band;
    EXPECT_TRUE (band.setOutline (points.data(), static_cast<int> (points.size()), thickness));
    if (byChains)
    {
        AgateChainRasteriser chains;
        drawn.laidByChains = chains.fill (band, centre, pixels, clip, transform, colour.getPixelARGB(), path);
    }
    else
    {
        band.fill (pixels, clip, transform, colour.getPixelARGB());
    }
    return drawn;
}

// Chain by chain against piece by piece: within two levels everywhere (a pixel's share is
// rounded once instead of per piece), nothing outside the clip. A pixel blended twice where
// chains meet, or a gap or overlap between chains, stands out by far more.
TEST (AgateChainRasteriser, LaysABandAsBandRasteriserDoes)
{
    struct Case
    {
        const char* name;
        float radius, thickness;
        std::array<float, 5> amplitude, phase;
        float scale;
        juce::Rectangle<int> clip;
        juce::Colour colour;
    };
    const Case cases[] {
        { "thin, as in silence", 90.0f, 1.5f, { 0.02f, 0.01f, 0.007f, 0.005f, 0.004f }, { 0.3f, 1.1f, 2.0f, 0.4f, 2.9f }, 1.0f,
          { 0, 0, 260, 220 }, juce::Colour (0xc0ffb060) },
        { "thick, strongly wobbled", 80.0f, 8.0f, { 0.09f, 0.045f, 0.03f, 0.022f, 0.018f }, { 1.3f, 0.2f, 2.5f, 1.7f, 0.9f }, 1.0f,
          { 0, 0, 260, 220 }, juce::Colour (0xffff9a2f) },
        { "small", 14.0f, 1.2f, { 0.03f, 0.01f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.5f, 0.0f, 0.0f, 0.0f }, 1.0f,
          { 0, 0, 260, 220 }, juce::Colour (0xffffffff) },
        { "scaled down", 100.0f, 1.5f, { 0.05f, 0.02f, 0.01f, 0.01f, 0.0f }, { 2.2f, 0.1f, 1.0f, 3.0f, 0.0f }, 0.9f,
          { 0, 0, 260, 220 }, juce::Colour (0x9affc080) },
        { "clipped", 95.0f, 3.0f, { 0.06f, 0.03f, 0.01f, 0.0f, 0.01f }, { 0.7f, 2.0f, 0.3f, 0.0f, 1.5f }, 1.0f,
          { 37, 21, 101, 90 }, juce::Colour (0xd0a0ff60) },
        // A wobble that keeps the outline near the diagonal over long stretches, so that
        // its orientation flips back and forth there.
        { "wavering about the diagonal", 85.0f, 2.0f, { 0.0f, 0.0f, 0.0f, 0.0f, 0.035f }, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
          1.0f, { 0, 0, 260, 220 }, juce::Colour (0xffffffff) },
        { "wavering, thick", 70.0f, 6.0f, { 0.0f, 0.0f, 0.0f, 0.03f, 0.03f }, { 0.0f, 0.0f, 0.0f, 0.8f, 0.4f }, 1.0f,
          { 0, 0, 260, 220 }, juce::Colour (0xe0ffffff) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::Point<float> centre { 130.3f, 110.6f };
        const auto points = ring (centre.x, centre.y, c.radius, c.amplitude, c.phase);
        const auto transform = juce::AffineTransform::scale (c.scale).translated (-3.0f, -2.0f);
        const auto expected = lay (points, c.thickness, centre, transform, c.clip, c.colour, false);
        const auto actual = lay (points, c.thickness, centre, transform, c.clip, c.colour, true);
        ASSERT_TRUE (actual.laidByChains);

        const auto difference = test::compareImages (actual.image, expected.image, 2);
        EXPECT_EQ (difference.pixelsOutside, 0) << difference.largestChannelDifference;
        const auto changed = test::countChangedPixels (actual.image, background(), c.clip);
        EXPECT_GT (changed.total, 0);
        EXPECT_EQ (changed.outside, 0);
    }
}

// Agate-like rings of every size and wobble, white on the background so that any pixel laid
// twice shows: the same within two levels wherever the chains take a ring.
TEST (AgateChainRasteriser, AgreesOnRandomRings)
{
    juce::Random random (88);
    int laid = 0;
    for (int i = 0; i < 60; ++i)
    {
        std::array<float, 5> amplitude {}, phase {};
        for (size_t m = 0; m < 5; ++m)
        {
            amplitude[m] = (random.nextFloat() * 0.07f + 0.02f) / static_cast<float> (m + 1);
            phase[m] = random.nextFloat() * 6.2832f;
        }
        const auto radius = 4.0f + random.nextFloat() * 80.0f;
        const auto thickness = random.nextBool() ? 1.0f + random.nextFloat() : 1.0f + 6.0f * random.nextFloat();
        const juce::Point<float> centre { 120.0f + random.nextFloat() * 20.0f, 100.0f + random.nextFloat() * 20.0f };
        const auto points = ring (centre.x, centre.y, radius, amplitude, phase);
        BandRasteriser band;
        if (! band.setOutline (points.data(), static_cast<int> (points.size()), thickness))
            continue;

        SCOPED_TRACE ("ring " + juce::String (i) + ", radius " + juce::String (radius) + ", thickness " + juce::String (thickness));
        const juce::Rectangle<int> clip { 0, 0, 260, 220 };
        const auto expected = lay (points, thickness, centre, {}, clip, juce::Colours::white, false);
        const auto actual = lay (points, thickness, centre, {}, clip, juce::Colours::white, true);
        if (! actual.laidByChains)
        {
            EXPECT_EQ (test::countChangedPixels (actual.image, background(), clip).total, 0);
            continue;
        }
        ++laid;
        const auto difference = test::compareImages (actual.image, expected.image, 2);
        EXPECT_EQ (difference.pixelsOutside, 0) << difference.largestChannelDifference;
    }
    // All but the smallest rings are laid by chains.
    EXPECT_GT (laid, 45);
}

// The vector form lays the very pixels the plain one does, also where its blocks of pixels
// meet the frame's right and bottom edges.
TEST (AgateChainRasteriser, VectorFormMatchesPlainForm)
{
    struct Case
    {
        const char* name;
        juce::Point<float> centre;
        float radius, thickness;
        juce::Rectangle<int> clip;
    };
    const Case cases[] {
        { "thin, whole", { 130.3f, 110.6f }, 90.0f, 1.5f, { 0, 0, 260, 220 } },
        { "thick, whole", { 128.7f, 109.2f }, 80.0f, 9.0f, { 0, 0, 260, 220 } },
        { "over the bottom right corner", { 215.5f, 180.25f }, 60.0f, 2.5f, { 0, 0, 260, 220 } },
        { "over the top left corner", { 30.5f, 25.75f }, 60.0f, 1.2f, { 0, 0, 260, 220 } },
        { "clipped inside", { 130.3f, 110.6f }, 70.0f, 3.0f, { 61, 40, 97, 83 } },
    };
    const std::array<float, 5> amplitude { 0.08f, 0.04f, 0.025f, 0.02f, 0.015f }, phase { 0.4f, 2.1f, 1.3f, 0.2f, 2.7f };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto points = ring (c.centre.x, c.centre.y, c.radius, amplitude, phase);
        const auto plain = lay (points, c.thickness, c.centre, {}, c.clip, juce::Colour (0xd0ffc080), true, SimdPath::plain);
        const auto vector = lay (points, c.thickness, c.centre, {}, c.clip, juce::Colour (0xd0ffc080), true);
        ASSERT_TRUE (plain.laidByChains && vector.laidByChains);
        EXPECT_EQ (test::compareImages (vector.image, plain.image, 0).pixelsOutside, 0);
    }
}

// What it cannot lay it leaves untouched for BandRasteriser: an outline not going round the
// centre it is given, and a ring too small for its chains to be told apart.
TEST (AgateChainRasteriser, LeavesOtherOutlinesUntouched)
{
    const std::array<float, 5> none {};
    struct Refused
    {
        const char* name;
        std::vector<juce::Point<float>> points;
        juce::Point<float> centre;
        float thickness;
    };
    const Refused cases[] {
        { "centre outside the ring", ring (130.0f, 110.0f, 40.0f, none, none), { 10.0f, 10.0f }, 1.5f },
        { "tiny", ring (130.0f, 110.0f, 3.0f, none, none), { 130.0f, 110.0f }, 1.0f },
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.name);
        const auto drawn = lay (refused.points, refused.thickness, refused.centre, {}, { 0, 0, 260, 220 }, juce::Colours::white, true);
        EXPECT_FALSE (drawn.laidByChains);
        EXPECT_EQ (test::countChangedPixels (drawn.image, background(), { 0, 0, 260, 220 }).total, 0);
    }
}

} // namespace agateChainTest
} // namespace zarvo
