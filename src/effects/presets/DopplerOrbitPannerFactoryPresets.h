#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <optional>
#include <vector>

// Nothing here is kept between calls: every call builds its presets anew (and allocates), so
// these belong on the message thread too.

namespace zarvo
{

constexpr int numDopplerOrbitPaths = 7;

// All ten Doppler Orbit presets, model -1, spread over the paths by their "F" value.
std::vector<EffectFactoryPreset> getDopplerOrbitFactoryPresets();

// The Doppler Orbit presets whose "F" selects the path, in list order; an empty list for any
// index outside 0 to 6.
std::vector<EffectFactoryPreset> getDopplerOrbitPathPresets (int path);

// The path (0 to 6) an "Algorithm" value selects.
int getDopplerOrbitPathForAlgorithmValue (float algorithmPercent) noexcept;

// The path a preset belongs to, or nothing for a preset that sets no "F".
std::optional<int> getDopplerOrbitPresetPath (const EffectFactoryPreset& preset) noexcept;

// The ten Panner presets, model -1.
std::vector<EffectFactoryPreset> getPannerFactoryPresets();

} // namespace zarvo
