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

    if (dialog.hasNameField)
    {
        window->addTextEditor (presetDialogNameField, dialog.nameText);
        if (auto* field = window->getTextEditor (presetDialogNameField))
            field->setInputRestrictions (maximumPresetNameLength, presetNameCharacters);
    }

    if (! dialog.categories.isEmpty())
    {
        window->addComboBox (presetDialogCategoryBox, dialog.categories, "Category:");
        if (auto* box = window->getComboBoxComponent (presetDialogCategoryBox))
        {
            const auto index = dialog.categories.indexOf (dialog.category);
            box->setSelectedItemIndex (juce::jmax (0, index), juce::dontSendNotification);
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
