/*
 * Resolves the envelope stages' ranges and cells by id ahead of time, so the per-block update
 * needs no look-up.
 */
#include "parameters/AmpEnvelopeTable.h"

namespace zarvo
{

void AmpEnvelopeTable::build (const ParameterFinder& findParameter, const ParameterPointerMap& pointers, ModulationRouteCache& routes)
{
    for (auto& row : rows)
    {
        if (auto* parameter = findParameter (row.ids.valueId))
        {
            const auto& range = parameter->getNormalisableRange();
            row.rangeStart = range.start;
            row.rangeEnd = range.end;
        }
        row.value = pointers.find (row.ids.valueId);
        row.route = routes.find (row.ids.modeId);
    }
}

} // namespace zarvo
