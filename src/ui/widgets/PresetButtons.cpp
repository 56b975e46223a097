/*
 * Draws the preset buttons: a save disk, an icon button whose kind picks the picture, and a wider
 * button with text or an arrow. The first two paint on a 31 by 31 grid stretched over their
 * bounds, while the third works in its own pixels and can hold two child icons. Each fills a
 * button face first, unless its plain or text-only flag is set; then the glyph or text itself
 * carries the accent colour.
 */
#include "ui/widgets/IconButtons.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

namespace
{
// The save and file glyphs are drawn on a 31 by 31 grid stretched over the button.
constexpr float designSize = 31.0f;

// The axes scale separately, so a 62 by 31 button doubles widths and keeps heights. The transform
// stays on the graphics context, so callers save the state first and have it restored when they
// return.
void scaleToDesignGrid (juce::Graphics& graphics, const juce::Component& button)
{
    graphics.addTransform (juce::AffineTransform::scale ((float) button.getWidth() / designSize,
                                                         (float) button.getHeight() / designSize));
}

juce::String presetFileButtonName (int kind)
{
    // Kinds 0 and 1, the two tray pictures, share the default name.
    switch (kind)
    {
        case 2: return "Favourite";
        case 3: return "Edit preset";
        case 4: return "Delete preset";
        default: return "Preset files";
    }
}

// Pencil and bin come from a 24-unit design, fitted into the middle of the grid.
juce::Path fitSmallGlyph (juce::Path glyph)
{
    // The whole 24-unit square is mapped, not the path's own bounds, so a glyph keeps its place in
    // the design. The scale is 21 / 24 = 0.875, which takes the middle, 12, to 10.5 + 5 = 15.5,
    // the middle of the grid. Callers stroke after fitting, so the line width is not shrunk with
    // the shape.
    glyph.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit ({ 0.0f, 0.0f, 24.0f, 24.0f }, { 5.0f, 5.0f, 21.0f, 21.0f }));
    return glyph;
}
} // namespace

//==============================================================================
MinimalSaveButton::MinimalSaveButton (juce::Colour accent) : juce::Button ({}), accentColour (accent) {}

void MinimalSaveButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    juce::Graphics::ScopedSaveState saved (graphics);
    scaleToDesignGrid (graphics, *this);
    PixelAwareGraphics g (graphics, *this);

    if (plain)
    {
        // There is no face to show the hover in this mode, so the glyph brightens instead.
        g.setColour (isHighlighted ? accentColour.brighter (0.2f) : accentColour);
    }
    else
    {
        g.fillButtonFace ({ 0.0f, 0.0f, designSize, designSize }, accentColour, false, isHighlighted, isDown);
        g.setColour (getSynthPalette().buttonFace);
    }

    juce::Path disk;
    // The body runs from 3 to 28, which leaves a margin of 3 on each side of the grid. Both inner
    // rectangles are centred on 15.5.
    disk.addRoundedRectangle (3.0f, 3.0f, 25.0f, 25.0f, 2.0f);
    disk.addRectangle (8.0f, 3.0f, 15.0f, 7.0f);
    disk.addRectangle (8.5f, 17.5f, 14.0f, 9.5f);
    g.strokePath (disk, roundedStroke (1.6f));
}

//==============================================================================
PresetFileIconButton::PresetFileIconButton (int fileKind, juce::Colour accent)
    : juce::Button (presetFileButtonName (fileKind)), accentColour (accent), kind (fileKind)
{
}

void PresetFileIconButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    juce::Graphics::ScopedSaveState saved (graphics);
    scaleToDesignGrid (graphics, *this);
    PixelAwareGraphics g (graphics, *this);

    // isEnabled() is false inside a disabled parent too.
    const auto enabled = isEnabled();
    const auto colour = enabled ? accentColour : getGreyPalette()[1];

    if (plain)
    {
        // A disabled button does not brighten under the mouse.
        g.setColour (isHighlighted && enabled ? colour.brighter (0.2f) : colour);
    }
    else
    {
        g.fillButtonFace ({ 0.0f, 0.0f, designSize, designSize }, colour, on, isHighlighted, isDown);
        g.setColour (getSynthPalette().buttonFace);
    }

    const auto stroke = roundedStroke (1.6f);
    switch (kind)
    {
        case 2:
        {
            juce::Path star;
            // The inner radius is 0.45 of the outer one. The state shows in the star itself,
            // filled when on and outlined when off, so it can be read in plain mode too.
            star.addStar ({ 15.5f, 15.5f }, 5, 5.022f, 11.16f);
            if (on)
                g.fillPath (star);
            else
                g.strokePath (star, stroke);
            break;
        }
        case 3:
        {
            auto pencil = makePolyline ({ { 3.0f, 16.0f }, { 16.0f, 3.0f }, { 21.0f, 8.0f }, { 8.0f, 21.0f }, { 3.0f, 21.0f } },
                                        true);
            // This line runs parallel to the pencil's upper right edge, 3 units in, and marks off
            // its end.
            pencil.addPath (makePolyline ({ { 13.0f, 6.0f }, { 18.0f, 11.0f } }));
            g.strokePath (fitSmallGlyph (pencil), stroke);
            break;
        }
        case 4:
        {
            juce::Path bin;
            bin.addRectangle (6.0f, 7.0f, 12.0f, 14.0f);
            bin.addPath (makePolyline ({ { 4.0f, 5.0f }, { 20.0f, 5.0f } }));
            bin.addPath (makePolyline ({ { 9.0f, 5.0f }, { 9.0f, 2.0f }, { 15.0f, 2.0f }, { 15.0f, 5.0f } }));
            bin.addPath (makePolyline ({ { 10.0f, 10.0f }, { 10.0f, 18.0f } }));
            bin.addPath (makePolyline ({ { 14.0f, 10.0f }, { 14.0f, 18.0f } }));
            g.strokePath (fitSmallGlyph (bin), stroke);
            break;
        }
        case 0:
        case 1:
        {
            auto tray = makePolyline ({ { 5.0f, 15.5f }, { 5.0f, 26.0f }, { 26.0f, 26.0f }, { 26.0f, 15.5f } });
            // Both kinds share the tray and the shaft; the arrow head sits at the top for kind 0
            // and at the bottom for kind 1.
            if (kind == 0)
            {
                tray.addPath (makePolyline ({ { 15.5f, 23.0f }, { 15.5f, 5.0f } }));
                tray.addPath (makePolyline ({ { 11.5f, 9.0f }, { 15.5f, 5.0f }, { 19.5f, 9.0f } }));
            }
            else
            {
                tray.addPath (makePolyline ({ { 15.5f, 5.0f }, { 15.5f, 23.0f } }));
                tray.addPath (makePolyline ({ { 11.5f, 19.0f }, { 15.5f, 23.0f }, { 19.5f, 19.0f } }));
            }
            g.strokePath (tray, stroke);
            break;
        }
        default:
            break;
    }
}

//==============================================================================
PresetActionButton::PresetActionButton (const juce::String& buttonText, juce::Colour accent)
    : juce::Button ({}), accentColour (accent)
{
    setButtonText (buttonText);
}

int PresetActionButton::getNumIcons() const noexcept
{
    return (firstIcon != nullptr ? 1 : 0) + (secondIcon != nullptr ? 1 : 0);
}

void PresetActionButton::setIcons (std::unique_ptr<juce::Component> first, std::unique_ptr<juce::Component> second)
{
    // The button owns its icons. Assigning destroys the previous ones, and a JUCE component leaves
    // its parent when destroyed, so no removal is needed. A null argument empties that slot.
    firstIcon = std::move (first);
    secondIcon = std::move (second);
    for (auto* icon : { firstIcon.get(), secondIcon.get() })
        if (icon != nullptr)
            addAndMakeVisible (icon);

    // JUCE calls resized() when the size changes, which new icons do not cause, so they are placed
    // here.
    resized();
    repaint();
}

juce::Rectangle<float> PresetActionButton::getTextArea() const
{
    const auto height = (float) getHeight();
    return { textInset, 0.0f, juce::jmax ((float) getWidth() - (float) getNumIcons() * height, 0.0f), height };
}

void PresetActionButton::resized()
{
    const auto width = getWidth(), height = getHeight();
    const auto side = juce::jmin (width, height);
    // Each icon sits in a square at the right end, the second one left of the first.
    const auto iconBounds = [side, height] (int squareRight)
    { return juce::Rectangle<int> (squareRight - side + 5, 5, juce::jmax (side - 10, 0), juce::jmax (height - 10, 0)); };

    if (firstIcon != nullptr)
        firstIcon->setBounds (iconBounds (width));
    if (secondIcon != nullptr)
        secondIcon->setBounds (iconBounds (firstIcon != nullptr ? width - side : width));
}

void PresetActionButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    const auto width = (float) getWidth(), height = (float) getHeight();

    if (textOnly)
    {
        // Pressed is tested first, because JUCE reports a pressed button as highlighted too.
        g.setColour (isDown ? accentColour.darker (0.15f) : (isHighlighted ? accentColour.brighter (0.12f) : accentColour));
    }
    else
    {
        g.fillButtonFace (getLocalBounds().toFloat(), accentColour, on, isHighlighted, isDown);
        g.setColour (getSynthPalette().buttonFace);
    }

    // Any direction other than 0 draws an arrow in place of the text.
    if (arrowDirection == 0)
    {
        // A font height of 0 or less stands for half the button's height.
        g.setFont (makeFont (fontHeight > 0.0f ? fontHeight : height / 2.0f, juce::Font::bold));
        g.drawTextWithEllipsis (getButtonText(), getTextArea(), juce::Justification::centred);
        return;
    }

    const auto u = 0.17f * height;
    // The sign of the direction mirrors the arrow: 1 points right, -1 left. At a height of 30, u
    // is 5.1 and v is 3.06, so the arrow is 10.2 high and about 6.1 wide.
    const auto v = (float) arrowDirection * 0.6f * u;
    const auto cx = width / 2.0f, cy = height / 2.0f;
    g.strokePath (makePolyline ({ { cx - v, cy - u }, { cx + v, cy }, { cx - v, cy + u } }),
                  roundedStroke (juce::jmax (0.09f * height, 1.6f)));
}

} // namespace zarvo
