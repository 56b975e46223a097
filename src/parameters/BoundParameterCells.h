#pragma once

#include "parameters/ModulationRouteCache.h"
#include "parameters/ModulationRoutes.h"
#include "parameters/ParameterPointerMap.h"

#include <atomic>

namespace zarvo
{

// Audio code binds every id it reads to a cell while the processor is built, so a block
// never looks anything up by name. A parameter the layout lacks binds to a cell that
// always reads 0, and a route without its companions to one that is always off, so the
// readers need no null checks and a missing parameter never crashes a block.

// A cell that reads 0 for the whole program run; nothing writes it.
std::atomic<float>* missingParameterCell() noexcept;

// Route cells whose companions all read 0 and whose fixed level is -1: a route that is off.
ModulationRouteCells* missingRouteCells() noexcept;

// Message thread: the id's cell, or the missing cell (a debug build asserts).
std::atomic<float>* bindParameterCell (const ParameterPointerMap& pointers, const juce::String& parameterId);

// Message thread: the Mode id's route cells, or the missing route (a debug build asserts).
ModulationRouteCells* bindRouteCells (ModulationRouteCache& routes, const juce::String& modeId);

// A route read straight from its plain values: no smoothing, no log. Switches count from
// 0.5 on; Min is a share of 1.
ModulationRoute readRouteUnlogged (const ModulationRouteCells& cells) noexcept;

} // namespace zarvo
