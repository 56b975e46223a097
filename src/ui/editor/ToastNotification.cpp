/*
 * Draws a transient message card, times its life and works out where it sits in a layer. One timer
 * drives both ways out: the constructor starts it with the full life time, a click restarts it at
 * 1 ms, and the tick that comes stops it and runs onDismiss. placeToastCard settles the width
 * first, because the height comes from wrapping the message at that width.
 */
#include "ui/editor/ToastNotification.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/look/PixelAwareGraphics.h"

#include <limits>

namespace zarvo
{
namespace
{
constexpr float cornerRadius = 8.0f;
constexpr float outlineThickness = 1.3f;
constexpr int textInsetX = 21;
constexpr int textInsetY = 15;
constexpr float titleFontHeight = 18.0f;
constexpr float messageFontHeight = 14.0f;
constexpr int titleHeight = 24;
constexpr int titleGap = 6;
constexpr juce::uint8 messageAlpha = 217;
constexpr int layerMargin = 32;
constexpr int maximumCardWidth = 520;
constexpr int minimumCardHeight = 104;
} // namespace

ToastNotification::ToastNotification (const juce::String& titleText, const juce::String& messageText,
                                      juce::Colour cardColour)
    : title (titleText),
      message (messageText),
      colour (cardColour)
{
    setInterceptsMouseClicks (true, false);
    startTimer (lifeTimeMs);
}

void ToastNotification::paint (juce::Graphics& graphics)
{
    PixelAwareGraphics g (graphics, *this);
    const auto shades = makeShadeSet (colour);
    // The 1 pixel inset leaves room for the outline along the card's edge; the jmax calls keep the
    // sizes from going negative before the toast has bounds.
    const auto card = juce::Rectangle<int> (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0))
                          .toFloat();

    g.setColour (getSynthPalette().panelBackground);
    g.fillRoundedRectangle (card, cornerRadius);
    g.setColour (shades.dark);
    g.drawRoundedRectangle (card, cornerRadius, outlineThickness);

    auto textBox = juce::Rectangle<int> (textInsetX, textInsetY, juce::jmax (getWidth() - 2 * textInsetX, 0),
                                         juce::jmax (getHeight() - 2 * textInsetY, 0));
    const auto titleArea = textBox.removeFromTop (juce::jmin (titleHeight, textBox.getHeight()));
    textBox.removeFromTop (juce::jmin (titleGap, textBox.getHeight()));

    g.setColour (shades.light);
    g.setFont (makeFont (titleFontHeight, juce::Font::bold));
    g.drawFittedText (title, titleArea, juce::Justification::centredLeft, 1, 0.0f);

    g.setColour (shades.light.withAlpha (messageAlpha));
    g.setFont (makeFont (messageFontHeight));
    // Three lines are allowed even in a low box: a 104 high card leaves 104 - 30 - 24 - 6 = 44
    // pixels, which would hold only two.
    g.drawFittedText (message, textBox, juce::Justification::topLeft,
                      juce::jmax (3, textBox.getHeight() / lineHeight), 1.0f);
}

void ToastNotification::mouseDown (const juce::MouseEvent&)
{
    startTimer (1);
}

int ToastNotification::getPreferredHeight (int width) const
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (makeFont (messageFontHeight), message, 0.0f, 0.0f, static_cast<float> (width - 2 * textInsetX),
                             juce::Justification::topLeft);

    // Counts lines by their baselines: a glyph more than 1 pixel below the last counted baseline
    // opens a new line. Starting from the lowest float makes the first glyph count as line one.
    auto lines = 0;
    auto baseline = std::numeric_limits<float>::lowest();
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto glyphBaseline = glyphs.getGlyph (i).getBaselineY();
        if (glyphBaseline > baseline + 1.0f)
        {
            ++lines;
            baseline = glyphBaseline;
        }
    }
    // The four extra lines are 68 pixels, enough for both insets (30), the title (24) and its gap
    // (6). An empty message gives (3 + 4) * 17 = 119.
    return (juce::jmax (lines, 3) + 4) * lineHeight;
}

void ToastNotification::timerCallback()
{
    // A JUCE timer repeats until it is stopped, so this comes before the callback that deletes the
    // toast.
    stopTimer();
    // The owner deletes this toast in the callback, and the function with it: the call runs
    // on a copy, and nothing touches the toast afterwards.
    if (auto dismiss = onDismiss)
        dismiss();
}

juce::Rectangle<int> placeToastCard (const ToastNotification& toast, int layerWidth, int layerHeight,
                                     juce::Rectangle<int> keepClear)
{
    const auto width = juce::jmin (layerWidth - layerMargin, maximumCardWidth);
    const auto height = juce::jlimit (minimumCardHeight, juce::jmax (layerHeight - layerMargin, minimumCardHeight),
                                      toast.getPreferredHeight (width));
    const juce::Rectangle<int> centred { (layerWidth - width) / 2, (layerHeight - height) / 2, width, height };
    if (keepClear.isEmpty() || ! centred.intersects (keepClear))
        return centred;

    // Example: a 600 high layer with the area from 300 to 600 has 300 above and 0 below, so a 119
    // high card lands at (300 - 119) / 2 = 90. Equal bands choose the one above.
    const auto above = keepClear.getY(), below = layerHeight - keepClear.getBottom();
    const auto bandTop = above >= below ? 0 : keepClear.getBottom();
    const auto bandHeight = juce::jmax (above, below);
    const auto fitted = juce::jmin (height, bandHeight - layerMargin / 2);
    if (fitted < minimumCardHeight)
        return centred;
    return centred.withHeight (fitted).withY (bandTop + (bandHeight - fitted) / 2);
}

} // namespace zarvo
