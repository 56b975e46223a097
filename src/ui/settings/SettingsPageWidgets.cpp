/*
 * Makes the Settings page's text buttons, shortcut list and Slide Mode binding. The named button
 * makers all go through makeActionButton, and both kinds of shortcut row get their labels from
 * makeShortcutLabel, so a change of look belongs in those two. Rows are made first and handed
 * together to layoutShortcutRows, which only sets bounds: adding the labels to a parent is left to
 * the caller.
 */
#include "ui/settings/SettingsPageWidgets.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{
constexpr float shortcutFontHeight = 15.0f;
constexpr float headingFontHeight = 13.0f;

std::unique_ptr<juce::Label> makeShortcutLabel (const juce::String& text, juce::Colour colour, float height, int style)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (makeFont (height, style));
    label->setColour (juce::Label::textColourId, colour);
    label->setJustificationType (juce::Justification::centredLeft);
    // The labels let clicks through to whatever lies beneath them.
    label->setInterceptsMouseClicks (false, false);
    return label;
}
} // namespace

std::unique_ptr<PresetActionButton> makeActionButton (const juce::String& text, juce::Colour accent)
{
    return std::make_unique<PresetActionButton> (text, accent);
}

std::unique_ptr<PresetActionButton> makeBackToSettingsButton (juce::Colour accent)
{
    return makeActionButton ("BACK TO SETTINGS", accent);
}

std::unique_ptr<PresetActionButton> makeNoticesButton (juce::Colour accent)
{
    return makeActionButton ("ZARVO AND 3RD PARTY LICENSES", accent);
}

std::unique_ptr<PresetActionButton> makeRecordButton (juce::Colour accent)
{
    return makeActionButton ("RECORD (* / SPACE STOP)", accent);
}

ShortcutRow makeShortcutHeading (const juce::String& text)
{
    ShortcutRow row;
    row.heading = true;
    row.description = makeShortcutLabel (text, getSynthPalette().secondaryText, headingFontHeight, juce::Font::bold);
    return row;
}

ShortcutRow makeShortcutRow (const juce::String& keys, const juce::String& description, juce::Colour accent)
{
    ShortcutRow row;
    row.keys = makeShortcutLabel (keys, accent, shortcutFontHeight, juce::Font::bold);
    row.description = makeShortcutLabel (description, juce::Colours::white, shortcutFontHeight, juce::Font::plain);
    return row;
}

// Each row moves y on by its own step: a heading at 14 puts the next row at 46, and a key row
// there puts the one after at 76.
void layoutShortcutRows (std::vector<ShortcutRow>& rows, int panelWidth)
{
    auto y = 14;
    for (auto& row : rows)
    {
        // A heading's keys pointer is null, so this branch must leave before the key label is
        // used.
        if (row.heading)
        {
            row.description->setBounds (14, y, juce::jmax (0, panelWidth - 28), 24);
            y += 32;
            continue;
        }
        row.keys->setBounds (14, y, 172, 26);
        // The 200 is the 186 offset plus a right margin of 14; a narrower panel gives width 0, not
        // a negative one.
        row.description->setBounds (186, y, juce::jmax (0, panelWidth - 200), 26);
        y += 30;
    }
}

std::unique_ptr<PolledParameterAttachment> makeSlideModeAttachment (juce::RangedAudioParameter& parameter,
                                                                    juce::Slider& knob)
{
    // The lambda holds the knob by reference, so the knob must outlive the attachment.
    return std::make_unique<PolledParameterAttachment> (
        parameter, [&knob] (float value) { knob.setValue (juce::jlimit (0.0, 3.0, static_cast<double> (value)), juce::dontSendNotification); });
}

void setSelectedLook (PresetActionButton* button, bool selected)
{
    // A null button is accepted and ignored.
    if (button == nullptr || button->on == selected)
        return;
    button->on = selected;
    button->repaint();
}

} // namespace zarvo
