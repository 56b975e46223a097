/*
 * Table lookups and short scans that supply what the rack has to know when it rebuilds its cards.
 * Two constant tables give, per effect type, the letters kept off the card and the parameter that
 * selects the model; a type without a row has nothing to hide, or no model unless it belongs to
 * one of the families. Preset recognition fetches the slot's parameter pointers once, then tests
 * the completed presets in list order. The expanded flags are copied out into an array indexed by
 * slot, so they can outlive the cards. No function here keeps state between calls.
 */
#include "ui/rack/RackBuilderSupport.h"

#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/FactoryPresetLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

namespace
{
using Type = InstrumentEffectType;

// Each character of the string is one control letter, so "EF" hides both the E and the F control
// of the type.
struct HiddenLetters
{
    Type type;
    const char* letters;
};

// A type may appear more than once; its letters add up.
constexpr HiddenLetters hiddenLetterRows[] {
    { Type::Delay, "EF" },
    { Type::Tremolo, "EF" }, { Type::Vibrato, "EF" }, { Type::Scanner, "EF" }, { Type::DopplerOrbit, "EF" },
    { Type::PhaseModulator, "EF" }, { Type::Panner, "E" },
    { Type::Chorus, "I" },
    { Type::Reverb, "F" },
    { Type::Flanger, "H" },
    { Type::Phaser, "G" },
    { Type::Doubler, "C" }, { Type::RotarySpeaker, "C" },
    { Type::RingMod, "F" }, { Type::FrequencyShifter, "F" }, { Type::CombModulator, "F" }, { Type::PitchShift, "F" },
    { Type::PitchHarmony, "F" }, { Type::Octaver, "F" }, { Type::Compressor, "F" }, { Type::Distortion, "F" },
    { Type::Saturation, "F" }, { Type::AmpPreamp, "F" }, { Type::Exciter, "F" }, { Type::NoiseGate, "F" },
    { Type::Limiter, "F" }, { Type::PitchCorrection, "F" },
    { Type::Filter, "J" },
};

// Here the string is one whole suffix, appended to the slot prefix as it stands, not a set of
// letters as in HiddenLetters.
struct ModelParameter
{
    Type type;
    const char* suffix;
};

// The families' types listen to "Device" as well (see getModelParameterSuffix).
constexpr ModelParameter modelParameterRows[] {
    { Type::Delay, "Device" }, { Type::RingMod, "F" }, { Type::Vibrato, "F" }, { Type::FrequencyShifter, "F" },
    { Type::Scanner, "F" }, { Type::DopplerOrbit, "F" }, { Type::PhaseModulator, "F" }, { Type::CombModulator, "F" },
    { Type::PitchShift, "Device" }, { Type::PitchHarmony, "Device" }, { Type::Octaver, "Device" },
    { Type::Compressor, "F" }, { Type::Distortion, "Device" }, { Type::Saturation, "Device" },
    { Type::Filter, "Device" }, { Type::AmpPreamp, "Device" }, { Type::Exciter, "Device" },
    { Type::NoiseGate, "Device" }, { Type::Limiter, "Device" }, { Type::PitchCorrection, "Device" },
    { Type::Creative, "Device" }, { Type::Chorus, "I" }, { Type::Reverb, "Device" }, { Type::Flanger, "H" },
    { Type::Phaser, "G" }, { Type::Doubler, "C" }, { Type::RotarySpeaker, "C" }, { Type::Tremolo, "F" },
};

// "Mix" first, then "A" to "P": the keys a completed preset holds.
constexpr int numPresetKeys = 17;

// Inverse of presetKeyOfIndex: "Mix" gives 0, "A" gives 1 and "P" gives 16, so a recognised key
// always fits an array of numPresetKeys. Other keys give -1, which has to be tested before
// indexing.
int presetKeyIndex (const juce::String& key)
{
    if (key == "Mix")
        return 0;
    if (key.length() == 1 && key[0] >= 'A' && key[0] <= 'P')
        return 1 + static_cast<int> (key[0] - 'A');
    return -1;
}

juce::String presetKeyOfIndex (int index)
{
    return index == 0 ? juce::String ("Mix") : juce::String::charToString (static_cast<juce::juce_wchar> ('A' + index - 1));
}

// A slot value missing from both trees takes no part; one that is no number never matches.
bool holdsValue (const std::atomic<float>* raw, float expected)
{
    if (raw == nullptr)
        return true;
    return std::abs (raw->load() - expected) <= 0.01f;
}
} // namespace

bool isEffectControlHidden (int type, const juce::String& letter)
{
    // An empty string must not get past this test: its first character reads as zero, and strchr
    // would find that zero in the terminator of every row of the type.
    if (letter.length() != 1)
        return false;

    const auto c = static_cast<char> (letter[0]);
    return std::any_of (std::begin (hiddenLetterRows), std::end (hiddenLetterRows), [type, c] (const HiddenLetters& row)
                        { return static_cast<int> (row.type) == type && std::strchr (row.letters, c) != nullptr; });
}

bool keepsEmptyCaptionedCell (int type, const juce::String& letter)
{
    return type == static_cast<int> (Type::Tremolo) && letter == "D";
}

ExpandedFlags collectExpandedFlags (const EffectGroupList& groups)
{
    // Starts with every flag false. If two cards carry the same slot index, the later one
    // overwrites the earlier, which is also the card exchangeExpandedFlags picks by searching from
    // the back.
    ExpandedFlags flags {};
    for (const auto& group : groups)
        if (group != nullptr && group->slotIndex >= 0 && group->slotIndex < numRackSlots)
            flags[static_cast<size_t> (group->slotIndex)] = group->expanded;
    return flags;
}

void exchangeExpandedFlags (EffectGroupList& groups, int slotA, int slotB)
{
    const auto lastOfSlot = [&groups] (int slot) -> EffectGroup*
    {
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            if (*it != nullptr && (*it)->slotIndex == slot)
                return it->get();
        return nullptr;
    };

    // Both cards are looked up before anything changes, so a missing card leaves the other one
    // untouched. Equal slot numbers swap a flag with itself, which changes nothing.
    auto* a = lastOfSlot (slotA);
    auto* b = lastOfSlot (slotB);
    if (a != nullptr && b != nullptr)
        std::swap (a->expanded, b->expanded);
}

bool anyEffectSlotFree (SynthProcessorRef processor)
{
    for (int slot = 0; slot < numRackSlots; ++slot)
        if (processor.getEffectSlotType (slot) == 0)
            return true;
    return false;
}

juce::String getModelParameterSuffix (int type)
{
    // The families are tested before the table, so a family type gets "Device" whatever the table
    // holds.
    if (isEqFamilyType (type) || isLoFiFamilyType (type) || isUtilityFamilyType (type))
        return "Device";

    for (const auto& row : modelParameterRows)
        if (static_cast<int> (row.type) == type)
            return row.suffix;
    return {};
}

int findRecognisedPreset (SynthProcessorRef processor, const juce::String& slotPrefix, int type,
                          const std::vector<EffectFactoryPreset>& presets)
{
    // Looked up once for all entries.
    std::array<const std::atomic<float>*, numPresetKeys> values {};
    // A parameter that does not exist leaves a null entry, which holdsValue lets pass. Pointers
    // are kept rather than values, so every comparison loads the current value.
    for (int i = 0; i < numPresetKeys; ++i)
        values[static_cast<size_t> (i)] = processor.findRawParameterValue (slotPrefix + presetKeyOfIndex (i));
    const auto* device = processor.findRawParameterValue (slotPrefix + "Device");

    for (size_t i = 0; i < presets.size(); ++i)
    {
        // The completed entry is compared, not the raw one, so values filled in by the completion
        // must match as well.
        const auto completed = completeFactoryPreset (type, presets[i]);
        if (! holdsValue (device, static_cast<float> (completed.model)))
            continue;

        const auto matches = std::all_of (completed.values.begin(), completed.values.end(),
                                          [&values] (const EffectPresetValue& pair)
                                          {
                                              // A key other than "Mix" or "A" to "P" has no place
                                              // in the array; it counts as matching and cannot
                                              // rule an entry out.
                                              const auto key = presetKeyIndex (pair.key);
                                              return key < 0 || holdsValue (values[static_cast<size_t> (key)], pair.value);
                                          });
        if (matches)
            return static_cast<int> (i);
    }
    return -1;
}

} // namespace zarvo
