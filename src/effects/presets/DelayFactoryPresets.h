#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Ten presets for each model 0 "Classic" ... 7 "Granular", each carrying its model. A model of
// 0 or more gives that model's presets (empty past 7); a negative model gives models 0 to 6,
// Granular left out. Message thread only (the first call builds the table).
std::vector<EffectFactoryPreset> getDelayFactoryPresets (int model);

// The model chooser's provider: getDelayFactoryPresets (model) with the first preset renamed
// "Default" and synced to an eighth note by appending E = 100 and A = the "1/8" division, which
// win over its own E and A because pairs apply in order.
std::vector<EffectFactoryPreset> getDelayDevicePresets (int model);

} // namespace zarvo
