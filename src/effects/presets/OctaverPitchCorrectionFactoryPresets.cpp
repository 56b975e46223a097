/*
 * Answers preset requests for the octaver and pitch correction, each from its own generated row
 * table; the model index passes through unchanged, so the shared lookup alone interprets
 * negatives.
 */
#include "effects/presets/OctaverPitchCorrectionFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/OctaverPitchCorrectionPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getOctaverFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::octaverPresetRows); });
}

std::vector<EffectFactoryPreset> getPitchCorrectionFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::pitchCorrectionPresetRows); });
}

} // namespace zarvo
