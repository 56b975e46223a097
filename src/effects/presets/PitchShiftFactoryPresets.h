#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call builds the table and allocates.

namespace zarvo
{

// Forty presets, each with its model 0 "Granular", 1 "Phase Vocoder", 2 "Varispeed" or
// 3 "Formant Preserving": a negative index gives all, 0 to 3 that model's ten, 4 or more none.
std::vector<EffectFactoryPreset> getPitchShiftFactoryPresets (int model);

} // namespace zarvo
