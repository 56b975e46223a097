/*
 * Connects the generated pitch shift rows to the shared model-tagged lookup, wrapping them only
 * when the lookup asks for them.
 */
#include "effects/presets/PitchShiftFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/PitchShiftPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getPitchShiftFactoryPresets (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (presetrows::pitchShiftPresetRows); });
}

} // namespace zarvo
