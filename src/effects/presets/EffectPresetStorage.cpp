/*
 * Turns constant rows into preset lists and cuts the answers to model queries out of them. The
 * build functions each walk the rows in order; the copy and select functions only read a finished
 * table and return new lists, so callers may rename or move out entries freely.
 */
#include "effects/presets/EffectPresetStorage.h"

#include <algorithm>
#include <iterator>

namespace zarvo
{

EffectFactoryPreset makeFactoryPresetFromRow (const EffectPresetRow& row, std::int32_t model)
{
    std::size_t count = 0;
    // The bound is tested before the key: a row that fills all 17 pairs has no nullptr to stop at.
    while (count < std::size (row.values) && row.values[count].key != nullptr)
        ++count;

    std::vector<EffectPresetValue> values;
    values.reserve (count);

    for (std::size_t i = 0; i < count; ++i)
        values.push_back (makePresetValue (row.values[i].key, row.values[i].value));

    return { row.name, model, std::move (values) };
}

std::vector<EffectFactoryPreset> buildFactoryPresets (EffectPresetRows rows)
{
    std::vector<EffectFactoryPreset> presets;
    presets.reserve (rows.size);

    for (const auto& row : rows)
        presets.push_back (makeFactoryPresetFromRow (row, row.model));

    return presets;
}

namespace presetstorage
{

PresetLists buildOneListPerModel (EffectPresetRows rows)
{
    // Starting at -1 gives an empty table -1 + 1 = 0 lists; a highest model of 4 gives five. A
    // model without rows keeps an empty list.
    std::int32_t lastModel = -1;
    for (const auto& row : rows)
        lastModel = std::max (lastModel, row.model);

    PresetLists lists (static_cast<std::size_t> (lastModel + 1));

    for (const auto& row : rows)
    {
        // Where the assertion is compiled out, the test below still skips a negative row, whose
        // cast index would lie far outside the lists.
        jassert (row.model >= 0); // a form 1 row names the list that holds it
        if (row.model >= 0)
            lists[static_cast<std::size_t> (row.model)].push_back (makeFactoryPresetFromRow (row, EffectFactoryPreset::anyModel));
    }

    return lists;
}

PresetList copyModelList (const PresetLists& lists, int model)
{
    if (model < 0 || static_cast<std::size_t> (model) >= lists.size())
        return {};

    return lists[static_cast<std::size_t> (model)];
}

PresetList selectByModel (const PresetList& table, int model, std::optional<std::int32_t> modelLeftOutOfAll)
{
    PresetList result;

    for (const auto& preset : table)
    {
        // The left-out model counts only for a negative request; asking for that model directly
        // still returns its presets.
        const bool wanted = model >= 0 ? preset.model == model
                                       : ! (modelLeftOutOfAll.has_value() && preset.model == *modelLeftOutOfAll);
        if (wanted)
            result.push_back (copyEffectFactoryPreset (preset));
    }

    return result;
}

PresetList selectBlock (const PresetList& table, int model, PresetBlockNumbering numbering)
{
    // Without this return, size() - 1 would wrap around for an empty table.
    if (table.empty())
        return {};

    // Clamp to the last block before multiplying, so no index can overflow.
    const auto blockSize = static_cast<std::size_t> (effectPresetsPerModel);
    // With 25 presets the last block is 24 / 10 = 2, so model 7 gives positions 20 to 24, five
    // presets.
    const auto lastBlock = (table.size() - 1) / blockSize;
    const bool wholeList = model < 0;
    const auto block = wholeList ? std::size_t { 0 } : std::min (static_cast<std::size_t> (model), lastBlock);
    const auto first = wholeList ? std::size_t { 0 } : block * blockSize;
    const auto last = wholeList ? table.size() : std::min (first + blockSize, table.size());

    PresetList result (table.begin() + static_cast<std::ptrdiff_t> (first), table.begin() + static_cast<std::ptrdiff_t> (last));

    // Numbers come from the position in the table, not in the result: position 23 gets model 2 in
    // either kind of request.
    if (numbering == PresetBlockNumbering::numberByBlock)
        for (std::size_t position = first; position < last; ++position)
            result[position - first].model = static_cast<std::int32_t> (position / blockSize);

    return result;
}

} // namespace presetstorage

} // namespace zarvo
