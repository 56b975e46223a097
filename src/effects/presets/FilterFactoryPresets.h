#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Sixty presets, ten per model for models 0 to 5, every entry carrying its model. A negative
// model gives all sixty; 0 to 5 give that model's ten; 6 and above an empty list (no clamping).
// The "Wah" presets (model 4) set only "Mix" and A to E. Message thread only (the first call
// builds the table).
std::vector<EffectFactoryPreset> getFilterFactoryPresets (int model);

} // namespace zarvo
