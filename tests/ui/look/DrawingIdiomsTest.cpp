/*
 * Checks drawing helpers by painting them into small images and reading back pixels, painted
 * bounds or returned rectangles. PixelAwareGraphics is built inside the paint callback around that
 * call's juce::Graphics, with a plain component as its owner. Many expected colours are taken from
 * the palettes and shade sets, so a palette change carries through, while sizes and insets are
 * fixed numbers. The rounded-corner and inset checks read alpha 0 as "nothing painted here". The
 * panel header and the gear are not painted at all: they are judged by component bounds and by
 * hits on the path.
 */
#include "ui/look/DrawingIdioms.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{

using test::paintWith;
using test::pixelNear;

const juce::Colour accent (0xffff9a2f);

TEST (DrawingIdioms, IconDiscIsCentredOnTheShorterSide)
{
    struct Row
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<float> disc;
    };
    // The disc is the centred square on the shorter side, reduced by one pixel all round. In the
    // second row the side is 20, so the diameter is 18, x is 10 + (30 - 20) / 2 + 1 = 16 and y is
    // 5 + 1 = 6. In the last row a side of 1 would give -1, which ends at 0.
    const Row rows[] {
        { { 0, 0, 20, 20 }, { 1, 1, 18, 18 } },
        { { 10, 5, 30, 20 }, { 16, 6, 18, 18 } },
        { { 0, 0, 7, 4 }, { 2, 1, 2, 2 } },   // (7 - 4) / 2 halves in integers
        { { 3, 3, 1, 9 }, { 4, 8, 0, 0 } },   // too small for a disc: diameter 0
    };

    juce::Component owner;
    for (const auto& row : rows)
    {
        juce::Rectangle<float> disc;
        paintWith (40, 40, [&] (juce::Graphics& graphics)
        {
            PixelAwareGraphics g (graphics, owner);
            disc = fillIconDisc (g, row.bounds, accent, false);
        });
        EXPECT_EQ (disc, row.disc) << row.bounds.toString();
    }
}

TEST (DrawingIdioms, IconDiscColourAndTheGlyphColourItLeaves)
{
    juce::Component owner;
    for (const auto highlighted : { false, true })
    {
        const auto image = paintWith (40, 40, [&] (juce::Graphics& graphics)
        {
            PixelAwareGraphics g (graphics, owner);
            // The call must leave its glyph colour set on the underlying graphics, because the
            // square below is filled without choosing one.
            fillIconDisc (g, { 0, 0, 40, 40 }, accent, highlighted);
            graphics.fillRect (18, 18, 4, 4); // the "glyph", in whatever colour is current
        });
        // The disc spans 1 to 39 and the square 18 to 22, so x = 10 shows bare disc and x = 20 the
        // glyph colour.
        EXPECT_TRUE (pixelNear (image, 10, 20, highlighted ? accent : accent.darker (0.28f)));
        EXPECT_TRUE (pixelNear (image, 20, 20, getSynthPalette().buttonFace, 0));
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }
}

TEST (DrawingIdioms, BadgeFillAndTextSize)
{
    juce::Component owner;
    // The fractional position separates the two roundings: the fill keeps 4.3 and 3.6, while the
    // text goes into the whole-pixel rectangle at (4, 4).
    const juce::Rectangle<float> area (4.3f, 3.6f, 90.0f, 40.0f);

    for (const auto lit : { true, false })
    {
        const auto image = paintWith (100, 50, [&] (juce::Graphics& graphics)
        {
            PixelAwareGraphics (graphics, owner).drawBadge (area, accent, "PRS", lit);
        });
        // Four pixels in from the left edge at mid height, this point is past the rounded corners
        // and clear of the centred text.
        EXPECT_TRUE (pixelNear (image, 8, 24, lit ? accent : getGreyPalette()[2])) << "lit " << lit;
        EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0) << "rounded corner";
        test::keepSnapshot (image, lit ? "badge-lit" : "badge-unlit");
    }

    // Up to three characters use 0.76 of the height, longer texts 0.66, fitted on one line
    // into the rectangle rounded to whole pixels.
    for (const juce::String text : { "PRS", "C120", "..." })
    {
        const auto badge = paintWith (100, 50, [&] (juce::Graphics& graphics)
        {
            PixelAwareGraphics (graphics, owner).drawBadge (area, accent, text, true);
        });
        const auto reference = paintWith (100, 50, [&] (juce::Graphics& graphics)
        {
            graphics.setColour (accent);
            graphics.fillRoundedRectangle (area, 0.3f * area.getHeight());
            graphics.setColour (getSynthPalette().buttonFace);
            // At a height of 40, "PRS" and "..." get 30.4 and "C120" gets 26.4. The limit counts
            // characters, not their width, so three narrow dots are treated like three letters.
            graphics.setFont (makeFont (area.getHeight() * (text.length() < 4 ? 0.76f : 0.66f), juce::Font::bold));
            graphics.drawFittedText (text, { 4, 4, 90, 40 }, juce::Justification::centred, 1, 0.45f);
        });
        EXPECT_TRUE (test::imagesEqual (badge, reference)) << text;
    }
}

TEST (DrawingIdioms, ButtonFaceShadeFollowsTheFlags)
{
    const auto shades = makeShadeSet (accent);
    struct Row
    {
        bool on, highlighted, down;
        juce::Colour face;
    };
    // On or down gives the base shade whatever the hover state. Highlighting only lifts a face
    // that is neither, from darker to dark.
    const Row rows[] {
        { false, false, false, shades.darker },
        { false, true, false, shades.dark },
        { false, false, true, shades.base },
        { true, false, false, shades.base },
        { true, true, false, shades.base },
        { false, true, true, shades.base },
    };

    juce::Component owner;
    for (const auto& row : rows)
    {
        // The odd height puts the centre of pixel row 20 at 20.5, exactly half of 41, so that row
        // shows the even mix of both gradient ends.
        const auto image = paintWith (40, 41, [&] (juce::Graphics& graphics)
        {
            PixelAwareGraphics (graphics, owner).fillButtonFace ({ 0, 0, 40, 41 }, accent, row.on, row.highlighted, row.down);
        });
        // A vertical gradient around the face colour.
        const auto middle = row.face.brighter (0.06f).interpolatedWith (row.face.darker (0.06f), 0.5f);
        EXPECT_TRUE (pixelNear (image, 20, 20, middle, 2)) << row.on << row.highlighted << row.down;
        // Row 1 is already a little way down the gradient, hence the wider tolerance than in the
        // middle.
        EXPECT_TRUE (pixelNear (image, 20, 1, row.face.brighter (0.06f), 4));
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "corner 0.25 x height";
    }
}

TEST (DrawingIdioms, CardPanels)
{
    const juce::Colour cardColour (0xff22262c);
    const auto draw = [cardColour] (std::vector<juce::Rectangle<int>> cards)
    {
        return paintWith (120, 80, [&] (juce::Graphics& g) { drawCardPanels (g, cards, { 5, 4 }, cardColour); });
    };

    EXPECT_TRUE (test::paintedBounds (draw ({})).isEmpty());
    // Cards lose two pixels on the left and right, so a width of 3 has nothing left and must not
    // leave a stray shadow either.
    EXPECT_TRUE (test::paintedBounds (draw ({ { 10, 10, 3, 40 } })).isEmpty()) << "a card of width 0";

    // The offset (5, 4) and the side inset of 2 turn the first card into x = 7 and width 96. The
    // second has height 0 and must not extend the painted bounds.
    const auto image = draw ({ { 0, 0, 100, 60 }, { 0, 66, 40, 0 } });
    test::keepSnapshot (image, "card-panels");
    // Card (7, 4, 96, 60); its shadow shows three pixels below it.
    EXPECT_EQ (test::paintedBounds (image), juce::Rectangle<int> (7, 4, 96, 63));
    // The card ends at y = 64, so its shadow covers rows 64 to 66 and this samples the middle one.
    EXPECT_TRUE (pixelNear (image, 55, 65, getSynthPalette().shadow.withAlpha ((juce::uint8) 0x75), 6));
    // Both points lie on the card, near opposite corners: its fill runs from lighter than the card
    // colour to darker.
    const auto topLeft = image.getPixelAt (20, 10), bottomRight = image.getPixelAt (90, 58);
    EXPECT_GT (topLeft.getBrightness(), cardColour.getBrightness());
    EXPECT_LT (bottomRight.getBrightness(), cardColour.getBrightness());
}

TEST (DrawingIdioms, AccentPanelInsetByEight)
{
    const auto image = paintWith (100, 60, [] (juce::Graphics& g) { drawAccentPanel (g, { 0, 0, 100, 60 }, accent); });
    EXPECT_EQ (image.getPixelAt (6, 30).getAlpha(), 0);
    EXPECT_TRUE (pixelNear (image, 50, 30, getSynthPalette().panelBackground, 0));
    EXPECT_TRUE (pixelNear (image, 8, 30, makeShadeSet (accent).dark, 60)); // the outline, antialiased
}

TEST (DrawingIdioms, PanelHeaderLayout)
{
    struct Row
    {
        juce::Rectangle<int> area, icon, title, body;
    };
    // The area is inset by 18 at the sides and 14 at top and bottom, then a header of up to 32 is
    // cut off. The second row leaves 264 x 172: icon 30 wide, gap 10, title 160, and a body of 172
    // - 32 = 140 below. Small areas run out in that order. In the third row 44 pixels give icon
    // 30, gap 10 and title 4, and in the last the icon takes all 24. Sizes stop at 0 and never
    // turn negative.
    const Row rows[] {
        { { 0, 0, 30, 20 }, { 18, 14, 0, 0 }, { 18, 14, 0, 0 }, { 18, 14, 0, 0 } },
        { { 10, 20, 300, 200 }, { 28, 34, 30, 32 }, { 68, 34, 160, 32 }, { 28, 66, 264, 140 } },
        { { 0, 0, 80, 50 }, { 18, 14, 30, 22 }, { 58, 14, 4, 22 }, { 18, 36, 44, 0 } },
        { { 0, 0, 60, 40 }, { 18, 14, 24, 12 }, { 42, 14, 0, 12 }, { 18, 26, 24, 0 } },
    };

    juce::Component icon, title;
    for (const auto& row : rows)
    {
        const auto body = layoutPanelHeader (row.area, icon, title);
        EXPECT_EQ (icon.getBounds(), row.icon) << row.area.toString();
        EXPECT_EQ (title.getBounds(), row.title) << row.area.toString();
        EXPECT_EQ (body, row.body) << row.area.toString();
    }
}

TEST (DrawingIdioms, GearHasEightTeethAndAHole)
{
    const juce::Point<float> centre (50.0f, 50.0f);
    const auto size = 40.0f;
    const auto gear = makeGearIconPath (centre, size);

    EXPECT_FALSE (gear.contains (centre)) << "the hole is cut out";
    // Together with the next check this places the edge of the hole between 0.3 and 0.5 of the
    // size.
    EXPECT_FALSE (gear.contains (centre.getPointOnCircumference (0.3f * size, 1.0f)));
    EXPECT_TRUE (gear.contains (centre.getPointOnCircumference (0.5f * size, 1.0f)));
    EXPECT_TRUE (gear.contains (centre.getPointOnCircumference (0.95f * size, 0.0f))) << "a tooth points up";
    // Eight teeth are 45 degrees apart, so pi / 8, or 22.5 degrees, from the top is the middle of
    // a gap.
    EXPECT_FALSE (gear.contains (centre.getPointOnCircumference (0.95f * size, juce::MathConstants<float>::pi / 8.0f)));

    int teeth = 0;
    // Starting just before the top, inside the tooth there, keeps step 0 from counting as an
    // entry. That tooth is counted once, when the circle comes round to its leading edge.
    bool wasInside = gear.contains (centre.getPointOnCircumference (0.87f * size, -0.01f));
    // Half-degree steps give 90 samples per tooth and gap, and each change from outside to inside
    // counts one tooth.
    for (int step = 0; step < 720; ++step)
    {
        const auto inside = gear.contains (centre.getPointOnCircumference (0.87f * size, (float) step * juce::MathConstants<float>::twoPi / 720.0f));
        teeth += (inside && ! wasInside) ? 1 : 0;
        wasInside = inside;
    }
    EXPECT_EQ (teeth, 8);
    EXPECT_LE (gear.getBounds().getWidth(), 2.0f * size + 0.01f);
}

} // namespace
} // namespace zarvo
