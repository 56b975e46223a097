#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

// One question the preset actions ask: an alert window's title, message, icon, buttons and
// (for the edit dialog) a name field and a category box. The editor turns it into a
// juce::AlertWindow; tests answer it without a window.
struct PresetDialog
{
    struct Button
    {
        juce::String text;
        int result = 0;
        juce::KeyPress key;  // invalid: no shortcut
    };

    juce::String title;
    juce::String message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    std::vector<Button> buttons;
    bool hasNameField = false;
    juce::String nameText;
    juce::StringArray categories;  // empty: no category box
    juce::String category;
};

// The pressed button's result and, for the edit dialog, the field's text and the box's text
// (empty when the dialog has none or its window has gone).
using PresetDialogAnswer = std::function<void (int result, const juce::String& name, const juce::String& category)>;

// The text field and the combo box of an edit dialog keep these names.
inline constexpr const char* presetDialogNameField = "name";
inline constexpr const char* presetDialogCategoryBox = "category";

// The letters a preset name and a bank title may hold.
inline constexpr const char* presetNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 _-";

// A question without fields.
PresetDialog makePresetQuestion (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                                 std::vector<PresetDialog::Button> buttons);

std::unique_ptr<juce::AlertWindow> makePresetAlertWindow (const PresetDialog& dialog);

// The name field's text and the category box's text of a window made above.
std::pair<juce::String, juce::String> readPresetDialogFields (juce::AlertWindow& window);

} // namespace zarvo
