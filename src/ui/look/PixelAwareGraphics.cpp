/*
 * Forwards drawing calls to a JUCE graphics context and builds badges and button faces from those
 * same calls. Colour, gradient and font are state of the wrapped context, so they stay set after a
 * call and affect whatever is drawn there next. The context is held by reference and must outlive
 * the wrapper.
 */
#include "ui/look/PixelAwareGraphics.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

PixelAwareGraphics::PixelAwareGraphics (juce::Graphics& graphics, const juce::Component&) noexcept
    : context (graphics)
{
}

void PixelAwareGraphics::setColour (juce::Colour colour) { context.setColour (colour); }
void PixelAwareGraphics::setFont (const juce::Font& font) { context.setFont (font); }
void PixelAwareGraphics::setGradientFill (const juce::ColourGradient& gradient) { context.setGradientFill (gradient); }

void PixelAwareGraphics::fillPath (const juce::Path& path)
{
    // Nothing can appear with an empty clip or an empty path, so the fill is skipped early.
    if (! context.isClipEmpty() && ! path.isEmpty())
        context.fillPath (path);
}

void PixelAwareGraphics::strokePath (const juce::Path& path, const juce::PathStrokeType& stroke)
{
    context.strokePath (path, stroke);
}

void PixelAwareGraphics::fillRoundedRectangle (juce::Rectangle<float> area, float cornerSize)
{
    context.fillRoundedRectangle (area, cornerSize);
}

void PixelAwareGraphics::drawRoundedRectangle (juce::Rectangle<float> area, float cornerSize, float lineThickness)
{
    context.drawRoundedRectangle (area, cornerSize, lineThickness);
}

void PixelAwareGraphics::fillEllipse (juce::Rectangle<float> area) { context.fillEllipse (area); }

void PixelAwareGraphics::drawEllipse (juce::Rectangle<float> area, float lineThickness)
{
    context.drawEllipse (area, lineThickness);
}

void PixelAwareGraphics::drawText (const juce::String& text, juce::Rectangle<float> area,
                                   juce::Justification justification, bool useEllipsis)
{
    context.drawText (text, area, justification, useEllipsis);
}

void PixelAwareGraphics::drawTextWithEllipsis (const juce::String& text, juce::Rectangle<float> area,
                                               juce::Justification justification)
{
    drawText (text, area, justification, true);
}

void PixelAwareGraphics::drawFittedText (const juce::String& text, juce::Rectangle<int> area,
                                         juce::Justification justification, int maximumLines,
                                         float minimumHorizontalScale)
{
    context.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
}

void PixelAwareGraphics::drawBadge (juce::Rectangle<float> area, juce::Colour colour, const juce::String& text,
                                    bool lit)
{
    // Fill first, text second: both use the context's one current colour, so it is switched in
    // between and is still the button-face colour on return.
    setColour (lit ? colour : getGreyPalette()[2]);
    fillRoundedRectangle (area, 0.3f * area.getHeight());

    setColour (getSynthPalette().buttonFace);
    // Three-letter sources get the larger face; longer texts ("C120") a smaller one.
    const auto heightFactor = text.length() < 4 ? 0.76f : 0.66f;
    // A badge 20 high gets a 15.2 font for "LFO" and 13.2 for "C120". Text that is still too wide
    // is then squeezed horizontally, down to 0.45 of its width.
    setFont (makeFont (area.getHeight() * heightFactor, juce::Font::bold));
    drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1, 0.45f);
}

void PixelAwareGraphics::fillButtonFace (juce::Rectangle<float> area, juce::Colour colour, bool isOn,
                                         bool isHighlighted, bool isDown)
{
    // A degenerate gradient (top == bottom) has no direction to shade along.
    if (area.isEmpty())
        return;

    const auto shades = makeShadeSet (colour);
    // On and pressed take precedence over hover, so a lit button looks the same with the mouse
    // over it.
    const auto face = (isOn || isDown) ? shades.base : (isHighlighted ? shades.dark : shades.darker);

    // Shades from slightly lighter at the top to slightly darker at the bottom. The gradient stays
    // the current fill afterwards, so set a colour before drawing a glyph on the face.
    setGradientFill (juce::ColourGradient (face.brighter (0.06f), area.getCentreX(), area.getY(),
                                           face.darker (0.06f), area.getCentreX(), area.getBottom(), false));
    fillRoundedRectangle (area, 0.25f * area.getHeight());
}

} // namespace zarvo
