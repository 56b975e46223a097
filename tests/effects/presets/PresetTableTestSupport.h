#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Shared checks for the preset table tests: they read presets the way a slot applies them
// (by key, the later pair winning) and state rules over whole lists rather than copying rows.

namespace zarvo::test
{

using PresetList = std::vector<EffectFactoryPreset>;
using PresetTableFunction = PresetList (*) (int);

// The keys of a preset in order, separated by spaces ("Mix A B C").
inline std::string keySequence (const EffectFactoryPreset& preset)
{
    std::string keys;
    for (const auto& pair : preset.values)
        keys += (keys.empty() ? "" : " ") + pair.key.toStdString();
    return keys;
}

// The value a slot would take for the key, or nothing when the preset leaves the key out.
inline std::optional<float> presetValue (const EffectFactoryPreset& preset, const juce::String& key)
{
    std::optional<float> value;
    for (const auto& pair : preset.values)
        if (pair.key == key)
            value = pair.value;
    return value;
}

inline const EffectFactoryPreset* findPreset (const PresetList& presets, const juce::String& name)
{
    for (const auto& preset : presets)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

inline int countNamed (const PresetList& presets, const juce::String& name)
{
    int count = 0;
    for (const auto& preset : presets)
        count += preset.name == name ? 1 : 0;
    return count;
}

inline bool namesAreUnique (const PresetList& presets)
{
    std::set<juce::String> names;
    for (const auto& preset : presets)
        if (! names.insert (preset.name).second)
            return false;
    return true;
}

// One column of one list: every preset holds `value` under each of `keys` (space separated),
// except the named presets, which hold their own value.
struct ColumnRule
{
    const char* what;
    PresetTableFunction table;
    int model;
    const char* keys;
    float value;
    std::vector<std::pair<const char*, float>> exceptions = {};
};

inline void expectColumnRule (const ColumnRule& rule)
{
    SCOPED_TRACE (rule.what);
    const auto presets = rule.table (rule.model);
    ASSERT_FALSE (presets.empty());

    for (const auto& exception : rule.exceptions)
        EXPECT_NE (findPreset (presets, exception.first), nullptr) << exception.first;

    for (const auto& key : juce::StringArray::fromTokens (rule.keys, false))
        for (const auto& preset : presets)
        {
            auto expected = rule.value;
            for (const auto& exception : rule.exceptions)
                if (preset.name == exception.first)
                    expected = exception.second;

            EXPECT_EQ (presetValue (preset, key), std::optional<float> (expected)) << preset.name << " " << key;
        }
}

// Changes every part of one result, then checks that a fresh call still gives the original in
// separate storage.
template <typename Table>
void expectIndependentResults (Table table)
{
    const auto original = table();
    ASSERT_FALSE (original.empty());

    auto changed = table();
    EXPECT_EQ (changed, original);
    EXPECT_NE (changed.front().values.data(), original.front().values.data());

    changed.front().name = "renamed";
    changed.front().values.front().value += 1.0f;
    changed.front().values.push_back ({ "P", 1.0f });
    changed.front().model = 99;
    changed.pop_back();

    EXPECT_EQ (table(), original);
}

// One row of a "which index gives which list" table for a per-model table function: an
// empty list has count 0; otherwise its first and last names, and the key order every
// preset of it keeps, each preset carrying "any model".
struct PresetListCase
{
    PresetTableFunction table;
    int model;
    size_t count;
    const char* first;
    const char* last;
    const char* keys;
};

inline void expectPresetListCase (const PresetListCase& c)
{
    const auto presets = c.table (c.model);
    SCOPED_TRACE (testing::Message() << "model " << c.model << " first " << c.first);
    ASSERT_EQ (presets.size(), c.count);
    if (presets.empty())
        return;

    EXPECT_EQ (presets.front().name, c.first);
    EXPECT_EQ (presets.back().name, c.last);
    EXPECT_TRUE (namesAreUnique (presets));
    for (const auto& preset : presets)
    {
        EXPECT_EQ (preset.model, EffectFactoryPreset::anyModel) << preset.name;
        EXPECT_EQ (keySequence (preset), c.keys) << preset.name;
    }
}

} // namespace zarvo::test
