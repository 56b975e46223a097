/*
 * Draws and runs the name field and the title badge of an effect slot card. Mouse events set the
 * hover and press flags and repaint; paint then works out face, font and text area from those
 * flags, the label style and the presence of arrows. Clicks on the name or an arrow run a copy of
 * the matching callback as the last step, because it may delete the control.
 * makeEffectSelectorArrows builds both arrow buttons and lays them out.
 */
#include "ui/rack/EffectSelectorControl.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

namespace
{
// Pressing multiplies each channel, so 200 becomes 169. Hovering shrinks the distance to 255
// instead, so 100 becomes 116 and 255 stays put.
constexpr float pressedFactor = 0.8474576f;
constexpr float hoveredFactor = 0.89285713f;
// The text inset clears an arrow's margin and width, 12 + 16 = 28, by one pixel.
constexpr int arrowMargin = 12, arrowWidth = 16, arrowTextInset = 29;
constexpr float arrowFontHeight = 10.0f;

juce::Colour scaleChannels (juce::Colour c, int (*channel) (juce::uint8))
{
    return juce::Colour (static_cast<juce::uint8> (channel (c.getRed())), static_cast<juce::uint8> (channel (c.getGreen())),
                         static_cast<juce::uint8> (channel (c.getBlue())), c.getAlpha());
}

// Runs a copy: the callback may delete the button that holds it.
void runCopy (const std::function<void()>& callback)
{
    if (auto copy = callback)
        copy();
}
} // namespace

//==============================================================================
EffectSelectorControl::EffectSelectorControl (const juce::String& shownText, juce::Colour faceColour)
    : text (shownText), colour (faceColour)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void EffectSelectorControl::setPresetName (const juce::String& name)
{
    text = name;
    repaint();
}

void EffectSelectorControl::matchLabelStyle (const juce::Label& label)
{
    labelStyle = true;
    labelFont = label.getFont();
    labelTextColour = label.findColour (juce::Label::textColourId);
    labelBorder = label.getBorderSize();
}

juce::Colour EffectSelectorControl::getFaceColour() const
{
    const auto face = useOwnColour ? colour : getGreyPalette()[2];
    // Pressed is tested first, because a held control is normally hovered as well.
    if (pressed)
        return scaleChannels (face, [] (juce::uint8 c) { return static_cast<int> ((float) c * pressedFactor); });
    if (hovered)
        return scaleChannels (face, [] (juce::uint8 c) { return static_cast<int> (255.0f - (float) (255 - c) * hoveredFactor); });
    return face;
}

juce::Font EffectSelectorControl::getTextFont() const
{
    // Arrows win over the label style here and in getTextArea, while paint still takes the label's
    // colour and leaves out the face.
    if (hasArrows())
        return makeFont (arrowFontHeight, juce::Font::bold);
    if (labelStyle)
        return labelFont;
    return makeFont (0.66f * (float) getHeight(), juce::Font::bold);
}

juce::Rectangle<int> EffectSelectorControl::getTextArea() const
{
    if (hasArrows())
        return { arrowTextInset, 0, juce::jmax (0, getWidth() - 2 * arrowTextInset), getHeight() };
    if (labelStyle)
        return labelBorder.subtractedFrom (getLocalBounds());
    return getLocalBounds();
}

void EffectSelectorControl::paint (juce::Graphics& g)
{
    if (! labelStyle)
    {
        g.setColour (getFaceColour());
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.3f * (float) getHeight());
    }

    g.setColour (labelStyle ? labelTextColour : getSynthPalette().buttonFace);
    g.setFont (getTextFont());
    g.drawFittedText (text, getTextArea(), juce::Justification::centred, 1, 0.45f);
}

void EffectSelectorControl::resized()
{
    if (! hasArrows())
        return;

    // At width 200 the arrows start at 12 and 172. When space runs short the previous arrow is
    // served first: width 50 leaves 26 pixels, split into 16 and 10. The jmax and jmin calls keep
    // the widths from going negative.
    const auto inner = juce::jmax (0, getWidth() - 2 * arrowMargin);
    const auto previousWidth = juce::jmin (arrowWidth, inner);
    const auto nextWidth = juce::jmin (arrowWidth, inner - previousWidth);
    previousButton->setBounds (arrowMargin, 0, previousWidth, getHeight());
    nextButton->setBounds (arrowMargin + inner - nextWidth, 0, nextWidth, getHeight());
}

void EffectSelectorControl::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void EffectSelectorControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void EffectSelectorControl::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void EffectSelectorControl::mouseUp (const juce::MouseEvent&)
{
    // State and repaint are settled before the callback, since the control may no longer exist
    // once it returns.
    pressed = false;
    repaint();
    runCopy (onNameClicked);
}

//==============================================================================
void makeEffectSelectorArrows (EffectSelectorControl& selector)
{
    // The next arrow goes first, as when the selector dies.
    selector.nextButton.reset();
    selector.previousButton.reset();

    const auto makeArrow = [&selector] (const juce::String& glyph, int direction, const juce::String& tooltip,
                                        std::function<void()> EffectSelectorControl::*callback)
    {
        auto arrow = std::make_unique<PresetActionButton> (glyph, selector.colour);
        arrow->arrowDirection = direction;
        arrow->textOnly = true;
        arrow->setTooltip (tooltip);
        // The callback member is looked up at click time, so the owner can assign or replace it
        // after the arrows are made.
        arrow->onClick = [&selector, callback] { runCopy (selector.*callback); };
        selector.addAndMakeVisible (*arrow);
        return arrow;
    };

    selector.previousButton = makeArrow ("<", -1, "Previous effect preset", &EffectSelectorControl::onPreviousClicked);
    selector.nextButton = makeArrow (">", 1, "Next effect preset", &EffectSelectorControl::onNextClicked);
    // Adding children does not change the selector's size, so the layout has to be run by hand.
    selector.resized();
}

//==============================================================================
EffectSelectorCard::EffectSelectorCard (const juce::String& title, juce::Colour textColour)
    : text (title), colour (textColour)
{
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> EffectSelectorCard::getTextArea() const
{
    // Keeps 22 pixels free on each side: a badge 120 wide gives its title 76.
    return { 22, 0, juce::jmax (0, getWidth() - 44), juce::jmin (18, getHeight()) };
}

void EffectSelectorCard::paint (juce::Graphics& g)
{
    g.setColour (getSynthPalette().insetBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    g.setColour (colour);
    g.setFont (makeFont (12.0f, juce::Font::bold));
    g.drawFittedText (text, getTextArea(), juce::Justification::centred, 1, 0.65f);
}

} // namespace zarvo
