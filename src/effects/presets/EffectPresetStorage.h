#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

// The four ways a factory preset table keeps its presets, as reusable functions over constant
// rows, so a table function is one call over its (generated) rows. Message thread only: the
// first call of a table builds it and allocates, so the audio thread must never call one.

namespace zarvo
{

// "Mix" plus the sixteen letters.
constexpr int maxEffectPresetRowValues = 17;

// Per-model lists of forms 1 and 3 hold this many presets each.
constexpr int effectPresetsPerModel = 10;

struct EffectPresetRowValue
{
    const char* key = nullptr; // nullptr ends the row's pairs
    float value = 0.0f;
};

// One preset as constant data: its pairs in order, unused trailing pairs left empty.
struct EffectPresetRow
{
    const char* name;
    std::int32_t model;
    EffectPresetRowValue values[maxEffectPresetRowValues];
};

// A view of a constant row array.
struct EffectPresetRows
{
    const EffectPresetRow* rows = nullptr;
    std::size_t size = 0;

    constexpr EffectPresetRows() = default;
    constexpr EffectPresetRows (const EffectPresetRow* first, std::size_t count) noexcept : rows (first), size (count) {}

    template <std::size_t N>
    constexpr EffectPresetRows (const EffectPresetRow (&array)[N]) noexcept : rows (array), size (N) {}

    const EffectPresetRow* begin() const noexcept { return rows; }
    const EffectPresetRow* end() const noexcept { return rows + size; }
};

// Builds the preset of one row with the given model.
EffectFactoryPreset makeFactoryPresetFromRow (const EffectPresetRow& row, std::int32_t model);

// Every row in order, each preset with its row's model.
std::vector<EffectFactoryPreset> buildFactoryPresets (EffectPresetRows rows);

// How form 3 hands out its copies.
enum class PresetBlockNumbering
{
    keepStoredModel, // every copy keeps the stored model (-1)
    numberByBlock    // every copy's model becomes its position in the whole list / 10
};

namespace presetstorage
{
using PresetList = std::vector<EffectFactoryPreset>;
using PresetLists = std::vector<PresetList>;

PresetLists buildOneListPerModel (EffectPresetRows rows);
PresetList copyModelList (const PresetLists& lists, int model);
PresetList selectByModel (const PresetList& table, int model, std::optional<std::int32_t> modelLeftOutOfAll);
PresetList selectBlock (const PresetList& table, int model, PresetBlockNumbering numbering);

// A table's one-time build lives in a function-local static of the storage-form template
// instantiated for the table's own row-source lambda: the language's guarded initialisation
// builds it once under concurrent first calls, and a build that throws leaves it unbuilt so
// the next call tries again. A plain function pointer would make tables share one static.
template <typename RowSource>
constexpr void checkRowSource() noexcept
{
    static_assert (std::is_class_v<RowSource>, "pass a lambda: every table needs its own build");
}
} // namespace presetstorage

// Form 1: one list per model. Each row's model is the index of the list that holds it; every
// preset is built with model -1. Models 0 to the last give a copy of that list; every other
// value, negative ones included, gives an empty list. The first call builds all lists.
template <typename RowSource>
std::vector<EffectFactoryPreset> getOneListPerModelPresets (int model, RowSource rowSource)
{
    presetstorage::checkRowSource<RowSource>();
    static const auto lists = [&rowSource] { return presetstorage::buildOneListPerModel (rowSource()); }();
    return presetstorage::copyModelList (lists, model);
}

// Form 2: one list whose presets carry their own model. A model of 0 or more gives copies of
// its presets in list order (empty past the last model); a negative model gives every preset
// but those of modelLeftOutOfAll.
template <typename RowSource>
std::vector<EffectFactoryPreset> getModelTaggedPresets (int model, RowSource rowSource,
                                                        std::optional<std::int32_t> modelLeftOutOfAll = std::nullopt)
{
    presetstorage::checkRowSource<RowSource>();
    static const auto table = [&rowSource] { return buildFactoryPresets (rowSource()); }();
    return presetstorage::selectByModel (table, model, modelLeftOutOfAll);
}

// Form 3: one list of blocks of effectPresetsPerModel presets, stored with their row's model
// (-1). A negative model gives the whole list; otherwise block min(model, last) — never empty
// while the table has rows.
template <typename RowSource>
std::vector<EffectFactoryPreset> getBlockPresets (int model, RowSource rowSource, PresetBlockNumbering numbering)
{
    presetstorage::checkRowSource<RowSource>();
    static const auto table = [&rowSource] { return buildFactoryPresets (rowSource()); }();
    return presetstorage::selectBlock (table, model, numbering);
}

// Form 4: no table at all; the presets are built anew on every call.
inline std::vector<EffectFactoryPreset> getPresetsBuiltOnEveryCall (EffectPresetRows rows)
{
    return buildFactoryPresets (rows);
}

} // namespace zarvo
