#pragma once

#include "ui/cells/SynthProcessorRef.h"
#include "ui/rack/EffectPicker.h"

#include <functional>

namespace zarvo
{

// What one opener of the picker does with a pick: `apply` edits the chain for a type and, when
// given, one of its quick presets, and says whether the chain changed; `refresh` then rebuilds
// and lays out the rack. Every callback holds a safe pointer to the editor and does nothing
// once the editor has gone; the filter is hasCuratedPresetsFilter for that editor.
struct EffectPickerCallbacks
{
    EffectTypeCallback typePicked;
    EffectTypePredicate typeFilter;
    EffectPresetCallback presetPicked;
};

using EffectPickApplier = std::function<bool (InstrumentEffectType type, const EffectFactoryPreset* preset)>;

EffectPickerCallbacks makeEffectPickerCallbacks (juce::Component& editor, EffectPickApplier apply,
                                                 std::function<void()> refresh);

// A slot card's add buttons: a new effect directly before the card's slot (after slot - 1, so
// the first card's "before" makes it slot 1) or directly after it; the Effects page's add
// button appends after the last used slot (-1 for an empty rack) the same way. A preset is written into
// the index the processor reports, as the insert packs the chain first. False, with nothing
// written, for a full chain or a refused type. The new effect's index goes to insertedSlot
// when given.
bool insertEffectAtCard (const SynthProcessorRef& processor, int slot, bool before, InstrumentEffectType type,
                         const EffectFactoryPreset* preset, int* insertedSlot = nullptr);

// A slot's type selector: the slot takes the type (and its defaults), then the preset when
// given. False, with nothing written, when the processor refuses the type.
bool replaceSlotEffect (const SynthProcessorRef& processor, int slot, InstrumentEffectType type,
                        const EffectFactoryPreset* preset);

} // namespace zarvo
