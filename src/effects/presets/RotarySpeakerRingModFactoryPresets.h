#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call builds the table and allocates.

namespace zarvo
{

// Models 0 "Dual Rotor" and 1 "Single Rotor"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getRotarySpeakerFactoryPresets (int model);

// Model 0 "Ring Mod"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getRingModFactoryPresets (int model);

} // namespace zarvo
