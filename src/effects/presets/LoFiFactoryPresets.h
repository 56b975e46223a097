#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// The lo-fi family's hundred presets, ten per lo-fi algorithm 0 to 9 (numbered across the
// family's types), each entry carrying its algorithm as its model. A negative model gives all
// hundred; 0 to 9 that algorithm's ten; 10 and above an empty list. Message thread only (the
// first call builds the table).
std::vector<EffectFactoryPreset> getLoFiFactoryPresets (int model);

} // namespace zarvo
