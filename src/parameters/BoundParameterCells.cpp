/*
 * Binds ids to cells with a fallback for each failed look-up, so a caller always gets a usable
 * pointer. The fallbacks are shared function-local statics that live for the whole run.
 */
#include "parameters/BoundParameterCells.h"

namespace zarvo
{

std::atomic<float>* missingParameterCell() noexcept
{
    static std::atomic<float> zero { 0.0f };
    return &zero;
}

ModulationRouteCells* missingRouteCells() noexcept
{
    static ModulationRouteCells off;
    // The static's initialiser runs once, even with concurrent first calls, so the companions are
    // filled before the address is handed out.
    static const bool filled = []
    {
        off.companions.fill (missingParameterCell());
        return true;
    }();
    juce::ignoreUnused (filled);
    return &off;
}

std::atomic<float>* bindParameterCell (const ParameterPointerMap& pointers, const juce::String& parameterId)
{
    auto* cell = pointers.find (parameterId);
    jassert (cell != nullptr);
    return cell != nullptr ? cell : missingParameterCell();
}

ModulationRouteCells* bindRouteCells (ModulationRouteCache& routes, const juce::String& modeId)
{
    auto* cells = routes.find (modeId);
    jassert (cells != nullptr);
    return cells != nullptr ? cells : missingRouteCells();
}

ModulationRoute readRouteUnlogged (const ModulationRouteCells& cells) noexcept
{
    // Companion pointers are followed unchecked, so each must be set beforehand.
    auto route = makeModulationRoute ([&cells] (ModulationCompanion companion) { return cells.cell (companion)->load(); });
    route.fixedLevel = cells.fixedLevel.load();
    return route;
}

} // namespace zarvo
