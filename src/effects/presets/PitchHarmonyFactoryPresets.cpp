/*
 * Hands the generated pitch harmony rows to the shared model-tagged lookup, which picks entries by
 * the index passed through unchanged.
 */
#include "effects/presets/PitchHarmonyFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/PitchHarmonyPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getPitchHarmonyFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::pitchHarmonyPresetRows); });
}

} // namespace zarvo
