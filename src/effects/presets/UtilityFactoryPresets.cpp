/*
 * Feeds the generated utility rows to the shared model-tagged lookup, with the family-wide
 * algorithm number serving as the model.
 */
#include "effects/presets/UtilityFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/UtilityPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getUtilityFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::utilityPresetRows); });
}

} // namespace zarvo
