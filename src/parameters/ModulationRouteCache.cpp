/*
 * Regroups the flat map of parameter cells by mode id, so that one lookup yields all the cells of
 * a route and no companion id has to be built.
 */
#include "parameters/ModulationRouteCache.h"

namespace zarvo
{

ModulationRouteCache::ModulationRouteCache()
    : routes (8)
{
    routes.max_load_factor (1.0f);
}

void ModulationRouteCache::build (const ParameterPointerMap& pointers)
{
    const auto& suffixes = getModulationCompanionSuffixes();
    const auto& onSuffix = suffixes[static_cast<int> (ModulationCompanion::on)];

    for (const auto& [id, onCell] : pointers.entries())
    {
        if (! id.endsWith (onSuffix))
            continue;

        // "glideModeOn" without its last two characters gives the key "glideMode".
        const auto modeId = id.dropLastCharacters (onSuffix.length());
        std::array<std::atomic<float>*, numModulationCompanions> cells {};
        cells[0] = onCell;
        bool complete = true;

        for (int i = 1; i < numModulationCompanions && complete; ++i)
        {
            cells[static_cast<std::size_t> (i)] = pointers.find (modeId + suffixes[i]);
            complete = cells[static_cast<std::size_t> (i)] != nullptr;
        }

        // An incomplete route is left out, so in a found entry the nine cells after "On" are never
        // null. try_emplace constructs the entry in place, since its atomic can be neither copied
        // nor moved.
        if (complete)
            routes.try_emplace (modeId).first->second.companions = cells;
    }
}

ModulationRouteCells* ModulationRouteCache::find (const juce::String& modeId) noexcept
{
    const auto found = routes.find (modeId);
    return found != routes.end() ? &found->second : nullptr;
}

const ModulationRouteCells* ModulationRouteCache::find (const juce::String& modeId) const noexcept
{
    const auto found = routes.find (modeId);
    return found != routes.end() ? &found->second : nullptr;
}

} // namespace zarvo
