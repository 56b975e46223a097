/*
 * Draws labels, tooltips and alert boxes in the editor's style and supplies the fonts and colours
 * for its buttons, combo boxes and menus. The accent colours are first written into the
 * look-and-feel's colour table; the tooltip painting and the caption helper later read their
 * colours back from it. Tooltips are sized in one call and painted in another, and both rely on
 * the same text layout and scale. Alerts derive the icon and text areas from where their buttons
 * stand, so the buttons must be laid out before painting.
 */
#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include "ui/look/Fonts.h"
#include "ui/look/PixelAwareGraphics.h"

#include <cmath>

namespace zarvo
{

void RoundedTextBoxLookAndFeel::applyAccentColours (const AccentColours& accents)
{
    // Menu and tooltip colours are copies derived from the accent, so a changed accent shows up
    // only after this method runs again.
    const auto shades = makeShadeSet (accents.accent);
    setColour (juce::ScrollBar::thumbColourId, accents.accent);
    setColour (captionColourId, accents.accentDim);
    setColour (juce::PopupMenu::backgroundColourId, getSynthPalette().panelBackground);
    setColour (juce::PopupMenu::textColourId, shades.light);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, shades.dark);
    setColour (juce::PopupMenu::highlightedTextColourId, shades.light.brighter (0.3f));
    setColour (juce::TooltipWindow::backgroundColourId, getSynthPalette().panelBackground);
    setColour (juce::TooltipWindow::textColourId, getSynthPalette().primaryText);
    setColour (juce::TooltipWindow::outlineColourId, shades.dark);
}

juce::Font RoundedTextBoxLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The cap takes over at about 27 pixels: a button 24 high gets 14.4, one 30 high gets 16
    // instead of 18.
    return makeFont (juce::jmin (0.6f * (float) buttonHeight, 16.0f));
}

juce::Font RoundedTextBoxLookAndFeel::getPopupMenuFont()
{
    return makeFont (17.0f);
}

juce::Font RoundedTextBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The text fills more of the box than on a button: 18 pixels high gives 15.3, and from 19 on
    // the cap of 16 holds.
    return makeFont (juce::jmin (0.85f * (float) box.getHeight(), 16.0f));
}

juce::PopupMenu::Options RoundedTextBoxLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                    juce::Label& label)
{
    // A child of the editor's window rather than a desktop window of its own (hosts that
    // embed the editor handle separate pop-up windows badly).
    return juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label)
        .withParentComponent (box.getTopLevelComponent());
}

namespace
{
// Tooltip measures at a scale of 1.
constexpr float tooltipFontHeight = 13.0f;
constexpr float tooltipMaximumWidth = 400.0f;
constexpr float tooltipPaddingX = 8.0f;
constexpr float tooltipPaddingY = 4.0f;
constexpr float tooltipCorner = 4.0f;
// Where the tip stands from the mouse: right of and below it, or left of and above it in the
// parent's right and lower halves.
constexpr float tooltipOffsetRight = 24.0f;
constexpr float tooltipOffsetLeft = 12.0f;
constexpr float tooltipOffsetY = 6.0f;
} // namespace

void RoundedTextBoxLookAndFeel::setTooltipScale (float scale) noexcept
{
    // Change the scale before a tip is measured, not between measuring and painting: bounds,
    // padding and font all depend on it.
    tooltipScale = juce::jlimit (0.5f, 4.0f, scale);
}

// Shared by getTooltipBounds and drawTooltip so that lines break at the same places in both;
// separate layouts could overflow the measured box.
juce::TextLayout RoundedTextBoxLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, makeFont (tooltipFontHeight * tooltipScale, juce::Font::bold), colour);

    juce::TextLayout layout;
    // The wrapping width grows with the font, so a tip keeps roughly the same line breaks at each
    // scale: 400 pixels at 1, 600 at 1.5.
    layout.createLayoutWithBalancedLineLengths (string, tooltipMaximumWidth * tooltipScale);
    return layout;
}

juce::Rectangle<int> RoundedTextBoxLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                 juce::Rectangle<int> parentArea)
{
    // Only the size is needed here, and the colour has no influence on it.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const auto s = tooltipScale;
    // Rounded up so that a fraction of a pixel is not lost from the text: a layout 100.2 wide at
    // scale 1 needs 116.2 and gets 117.
    const auto width = static_cast<int> (std::ceil (layout.getWidth() + 2.0f * tooltipPaddingX * s));
    const auto height = static_cast<int> (std::ceil (layout.getHeight() + 2.0f * tooltipPaddingY * s));

    // With a parent from 0 to 800, a mouse at 500 and a width of 117, the tip starts at 500 - 117
    // - 12 = 371. A mouse exactly on the centre, 400, still counts as the left half and gives 424.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - juce::roundToInt (tooltipOffsetLeft * s)
                                                         : screenPos.x + juce::roundToInt (tooltipOffsetRight * s);
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - height - juce::roundToInt (tooltipOffsetY * s)
                                                         : screenPos.y + juce::roundToInt (tooltipOffsetY * s);
    // Moves a tip that would stick out back inside, and shrinks one that is larger than the
    // parent.
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void RoundedTextBoxLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto s = tooltipScale;
    // The outline grows with the scale but stays at least one pixel thick, so it does not fade at
    // scales below 1.
    const auto line = juce::jmax (1.0f, s);
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, tooltipCorner * s);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // A stroke is centred on its path, so insetting by half its thickness keeps the whole outline
    // inside the window.
    g.drawRoundedRectangle (bounds.reduced (0.5f * line), tooltipCorner * s, line);

    // Takes off the same padding that getTooltipBounds added, which leaves the text the room it
    // was measured for.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, bounds.reduced (tooltipPaddingX * s, tooltipPaddingY * s));
}

juce::Font RoundedTextBoxLookAndFeel::shrinkFontToFit (juce::Font font, const juce::String& text, float width)
{
    // Taken from the height before any shrinking; computed inside the loop, the limit would sink
    // along with the font.
    const auto floorHeight = 0.75f * font.getHeight();

    while (font.getHeight() > floorHeight && measureTextWidth (font, text) > width)
    {
        // The last step lands on the floor exactly. From 16 the heights go 15.04, 14.14, 13.29,
        // 12.49 and then 12 instead of 11.74, so at most five steps are taken. The outer limits
        // match the range JUCE allows for font heights.
        const auto height = juce::jlimit (0.1f, 10000.0f, juce::jmax (0.94f * font.getHeight(), floorHeight));
        if (height >= font.getHeight())
            break; // only at the 0.1 clamp: a font that small can shrink no further

        font.setHeight (height);
    }

    // The text may still be too wide at the floor height; drawLabel leaves the rest to horizontal
    // squeezing.
    return font;
}

void RoundedTextBoxLookAndFeel::drawLabel (juce::Graphics& graphics, juce::Label& label)
{
    PixelAwareGraphics g (graphics, label);
    constexpr float corner = 4.0f;

    // Painted before the editing check, so the box keeps its background while the text editor is
    // open.
    const auto background = label.findColour (juce::Label::backgroundColourId);
    if (background.getAlpha() != 0)
    {
        g.setColour (background);
        g.fillRoundedRectangle (label.getLocalBounds().toFloat(), corner);
    }

    // During editing the label's text editor shows the text. Drawing it here as well would put a
    // second copy behind the editor, so only the outline is added.
    if (label.isBeingEdited())
    {
        const auto outline = label.findColour (juce::Label::outlineColourId);
        if (outline.getAlpha() != 0)
        {
            g.setColour (outline);
            // The half-pixel inset keeps the one-pixel line inside the label: a 100 by 20 label
            // gets a 99 by 19 outline. The lower limit of 0 prevents a negative size when the
            // label has no extent yet.
            g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax ((float) label.getWidth() - 1.0f, 0.0f),
                                      juce::jmax ((float) label.getHeight() - 1.0f, 0.0f) },
                                    corner, 1.0f);
        }
        return;
    }

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto font = label.getFont();

    // A component can set this property on a label to keep its font height constant. Such text is
    // neither shrunk nor squeezed, and what does not fit is cut without an ellipsis.
    if (static_cast<bool> (label.getProperties().getWithDefault ("fixedFontSize", false)))
    {
        g.setFont (font);
        g.drawText (label.getText(), textArea.toFloat(), label.getJustificationType(), false);
        return;
    }

    // Fitting has two stages: the height shrinks first, to 0.75 at the lowest, then drawFittedText
    // squeezes the single line down to the label's own minimum horizontal scale.
    g.setFont (shrinkFontToFit (font, label.getText(), (float) textArea.getWidth()));
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

namespace
{
// What JUCE's alert layout keeps free left of the text for an icon, and where it starts the
// title.
constexpr int alertIconColumn = 80;
constexpr int alertTextTop = 30;
constexpr int alertIconSide = 48;
constexpr int alertIconGap = 8;

// The top of the alert's buttons; the alert's bottom when it has none.
int getAlertButtonsTop (const juce::AlertWindow& alert)
{
    // Starting from the full height makes the minimum below work without any buttons. Hidden
    // buttons are ignored, and the positions are relative to the alert because only its direct
    // children are looked at.
    auto top = alert.getHeight();
    for (auto* child : alert.getChildren())
        if (dynamic_cast<const juce::Button*> (child) != nullptr && child->isVisible())
            top = juce::jmin (top, child->getY());
    return top;
}

void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    // The question mark and this colour are the defaults, so question alerts and any type not
    // tested below share them.
    juce::Path icon;
    juce::juce_wchar character = '?';
    juce::Colour colour { 0xff00b0b9 };

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        character = '!';
        colour = juce::Colour (0xffe8572e);
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        // Rounded before the sign is added, otherwise the corners of the glyph would be rounded
        // too.
        icon = icon.createPathWithRoundedCorners (0.1f * area.getWidth());
    }
    else
    {
        if (type == juce::MessageBoxIconType::InfoIcon)
            character = 'i';
        icon.addEllipse (area);
    }

    // The sign is cut out of the shape, so the alert's background shows through it; the
    // triangle's sign sits low, where the triangle is wide.
    const auto signArea = type == juce::MessageBoxIconType::WarningIcon ? area.withTrimmedTop (0.3f * area.getHeight())
                                                                        : area;
    juce::GlyphArrangement glyphs;
    // The font follows the sign's area, not the icon's: in a 48 pixel icon a circle's sign is
    // about 34.6 high, while the triangle's area loses 14.4 at the top and its sign is about 24.2
    // high.
    glyphs.addFittedText (makeFont (0.72f * signArea.getHeight(), juce::Font::bold), juce::String::charToString (character),
                          signArea.getX(), signArea.getY(), signArea.getWidth(), signArea.getHeight(),
                          juce::Justification::centred, 1);
    // Appends the glyph's outline to the shape already in the path, so one fill handles both.
    glyphs.createPath (icon);
    // With even-odd filling the area covered by both shape and sign stays empty. Non-zero winding
    // could fill it and make the sign disappear.
    icon.setUsingNonZeroWinding (false);

    g.setColour (colour);
    g.fillPath (icon);
}
} // namespace

juce::Rectangle<int> RoundedTextBoxLookAndFeel::getAlertIconArea (const juce::AlertWindow& alert)
{
    if (alert.getAlertType() == juce::MessageBoxIconType::NoIcon)
        return {};

    // The icon shrinks when the buttons sit high. With buttons at 100 it keeps its full 48, at 60
    // it gets 60 - 8 - 30 = 22, and at 38 or less the side is 0, so drawAlertBox skips it.
    const auto side = juce::jmax (0, juce::jmin (alertIconSide, getAlertButtonsTop (alert) - alertIconGap - alertTextTop));
    // Centres the icon in its column, which starts after the one-pixel border: a side of 48 gives
    // x = 17, a side of 22 gives x = 30.
    return { 1 + (alertIconColumn - side) / 2, alertTextTop, side, side };
}

void RoundedTextBoxLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                              juce::TextLayout& textLayout)
{
    // The alert draws its fields' labels after this, with the same graphics: the clip below
    // ends here, or it would hide them ("Category:" of the edit question).
    const juce::Graphics::ScopedSaveState unclipped (g);
    constexpr float corner = 4.0f;
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The stroke is centred on the alert's edge, so its outer half falls outside. The background,
    // inset by one pixel, then meets the inner half that remains visible.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), corner, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), corner);

    const auto icon = getAlertIconArea (alert);
    if (! icon.isEmpty())
        drawAlertIcon (g, alert.getAlertType(), icon.toFloat());

    // The column is reserved by alert type, not by whether the icon found room, so the text keeps
    // its left edge even when the icon has shrunk to nothing.
    const auto textLeft = bounds.getX() + (alert.getAlertType() == juce::MessageBoxIconType::NoIcon ? 0 : alertIconColumn);
    const auto textBottom = getAlertButtonsTop (alert) - alertIconGap;
    const juce::Rectangle<int> textBounds (textLeft, alertTextTop, bounds.getRight() - textLeft,
                                           juce::jmax (0, textBottom - alertTextTop));
    // A message longer than the alert's room ends with the last whole line above the buttons.
    auto shownHeight = 0.0f;
    // The line origin is the baseline, so adding the descent gives the bottom of the line. With 40
    // pixels of room and line bottoms at 18, 36 and 54, the loop stops at the third line and keeps
    // 36.
    for (int i = 0; i < textLayout.getNumLines(); ++i)
    {
        const auto& line = textLayout.getLine (i);
        const auto lineBottom = line.lineOrigin.y + line.descent;
        if (lineBottom > static_cast<float> (textBounds.getHeight()))
            break;
        shownHeight = lineBottom;
    }
    // The layout below is drawn whole; this clip is what hides the lines that did not fit. If not
    // even the first line fits, the height is 0 and no text appears.
    g.reduceClipRegion (textBounds.withHeight (static_cast<int> (std::ceil (shownHeight))));
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textBounds.toFloat());
}

std::unique_ptr<juce::Label> createCaptionLabel (juce::Component& parent, const juce::String& text,
                                                 juce::Colour colour)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (juce::Justification::centredLeft);

    if (colour.getAlpha() == 0)
    {
        // The colour is read once, here, and stored in the label. The accents must therefore be
        // applied before captions are created, and a later change does not recolour existing ones.
        // Asking isColourSpecified first avoids looking up an id that a foreign look-and-feel has
        // not registered.
        auto& lookAndFeel = parent.getLookAndFeel();
        colour = lookAndFeel.isColourSpecified (captionColourId) ? lookAndFeel.findColour (captionColourId)
                                                                 : juce::Colour (0xff9096a1);
    }

    label->setColour (juce::Label::textColourId, colour);
    label->setFont (makeFont (13.0f, juce::Font::bold));
    // The parent does not take ownership. The caller must keep the returned pointer for as long as
    // the caption should show, since destroying the label removes it from the parent.
    parent.addAndMakeVisible (*label);
    return label;
}

void styleSecondaryLabel (juce::Label& label, const juce::String& text)
{
    // Set without notification, so restyling a label does not reach its listeners as an edit.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    // Taken from the fixed palette rather than the look-and-feel, so these labels do not follow
    // the accent as captions do.
    label.setColour (juce::Label::textColourId, getSynthPalette().secondaryText);
    label.setFont (makeFont (13.0f, juce::Font::bold));
}

} // namespace zarvo
