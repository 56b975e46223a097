/*
 * Answers preset requests for the rotary speaker and ring modulator from separate row tables,
 * using the one-list-per-model lookup, where the index must name a model and negatives do not mean
 * all.
 */
#include "effects/presets/RotarySpeakerRingModFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/RotarySpeakerRingModPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getRotarySpeakerFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::rotarySpeakerPresetRows); });
}

std::vector<EffectFactoryPreset> getRingModFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::ringModPresetRows); });
}

} // namespace zarvo
