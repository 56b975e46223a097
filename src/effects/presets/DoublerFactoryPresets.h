#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Models 0 "Classic ADT", 1 "Tape ADT", 2 "Detune": ten presets each, every one with model -1 and
// its model's "Algorithm" entry in C, the letter the rack reads the model back from. Any
// other index, negative ones included, gives an empty list. Message thread only (the first call
// builds the table).
std::vector<EffectFactoryPreset> getDoublerFactoryPresets (int model);

} // namespace zarvo
