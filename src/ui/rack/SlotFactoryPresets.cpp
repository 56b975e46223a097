/*
 * Finds the factory presets that fit a slot, writes one of them into it and offers them in a
 * pop-up menu. Stepping passes through three calls: steppedPresetIndex gives an index that may lie
 * off the list, writeSlotFactoryPreset builds the list again, and wrapPresetIndex brings the index
 * onto it before the entry is applied under the processor's state lock. The menu path numbers its
 * items from 1, so a result has to lose 1 before it serves as an index.
 */
#include "ui/rack/SlotFactoryPresets.h"

#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/AmpPreampExciterFactoryPresets.h"
#include "effects/presets/CreativeFactoryPresets.h"
#include "effects/presets/DistortionSaturationFactoryPresets.h"
#include "effects/presets/DoublerFactoryPresets.h"
#include "effects/presets/EqFactoryPresets.h"
#include "effects/presets/FactoryPresetLists.h"
#include "effects/presets/FilterFactoryPresets.h"
#include "effects/presets/FrequencyShifterScannerFactoryPresets.h"
#include "effects/presets/LoFiFactoryPresets.h"
#include "effects/presets/NoiseGateLimiterFactoryPresets.h"
#include "effects/presets/OctaverPitchCorrectionFactoryPresets.h"
#include "effects/presets/PhaseCombModulatorFactoryPresets.h"
#include "effects/presets/PitchHarmonyFactoryPresets.h"
#include "effects/presets/PitchShiftFactoryPresets.h"
#include "effects/presets/TremoloVibratoFactoryPresets.h"
#include "effects/presets/UtilityFactoryPresets.h"
#include "processor/EffectSlotOperations.h"
#include "ui/rack/EffectModelReader.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getSlotFactoryPresets (SynthProcessorRef processor, int slot, int type)
{
    using T = InstrumentEffectType;

    // The range check comes before the cast to the enum further down.
    if (type < 0 || type >= numEffectTypeValues)
        return {};
    if (hasCuratedEffectPresets (type))
        return getCuratedFactoryPresets (type);

    const EffectModelReader models (processor);
    if (isEqFamilyType (type))
        return getEqFactoryPresets (models.getSlotEqAlgorithm (slot, type));
    if (isLoFiFamilyType (type))
        return getLoFiFactoryPresets (models.getSlotLoFiAlgorithm (slot, type));
    if (isUtilityFamilyType (type))
        return getUtilityFactoryPresets (models.getSlotUtilityAlgorithm (slot, type));

    switch (static_cast<T> (type))
    {
        case T::Doubler:         return getDoublerFactoryPresets (models.getDoublerDevice (slot));
        case T::PitchShift:      return getPitchShiftFactoryPresets (models.getPitchShiftDevice (slot));
        case T::Distortion:      return getDistortionFactoryPresets (models.getDistortionDevice (slot));
        case T::Filter:          return getFilterFactoryPresets (models.getFilterDevice (slot));
        case T::NoiseGate:       return getNoiseGateFactoryPresets (models.getNoiseGateDevice (slot));
        case T::Limiter:         return getLimiterFactoryPresets (models.getLimiterDevice (slot));
        case T::Vibrato:         return getVibratoFactoryPresets (models.getVibratoDevice (slot));
        // The fixed 0 gives Scanner, like Phase Modulator below, one list whatever model the slot
        // holds.
        case T::Scanner:         return getScannerFactoryPresets (0);
        case T::PhaseModulator:  return getPhaseModulatorFactoryPresets (0);
        case T::CombModulator:   return getCombModulatorFactoryPresets (models.getTwoDeviceChoice (slot));
        case T::PitchHarmony:    return getPitchHarmonyFactoryPresets (models.getPitchHarmonyDevice (slot));
        case T::Octaver:         return getOctaverFactoryPresets (models.getOctaverDevice (slot));
        case T::Saturation:      return getSaturationFactoryPresets (models.getSaturationDevice (slot));
        case T::AmpPreamp:       return getAmpPreampFactoryPresets (models.getAmpPreampDevice (slot));
        case T::Exciter:         return getExciterFactoryPresets (models.getExciterDevice (slot));
        case T::PitchCorrection: return getPitchCorrectionFactoryPresets (models.getPitchCorrectionDevice (slot));
        case T::Creative:        return getCreativeFactoryPresets (models.getCreativeDevice (slot));
        default:                 break;
    }
    return getFactoryPresetsForType (type);
}

// For a count of 5, -7 leaves a remainder of -2, lifted to 3; 7 leaves 2, lifted to 7 and cut back
// to 2 by the second remainder.
int wrapPresetIndex (int index, int count) noexcept
{
    if (count <= 0)
        return -1;
    // The remainder keeps the dividend's sign, so it is lifted once into 0..count-1.
    return ((index % count) + count) % count;
}

int steppedPresetIndex (int shownIndex, int direction) noexcept
{
    if (shownIndex < 0)
        return direction < 0 ? -1 : 0;
    // Left unwrapped, as the list's length is not known here: with 12 entries, "<" from 0 gives -1
    // and ">" from 11 gives 12, which wrapPresetIndex turns into 11 and 0.
    return direction < 0 ? shownIndex - 1 : shownIndex + 1;
}

int writeSlotFactoryPreset (SynthProcessorRef processor, int slot, int type, int index, EffectFactoryPreset* applied)
{
    // Built again from the slot as it is now, so an index taken before a model change picks from
    // the new model's list.
    const auto presets = getSlotFactoryPresets (processor, slot, type);
    const auto wrapped = wrapPresetIndex (index, static_cast<int> (presets.size()));
    if (wrapped < 0)
        return -1;

    const auto& entry = presets[static_cast<size_t> (wrapped)];
    {
        // Held for the write alone: the list is built before it and the entry copied after it.
        const juce::ScopedLock stateChange (processor.getStateLock());
        applyFactoryPresetToSlot (processor, slot, type, entry, "effectSlot");
    }
    // A copy, because the entry belongs to this call's own list.
    if (applied != nullptr)
        *applied = entry;
    return wrapped;
}

juce::PopupMenu makeSlotPresetMenu (const std::vector<EffectFactoryPreset>& presets)
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 when a menu closes without a choice.
    for (size_t i = 0; i < presets.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, presets[i].name, true, false);
    return menu;
}

std::function<void (int)> makeSlotMenuResultHandler (juce::Component& editor, std::function<void (int)> onResult)
{
    // The SafePointer turns null when the editor is deleted, so a late result is dropped.
    return [safeEditor = juce::Component::SafePointer<juce::Component> (&editor),
            onResult = std::move (onResult)] (int result)
    {
        // A dismissed menu's 0 passes through too, so onResult has to handle it.
        if (safeEditor != nullptr && onResult)
            onResult (result);
    };
}

void showSlotMenuAsync (juce::Component& editor, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> onResult)
{
    // withParentComponent returns a changed copy, so a parent already named in the options is
    // replaced. The call returns at once and the result arrives later.
    menu.showMenuAsync (options.withParentComponent (&editor),
                        makeSlotMenuResultHandler (editor, std::move (onResult)));
}

} // namespace zarvo
