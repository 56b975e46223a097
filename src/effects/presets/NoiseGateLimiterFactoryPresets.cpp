/*
 * Serves noise gate and limiter presets from two generated row tables through one shared model
 * lookup, which gets a callable so the row view is made only on demand.
 */
#include "effects/presets/NoiseGateLimiterFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/NoiseGateLimiterPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getNoiseGateFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::noiseGatePresetRows); });
}

std::vector<EffectFactoryPreset> getLimiterFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::limiterPresetRows); });
}

} // namespace zarvo
