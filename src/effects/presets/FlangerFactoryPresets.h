#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Models 0 "Classic", 1 "Through-Zero", 2 "Tape", 3 "Barberpole", 4 "Multi-Tap": ten presets each, every one with model -1 and
// its model's "Algorithm" entry in H, the letter the rack reads the model back from. Any
// other index, negative ones included, gives an empty list. Message thread only (the first call
// builds the table).
std::vector<EffectFactoryPreset> getFlangerFactoryPresets (int model);

} // namespace zarvo
