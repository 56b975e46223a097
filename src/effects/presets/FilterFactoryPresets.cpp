/*
 * Answers filter queries from one model-tagged table; the row array converts to a view that
 * carries its length.
 */
#include "effects/presets/FilterFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/FilterPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getFilterFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::filterPresetRows); });
}

} // namespace zarvo
