/*
 * Answers lo-fi queries from one model-tagged table, where each row's own model decides which
 * request finds it.
 */
#include "effects/presets/LoFiFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/LoFiPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getLoFiFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::loFiPresetRows); });
}

} // namespace zarvo
