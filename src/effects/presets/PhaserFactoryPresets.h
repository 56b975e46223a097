#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Models 0 "Classic", 1 "Vibe", 2 "Barberpole", 3 "Formant": ten presets each, every one with model -1 and
// its model's "Algorithm" entry in G, the letter the rack reads the model back from. Any
// other index, negative ones included, gives an empty list. Message thread only (the first call
// builds the table).
std::vector<EffectFactoryPreset> getPhaserFactoryPresets (int model);

} // namespace zarvo
