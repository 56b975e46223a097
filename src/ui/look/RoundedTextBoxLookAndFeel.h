#pragma once

#include "ui/look/Palettes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The system's own colour id for caption texts, outside JUCE's ranges.
constexpr int captionColourId = 0x2f010001;

// Lets a component ask its look-and-feel whether an alternative appearance is wanted.
class SynthAppearanceClient
{
public:
    virtual ~SynthAppearanceClient() = default;
    virtual bool isPixelAppearance() const = 0;
};

// The editor's look-and-feel: labels become rounded text boxes whose text shrinks to fit,
// buttons, combo boxes and menus get the system's font sizes, and combo pop-ups open inside
// the editor's own window. Message thread only.
class RoundedTextBoxLookAndFeel : public juce::LookAndFeel_V4,
                                  public SynthAppearanceClient
{
public:
    RoundedTextBoxLookAndFeel() = default;

    // Fills the colour table from the editor's accents; every other entry keeps
    // LookAndFeel_V4's dark scheme.
    void applyAccentColours (const AccentColours& accents);

    bool isPixelAppearance() const override { return false; }

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics& graphics, juce::Label& label) override;
    // The alert's icon stays inside the column the alert keeps free for it, beside the title
    // and above the buttons; the text never runs into the buttons.
    void drawAlertBox (juce::Graphics& graphics, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    // Tooltips: a rounded dark panel with light text and an outline in the accent's dark
    // shade, at the editor's scale (the tooltip window sits in the editor's unscaled pixels).
    void setTooltipScale (float scale) noexcept;
    float getTooltipScale() const noexcept { return tooltipScale; }
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& graphics, const juce::String& text, int width, int height) override;

    // Where drawAlertBox puts the alert's icon; empty for an alert without one.
    static juce::Rectangle<int> getAlertIconArea (const juce::AlertWindow& alert);

    // The font a label is drawn with: the label's font shrunk by steps of 0.94 while the
    // text is wider than the width, never below 0.75 of its height.
    static juce::Font shrinkFontToFit (juce::Font font, const juce::String& text, float width);

private:
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    float tooltipScale = 1.0f;
};

// A bold 13 caption, added visible to the parent. A colour with alpha 0 means "none given":
// the parent's look-and-feel caption colour when it specifies one, else a neutral grey.
std::unique_ptr<juce::Label> createCaptionLabel (juce::Component& parent, const juce::String& text,
                                                 juce::Colour colour);

// The secondary caption style: bold 13 in the secondary text colour.
void styleSecondaryLabel (juce::Label& label, const juce::String& text);

} // namespace zarvo
