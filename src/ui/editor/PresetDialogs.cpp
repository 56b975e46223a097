#include "ui/editor/PresetDialogs.h"

#include "presets/UserPresetLibrary.h"

namespace zarvo
{

PresetDialog makePresetQuestion (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                                 std::vector<PresetDialog::Button> buttons)
{
    PresetDialog dialog;
    dialog.title = title;
    dialog.message = message;
    dialog.icon = icon;
    dialog.buttons = std::move (buttons);
    return dialog;
}

std::unique_ptr<juce::AlertWindow> makePresetAlertWindow (const PresetDialog& dialog)
{
    auto window = std::make_unique<juce::AlertWindow> (dialog.title, dialog.message, dialog.icon);

    // JUCE gives its buttons the first place in the focus order, so the alert's focus went to
    // the first button, and a name typed at once went nowhere. The fields share that first
    // place, where the topmost comes first: the name field takes the alert's focus, and selects
    // its text as it takes it.
    if (dialog.hasNameField)
    {
        window->addTextEditor (presetDialogNameField, dialog.nameText);
        if (auto* field = window->getTextEditor (presetDialogNameField))
        {
            field->setInputRestrictions (maximumPresetNameLength, presetNameCharacters);
            field->setExplicitFocusOrder (1);
        }
    }

    if (! dialog.categories.isEmpty())
    {
        window->addComboBox (presetDialogCategoryBox, dialog.categories, "Category:");
        if (auto* box = window->getComboBoxComponent (presetDialogCategoryBox))
        {
            const auto index = dialog.categories.indexOf (dialog.category);
            box->setSelectedItemIndex (juce::jmax (0, index), juce::dontSendNotification);
            box->setExplicitFocusOrder (1);
        }
    }

    for (const auto& button : dialog.buttons)
        window->addButton (button.text, button.result, button.key);

    return window;
}

std::pair<juce::String, juce::String> readPresetDialogFields (juce::AlertWindow& window)
{
    juce::String name, category;
    if (auto* field = window.getTextEditor (presetDialogNameField))
        name = field->getText();
    if (auto* box = window.getComboBoxComponent (presetDialogCategoryBox))
        category = box->getText();
    return { name, category };
}

} // namespace zarvo
