#pragma once

#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zarvo
{

// The card at the top of the Browse page: the current sound's name, where it comes from, and
// the preset actions (export, favourite, edit, delete, save as) as a row of icons at its right
// end. The owner binds the callbacks. Message thread only.
class PresetDetailCard : public juce::Component
{
public:
    explicit PresetDetailCard (juce::uint32 accentArgb);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A listed preset reads "<category>  /  <bank>", falling back to "Factory" or "User" for an
    // untitled bank; anything else reads "UNSAVED". Export, edit and delete are offered only for
    // a listed user preset, the favourite only for a listed one.
    void showPreset (const juce::String& name, const juce::String& category, const juce::String& bank, bool factory,
                     bool favourite, bool listed);

    std::function<void()> onExport;
    std::function<void()> onFavourite;
    std::function<void()> onSaveAs;
    std::function<void()> onEdit;
    std::function<void()> onDelete;

    const juce::Colour accent;
    juce::Label nameLabel;
    juce::Label detailLabel;
    PresetFileIconButton exportButton { 0, accent };
    PresetFileIconButton favouriteButton { 2, accent };
    PresetFileIconButton editButton { 3, accent };
    PresetFileIconButton deleteButton { 4, accent };
    MinimalSaveButton saveAsButton { accent };

private:
    // The icon row, in its order.
    std::array<juce::Button*, 5> getIconRow() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDetailCard)
};

} // namespace zarvo
