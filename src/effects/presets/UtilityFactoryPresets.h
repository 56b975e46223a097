#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// The utility family's ninety presets, ten per utility algorithm 0 to 8 (numbered across the
// family's types), each entry carrying its algorithm as its model; the tuner and meter
// algorithms 9 to 12 have none. A negative model gives all ninety; 0 to 8 that algorithm's
// ten; 9 and above an empty list. Algorithms 0 to 5 set no "Mix" (completion makes them fully
// wet). Message thread only (the first call builds the table).
std::vector<EffectFactoryPreset> getUtilityFactoryPresets (int model);

} // namespace zarvo
