/*
 * Serves the Distortion and Saturation presets from two generated row tables, cut into blocks by
 * model.
 */
#include "effects/presets/DistortionSaturationFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/DistortionSaturationPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getDistortionFactoryPresets (int model)
{
    // numberByBlock writes the block index into the returned copies, so row 23, counted from 0,
    // comes back with model 2.
    return getBlockPresets (model, [] { return EffectPresetRows (presetrows::distortionPresetRows); },
                            PresetBlockNumbering::numberByBlock);
}

std::vector<EffectFactoryPreset> getSaturationFactoryPresets (int model)
{
    return getBlockPresets (model, [] { return EffectPresetRows (presetrows::saturationPresetRows); },
                            PresetBlockNumbering::numberByBlock);
}

} // namespace zarvo
