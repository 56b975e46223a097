/*
 * Serves the Creative presets from one generated table, chosen by the model tagged on each row,
 * not by position.
 */
#include "effects/presets/CreativeFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/CreativePresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getCreativeFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::creativePresetRows); });
}

} // namespace zarvo
