/*
 * Builds the Doppler Orbit and Panner presets afresh on every call, and sorts the former by path.
 * A preset's path is not stored; it is worked out from its F value.
 */
#include "effects/presets/DopplerOrbitPannerFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/DopplerOrbitPannerPresetRows.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

std::vector<EffectFactoryPreset> getDopplerOrbitFactoryPresets()
{
    return getPresetsBuiltOnEveryCall (presetrows::dopplerOrbitPresetRows);
}

int getDopplerOrbitPathForAlgorithmValue (float algorithmPercent) noexcept
{
    constexpr auto lastPath = numDopplerOrbitPaths - 1;

    // Single precision in two steps, as the stored values were placed for; lround takes
    // halves away from zero (F 25 lands on path 2, F 75 on path 5).
    const auto scaled = (std::clamp (algorithmPercent, 0.0f, 100.0f) * 0.01f) * static_cast<float> (lastPath);
    // F 40 gives 0.4 x 6 = 2.4, so path 2; F 120 is first cut to 100 and gives path 6.
    return std::clamp (static_cast<int> (std::lround (scaled)), 0, lastPath);
}

std::optional<int> getDopplerOrbitPresetPath (const EffectFactoryPreset& preset) noexcept
{
    std::optional<int> path;
    // No early exit: with several F entries the last one wins, as when pairs are applied in order.
    for (const auto& pair : preset.values)
        if (pair.key == "F")
            path = getDopplerOrbitPathForAlgorithmValue (pair.value);
    return path;
}

std::vector<EffectFactoryPreset> getDopplerOrbitPathPresets (int path)
{
    auto all = getDopplerOrbitFactoryPresets();

    std::vector<EffectFactoryPreset> result;
    // An empty optional equals no int, so presets without F never match. Moving is fine because
    // `all` is this call's own copy.
    for (auto& preset : all)
        if (getDopplerOrbitPresetPath (preset) == path)
            result.push_back (std::move (preset));
    return result;
}

std::vector<EffectFactoryPreset> getPannerFactoryPresets()
{
    return getPresetsBuiltOnEveryCall (presetrows::pannerPresetRows);
}

} // namespace zarvo
