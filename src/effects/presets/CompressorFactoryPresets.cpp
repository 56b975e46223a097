/*
 * Serves the Compressor presets in blocks from a generated table.
 */
#include "effects/presets/CompressorFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/CompressorPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getCompressorFactoryPresets (int model)
{
    // Blocks go by row position, while keepStoredModel leaves each entry's -1 untouched.
    return getBlockPresets (model, [] { return EffectPresetRows (presetrows::compressorPresetRows); },
                            PresetBlockNumbering::keepStoredModel);
}

} // namespace zarvo
