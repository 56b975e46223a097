#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Fifty presets each, ten per model for models 0 to 4, every entry carrying its model. A
// negative model gives all fifty; 0 to 4 give that model's ten; 5 and above an empty list (no
// clamping). The presets set only A to E, G and H: completion supplies "Mix" and the rest.
// Message thread only (the first call builds the table).
std::vector<EffectFactoryPreset> getNoiseGateFactoryPresets (int model);
std::vector<EffectFactoryPreset> getLimiterFactoryPresets (int model);

} // namespace zarvo
