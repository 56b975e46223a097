#pragma once

// Selection and pattern readers for the factory preset table tests, on top of the shared
// support: they turn a result into something a table of expected cases can compare against.

#include "PresetTableTestSupport.h"

#include "effects/presets/EffectFactoryPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvo::presettablechecks
{

using test::PresetList;
using TableFunction = std::function<PresetList (int)>;
using test::keySequence;
using test::presetValue;

// Consecutive entries with the same model folded into (model, how many).
using ModelRuns = std::vector<std::pair<int, int>>;

inline ModelRuns modelRuns (const PresetList& presets)
{
    ModelRuns runs;
    for (const auto& preset : presets)
    {
        if (runs.empty() || runs.back().first != preset.model)
            runs.emplace_back (preset.model, 0);
        ++runs.back().second;
    }
    return runs;
}

// Blocks of ten for the models first to last.
inline ModelRuns blocksOfTen (int first, int last)
{
    ModelRuns runs;
    for (int m = first; m <= last; ++m)
        runs.emplace_back (m, 10);
    return runs;
}

inline bool allValuesWhole (const EffectFactoryPreset& preset)
{
    for (const auto& pair : preset.values)
        if (pair.value != std::round (pair.value))
            return false;
    return true;
}

// The only entry of the list with this name; fails the test when there are none or several.
inline EffectFactoryPreset onlyNamed (const PresetList& presets, const char* name)
{
    const EffectFactoryPreset* found = nullptr;
    int matches = 0;
    for (const auto& preset : presets)
        if (preset.name == name)
        {
            found = &preset;
            ++matches;
        }
    EXPECT_EQ (matches, 1) << name;
    return found != nullptr ? *found : EffectFactoryPreset {};
}

// The presets whose key differs from the usual value, as (name, value) in list order; a preset
// without the key is reported with NaN, so a missing value never passes as usual.
using ValueExceptions = std::vector<std::pair<std::string, float>>;

inline ValueExceptions exceptionsTo (const PresetList& presets, const char* key, float usual)
{
    ValueExceptions exceptions;
    for (const auto& preset : presets)
    {
        const auto value = presetValue (preset, key);
        if (value != usual)
            exceptions.emplace_back (preset.name.toStdString(), value.value_or (std::nanf ("")));
    }
    return exceptions;
}

struct SelectionCase
{
    int index;
    std::size_t count;
    const char* first; // nullptr for an empty result
    const char* last;
    ModelRuns models;
};

inline void expectSelection (const TableFunction& table, const SelectionCase& c, const char* tableName)
{
    const auto presets = table (c.index);
    SCOPED_TRACE (std::string (tableName) + " index " + std::to_string (c.index));
    ASSERT_EQ (presets.size(), c.count);
    if (c.count > 0)
    {
        EXPECT_EQ (presets.front().name, c.first);
        EXPECT_EQ (presets.back().name, c.last);
    }
    EXPECT_EQ (modelRuns (presets), c.models);
}

// The list of every model m from 0 to lastModel is the entries of the whole list that carry m
// (a block of ten at 10 m when numbered), values included.
inline void expectModelListsAreSlicesOfTheWhole (const TableFunction& table, int lastModel, const char* tableName)
{
    const auto all = table (-1);
    for (int m = 0; m <= lastModel; ++m)
    {
        const auto list = table (m);
        ASSERT_GE (all.size(), (std::size_t) (10 * m + 10)) << tableName;
        const PresetList slice (all.begin() + 10 * m, all.begin() + 10 * m + 10);
        EXPECT_EQ (list, slice) << tableName << " model " << m;
    }
}

// The independence check of the shared support, for one index of a table function.
inline void expectResultsAreIndependent (const TableFunction& table, int index, const char* tableName)
{
    SCOPED_TRACE (std::string (tableName) + " index " + std::to_string (index));
    test::expectIndependentResults ([&table, index] { return table (index); });
}

} // namespace zarvo::presettablechecks
