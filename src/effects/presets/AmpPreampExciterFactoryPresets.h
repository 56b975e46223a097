#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Ten presets per model, stored without a model; every returned copy carries the model of its
// block of ten (its control F holds the same model as the "Plugin" choice). A negative model
// gives every preset (Amp / Preamp 40, Exciter 30); any other model the ten of
// min(model, last), never an empty list. Message thread only (the first call builds the table).
std::vector<EffectFactoryPreset> getAmpPreampFactoryPresets (int model);
std::vector<EffectFactoryPreset> getExciterFactoryPresets (int model);

} // namespace zarvo
