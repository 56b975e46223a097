#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// The Compressor's fifty presets, ten per model in model order. Every entry keeps model -1: the
// rack reads a Compressor's model from its control F, which each preset sets to 25 x model.
// A negative model gives all fifty; any other model the ten of min(model, 4), never an empty
// list. Block 0 is also the effect picker's quick list. Message thread only (the first call
// builds the table).
std::vector<EffectFactoryPreset> getCompressorFactoryPresets (int model);

} // namespace zarvo
