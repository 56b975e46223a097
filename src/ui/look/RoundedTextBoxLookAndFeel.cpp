#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include "ui/look/Fonts.h"
#include "ui/look/PixelAwareGraphics.h"

namespace zarvo
{

void RoundedTextBoxLookAndFeel::applyAccentColours (const AccentColours& accents)
{
    const auto shades = makeShadeSet (accents.accent);
    setColour (juce::ScrollBar::thumbColourId, accents.accent);
    setColour (captionColourId, accents.accentDim);
    setColour (juce::PopupMenu::backgroundColourId, getSynthPalette().panelBackground);
    setColour (juce::PopupMenu::textColourId, shades.light);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, shades.dark);
    setColour (juce::PopupMenu::highlightedTextColourId, shades.light.brighter (0.3f));
}

juce::Font RoundedTextBoxLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeFont (juce::jmin (0.6f * (float) buttonHeight, 16.0f));
}

juce::Font RoundedTextBoxLookAndFeel::getPopupMenuFont()
{
    return makeFont (17.0f);
}

juce::Font RoundedTextBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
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

juce::Font RoundedTextBoxLookAndFeel::shrinkFontToFit (juce::Font font, const juce::String& text, float width)
{
    const auto floorHeight = 0.75f * font.getHeight();

    while (font.getHeight() > floorHeight && measureTextWidth (font, text) > width)
    {
        const auto height = juce::jlimit (0.1f, 10000.0f, juce::jmax (0.94f * font.getHeight(), floorHeight));
        if (height >= font.getHeight())
            break; // only at the 0.1 clamp: a font that small can shrink no further

        font.setHeight (height);
    }

    return font;
}

void RoundedTextBoxLookAndFeel::drawLabel (juce::Graphics& graphics, juce::Label& label)
{
    PixelAwareGraphics g (graphics, label);
    constexpr float corner = 4.0f;

    const auto background = label.findColour (juce::Label::backgroundColourId);
    if (background.getAlpha() != 0)
    {
        g.setColour (background);
        g.fillRoundedRectangle (label.getLocalBounds().toFloat(), corner);
    }

    if (label.isBeingEdited())
    {
        const auto outline = label.findColour (juce::Label::outlineColourId);
        if (outline.getAlpha() != 0)
        {
            g.setColour (outline);
            g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax ((float) label.getWidth() - 1.0f, 0.0f),
                                      juce::jmax ((float) label.getHeight() - 1.0f, 0.0f) },
                                    corner, 1.0f);
        }
        return;
    }

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto font = label.getFont();

    if (static_cast<bool> (label.getProperties().getWithDefault ("fixedFontSize", false)))
    {
        g.setFont (font);
        g.drawText (label.getText(), textArea.toFloat(), label.getJustificationType(), false);
        return;
    }

    g.setFont (shrinkFontToFit (font, label.getText(), (float) textArea.getWidth()));
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

std::unique_ptr<juce::Label> createCaptionLabel (juce::Component& parent, const juce::String& text,
                                                 juce::Colour colour)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (juce::Justification::centredLeft);

    if (colour.getAlpha() == 0)
    {
        auto& lookAndFeel = parent.getLookAndFeel();
        colour = lookAndFeel.isColourSpecified (captionColourId) ? lookAndFeel.findColour (captionColourId)
                                                                 : juce::Colour (0xff9096a1);
    }

    label->setColour (juce::Label::textColourId, colour);
    label->setFont (makeFont (13.0f, juce::Font::bold));
    parent.addAndMakeVisible (*label);
    return label;
}

void styleSecondaryLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, getSynthPalette().secondaryText);
    label.setFont (makeFont (13.0f, juce::Font::bold));
}

} // namespace zarvo
