#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call builds the table and allocates.

namespace zarvo
{

// Models 0 "Classic" and 1 "Barberpole"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getFrequencyShifterFactoryPresets (int model);

// Model 0 "Scanner"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getScannerFactoryPresets (int model);

} // namespace zarvo
