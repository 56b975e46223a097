#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

// Message thread only: the first call builds the table and allocates.

namespace zarvo
{

// Models 0 "Classic", 1 "Harmonic", 2 "Optical", 3 "Pattern"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getTremoloFactoryPresets (int model);

// Models 0 "Classic", 1 "Tape", 2 "BBD", 3 "Warped"; any other index gives an empty list.
std::vector<EffectFactoryPreset> getVibratoFactoryPresets (int model);

} // namespace zarvo
