/*
 * Gives the tremolo and vibrato their presets from separate row tables; both use the
 * one-list-per-model lookup, so a caller wanting every preset must ask for each model in turn.
 */
#include "effects/presets/TremoloVibratoFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/TremoloVibratoPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getTremoloFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::tremoloPresetRows); });
}

std::vector<EffectFactoryPreset> getVibratoFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::vibratoPresetRows); });
}

} // namespace zarvo
