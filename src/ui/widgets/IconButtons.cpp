/*
 * Paints small icon buttons whose look is worked out afresh in paintButton from the component's
 * size, the public flags and the hover and press states. Each paintButton draws through a
 * PixelAwareGraphics and lays down any disc or face first, since the glyph goes on top. Where
 * fillIconDisc is used, no colour is set afterwards, so the glyph takes whatever colour that call
 * leaves in the context. The dice splits its layout into helpers that paintButton and
 * getPipCentres share, so their proportions have to agree.
 */
#include "ui/widgets/IconButtons.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

//==============================================================================
MinimalCloseButton::MinimalCloseButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalCloseButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool)
{
    PixelAwareGraphics g (graphics, *this);
    juce::Path cross;

    if (discStyle)
    {
        const auto disc = fillIconDisc (g, getLocalBounds(), accentColour, isHighlighted);
        // The inset is taken from each side, so a disc 10 wide loses 3 left and right and the
        // cross spans the middle 4.
        const auto box = disc.reduced (0.3f * disc.getWidth());
        cross.addPath (makePolyline ({ box.getTopLeft(), box.getBottomRight() }));
        cross.addPath (makePolyline ({ box.getTopRight(), box.getBottomLeft() }));
        g.strokePath (cross, roundedStroke (1.8f));
        return;
    }

    // Keeps a margin of 4 at both ends: a width of 20 puts the right end at 16. Below a width of 8
    // the clamp holds it at 4, so the strokes shrink to a point instead of turning inside out.
    const auto right = 4.0f + (float) juce::jmax (getWidth() - 8, 0);
    const auto bottom = 4.0f + (float) juce::jmax (getHeight() - 8, 0);
    cross.addPath (makePolyline ({ { 4.0f, 4.0f }, { right, bottom } }));
    cross.addPath (makePolyline ({ { right, 4.0f }, { 4.0f, bottom } }));
    g.setColour (accentColour);
    g.strokePath (cross, roundedStroke (2.5f));
}

//==============================================================================
MinimalPowerButton::MinimalPowerButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalPowerButton::setIconImage (const juce::Image& image)
{
    // juce::Image is a reference-counted handle, so this shares the caller's pixels instead of
    // copying them.
    iconImage = image;
    repaint();
}

bool MinimalPowerButton::isShownOn() const
{
    // A toggling button shows its toggle state and ignores showsOn, which counts only while the
    // owner keeps the state itself.
    return getClickingTogglesState() ? getToggleState() : showsOn;
}

void MinimalPowerButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto on = isShownOn();
    const auto width = (float) getWidth(), height = (float) getHeight();

    if (iconImage.isValid())
    {
        // Off is tested first, so an off button stays at 0.28 even while hovered or pressed.
        const auto opacity = ! on ? 0.28f : (isDown ? 0.78f : (isHighlighted ? 1.0f : 0.92f));
        // The clip and opacity are set on the caller's context, so they must be undone on return
        // or they would affect whatever is painted with it next.
        juce::Graphics::ScopedSaveState saved (graphics);
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, width, height, 0.2f * width);
        graphics.reduceClipRegion (clip);
        graphics.setOpacity (opacity);
        graphics.drawImageWithin (iconImage, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
        return;
    }

    const auto innerWidth = juce::jmax (width - 6.0f, 0.0f);
    const auto innerHeight = juce::jmax (height - 6.0f, 0.0f);
    const juce::Point<float> centre (3.0f + innerWidth / 2.0f, 3.0f + innerHeight / 2.0f);
    // The radius follows the width alone, so the ring stays within the margins only while the
    // button is at least as tall as it is wide.
    const auto radius = innerWidth / 2.0f;

    // The ring leaves its top open for the stem.
    juce::Path ring;
    // JUCE measures these angles in radians clockwise from the top: the arc runs from 35 to 325
    // degrees, which leaves a 70 degree gap centred on the stem.
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.6108652f, 5.6723199f, true);
    g.setColour (on ? accentColour : getGreyPalette()[1]);
    g.strokePath (ring, roundedStroke (2.2f));
    g.strokePath (makePolyline ({ centre, { centre.x, 3.0f } }), roundedStroke (2.2f));
}

//==============================================================================
MinimalDiceButton::MinimalDiceButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalDiceButton::setFace (int newFace)
{
    // getPipCentres relies on this range: a face of 0 would pass none of its tests and show no
    // pips.
    face = juce::jlimit (1, 6, newFace);
    repaint();
}

juce::Rectangle<float> MinimalDiceButton::getFaceArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    if (! stacked)
        return bounds;

    // Two gaps are left free above and to the right for the outlines of the dice behind. At 40 by
    // 40 the gap is 4.4, so the face starts at y 8.8 and is 31.2 square. paintButton repeats this
    // formula for the outlines, so change both together.
    const auto gap = juce::jmax (0.11f * bounds.getWidth(), 2.0f);
    return { 0.0f, 2.0f * gap, juce::jmax (bounds.getWidth() - 2.0f * gap, 0.0f),
             juce::jmax (bounds.getHeight() - 2.0f * gap, 0.0f) };
}

// The 0.3 of the height cut off here equals the wave band in paintButton; if they differ, pips and
// wave can overlap.
juce::Rectangle<float> MinimalDiceButton::getPipArea() const
{
    // The plain dice keeps its lower part for the wave line.
    return stacked ? getFaceArea() : getFaceArea().withTrimmedBottom (0.3f * (float) getHeight());
}

std::vector<juce::Point<float>> MinimalDiceButton::getPipCentres() const
{
    const auto area = getPipArea();
    // Takes fractions of the pip area, so the pattern stretches with it: column 0.28 of an area 20
    // wide lies 5.6 from its left edge.
    const auto at = [area] (float column, float row)
    { return juce::Point<float> (area.getX() + column * area.getWidth(), area.getY() + row * area.getHeight()); };

    constexpr float low = 0.28f, mid = 0.5f, high = 0.72f;
    std::vector<juce::Point<float>> pips;
    // The pips build up in layers: odd faces get the centre, faces above 1 one diagonal, faces
    // above 3 the other, and 6 the middle pair. Face 5 is thus 1 + 2 + 2, and face 6 is 2 + 2 + 2.
    if (face % 2 == 1)
        pips.push_back (at (mid, mid));
    if (face > 1)
        pips.insert (pips.end(), { at (low, low), at (high, high) });
    if (face > 3)
        pips.insert (pips.end(), { at (high, low), at (low, high) });
    if (face == 6)
        pips.insert (pips.end(), { at (low, mid), at (high, mid) });
    return pips;
}

void MinimalDiceButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto faceArea = getFaceArea();
    const auto width = (float) getWidth(), height = (float) getHeight();

    if (stacked)
    {
        const auto gap = juce::jmax (0.11f * width, 2.0f);
        // One unit smaller and shifted by half a unit, so that the 1.0 stroke, centred on its
        // edge, stays inside the face-sized square.
        const auto outlineWidth = faceArea.getWidth() - 1.0f, outlineHeight = faceArea.getHeight() - 1.0f;
        g.setColour (accentColour.withAlpha (isHighlighted ? 0.85f : 0.6f));
        // The rearmost die, two gaps to the right, comes first. Both precede the face, whose fill
        // then covers the parts that lie behind it.
        for (const auto offset : { juce::Point<float> (2.0f * gap + 0.5f, 0.5f), juce::Point<float> (gap + 0.5f, gap + 0.5f) })
            g.drawRoundedRectangle ({ offset.x, offset.y, outlineWidth, outlineHeight }, 0.2f * faceArea.getHeight(), 1.0f);
    }

    g.fillButtonFace (faceArea, accentColour, false, isHighlighted, isDown);
    // Serves both the wave and the pips below.
    g.setColour (getSynthPalette().buttonFace);

    if (! stacked)
    {
        // One sine period in 16 segments across 0.18 to 0.82 of the width. The sine is subtracted
        // because y grows downward, so the wave rises first. At a height of 20 the band is 6 tall,
        // the midline lies at 16.1 and the swing is 1.68 each way.
        const auto s = 0.3f * height;
        juce::Path wave;
        for (int i = 0; i <= 16; ++i)
        {
            const juce::Point<float> point (0.18f * width + ((float) i / 16.0f) * 0.64f * width,
                                            (height - s) + 0.35f * s
                                                - std::sin (juce::MathConstants<float>::twoPi * (float) i / 16.0f) * 0.28f * s);
            if (i == 0)
                wave.startNewSubPath (point);
            else
                wave.lineTo (point);
        }
        g.strokePath (wave, roundedStroke (1.3f));
    }

    // Fixed, so pips keep their size while their spacing follows the button.
    constexpr float pipDiameter = 2.7f;
    for (const auto& centre : getPipCentres())
        g.fillEllipse (juce::Rectangle<float> (pipDiameter, pipDiameter).withCentre (centre));
}

//==============================================================================
MinimalAddButton::MinimalAddButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalAddButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto bounds = getLocalBounds().toFloat();
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    float halfLength = 7.0f, thickness = 2.5f;

    // The disc wins when both style flags are set.
    if (discStyle)
    {
        fillIconDisc (g, getLocalBounds(), accentColour, isHighlighted);
        // Proportions are given for a side of 14, the size placeCornerButton assigns: there the
        // arm is 3 and the stroke 1.8, and at 28 both double.
        halfLength = 3.0f * side / 14.0f;
        thickness = 1.8f * side / 14.0f;
    }
    else if (faceStyle)
    {
        g.fillButtonFace (bounds, accentColour, false, isHighlighted, isDown);
        g.setColour (getSynthPalette().buttonFace);
        // Only the arm shortens; the stroke stays at 2.5.
        halfLength = 4.0f;
    }
    else
    {
        g.setColour (accentColour);
    }

    const auto centre = bounds.getCentre();
    juce::Path plus;
    plus.addPath (makePolyline ({ { centre.x - halfLength, centre.y }, { centre.x + halfLength, centre.y } }));
    plus.addPath (makePolyline ({ { centre.x, centre.y - halfLength }, { centre.x, centre.y + halfLength } }));
    g.strokePath (plus, roundedStroke (thickness));
}

//==============================================================================
CardInfoButton::CardInfoButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void CardInfoButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool)
{
    PixelAwareGraphics g (graphics, *this);
    const auto disc = fillIconDisc (g, getLocalBounds(), accentColour, isHighlighted);
    // The letter is sized from the disc actually drawn, not from the button bounds: a disc 14 tall
    // gives a height of 9.8.
    g.setFont (makeFont (0.7f * disc.getHeight(), juce::Font::bold));
    g.drawText ("i", disc, juce::Justification::centred, false);
}

//==============================================================================
MasterLimiterButton::MasterLimiterButton (juce::Colour accent) : juce::Button ({}), accentColour (accent)
{
    // Lets a click flip the toggle state, from which paintButton picks accent or grey.
    setClickingTogglesState (true);
}

void MasterLimiterButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    auto colour = getToggleState() ? accentColour : getGreyPalette()[3];
    // Press is tested before hover because a pressed button usually counts as hovered too and
    // would otherwise get the weaker lift.
    if (isDown)
        colour = colour.brighter (0.18f);
    else if (isHighlighted)
        colour = colour.brighter (0.1f);

    g.setColour (colour);
    g.setFont (makeFont (9.0f, juce::Font::bold));
    g.drawTextWithEllipsis ("LIM", getLocalBounds().toFloat(), juce::Justification::centred);
}

//==============================================================================
MinimalSettingsButton::MinimalSettingsButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalSettingsButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto bounds = getLocalBounds().toFloat();
    g.fillButtonFace (bounds, accentColour, active, isHighlighted, isDown);

    // The inset comes from the width on both axes: a 50 by 50 button loses 11 per side, leaving a
    // box of 28 and a gear size of 14.
    const auto box = bounds.reduced (0.22f * bounds.getWidth());
    g.setColour (getSynthPalette().buttonFace);
    g.fillPath (makeGearIconPath (box.getCentre(), 0.5f * juce::jmin (box.getWidth(), box.getHeight())));
}

//==============================================================================
MinimalMenuButton::MinimalMenuButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalMenuButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool)
{
    PixelAwareGraphics g (graphics, *this);
    const auto right = 4.0f + (float) juce::jmax (getWidth() - 8, 0);
    const auto innerHeight = (float) juce::jmax (getHeight() - 8, 0);

    juce::Path lines;
    for (int i = 0; i < 3; ++i)
    {
        // The lines sit at 0.2, 0.5 and 0.8 of the inner height: a button 28 tall has 20 inside,
        // which gives y 8, 14 and 20.
        const auto y = 4.0f + (0.2f + 0.3f * (float) i) * innerHeight;
        lines.addPath (makePolyline ({ { 4.0f, y }, { right, y } }));
    }

    g.setColour (isHighlighted ? accentColour : makeShadeSet (accentColour).dark);
    g.strokePath (lines, roundedStroke (2.0f));
}

//==============================================================================
MinimalCaretButton::MinimalCaretButton (bool up, juce::Colour accent)
    : juce::Button ({}), accentColour (accent), pointsUp (up)
{
}

void MinimalCaretButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool)
{
    PixelAwareGraphics g (graphics, *this);
    float d = 4.5f, thickness = 3.0f;

    if (discStyle)
    {
        fillIconDisc (g, getLocalBounds(), accentColour, isHighlighted);
        // Grows with the width up to 20 and then stays at 4; a disc button 14 wide gets 2.8.
        d = juce::jmin (0.2f * (float) getWidth(), 4.0f);
        thickness = 1.8f;
    }
    else
    {
        g.setColour (accentColour);
    }

    const auto cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    // Half the chevron's depth, against d for half its span: 4.5 gives 3, so the plain chevron
    // spans 9 and is 6 deep.
    const auto f = 2.0f * d / 3.0f;
    juce::Path chevron;
    // The first flag set wins, left before right before up, and down is what remains. The
    // constructor's direction therefore shows only while both sideways flags are false.
    if (pointsLeft)
        chevron = makePolyline ({ { cx + f, cy - d }, { cx - f, cy }, { cx + f, cy + d } });
    else if (pointsRight)
        chevron = makePolyline ({ { cx - f, cy - d }, { cx + f, cy }, { cx - f, cy + d } });
    else if (pointsUp)
        chevron = makePolyline ({ { cx - d, cy + f }, { cx, cy - f }, { cx + d, cy + f } });
    else
        chevron = makePolyline ({ { cx - d, cy - f }, { cx, cy + f }, { cx + d, cy - f } });

    g.strokePath (chevron, roundedStroke (thickness));
}

//==============================================================================
void placeCornerButton (juce::Component& component, juce::Rectangle<int> area)
{
    component.setVisible (true);
    // Overhangs the corner by 3 upward and to the right: an area with right edge 100 and top 20
    // puts the button at x 89 to 103 and y 17 to 31. The area must be in the coordinates of the
    // component's parent.
    component.setBounds (area.getRight() - 11, area.getY() - 3, 14, 14);
    // Raises it above its siblings, which could otherwise cover it, without taking keyboard focus.
    component.toFront (false);
}

} // namespace zarvo
