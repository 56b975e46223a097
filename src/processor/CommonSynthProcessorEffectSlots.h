#pragma once

// Effect-chain edits of CommonSynthProcessor: included at the end of its header.
#include "dsp/Rounding.h"
#include "processor/CommonSynthProcessor.h"
#include "processor/EffectSlotOperations.h"

#include <cmath>

namespace zarvo
{

template <typename Traits>
int CommonSynthProcessor<Traits>::getEffectSlotType (int slot) const
{
    if (slot < 0 || slot >= getNumEffectSlots())
        return 0;

    // The parameter's own value cell, which a write updates at once; the tree's ValueTree copy
    // would lag behind until its timer flushes it, and the chain compaction reads types right
    // after swapping them.
    const auto* value = parameters.getRawParameterValue (makeSlotParameterPrefix (slot, getEffectSlotIdPrefix()) + "Type");
    if (value == nullptr)
        return 0;

    // Clamped before rounding: converting NaN or a value beyond int to int is undefined. A
    // value that is no number names no effect.
    const auto type = value->load();
    if (std::isnan (type))
        return 0;
    return roundHalfEven (juce::jlimit (0.0f, static_cast<float> (getEffectTypeNames().size() - 1), type));
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::insertEffect (int afterSlot, int type, int* newSlot)
{
    if (! isEffectTypeSupported (type))
        return false;

    const juce::ScopedLock stateChange (stateLock);
    return insertEffectIntoSlots (*this, afterSlot, type, getNumEffectSlots(), getEffectSlotIdPrefix(), newSlot);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::removeEffect (int slot)
{
    const auto slotCount = getNumEffectSlots();
    if (slot < 0 || slot >= slotCount)
        return;

    const juce::ScopedLock stateChange (stateLock);
    const auto prefix = getEffectSlotIdPrefix();
    setPlainValueNotifyingHost (parameters.getParameter (makeSlotParameterPrefix (slot, prefix) + "Type"), 0.0f);

    // The removed effect's values travel to the end of the chain and are reset there.
    for (int emptySlot = compactEffectSlots (*this, slotCount, prefix); emptySlot < slotCount; ++emptySlot)
        resetEffectSlot (*this, emptySlot, prefix);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::swapEffectSlots (int slotA, int slotB, const juce::String& prefix)
{
    const juce::ScopedLock stateChange (stateLock);
    zarvo::swapEffectSlots (*this, slotA, slotB, prefix);
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::setEffectType (int slot, int type)
{
    if (slot < 0 || slot >= getNumEffectSlots() || ! isInsertableEffectType (type) || ! isEffectTypeSupported (type))
        return false;

    const auto prefix = getEffectSlotIdPrefix();
    auto* typeParameter = parameters.getParameter (makeSlotParameterPrefix (slot, prefix) + "Type");
    if (typeParameter == nullptr)
        return false;

    const juce::ScopedLock stateChange (stateLock);
    setPlainValueNotifyingHost (typeParameter, static_cast<float> (type));
    applyEffectTypeDefaults (*this, slot, type, prefix);
    return true;
}

} // namespace zarvo
