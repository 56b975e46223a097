#pragma once

#include "ui/cells/PolledParameterAttachment.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarvo
{

// The Settings page's and the notices view's text buttons, all in the accent colour.
std::unique_ptr<PresetActionButton> makeActionButton (const juce::String& text, juce::Colour accent);
std::unique_ptr<PresetActionButton> makeBackToSettingsButton (juce::Colour accent);
std::unique_ptr<PresetActionButton> makeNoticesButton (juce::Colour accent);
std::unique_ptr<PresetActionButton> makeRecordButton (juce::Colour accent);

// One line of the shortcut list: a heading has no key label.
struct ShortcutRow
{
    std::unique_ptr<juce::Label> keys;
    std::unique_ptr<juce::Label> description;
    bool heading = false;
};

ShortcutRow makeShortcutHeading (const juce::String& text);
ShortcutRow makeShortcutRow (const juce::String& keys, const juce::String& description, juce::Colour accent);

// Places the rows top-down in a panel of the given width.
void layoutShortcutRows (std::vector<ShortcutRow>& rows, int panelWidth);

// The Slide Mode knob's binding: the knob follows the parameter over 0..3 without
// notification; the knob's own changes are written by its change handler.
std::unique_ptr<PolledParameterAttachment> makeSlideModeAttachment (juce::RangedAudioParameter& parameter,
                                                                    juce::Slider& knob);

// Flips a button's selected look, repainting only on a change.
void setSelectedLook (PresetActionButton* button, bool selected);

} // namespace zarvo
