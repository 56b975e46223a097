/*
 * Compares and builds the presets that pass between the row tables, the lists and completion.
 * Preset equality rests on pair equality, and the make functions store keys and numbers as given,
 * with no clamping or key check.
 */
#include "effects/presets/EffectFactoryPreset.h"

#include <utility>

namespace zarvo
{

bool operator== (const EffectPresetValue& a, const EffectPresetValue& b) noexcept
{
    // Values compare exactly, with no tolerance, so a NaN value makes a pair unequal even to
    // itself.
    return a.key == b.key && a.value == b.value;
}

bool operator!= (const EffectPresetValue& a, const EffectPresetValue& b) noexcept
{
    return ! (a == b);
}

EffectFactoryPreset::EffectFactoryPreset (juce::String&& presetName, std::int32_t presetModel,
                                          std::vector<EffectPresetValue>&& presetValues) noexcept
    : name (std::move (presetName)),
      values (std::move (presetValues)),
      model (presetModel)
{
}

bool operator== (const EffectFactoryPreset& a, const EffectFactoryPreset& b) noexcept
{
    // Pairs compare position by position: the same pairs in another order make a different preset.
    return a.name == b.name && a.model == b.model && a.values == b.values;
}

bool operator!= (const EffectFactoryPreset& a, const EffectFactoryPreset& b) noexcept
{
    return ! (a == b);
}

EffectFactoryPreset makeAnyModelFactoryPreset (juce::String&& name, std::vector<EffectPresetValue>&& values) noexcept
{
    return { std::move (name), EffectFactoryPreset::anyModel, std::move (values) };
}

EffectFactoryPreset copyEffectFactoryPreset (const EffectFactoryPreset& preset)
{
    return preset;
}

EffectPresetValue makeMixPresetValue (int percent)
{
    // Whole percentages convert exactly: 35 is stored as 35.0f.
    return { "Mix", static_cast<float> (percent) };
}

EffectPresetValue makePresetValueFromInt (const juce::String& key, int percent)
{
    return { key, static_cast<float> (percent) };
}

EffectPresetValue makePresetValue (const juce::String& key, float value)
{
    return { key, value };
}

} // namespace zarvo
