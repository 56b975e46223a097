/*
 * Resolves one effect slot's parameters by id into a flat array of cells, then rebuilds a
 * control's route from that array without touching the ids again. The index functions define the
 * layout that both the filling and the reading rely on.
 */
#include "parameters/EffectSlotParameterCells.h"

namespace zarvo
{

// 2 + (2 + 10 companions) * 17 controls = 206; a new companion or control trips this.
static_assert (EffectSlotParameterCells::numCells == 206);

const char* EffectSlotParameterCells::controlName (int control) noexcept
{
    static constexpr const char* names[numControls] = {
        "Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"
    };
    return control >= 0 && control < numControls ? names[control] : "";
}

void EffectSlotParameterCells::fill (int slotNumber, const ParameterPointerMap& pointers, ModulationRouteCache& routes)
{
    // A route that is not found is skipped below, so without this a refill would keep its old
    // fixed-level pointer.
    clear();
    const auto prefix = "effectSlot" + juce::String (slotNumber);
    const auto& suffixes = getModulationCompanionSuffixes();

    cells[typeIndex] = pointers.find (prefix + "Type");
    cells[deviceIndex] = pointers.find (prefix + "Device");

    for (int control = 0; control < numControls; ++control)
    {
        // Slot 1, control 1 gives "effectSlot1A" at index 3 and its Mode id "effectSlot1AMode";
        // the fixed level goes to index 190.
        const auto id = prefix + controlName (control);
        const auto modeId = id + "Mode";
        cells[static_cast<std::size_t> (valueIndex (control))] = pointers.find (id);

        for (int c = 0; c < numModulationCompanions; ++c)
            cells[static_cast<std::size_t> (companionIndex (static_cast<ModulationCompanion> (c), control))]
                = pointers.find (modeId + suffixes[c]);

        // Points into the route cache's own cells, so the cache must outlive this table.
        if (auto* route = routes.find (modeId))
            cells[static_cast<std::size_t> (fixedLevelIndex (control))] = &route->fixedLevel;
    }
}

ModulationRoute EffectSlotParameterCells::readRoute (int control) const noexcept
{
    auto route = makeModulationRoute ([this, control] (ModulationCompanion companion)
    {
        const auto* address = cell (companionIndex (companion, control));
        return address != nullptr ? address->load() : 0.0f;
    });
    const auto* fixed = cell (fixedLevelIndex (control));
    route.fixedLevel = fixed != nullptr ? fixed->load() : -1.0f;
    return route;
}

} // namespace zarvo
