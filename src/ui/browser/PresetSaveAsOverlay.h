#pragma once

#include "presets/PresetLibrary.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zarvo
{

// The form laid over the editor to save the current sound as a user preset: name, category and
// a user bank (or a new one). The texts go to onSave once; the overlay then detaches itself
// and a posted call deletes it. Message thread only.
class PresetSaveAsOverlay : public juce::Component
{
public:
    // name, category, description, bank title, bank id
    using SaveCallback = std::function<void (const juce::String&, const juce::String&, const juce::String&,
                                             const juce::String&, const juce::String&)>;

    PresetSaveAsOverlay (juce::Colour accentColour,
                         const juce::StringArray& categoryChoices,
                         const juce::String& initialName,
                         const juce::String& initialCategory,
                         const juce::String& descriptionText,
                         bool placeAtTop,
                         SaveCallback saveCallback,
                         const std::vector<PresetBank>& offeredBanks,
                         const juce::String& initialBankId);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Captions with their counters, the message and whether SAVE is enabled.
    void updateCounters();
    // Closes the form; a save that fails the name checks keeps it open instead.
    void finish (bool save);

    juce::Rectangle<int> panelBounds;
    const juce::Colour accent;
    const bool topAligned;

    juce::Label titleLabel;
    juce::Label nameCaption, categoryCaption, bankCaption;
    juce::Label errorLabel;
    juce::TextEditor nameEditor;
    juce::String description;
    juce::ComboBox categoryBox;
    juce::ComboBox bankBox;
    juce::TextEditor newBankNameEditor;
    std::vector<PresetBank> banks;
    std::unique_ptr<PresetActionButton> cancelButton;
    std::unique_ptr<PresetActionButton> saveButton;
    SaveCallback onSave;

private:
    void addFieldCaption (juce::Label& label, const juce::String& text);
    bool isNewBankSelected() const;
    juce::String selectedBankTitle() const;

    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveAsOverlay)
};

} // namespace zarvo
