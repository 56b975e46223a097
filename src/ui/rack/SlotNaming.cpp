/*
 * Builds a slot's parameter id prefix and turns an effect type number into the text its selector
 * shows.
 */
#include "ui/rack/SlotNaming.h"

#include "effects/catalogue/EffectTypes.h"

namespace zarvo
{

juce::String makeEffectSlotId (int slot)
{
    return makeSlotParameterPrefix (slot, "effectSlot");
}

juce::String getEffectTypeCaption (int type)
{
    switch (static_cast<InstrumentEffectType> (type))
    {
        case InstrumentEffectType::RotarySpeaker: return "DUAL ROTARY";
        case InstrumentEffectType::PhaseModulator: return "PHASE MOD";
        case InstrumentEffectType::CombModulator: return "COMB MOD";
        default: break;
    }

    // The type number is itself the index into the list, so the order of the names must match
    // InstrumentEffectType.
    const auto& names = getEffectTypeNames();
    return type >= 0 && type < names.size() ? names[type].toUpperCase() : juce::String();
}

} // namespace zarvo
