#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace zarvo
{

// One control value of a factory preset: the key is "Mix" or a single letter "A" to "P" (the
// suffix of the slot parameter it is for), the value a percentage of the control's range.
struct EffectPresetValue
{
    juce::String key;
    float value = 0.0f;
};

bool operator== (const EffectPresetValue& a, const EffectPresetValue& b) noexcept;
bool operator!= (const EffectPresetValue& a, const EffectPresetValue& b) noexcept;

// A named set of slot values. It lists only the keys it sets, in its table's order; a key may
// appear twice, and consumers apply the pairs in order so the later one wins. Names are not
// unique: a preset is identified by its table, its model and its position.
struct EffectFactoryPreset
{
    static constexpr std::int32_t anyModel = -1;

    EffectFactoryPreset() = default;

    // Takes over the name and the list (the sources are left empty) and keeps the model as given.
    EffectFactoryPreset (juce::String&& presetName, std::int32_t presetModel,
                         std::vector<EffectPresetValue>&& presetValues) noexcept;

    juce::String name;
    std::vector<EffectPresetValue> values;
    std::int32_t model = anyModel; // the slot's "Device" index, or anyModel
};

bool operator== (const EffectFactoryPreset& a, const EffectFactoryPreset& b) noexcept;
bool operator!= (const EffectFactoryPreset& a, const EffectFactoryPreset& b) noexcept;

// A preset that suits every model of its type (model -1).
EffectFactoryPreset makeAnyModelFactoryPreset (juce::String&& name, std::vector<EffectPresetValue>&& values) noexcept;

// The same name (shared text), a new list with every pair in order, the same model. A failed
// allocation releases the partial copy and reaches the caller.
EffectFactoryPreset copyEffectFactoryPreset (const EffectFactoryPreset& preset);

EffectPresetValue makeMixPresetValue (int percent);
EffectPresetValue makePresetValueFromInt (const juce::String& key, int percent);
EffectPresetValue makePresetValue (const juce::String& key, float value);

} // namespace zarvo
