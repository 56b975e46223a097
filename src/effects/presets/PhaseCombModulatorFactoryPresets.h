#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call builds the table and allocates.

namespace zarvo
{

// Model 0 "Phase Modulator"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getPhaseModulatorFactoryPresets (int model);

// Models 0 "Comb Modulator" and 1 "Tuned Resonator"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getCombModulatorFactoryPresets (int model);

} // namespace zarvo
