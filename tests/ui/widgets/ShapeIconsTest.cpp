/*
 * Checks two small drawn shapes, first as paths and curve values, which can be compared as
 * numbers, and then as painted pixels at points worked out from them. Both are also tested where
 * nothing should be drawn: the waveform icon for an index without a shape, the curve preview for a
 * size without room.
 */
#include "ui/widgets/ShapeIcons.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{

TEST (LfoWaveformIcon, ShapesInTheirBox)
{
    LfoWaveformIcon icon;
    icon.setSize (100, 50);
    // Centred across, as (100 - 12) / 2 = 44, but one lower than the middle of the height, as 23.5
    // + 2.5 = 26.
    EXPECT_EQ (LfoWaveformIcon::getShapeBox (100.0f, 50.0f), juce::Rectangle<float> (44.0f, 23.5f, 12.0f, 5.0f));

    for (const auto index : { 0, 6, -1 })
    {
        icon.waveformIndex = index;
        EXPECT_TRUE (icon.createWaveformPath().isEmpty()) << index;
        EXPECT_TRUE (test::paintedBounds (test::paintComponentImage (icon)).isEmpty()) << index;
    }

    struct Row
    {
        int index;
        juce::Rectangle<float> bounds;
    };
    const Row rows[] {
        { 2, { 44.0f, 23.5f, 12.0f, 5.0f } },
        { 3, { 44.0f, 23.5f, 12.0f, 5.0f } },
        { 4, { 44.0f, 23.5f, 12.0f, 5.0f } },
        { 5, { 44.0f, 23.5f, 12.0f, 5.0f } },
    };
    for (const auto& row : rows)
    {
        icon.waveformIndex = row.index;
        EXPECT_EQ (icon.createWaveformPath().getBounds(), row.bounds) << row.index;
    }

    // The sine stops at 0.96 of its period, short of the box's right edge.
    icon.waveformIndex = 1;
    const auto sine = icon.createWaveformPath().getBounds();
    EXPECT_FLOAT_EQ (sine.getX(), 44.0f);
    EXPECT_NEAR (sine.getRight(), 44.0f + 12.0f * 0.96f, 1.0e-4f);
    EXPECT_NEAR (sine.getCentreY(), 26.0f, 0.05f);

    // Both start as true, so the call has to clear them.
    bool clicks = true, childClicks = true;
    icon.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    icon.setSize (200, 120);
    test::keepSnapshot (test::paintWith (200, 120 * 5, [&icon] (juce::Graphics& g)
    {
        g.fillAll (getSynthPalette().panelBackground);
        for (int index = 1; index <= 5; ++index)
        {
            icon.waveformIndex = index;
            // Restores the origin after each icon; otherwise the offsets would add up, and the
            // third icon would land at 120 + 240 instead of 240.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (0, 120 * (index - 1));
            icon.paintEntireComponent (g, false);
        }
    }), "lfo-waveforms");

    icon.waveformIndex = 4;
    const auto image = test::paintComponentImage (icon);
    EXPECT_TRUE (test::pixelNear (image, 87, 55, juce::Colours::white, 0)) << "left edge of the square";
}

TEST (CurvePreview, CurvesAndTinySizes)
{
    // The rows fit x^2 for type 1, 1 - (1 - x)^2 for type 2 and 3x^2 - 2x^3 for type 3, where 0.25
    // gives 0.1875 - 0.03125 = 0.15625. Types 0 and 7 return x unchanged.
    const std::tuple<int, float, float> rows[] {
        { 1, 0.5f, 0.25f }, { 2, 0.5f, 0.75f }, { 3, 0.25f, 0.15625f }, { 3, 0.5f, 0.5f },
        { 0, 0.3f, 0.3f },  { 7, 0.3f, 0.3f },  { 1, 1.0f, 1.0f },     { 2, 0.0f, 0.0f },
    };
    for (const auto& [type, x, y] : rows)
        EXPECT_FLOAT_EQ (CurvePreview::curveValue (type, x), y) << type << " " << x;

    const juce::Colour accent (0xffff9a2f);
    CurvePreview preview (accent);
    preview.curveType = 1;
    preview.setSize (52, 48);
    const auto curve = preview.createCurvePath().getBounds();
    // A margin of 6 at the sides and 4 above and below leaves 40 x 40, which the curve fills from
    // corner to corner.
    EXPECT_EQ (curve, juce::Rectangle<float> (6.0f, 4.0f, 40.0f, 40.0f));
    const auto image = test::paintComponentImage (preview);
    test::keepSnapshot (image, "curve-preview");
    // Half way across is x = 6 + 20; the value 0.25 is 10 up from the bottom at 44, as y grows
    // downwards.
    EXPECT_TRUE (test::pixelNear (image, 26, 34, accent, 45)) << "x^2 passes (26, 34)";
    EXPECT_TRUE (test::pixelNear (image, 26, 20, getSynthPalette().insetBackground, 0));

    // With margins of 6 and 4, 12 x 8 leaves exactly nothing and 10 x 6 less than nothing; the
    // accent's red of 255 would give away a curve drawn there.
    for (const auto& [width, height] : { std::pair<int, int> { 12, 8 }, { 10, 6 } })
    {
        preview.setSize (width, height);
        const auto tiny = test::paintComponentImage (preview);
        for (int y = 0; y < tiny.getHeight(); ++y)
            for (int x = 0; x < tiny.getWidth(); ++x)
                EXPECT_FALSE (tiny.getPixelAt (x, y).getRed() > 100) << width << "x" << height << " at " << x << ", " << y;
    }
}

} // namespace
} // namespace zarvo
