#include "effects/presets/FactoryPresetCompletion.h"

#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/catalogue/EffectSlotParameters.h"

#include <algorithm>
#include <iterator>

namespace zarvo
{

namespace
{
constexpr const char* letterKeys[numEffectValueLetters] = { "A", "B", "C", "D", "E", "F", "G", "H",
                                                             "I", "J", "K", "L", "M", "N", "O", "P" };

constexpr int eLetter = 4;
constexpr int pLetter = 15;
constexpr float halfMix = 50.0f;
constexpr float fullMix = 100.0f;

// A half-wet gate, limiter, width, vibrato, gain, channel or pitch-correction slot plays
// plainly wrong (a limiter stops holding its ceiling, a vibrato turns into a chorus), so
// these start fully wet when a preset sets no mix of its own.
bool startsFullyWet (int type) noexcept
{
    constexpr InstrumentEffectType fullyWetTypes[] = {
        InstrumentEffectType::NoiseGate,  InstrumentEffectType::Limiter, InstrumentEffectType::StereoWidth,
        InstrumentEffectType::Vibrato,    InstrumentEffectType::GainTrim, InstrumentEffectType::StereoMono,
        InstrumentEffectType::PitchCorrection,
    };
    return std::find (std::begin (fullyWetTypes), std::end (fullyWetTypes), static_cast<InstrumentEffectType> (type))
           != std::end (fullyWetTypes);
}

// The index of a key of exactly one letter "A" to "P" (case matters), or -1.
int letterIndexOfKey (const juce::String& key) noexcept
{
    if (key.length() != 1)
        return -1;

    const auto c = key[0];
    return c >= 'A' && c <= 'P' ? static_cast<int> (c - 'A') : -1;
}
} // namespace

EffectFactoryPreset completeFactoryPreset (int type, const EffectFactoryPreset& preset)
{
    const bool isDelay = type == static_cast<int> (InstrumentEffectType::Delay);

    EffectSlotParameters record;
    record.type = static_cast<InstrumentEffectType> (type);
    record.model = preset.model > 0 ? preset.model : 0;
    record.mix = startsFullyWet (type) ? fullMix : halfMix;
    record.tempoSync = 0;

    const auto defaults = getEffectParameterDefaults (type);
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        record.*effectSlotLetterFields[letter] = defaults[(size_t) letter];

    // The Delay tables keep their presets in the per-model layout, which a Delay record marks
    // with a low P; starting P at 0 lets the normaliser convert every preset that does not
    // declare the current layout itself.
    if (isDelay)
        record.*effectSlotLetterFields[pLetter] = 0.0f;

    bool presetSetsE = false;
    for (const auto& pair : preset.values)
    {
        if (pair.key == "Mix")
        {
            record.mix = pair.value;
        }
        else if (const auto letter = letterIndexOfKey (pair.key); letter >= 0)
        {
            record.*effectSlotLetterFields[letter] = pair.value;
            presetSetsE = presetSetsE || letter == eLetter;
        }
    }

    record = normaliseEffectSlotParameters (record);

    // Sync only the presets that leave the rate mode open: a preset that sets E chose a
    // free-running rate on purpose, and syncing would read its rate knob as a division.
    if ((isDelay || hasTempoSyncSwitch (type)) && ! presetSetsE)
        record.*effectSlotLetterFields[eLetter] = 100.0f;

    std::vector<EffectPresetValue> values;
    values.reserve (1 + numEffectValueLetters);
    values.push_back (makePresetValue ("Mix", record.mix));
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        values.push_back (makePresetValue (letterKeys[letter], record.*effectSlotLetterFields[letter]));

    return { juce::String (preset.name), record.model, std::move (values) };
}

EffectFactoryPreset completeFactoryPreset (InstrumentEffectType type, const EffectFactoryPreset& preset)
{
    return completeFactoryPreset (static_cast<int> (type), preset);
}

} // namespace zarvo
