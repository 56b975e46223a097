/*
 * Answers EQ queries from one model-tagged table, built from the EQ rows and filtered anew per
 * call.
 */
#include "effects/presets/EqFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/EqPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getEqFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::eqPresetRows); });
}

} // namespace zarvo
