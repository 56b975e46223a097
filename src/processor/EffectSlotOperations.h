#pragma once

#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/EffectFactoryPreset.h"
#include "effects/presets/FactoryPresetCompletion.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// Edits of the effect chain, made only of parameter writes: the slot parameters are the
// chain's whole state. Message thread only, and no lock is taken here (the processor's own
// edits hold its stateLock, which the audio thread never takes): a block that starts during
// an edit sees the writes made so far. Every write notifies the host and is not
// wrapped in a change gesture. An id that neither tree holds is skipped.
//
// The functions take any processor that offers findParameter (the host-visible tree first,
// then the internal one), getParameterTree and getEffectSlotType; CommonSynthProcessor does.

// The 189 suffixes of a slot's ids in the order swaps and resets visit them: "Type",
// "Device", then for "Mix", "A" ... "P" the value followed by its ten route companions.
const juce::StringArray& getEffectSlotIdSuffixes();

// "A" for 0 up to "P" for 15.
juce::String getEffectLetterSuffix (int letterIndex);

// Snaps a plain value to the parameter's range and step, then sets it. Null is ignored.
void setPlainValueNotifyingHost (juce::RangedAudioParameter* parameter, float plainValue);
void setNormalisedValueNotifyingHost (juce::RangedAudioParameter* parameter, float normalisedValue);

// "Device" and "A" ... "P" of a type's default record after the slot normaliser.
struct EffectTypeDefaultValues
{
    int model = 0;
    EffectParameterValues letters {};
};

EffectTypeDefaultValues getNormalisedEffectTypeDefaults (int type) noexcept;

// True for the types a slot can hold, 1 to 46.
bool isInsertableEffectType (int type) noexcept;

// Exchanges two parameters' normalised values; nothing happens when either is missing.
template <typename Processor>
void swapParameterValues (Processor& processor, const juce::String& idA, const juce::String& idB)
{
    auto* a = processor.findParameter (idA);
    auto* b = processor.findParameter (idB);
    if (a == nullptr || b == nullptr)
        return;

    const auto valueA = a->getValue();
    const auto valueB = b->getValue();
    a->setValueNotifyingHost (valueB);
    b->setValueNotifyingHost (valueA);
}

// Exchanges all 189 parameters of two slots. A slot beyond the chain has no ids, so each of
// its exchanges is skipped.
template <typename Processor>
void swapEffectSlots (Processor& processor, int slotA, int slotB, const juce::String& prefix)
{
    if (slotA == slotB || slotA < 0 || slotB < 0)
        return;

    const auto prefixA = makeSlotParameterPrefix (slotA, prefix);
    const auto prefixB = makeSlotParameterPrefix (slotB, prefix);
    for (const auto& suffix : getEffectSlotIdSuffixes())
        swapParameterValues (processor, prefixA + suffix, prefixB + suffix);
}

// Every parameter of the slot back at its own default.
template <typename Processor>
void resetEffectSlot (Processor& processor, int slot, const juce::String& prefix)
{
    const auto slotPrefix = makeSlotParameterPrefix (slot, prefix);
    for (const auto& suffix : getEffectSlotIdSuffixes())
        if (auto* parameter = processor.findParameter (slotPrefix + suffix))
            setNormalisedValueNotifyingHost (parameter, parameter->getDefaultValue());
}

// Writes "Device" and "A" ... "P" for a type; the type, mix, on switch and routes stay.
template <typename Processor>
void applyEffectTypeDefaults (Processor& processor, int slot, int type, const juce::String& prefix)
{
    const auto defaults = getNormalisedEffectTypeDefaults (type);
    const auto slotPrefix = makeSlotParameterPrefix (slot, prefix);

    setPlainValueNotifyingHost (processor.findParameter (slotPrefix + "Device"), static_cast<float> (defaults.model));
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        setPlainValueNotifyingHost (processor.findParameter (slotPrefix + getEffectLetterSuffix (letter)),
                                    defaults.letters[static_cast<size_t> (letter)]);
}

// Moves the occupied slots to the front in their order; returns how many there are.
template <typename Processor>
int compactEffectSlots (Processor& processor, int slotCount, const juce::String& prefix)
{
    int write = 0;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        // Read afresh: the swaps before this one have moved types around.
        if (processor.getEffectSlotType (slot) == 0)
            continue;

        swapEffectSlots (processor, write, slot, prefix);
        ++write;
    }
    return write;
}

// Puts a new effect of the type right after the occupied slots that stand at or before
// afterSlot (-1 puts it first), compacting the chain and leaving the slots after it at their
// defaults. Refused, with nothing written, for a bad position, a type outside 1..46 or a full
// chain. newSlot, when given, receives the new slot's index, or -1 on refusal.
template <typename Processor>
bool insertEffectIntoSlots (Processor& processor, int afterSlot, int type, int slotCount, const juce::String& prefix,
                            int* newSlot)
{
    if (newSlot != nullptr)
        *newSlot = -1;

    if (afterSlot < -1 || afterSlot >= slotCount || ! isInsertableEffectType (type) || slotCount <= 0)
        return false;

    int occupied = 0;
    int insertAt = 0;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (processor.getEffectSlotType (slot) == 0)
            continue;

        ++occupied;
        if (slot <= afterSlot)
            ++insertAt;
    }

    if (occupied >= slotCount)
        return false;

    const auto compacted = compactEffectSlots (processor, slotCount, prefix);
    for (int slot = compacted; slot < slotCount; ++slot)
        resetEffectSlot (processor, slot, prefix);

    // The reset slot right after the chain walks down to the insertion point.
    for (int slot = compacted; slot > insertAt; --slot)
        swapEffectSlots (processor, slot, slot - 1, prefix);

    const auto slotPrefix = makeSlotParameterPrefix (insertAt, prefix);
    setPlainValueNotifyingHost (processor.findParameter (slotPrefix + "Type"), static_cast<float> (type));
    setNormalisedValueNotifyingHost (processor.findParameter (slotPrefix + "MixModeOn"), 1.0f);
    applyEffectTypeDefaults (processor, insertAt, type, prefix);

    if (newSlot != nullptr)
        *newSlot = insertAt;
    return true;
}

// Fills a slot whose type is already set with a factory preset, completed for the type: its
// model, mix and "A" ... "P" end equal to the completed preset's.
template <typename Processor>
void applyFactoryPresetToSlot (Processor& processor, int slot, int type, const EffectFactoryPreset& preset,
                               const juce::String& prefix)
{
    const auto slotPrefix = makeSlotParameterPrefix (slot, prefix);
    setPlainValueNotifyingHost (processor.findParameter (slotPrefix + "Mix"), 50.0f);

    const auto completed = completeFactoryPreset (type, preset);
    setPlainValueNotifyingHost (processor.findParameter (slotPrefix + "Device"), static_cast<float> (completed.model));

    const auto defaults = getEffectParameterDefaults (type);
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        setPlainValueNotifyingHost (processor.findParameter (slotPrefix + getEffectLetterSuffix (letter)),
                                    defaults[static_cast<size_t> (letter)]);

    for (const auto& pair : completed.values)
        setPlainValueNotifyingHost (processor.findParameter (slotPrefix + pair.key), pair.value);
}

} // namespace zarvo
