#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call of each function builds its own table and allocates.

namespace zarvo
{

// Forty presets, each with its model 0 "Classic Divider", 1 "Polyphonic", 2 "Synth Octaver"
// or 3 "Vintage Tracker": a negative index gives all, 0 to 3 that model's ten, 4 or more none.
std::vector<EffectFactoryPreset> getOctaverFactoryPresets (int model);

// Forty presets, each with its model 0 "Natural", 1 "Hard Tune", 2 "Formant Safe" or
// 3 "Polyphonic Spectral": a negative index gives all, 0 to 3 that model's ten, 4 or more none.
std::vector<EffectFactoryPreset> getPitchCorrectionFactoryPresets (int model);

} // namespace zarvo
