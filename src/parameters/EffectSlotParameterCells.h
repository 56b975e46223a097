#pragma once

#include "parameters/ModulationRouteCache.h"
#include "parameters/ModulationRoutes.h"
#include "parameters/ParameterPointerMap.h"

#include <array>
#include <atomic>

namespace zarvo
{

// The raw value cells of one effect slot's parameters, resolved once while the processor
// is built so the per-block update reads a slot without any look-up by id. Layout:
// Type, Device, the 17 control values (Mix, A ... P), then one group of 17 per route
// companion (On ... Min), then the 17 routes' fixed-level cells. A missing parameter
// leaves its cell null.
struct EffectSlotParameterCells
{
    static constexpr int numControls = 17;  // Mix, A ... P
    static constexpr int numCells = 2 + (2 + numModulationCompanions) * numControls;

    static constexpr int typeIndex = 0;
    static constexpr int deviceIndex = 1;

    static constexpr int valueIndex (int control) noexcept { return 2 + control; }

    static constexpr int companionIndex (ModulationCompanion companion, int control) noexcept
    {
        return 2 + numControls * (1 + static_cast<int> (companion)) + control;
    }

    static constexpr int fixedLevelIndex (int control) noexcept
    {
        return 2 + numControls * (1 + numModulationCompanions) + control;
    }

    // "Mix", "A" ... "P": the control name that follows the slot prefix in an id.
    static const char* controlName (int control) noexcept;

    std::array<std::atomic<float>*, numCells> cells {};

    // slotNumber counts from 1, as the ids do ("effectSlot1Type").
    void fill (int slotNumber, const ParameterPointerMap& pointers, ModulationRouteCache& routes);
    void clear() noexcept { cells.fill (nullptr); }

    std::atomic<float>* cell (int index) const noexcept { return cells[static_cast<std::size_t> (index)]; }

    // One control's route (0 Mix ... 16 P) from the plain values: unsmoothed, unlogged.
    // A missing switch reads as off; a missing fixed level as none.
    ModulationRoute readRoute (int control) const noexcept;
};

} // namespace zarvo
