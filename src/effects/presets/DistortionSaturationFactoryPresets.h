#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Ten presets per model, stored without a model; every returned copy carries the model of its
// block of ten (its control F holds the same model as the "Plugin" choice). A negative model
// gives every preset (Distortion 50, Saturation 40); any other model the ten of
// min(model, last), never an empty list. Message thread only (the first call builds the table).
std::vector<EffectFactoryPreset> getDistortionFactoryPresets (int model);
std::vector<EffectFactoryPreset> getSaturationFactoryPresets (int model);

} // namespace zarvo
