#pragma once

#include "parameters/ParameterIds.h"
#include "parameters/ParameterPointerMap.h"

#include <array>
#include <atomic>
#include <unordered_map>

namespace zarvo
{

// Index of a companion in the order of getModulationCompanionSuffixes().
enum class ModulationCompanion
{
    on, at, slide, wheel, expression, velocity, swell, lfo, invert, min
};

// The plain value cells of one modulation route's ten companions, and the route's fixed
// level: -1 means none, 0 or more is set by a learned controller (any thread, hence atomic).
struct ModulationRouteCells
{
    std::array<std::atomic<float>*, numModulationCompanions> companions {};
    std::atomic<float> fixedLevel { -1.0f };

    std::atomic<float>* cell (ModulationCompanion companion) const noexcept
    {
        return companions[static_cast<std::size_t> (companion)];
    }
};

// Mode id -> its route cells. Built once from the pointer map before audio starts;
// entries never move afterwards (node-based map), so their addresses may be kept.
class ModulationRouteCache
{
public:
    ModulationRouteCache();

    // One entry for every id "<base>On" whose nine other companions are all in the map.
    void build (const ParameterPointerMap& pointers);

    ModulationRouteCells* find (const juce::String& modeId) noexcept;
    const ModulationRouteCells* find (const juce::String& modeId) const noexcept;

    std::size_t size() const noexcept { return routes.size(); }

private:
    std::unordered_map<juce::String, ModulationRouteCells> routes;
};

} // namespace zarvo
