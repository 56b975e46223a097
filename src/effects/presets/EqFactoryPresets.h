#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// The EQ family's eighty presets, ten per EQ algorithm 0 to 7 (numbered across the family's
// types, not by a device's place in its type), each entry carrying its algorithm as its model.
// Algorithms 0 and 1 share names and values. A negative model gives all eighty; 0 to 7 that
// algorithm's ten; 8 and above an empty list. Message thread only (the first call builds the
// table).
std::vector<EffectFactoryPreset> getEqFactoryPresets (int model);

} // namespace zarvo
