/*
 * Answers preset requests for the phase and comb modulators through the lookup that keeps one list
 * per model, so a negative index gives an empty list here rather than every preset.
 */
#include "effects/presets/PhaseCombModulatorFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/PhaseCombModulatorPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getPhaseModulatorFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::phaseModulatorPresetRows); });
}

std::vector<EffectFactoryPreset> getCombModulatorFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::combModulatorPresetRows); });
}

} // namespace zarvo
