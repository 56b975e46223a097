/*
 * Provides drawing helpers: strokes and paths, an icon disc, card and accent panels, a panel
 * header and a gear icon. The path builders only return shapes, for the caller to stroke or fill,
 * while the others draw at once with palette colours or set component bounds. Nothing is kept
 * between calls, but the drawing helpers leave their last colour set on the graphics.
 */
#include "ui/look/DrawingIdioms.h"

#include "ui/look/Palettes.h"

namespace zarvo
{

juce::PathStrokeType roundedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Path makePolyline (std::initializer_list<juce::Point<float>> points, bool closed)
{
    juce::Path path;
    bool first = true;
    for (const auto& point : points)
    {
        // The first point only starts the sub-path, so an empty list returns an empty path and a
        // single point draws no line.
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }

    if (closed)
        path.closeSubPath();
    return path;
}

juce::Rectangle<float> fillIconDisc (PixelAwareGraphics& graphics, juce::Rectangle<int> bounds, juce::Colour colour,
                                     bool highlighted)
{
    // The disc is fitted to the shorter side with a margin of 1: bounds of 40 by 30 at the origin
    // give a diameter of 28 at x = 6, y = 1.
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto diameter = juce::jmax (side - 2, 0);
    const juce::Rectangle<float> disc ((float) (bounds.getX() + (bounds.getWidth() - side) / 2 + 1),
                                       (float) (bounds.getY() + (bounds.getHeight() - side) / 2 + 1),
                                       (float) diameter, (float) diameter);

    graphics.setColour (highlighted ? colour : colour.darker (0.28f));
    graphics.fillEllipse (disc);
    // Stays set on return, so the caller can draw the icon on the disc straight away.
    graphics.setColour (getSynthPalette().buttonFace);
    return disc;
}

void drawCardPanels (juce::Graphics& graphics, const std::vector<juce::Rectangle<int>>& rectangles,
                     juce::Point<int> offset, juce::Colour colour)
{
    constexpr float corner = 13.0f;
    const auto& palette = getSynthPalette();

    for (const auto& rectangle : rectangles)
    {
        const juce::Rectangle<float> card ((float) (rectangle.getX() + offset.x + 2),
                                           (float) (rectangle.getY() + offset.y),
                                           (float) juce::jmax (rectangle.getWidth() - 4, 0),
                                           (float) juce::jmax (rectangle.getHeight(), 0));
        // A card without area has an empty shadow, body and outline (a stroke would still
        // draw a hairline).
        if (card.isEmpty())
            continue;

        // The cast selects the overload that takes alpha from 0 to 255; 0x75 is 117, about 46
        // percent. The shadow lies 3 pixels lower and is drawn first, so the card covers all but
        // its lower edge.
        graphics.setColour (palette.shadow.withAlpha ((juce::uint8) 0x75));
        graphics.fillRoundedRectangle (card.translated (0.0f, 3.0f), corner);

        graphics.setGradientFill (juce::ColourGradient (colour.brighter (0.09f), card.getTopLeft(),
                                                        colour.darker (0.16f), card.getBottomRight(), false));
        graphics.fillRoundedRectangle (card, corner);

        graphics.setColour (palette.outline.withAlpha ((juce::uint8) 0x40));
        // Half a pixel inwards, so that a 1 pixel stroke centred on the path stays inside the
        // card.
        graphics.drawRoundedRectangle ({ card.getX() + 0.5f, card.getY() + 0.5f,
                                         juce::jmax (card.getWidth() - 1.0f, 0.0f),
                                         juce::jmax (card.getHeight() - 1.0f, 0.0f) },
                                       corner, 1.0f);
    }
}

void drawAccentPanel (juce::Graphics& graphics, juce::Rectangle<int> area, juce::Colour accent)
{
    const auto panel = area.reduced (8).toFloat();
    graphics.setColour (getSynthPalette().panelBackground);
    graphics.fillRoundedRectangle (panel, 8.0f);
    graphics.setColour (makeShadeSet (accent).dark);
    graphics.drawRoundedRectangle (panel, 8.0f, 1.3f);
}

// Places the icon and the title and returns the space below them. An area of 200 by 100 at the
// origin gives an icon 30 wide at x = 18 and a title 124 wide at x = 58, and returns 164 by 40 at
// (18, 46).
juce::Rectangle<int> layoutPanelHeader (juce::Rectangle<int> area, juce::Component& icon, juce::Component& title)
{
    constexpr int sideMargin = 18, topMargin = 14;
    const auto innerWidth = juce::jmax (area.getWidth() - 2 * sideMargin, 0);
    const auto innerHeight = juce::jmax (area.getHeight() - 2 * topMargin, 0);
    const auto headerHeight = juce::jmin (innerHeight, 32);
    const auto left = area.getX() + sideMargin;
    const auto top = area.getY() + topMargin;

    const auto iconWidth = juce::jmin (innerWidth, 30);
    icon.setBounds (left, top, iconWidth, headerHeight);

    const auto rest = innerWidth - iconWidth;
    const auto gap = juce::jmin (rest, 10);
    title.setBounds (left + iconWidth + gap, top, juce::jmin (rest - gap, 160), headerHeight);

    return { left, top + headerHeight, innerWidth, innerHeight - headerHeight };
}

juce::Path makeGearIconPath (juce::Point<float> centre, float size)
{
    const auto outerRadius = size;
    const auto rootRadius = 0.74f * size;
    // Angle 0 points up and angles grow clockwise.
    const auto at = [centre] (float angle, float radius)
    {
        return juce::Point<float> (centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius);
    };

    juce::Path gear;
    constexpr int teeth = 8;
    for (int i = 0; i < teeth; ++i)
    {
        // Each tooth takes four points, up from the root circle to the outer one and down again.
        // Teeth are about 0.785 radians apart and 0.54 wide at the root, which leaves gaps of
        // about 0.245.
        const auto theta = (float) i * juce::MathConstants<float>::twoPi / (float) teeth;
        if (i == 0)
            gear.startNewSubPath (at (theta - 0.27f, rootRadius));
        else
            gear.lineTo (at (theta - 0.27f, rootRadius));

        gear.lineTo (at (theta - 0.17f, outerRadius));
        gear.lineTo (at (theta + 0.17f, outerRadius));
        gear.lineTo (at (theta + 0.27f, rootRadius));
    }
    gear.closeSubPath();

    const auto holeRadius = 0.34f * size;
    gear.addEllipse (centre.x - holeRadius, centre.y - holeRadius, 2.0f * holeRadius, 2.0f * holeRadius);
    // The even-odd rule leaves the ellipse inside the outline empty as a hole; non-zero winding
    // could fill it.
    gear.setUsingNonZeroWinding (false);
    return gear;
}

} // namespace zarvo
