#pragma once

#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/EffectFactoryPreset.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

using EffectTypeCallback = std::function<void (InstrumentEffectType)>;
using EffectPresetCallback = std::function<void (InstrumentEffectType, const EffectFactoryPreset&)>;
using EffectTypePredicate = std::function<bool (InstrumentEffectType)>;

// The type filter every opener of the picker passes: true while the editor exists and the
// type has a curated quick-preset list, so the picker offers those thirteen types only.
bool hasCuratedPresetsFilter (const juce::Component::SafePointer<juce::Component>& editor, InstrumentEffectType type);

// hasCuratedPresetsFilter bound to one editor.
EffectTypePredicate makeCuratedPresetsFilter (juce::Component& editor);

// The grid of effect types the rack picks from: a type button and a quick-preset menu button
// per offered type, three per row, and a close button. It only reports what was picked and
// closes the call-out around it; what happens to the slot is the opener's business.
class EffectPickerPanel : public juce::Component
{
public:
    static constexpr int panelWidth = 470;
    static constexpr int rowHeight = 36;

    // The filter (may be empty: every type) is asked once per type here and not kept. Without
    // a preset callback the menu buttons are disabled.
    EffectPickerPanel (juce::Colour accent, EffectTypeCallback typePicked, const EffectTypePredicate& typeFilter,
                       EffectPresetCallback presetPicked);
    ~EffectPickerPanel() override;

    void resized() override;

    // Closes the first call-out box among the parents; nothing when there is none. The close
    // is posted by the box, so the panel is still alive when this returns.
    void dismissCallout();

    // The type's quick presets as a menu at the menu button.
    void showPresetMenu (InstrumentEffectType type, juce::Component& menuButton);

    // What a preset menu of this panel does with its result. It keeps its own copy of the list
    // and the type, and does nothing once the panel has gone or for a result outside the list.
    std::function<void (int)> makePresetMenuResultHandler (InstrumentEffectType type);

    // The offered types in button order.
    const std::vector<InstrumentEffectType>& getTypes() const noexcept { return types; }

    juce::Colour accentColour;
    EffectTypeCallback onTypePicked;
    EffectPresetCallback onPresetPicked;
    std::unique_ptr<MinimalCloseButton> closeButton;
    std::vector<std::unique_ptr<PresetActionButton>> typeButtons;
    std::vector<std::unique_ptr<MinimalMenuButton>> presetMenuButtons;

private:
    void reportType (InstrumentEffectType type);

    std::vector<InstrumentEffectType> types;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPickerPanel)
};

// A type's quick presets as menu items: ids from 1 in list order, by name.
juce::PopupMenu makeEffectPresetMenu (InstrumentEffectType type);

// The picker's label of a type: its name in capitals, type 7 as "DUAL ROTARY".
juce::String getEffectPickerLabel (InstrumentEffectType type);

// The component that hosts a call-out pointing at the anchor: the nearest plug-in editor among
// its parents, else its top-level component (the anchor itself without a parent).
juce::Component& findEffectPickerHost (juce::Component& anchor);

// Opens the picker in a call-out box whose arrow points at the anchor; the box owns the panel.
void showEffectPickerCallout (juce::Component& anchor, juce::Colour accent, EffectTypeCallback typePicked,
                              EffectTypePredicate typeFilter, EffectPresetCallback presetPicked);

} // namespace zarvo
