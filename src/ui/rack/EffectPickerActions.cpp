/*
 * Turns a pick in the effect picker into a change of the effect chain. makeEffectPickerCallbacks
 * joins type picks and preset picks into one path that runs the opener's apply and, if that
 * reports a change, its refresh. insertEffectAtCard and replaceSlotEffect do the editing: under
 * the processor's state lock they change the slot first and write the preset second.
 */
#include "ui/rack/EffectPickerActions.h"

#include "processor/EffectSlotOperations.h"

namespace zarvo
{

namespace
{
const juce::String effectSlotIdPrefix { "effectSlot" };

// A null preset also counts as success, since the callers have already changed the chain by then.
bool writePresetIfAny (const SynthProcessorRef& processor, int slot, InstrumentEffectType type,
                       const EffectFactoryPreset* preset)
{
    if (preset != nullptr)
        applyFactoryPresetToSlot (processor, slot, static_cast<int> (type), *preset, effectSlotIdPrefix);
    return true;
}
} // namespace

EffectPickerCallbacks makeEffectPickerCallbacks (juce::Component& editor, EffectPickApplier apply,
                                                 std::function<void()> refresh)
{
    const juce::Component::SafePointer<juce::Component> safeEditor (&editor);
    const auto pick = [safeEditor, apply = std::move (apply), refresh = std::move (refresh)] (
                          InstrumentEffectType type, const EffectFactoryPreset* preset)
    {
        if (safeEditor == nullptr || ! apply (type, preset))
            return;
        // Checked again because apply may itself have led to the editor's deletion.
        if (safeEditor != nullptr && refresh)
            refresh();
    };

    EffectPickerCallbacks callbacks;
    callbacks.typePicked = [pick] (InstrumentEffectType type) { pick (type, nullptr); };
    callbacks.typeFilter = makeCuratedPresetsFilter (editor);
    callbacks.presetPicked = [pick] (InstrumentEffectType type, const EffectFactoryPreset& preset) { pick (type, &preset); };
    return callbacks;
}

bool insertEffectAtCard (const SynthProcessorRef& processor, int slot, bool before, InstrumentEffectType type,
                         const EffectFactoryPreset* preset, int* insertedSlot)
{
    // Held over both steps, so that other holders of this lock can't see the new effect before its
    // preset is written.
    const juce::ScopedLock stateChange (processor.getStateLock());
    int newSlot = -1;
    if (! processor.insertEffect (before ? slot - 1 : slot, static_cast<int> (type), &newSlot))
        return false;
    if (insertedSlot != nullptr)
        *insertedSlot = newSlot;
    return writePresetIfAny (processor, newSlot, type, preset);
}

bool replaceSlotEffect (const SynthProcessorRef& processor, int slot, InstrumentEffectType type,
                        const EffectFactoryPreset* preset)
{
    const juce::ScopedLock stateChange (processor.getStateLock());
    if (! processor.setEffectType (slot, static_cast<int> (type)))
        return false;
    return writePresetIfAny (processor, slot, type, preset);
}

} // namespace zarvo
