/*
 * Serves the Amp / Preamp and Exciter presets from two generated row tables through one shared
 * block lookup.
 */
#include "effects/presets/AmpPreampExciterFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/AmpPreampExciterPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getAmpPreampFactoryPresets (int model)
{
    // Position decides the model: row 12, counted from 0, falls in block 1, so inserting a row
    // shifts later ones.
    return getBlockPresets (model, [] { return EffectPresetRows (presetrows::ampPreampPresetRows); },
                            PresetBlockNumbering::numberByBlock);
}

std::vector<EffectFactoryPreset> getExciterFactoryPresets (int model)
{
    return getBlockPresets (model, [] { return EffectPresetRows (presetrows::exciterPresetRows); },
                            PresetBlockNumbering::numberByBlock);
}

} // namespace zarvo
