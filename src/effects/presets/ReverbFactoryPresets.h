#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Ten presets for each model 0 "Hall" ... 7 "Gated", each carrying its model. A model of 0 or
// more gives that model's presets (empty past 7); a negative model gives all eighty. Message
// thread only (the first call builds the table).
std::vector<EffectFactoryPreset> getReverbFactoryPresets (int model);

// The model chooser's provider: the factory list unchanged.
std::vector<EffectFactoryPreset> getReverbDevicePresets (int model);

} // namespace zarvo
