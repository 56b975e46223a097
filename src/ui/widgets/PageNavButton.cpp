/*
 * Draws a page button with a glyph chosen by its page kind and, when enabled, a small pin with a
 * click of its own. The placement selects one of three layouts, and the pin, its hit area and the
 * face are worked out from the current size on each call. Painting lays down the face, then the
 * glyph, then the pin. On release, mouseUp decides whether the page callback or the pin callback
 * runs.
 */
#include "ui/widgets/IconButtons.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

namespace
{
// Page kinds that have a glyph of their own.
enum PageGlyph
{
    // These values are compared with the kind given to the constructor, so renumbering one changes
    // which buttons show its glyph. A kind not listed gets a face without a glyph.
    browseGlyph = 0,
    mainGlyph = 1,
    instrumentGlyph = 2,
    effectsGlyph = 3,
    keyboardGlyph = 4,
    modulationGlyph = 8,
    arpGlyph = 11,
    sequencerGlyph = 12,
    helpGlyph = 14
};
} // namespace

PageNavButton::PageNavButton (int kind, juce::Colour accent) : juce::Button ({}), accentColour (accent), pageKind (kind)
{
}

void PageNavButton::enableChevron()
{
    chevronEnabled = true;
    repaint();
}

void PageNavButton::setChevronExpanded (bool expanded)
{
    if (chevronExpanded == expanded)
        return;

    chevronExpanded = expanded;
    repaint();
}

// Placement 1 puts the pin at the right edge, 2 at the left, and anything else at the top centre.
// A 40 by 26 button with placement 1 has it at x 28, y 8. Each size keeps the 11 to 10 ratio of
// the pin design, because drawPin scales by the width alone.
juce::Rectangle<float> PageNavButton::getChevronArea() const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    switch (chevronPlacement)
    {
        case 1: return { width - 12.0f, height / 2.0f - 5.0f, 11.0f, 10.0f };
        case 2: return { 1.0f, height / 2.0f - 7.0f, 15.4f, 14.0f };
        default: return { width / 2.0f - 5.5f, 1.0f, 11.0f, 10.0f };
    }
}

juce::Rectangle<float> PageNavButton::getChevronHitArea() const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    switch (chevronPlacement)
    {
        // Everything beside the square face counts as the pin: on a 40 by 26 button that is the
        // strip from x 26, 14 wide. A button no wider than it is high gets an empty strip.
        case 1: return { height, 0.0f, juce::jmax (width - height, 0.0f), height };
        case 2: return { 0.0f, 0.0f, juce::jmax (width - height, 0.0f), height };
        // Three pixels more on each side make the small pin easier to hit. On a 26 by 37 button
        // the area reaches down to y 14, so it takes in the top of the face, which starts at y 11.
        default: return getChevronArea().expanded (3.0f);
    }
}

// The face is the whole button without a pin. With one it is a square as high as the button for
// placements 1 and 2, or as wide as the button and flush with its bottom otherwise.
juce::Rectangle<float> PageNavButton::getFaceArea() const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    if (! chevronEnabled)
        return getLocalBounds().toFloat();

    switch (chevronPlacement)
    {
        case 1: return { 0.0f, 0.0f, height, height };
        case 2: return { juce::jmax (width - height, 0.0f), 0.0f, height, height };
        default: return { 0.0f, juce::jmax (height - width, 0.0f), width, width };
    }
}

void PageNavButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto face = getFaceArea();
    // An unlit button has a grey face and is drawn as unselected, even when it is selected.
    g.fillButtonFace (face, lit ? accentColour : getGreyPalette()[1], selected && lit, isHighlighted, isDown);

    const auto& palette = getSynthPalette();
    g.setColour (selected && lit ? palette.buttonFace : palette.controlBackground);
    drawGlyph (g, face.reduced (6.0f));

    if (chevronEnabled)
        drawPin (g);
}

// Positions are fractions of the box, so the glyphs grow with the button, while the stroke widths
// are fixed.
void PageNavButton::drawGlyph (PixelAwareGraphics& g, juce::Rectangle<float> box) const
{
    const auto x0 = box.getX(), y0 = box.getY(), bw = box.getWidth(), bh = box.getHeight();
    const auto cx = box.getCentreX(), cy = box.getCentreY();

    switch (pageKind)
    {
        case browseGlyph:
        {
            // The tab's slant goes 0.18 of the box height both across and down, so it falls at 45
            // degrees and ends on the top edge of the body drawn next.
            g.strokePath (makePolyline ({ { x0, y0 + 0.18f * bh }, { x0, y0 }, { x0 + 0.4f * bw, y0 },
                                          { x0 + 0.4f * bw + 0.18f * bh, y0 + 0.18f * bh } }),
                          roundedStroke (1.6f));
            g.drawRoundedRectangle ({ x0, y0 + 0.18f * bh, bw, 0.82f * bh }, 1.5f, 1.6f);
            break;
        }
        case mainGlyph:
        {
            juce::Path wave;
            wave.startNewSubPath (x0, cy);
            // A quadratic curve gets halfway to its control point, so the crests stay a quarter of
            // the box height away from its top and bottom.
            wave.quadraticTo (x0 + 0.25f * bw, y0, x0 + 0.5f * bw, cy);
            wave.quadraticTo (x0 + 0.75f * bw, y0 + bh, x0 + bw, cy);
            g.strokePath (wave, roundedStroke (2.0f));
            break;
        }
        case instrumentGlyph:
        {
            const float knobHeights[] { 0.35f, 0.75f, 0.5f };
            for (int i = 0; i < 3; ++i)
            {
                const auto x = x0 + ((float) i + 0.5f) * bw / 3.0f;
                g.strokePath (makePolyline ({ { x, y0 }, { x, y0 + bh } }), roundedStroke (1.6f));
                // The heights count up from the bottom, so the middle knob, at 0.75, sits highest.
                g.fillEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ x, y0 + bh - knobHeights[i] * bh }));
            }
            break;
        }
        case effectsGlyph:
        {
            juce::Path star;
            star.addStar ({ cx, cy }, 4, 0.2f * bw, 0.5f * bw);
            g.strokePath (star, roundedStroke (1.6f));
            break;
        }
        case keyboardGlyph:
        {
            juce::Path keys = makePolyline ({ { x0, y0 }, { x0 + bw, y0 } });
            // Each key is 1.5 narrower than its quarter of the box, so neighbouring outlines do
            // not share an edge.
            for (int k = 0; k < 4; ++k)
                keys.addRectangle (x0 + (float) k * 0.25f * bw, y0, 0.25f * bw - 1.5f, bh);
            g.strokePath (keys, roundedStroke (1.4f));
            break;
        }
        case modulationGlyph:
        {
            const auto diameter = 0.16f * bw;
            for (const auto fx : { 0.3f, 0.7f })
                for (const auto fy : { 0.3f, 0.7f })
                    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ x0 + fx * bw, y0 + fy * bh }));
            break;
        }
        case arpGlyph:
        {
            juce::Path steps;
            for (int i = 0; i < 4; ++i)
            {
                // The steps climb from left to right, at 0.2, 0.42, 0.64 and 0.86 of the height
                // above the bottom.
                const auto y = y0 + bh - (0.2f + 0.22f * (float) i) * bh;
                steps.addPath (makePolyline ({ { x0 + (float) i * 0.25f * bw, y }, { x0 + (float) (i + 1) * 0.25f * bw, y } }));
            }
            g.strokePath (steps, roundedStroke (1.8f));
            break;
        }
        case sequencerGlyph:
        {
            juce::Path bars;
            for (int k = 0; k < 4; ++k)
            {
                // Tall and short bars alternate, each centred on the middle line.
                const auto barHeight = (k % 2 == 0 ? 0.55f : 0.3f) * bh;
                bars.addRectangle (x0 + ((float) k + 0.15f) * 0.25f * bw, cy - barHeight / 2.0f, 0.7f * 0.25f * bw, barHeight);
            }
            g.fillPath (bars);
            break;
        }
        case helpGlyph:
        {
            const auto radius = 0.26f * bw;
            const auto arcCentreY = y0 + radius + 1.0f;
            juce::Path hook;
            // JUCE measures arc angles clockwise from the top: this one runs from -99 to 144
            // degrees, from the left over the top to the lower right. The line then leads back to
            // the centre to form the stem.
            hook.addCentredArc (cx, arcCentreY, radius, radius, 0.0f, -1.7278761f, 2.5132742f, true);
            hook.lineTo (cx, arcCentreY + 1.7f * radius);
            g.strokePath (hook, roundedStroke (1.8f));
            g.fillEllipse ({ cx - 1.4f, y0 + bh - 2.8f, 2.8f, 2.8f });
            break;
        }
        default:
            break;
    }
}

void PageNavButton::drawPin (PixelAwareGraphics& g) const
{
    // An 11 by 10 design: a pin head over a needle, turned towards the face and leaning over
    // while the page's extra panel is folded away.
    auto pin = makePolyline ({ { 3.0f, 1.0f }, { 8.0f, 1.0f }, { 7.5f, 4.0f }, { 9.0f, 6.0f }, { 2.0f, 6.0f }, { 3.5f, 4.0f } },
                             true);
    pin.addPath (makePolyline ({ { 5.5f, 6.0f }, { 5.5f, 9.0f } }));

    // Unfolded, the pin is turned by 90, -90 or 0 degrees; folded, by 45, -135 or -45.
    auto degrees = chevronPlacement == 1 ? 90.0f : (chevronPlacement == 2 ? -90.0f : 0.0f);
    if (! chevronExpanded)
        degrees -= 45.0f;

    const auto area = getChevronArea();
    // The turn comes first and goes around the middle of the design; after scaling or moving, that
    // point would lie elsewhere. For placement 2 the scale is 15.4 / 11 = 1.4.
    pin.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), 5.5f, 5.0f)
                            .scaled (area.getWidth() / 11.0f)
                            .translated (area.getX(), area.getY()));
    g.setColour (accentColour);
    g.strokePath (pin, roundedStroke (1.4f));
}

void PageNavButton::mouseUp (const juce::MouseEvent& event)
{
    // The place of the release decides, not that of the press. Without a pin callback the whole
    // button gives page clicks.
    if (! (chevronEnabled && onChevronClick && getChevronHitArea().contains (event.position)))
    {
        juce::Button::mouseUp (event);
        return;
    }

    // The release still ends the press, but reports no page click.
    auto pageClick = std::move (onClick);
    // A moved-from std::function may still hold something, so it is emptied explicitly before the
    // base class looks at it.
    onClick = nullptr;
    // The base class can call button listeners, which may delete this button; after that no member
    // may be touched.
    juce::Component::SafePointer<PageNavButton> self (this);
    juce::Button::mouseUp (event);
    if (self == nullptr)
        return;

    // Put back before the pin callback runs, so an onClick which that callback sets is not
    // overwritten.
    onClick = std::move (pageClick);
    // A copy: the callback may change the page and with it this button's callbacks.
    const auto chevronClick = onChevronClick;
    chevronClick();
}

} // namespace zarvo
