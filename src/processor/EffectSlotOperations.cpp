/*
 * Supplies the non-template helpers that the chain edits in the header build on: which ids make up
 * a slot, how a value reaches a parameter, and which values a new type starts with. The edits join
 * a slot's prefix to each suffix, look the parameter up and write it through the two setters. The
 * only state kept here is the suffix list.
 */
#include "processor/EffectSlotOperations.h"

#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/catalogue/EffectSlotParameters.h"

namespace zarvo
{

namespace
{
// The order a slot's companions are visited in; it differs from the order they are created in.
constexpr const char* companionVisitOrder[] = { "On", "At", "Wheel", "Slide", "Expression",
                                                "Velocity", "Swell", "Lfo", "Min", "Invert" };

// Type 0 marks an empty slot and is counted too, so 47 values end at 46.
constexpr int highestEffectType = numEffectTypeValues - 1;
} // namespace

const juce::StringArray& getEffectSlotIdSuffixes()
{
    // Built on the first call and then shared, so callers can hold the reference.
    static const juce::StringArray suffixes = []
    {
        juce::StringArray list { "Type", "Device" };
        juce::StringArray values { "Mix" };
        for (int letter = 0; letter < numEffectValueLetters; ++letter)
            values.add (getEffectLetterSuffix (letter));

        // Each of the 17 values adds itself and ten companions: 2 + 17 * 11 = 189.
        for (const auto& value : values)
        {
            list.add (value);
            for (const auto* companion : companionVisitOrder)
                list.add (value + "Mode" + companion);
        }
        return list;
    }();
    return suffixes;
}

juce::String getEffectLetterSuffix (int letterIndex)
{
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + letterIndex));
}

void setPlainValueNotifyingHost (juce::RangedAudioParameter* parameter, float plainValue)
{
    // convertTo0to1 snaps to the range's bounds and step first.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Nothing is snapped here: the caller passes a value already in 0..1, such as getDefaultValue().
void setNormalisedValueNotifyingHost (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalisedValue);
}

// The type is not checked here; insertEffectIntoSlots and setEffectType do that first. Mix and
// tempo sync are set only to complete the normaliser's input and are not handed back.
EffectTypeDefaultValues getNormalisedEffectTypeDefaults (int type) noexcept
{
    EffectSlotParameters record;
    record.type = static_cast<InstrumentEffectType> (type);
    record.model = getDefaultFamilyAlgorithm (type);
    record.mix = 0.0f;
    record.tempoSync = 0;

    const auto defaults = getEffectParameterDefaults (type);
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        record.*effectSlotLetterFields[letter] = defaults[static_cast<size_t> (letter)];

    const auto normalised = normaliseEffectSlotParameters (record);

    EffectTypeDefaultValues values;
    values.model = normalised.model;
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        values.letters[static_cast<size_t> (letter)] = normalised.*effectSlotLetterFields[letter];
    return values;
}

bool isInsertableEffectType (int type) noexcept
{
    return type >= 1 && type <= highestEffectType;
}

} // namespace zarvo
