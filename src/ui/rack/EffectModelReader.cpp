/*
 * Turns the stored parameter values of an effect slot into model indexes. Each getter reads
 * through readSlotValue, which filters out missing and non-finite values, and then decodes the
 * number in one of a few ways: as a clamped list index, as a choice that is itself the model, as a
 * choice looked up in a table, or as a family value resolved together with the slot's type.
 * Nothing is cached, so a getter reflects the parameter at the moment of the call.
 */
#include "ui/rack/EffectModelReader.h"

#include "effects/catalogue/EffectControlLayouts.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectModels.h"
#include "effects/catalogue/EffectTypes.h"

#include <array>
#include <cmath>
#include <optional>

namespace zarvo
{

namespace
{
// The model of each choice of a type's model control, in the control's choice order.
constexpr std::array<int, 7> vibratoModels { 0, 1, 2, 0, 0, 0, 3 };
// The position is the choice and the entry is the model, so choice 3 gives model 2 and choice 5
// gives model 3. Several choices share model 0, and the choice cannot be recovered from the model.
constexpr std::array<int, 7> tremoloModels { 0, 1, 0, 2, 0, 3, 0 };
constexpr std::array<int, 7> doublerModels { 0, 0, 1, 2, 0, 0, 0 };
// Choice 3 drops back to model 0 between models 2 and 3, so choice 4 gives 3 and choice 5 gives 4.
constexpr std::array<int, 7> flangerModels { 0, 1, 2, 0, 3, 4, 0 };
constexpr std::array<int, 7> chorusModels { 0, 0, 1, 2, 3, 4, 0 };
// The table's length is also the number of choices handed to decodeEffectChoice, so adding or
// dropping an entry changes that count as well as the mapping.
constexpr std::array<int, 8> phaserModels { 0, 0, 0, 0, 1, 2, 3, 0 };
constexpr std::array<int, 7> rotarySpeakerModels { 0, 1, 0, 0, 0, 0, 0 };
constexpr std::array<int, 7> twoDeviceModels { 0, 0, 0, 0, 1, 0, 0 };

// The slot parameter's plain value; nothing when it is missing or not a number a model can
// come from.
std::optional<float> readSlotValue (SynthProcessorRef processor, int slot, const char* suffix)
{
    // The parameter's id is the slot's prefix followed by the suffix, such as "Device" or a
    // control letter.
    const auto* value = processor.findRawParameterValue (makeSlotParameterPrefix (slot, "effectSlot") + suffix);
    if (value == nullptr)
        return std::nullopt;

    // Loaded once, so the value that is checked is the value that is returned, even if the
    // parameter changes in between.
    const auto v = value->load();
    // A NaN fails both comparisons in jlimit and would leave the clamp unchanged, so it has to
    // stop here. Infinity also counts as unreadable and does not clamp to an end of the range.
    if (! std::isfinite (v))
        return std::nullopt;
    return v;
}

int readDevice (SynthProcessorRef processor, int slot, const juce::StringArray& models)
{
    const auto v = readSlotValue (processor, slot, "Device");
    // An empty list would put the clamp's upper end at -1, below its lower end.
    if (! v.has_value() || models.isEmpty())
        return 0;
    // Clamped before rounding, so that a huge value cannot overflow the conversion.
    return juce::roundToInt (juce::jlimit (0.0f, static_cast<float> (models.size() - 1), *v));
}

// Decodes the stored value to a choice and looks its model up. The array access is unchecked, so
// it relies on decodeEffectChoice returning 0 to NumChoices - 1. Each table starts with 0, so the
// fallback for an unreadable value equals the model of choice 0.
template <size_t NumChoices>
int readChoiceModel (SynthProcessorRef processor, int slot, const char* letter,
                     const std::array<int, NumChoices>& modelOfChoice)
{
    const auto v = readSlotValue (processor, slot, letter);
    if (! v.has_value())
        return 0;
    return modelOfChoice[static_cast<size_t> (decodeEffectChoice (*v, static_cast<int> (NumChoices)))];
}

// For controls with one model per choice: the decoded choice is the model, without a table.
int readChoice (SynthProcessorRef processor, int slot, const char* letter, int numChoices)
{
    const auto v = readSlotValue (processor, slot, letter);
    return v.has_value() ? decodeEffectChoice (*v, numChoices) : 0;
}

// A family slot reads its type's starting value when "Device" is missing or unreadable.
int readFamilyDevice (SynthProcessorRef processor, int slot, int type)
{
    // The fallback depends on the type rather than being 0, which is why the family getters pass
    // their type in here as well as to the algorithm lookup.
    const auto v = readSlotValue (processor, slot, "Device");
    if (! v.has_value())
        return getDefaultFamilyAlgorithm (type);
    // Far beyond every family's range, and safe to round.
    return juce::roundToInt (juce::jlimit (-1000.0f, 1000.0f, *v));
}
} // namespace

// The name list serves only for its size, which sets the clamp's upper end. With five names, a
// stored 7.2 reads as 4, -3 reads as 0 and 2.5 rounds to 2.
int EffectModelReader::getDelayDevice (int slot) const { return readDevice (processor, slot, getDelayDeviceNames()); }
int EffectModelReader::getReverbDevice (int slot) const { return readDevice (processor, slot, getReverbDeviceNames()); }
int EffectModelReader::getPitchShiftDevice (int slot) const { return readDevice (processor, slot, getPitchShiftDeviceNames()); }
int EffectModelReader::getDistortionDevice (int slot) const { return readDevice (processor, slot, getDistortionDeviceNames()); }
int EffectModelReader::getFilterDevice (int slot) const { return readDevice (processor, slot, getFilterDeviceNames()); }
int EffectModelReader::getNoiseGateDevice (int slot) const { return readDevice (processor, slot, getNoiseGateDeviceNames()); }
int EffectModelReader::getLimiterDevice (int slot) const { return readDevice (processor, slot, getLimiterDeviceNames()); }
int EffectModelReader::getPitchHarmonyDevice (int slot) const { return readDevice (processor, slot, getPitchHarmonyDeviceNames()); }
int EffectModelReader::getOctaverDevice (int slot) const { return readDevice (processor, slot, getOctaverDeviceNames()); }
int EffectModelReader::getSaturationDevice (int slot) const { return readDevice (processor, slot, getSaturationDeviceNames()); }
int EffectModelReader::getAmpPreampDevice (int slot) const { return readDevice (processor, slot, getAmpPreampDeviceNames()); }
int EffectModelReader::getExciterDevice (int slot) const { return readDevice (processor, slot, getExciterDeviceNames()); }
int EffectModelReader::getPitchCorrectionDevice (int slot) const
{
    return readDevice (processor, slot, getPitchCorrectionDeviceNames());
}
int EffectModelReader::getCreativeDevice (int slot) const { return readDevice (processor, slot, getCreativeDeviceNames()); }

int EffectModelReader::getCompressorDevice (int slot) const
{
    // The choice count comes from the model list, so the list must have as many names as the
    // control has choices.
    return readChoice (processor, slot, "F", getCompressorDeviceNames().size());
}
int EffectModelReader::getDopplerOrbitDevice (int slot) const
{
    return readChoice (processor, slot, "F", getDopplerOrbitDeviceNames().size());
}

// In the getters below, letter and table must belong to the same effect type. Most tables have
// seven entries, so a swapped one would still compile and only return wrong models.
int EffectModelReader::getVibratoDevice (int slot) const { return readChoiceModel (processor, slot, "F", vibratoModels); }
int EffectModelReader::getTremoloDevice (int slot) const { return readChoiceModel (processor, slot, "F", tremoloModels); }
int EffectModelReader::getDoublerDevice (int slot) const { return readChoiceModel (processor, slot, "C", doublerModels); }
int EffectModelReader::getFlangerDevice (int slot) const { return readChoiceModel (processor, slot, "H", flangerModels); }
int EffectModelReader::getChorusDevice (int slot) const { return readChoiceModel (processor, slot, "I", chorusModels); }
int EffectModelReader::getPhaserDevice (int slot) const { return readChoiceModel (processor, slot, "G", phaserModels); }
int EffectModelReader::getRotarySpeakerDevice (int slot) const
{
    return readChoiceModel (processor, slot, "C", rotarySpeakerModels);
}
int EffectModelReader::getTwoDeviceChoice (int slot) const { return readChoiceModel (processor, slot, "F", twoDeviceModels); }

namespace
{
// The counterpart of readChoiceModel for a choice that is already decoded. It checks the range
// itself, and the test for a negative choice has to come before the cast to size_t.
template <size_t NumChoices>
int modelOfChoice (const std::array<int, NumChoices>& models, int choice) noexcept
{
    return choice >= 0 && choice < static_cast<int> (NumChoices) ? models[static_cast<size_t> (choice)] : 0;
}
} // namespace

// Uses the same table as getChorusDevice, so both give the same model for a choice: 4 gives 3, and
// 7 gives 0.
int getChorusModelOfChoice (int choice) noexcept { return modelOfChoice (chorusModels, choice); }
int getTremoloModelOfChoice (int choice) noexcept { return modelOfChoice (tremoloModels, choice); }

int EffectModelReader::getSlotEqAlgorithm (int slot, int type) const
{
    // A starting value used for an unreadable "Device" goes through the algorithm lookup just like
    // a stored one. The lookup may receive numbers outside the family's range, up to 1000 either
    // way.
    return getEqAlgorithm (type, readFamilyDevice (processor, slot, type));
}
int EffectModelReader::getSlotLoFiAlgorithm (int slot, int type) const
{
    return getLoFiAlgorithm (type, readFamilyDevice (processor, slot, type));
}
int EffectModelReader::getSlotUtilityAlgorithm (int slot, int type) const
{
    return getUtilityAlgorithm (type, readFamilyDevice (processor, slot, type));
}

} // namespace zarvo
