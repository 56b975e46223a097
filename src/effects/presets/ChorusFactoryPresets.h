#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Models 0 "Classic", 1 "Ensemble", 2 "Vintage BBD", 3 "Spatial", 4 "String Ensemble": ten presets each, every one with model -1 and
// its model's "Algorithm" entry in I, the letter the rack reads the model back from. Any
// other index, negative ones included, gives an empty list. Message thread only (the first call
// builds the table).
std::vector<EffectFactoryPreset> getChorusFactoryPresets (int model);

} // namespace zarvo
