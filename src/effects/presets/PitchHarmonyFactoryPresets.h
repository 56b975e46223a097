#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call builds the table and allocates.

namespace zarvo
{

// Forty presets, each with its model 0 "Classic", 1 "Diatonic", 2 "Chord Aware" or
// 3 "Adaptive": a negative index gives all, 0 to 3 that model's ten, 4 or more none.
std::vector<EffectFactoryPreset> getPitchHarmonyFactoryPresets (int model);

} // namespace zarvo
