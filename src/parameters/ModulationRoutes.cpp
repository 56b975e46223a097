/*
 * Works out how far a modulation route moves a value. The route's enabled sources are reduced to
 * one level, the largest, and that level blends between the end set by Min and the full value. The
 * free functions work on levels handed to them, while ModulationEvaluator reads the cells, logs
 * what it read and fills the per-voice slots. A route with a per-note source is only evaluated up
 * to its block-rate sources; the slot and the returned value then hold the two ends between which
 * a voice can still move.
 */
#include "parameters/ModulationRoutes.h"

#include <algorithm>

namespace zarvo
{

namespace
{

// Neither the "On" switch nor the fixed level enters the mask, so a route driven by a learned
// controller alone gives 0.
std::uint32_t sourceBits (const ModulationRoute& route) noexcept
{
    std::uint32_t bits = 0;
    bits |= route.pressure ? sourceBitPressure : 0u;
    bits |= route.slide ? sourceBitSlide : 0u;
    bits |= route.velocity ? sourceBitVelocity : 0u;
    bits |= route.wheel ? sourceBitWheel : 0u;
    bits |= route.expression ? sourceBitExpression : 0u;
    bits |= route.swell ? sourceBitSwell : 0u;
    bits |= route.lfo ? sourceBitLfo : 0u;
    return bits;
}

// Works on a copy, so the caller's route keeps its per-note flags. The fixed level stays, as it
// counts with the block-rate sources.
ModulationRoute withoutVoiceSources (ModulationRoute route) noexcept
{
    route.pressure = route.slide = route.velocity = false;
    return route;
}

bool hasVoiceSource (const ModulationRoute& route) noexcept
{
    return route.on && (route.pressure || route.slide || route.velocity);
}

float valueAtLevel (const ModulationRoute& route, float value, float level) noexcept
{
    // With minimum 0.25, value 80 and level 0.2, c is 0.15: the plain route gives 0.4 * 80 = 32
    // and the inverted one 0.85 * 80 = 68.
    const auto c = (1.0f - route.minimum) * level;
    return route.invert ? (1.0f - c) * value : (route.minimum + c) * value;
}

} // namespace

bool hasRouteSource (const ModulationRoute& route) noexcept
{
    // A fixed level of 0 is still a source: a learned controller at its bottom holds the value at
    // Min, while -1 leaves the route sourceless.
    return sourceBits (route) != 0 || route.fixedLevel >= 0.0f;
}

float responseCurve (float level, int curve) noexcept
{
    // With the input held to 0 to 1, each curve keeps both ends in place. A level of 0.5 becomes
    // 0.25, 0.75 and 0.5 for curves 1, 2 and 3.
    const auto x = std::clamp (level, 0.0f, 1.0f);
    switch (curve)
    {
        case 1: return x * x;
        case 2: return 1.0f - (1.0f - x) * (1.0f - x);
        case 3: return x * x * (3.0f - 2.0f * x);
        default: return x;
    }
}

float routeSourceLevel (const ModulationRoute& route, const ModulationSourceLevels& levels) noexcept
{
    // Sources compete rather than add up: wheel 0.3 with LFO 0.7 gives 0.7. Starting from 0 also
    // means that a negative source level has no effect.
    auto level = 0.0f;
    const auto take = [&level] (bool enabled, float source)
    {
        if (enabled)
            level = std::max (level, source);
    };
    take (route.pressure, levels.pressure);
    take (route.slide, levels.slide);
    take (route.wheel, levels.wheel);
    take (route.expression, levels.expression);
    take (route.velocity, levels.velocity);
    take (route.swell, levels.swell);
    take (route.lfo, levels.lfo);
    if (route.fixedLevel >= 0.0f)
        level = std::max (level, route.fixedLevel);
    return level;
}

float applyRouteAtLevel (const ModulationRoute& route, float value, float level) noexcept
{
    // Without this test a route that is on but has no source would sink to its Min instead of
    // leaving the value alone.
    if (! route.on || ! hasRouteSource (route))
        return value;
    return valueAtLevel (route, value, level);
}

float applyRouteOrZero (const ModulationRoute& route, float value, float level) noexcept
{
    return route.on ? applyRouteAtLevel (route, value, level) : 0.0f;
}

//==============================================================================
float ModulationEvaluator::readLogged (const std::atomic<float>* cell) noexcept
{
    const auto value = smootherSet != nullptr ? smootherSet->valueFor (cell) : cell->load();
    if (readLog != nullptr)
    {
        if (readLog->count >= ParameterReadLog::capacity)
        {
            // A full log drops the entry but not the read: the caller still gets its value, and
            // the flag marks the record as incomplete.
            readLog->overflow = true;
        }
        else
        {
            const auto index = static_cast<std::size_t> (readLog->count++);
            readLog->addresses[index] = cell;
            readLog->values[index] = value;
        }
    }
    return value;
}

ModulationRoute ModulationEvaluator::readRoute (const ModulationRouteCells& cells) noexcept
{
    // Ten companion reads and the fixed level make eleven log entries for one route.
    auto route = makeModulationRoute ([this, &cells] (ModulationCompanion companion) { return readLogged (cells.cell (companion)); });
    route.fixedLevel = readLogged (&cells.fixedLevel);
    return route;
}

float ModulationEvaluator::readParameter (const juce::String& parameterId, const ParameterPointerMap& pointers,
                                          const juce::AudioProcessorValueTreeState& tree) noexcept
{
    const auto* cell = pointers.find (parameterId);
    if (cell == nullptr)
        cell = tree.getRawParameterValue (parameterId);
    jassert (cell != nullptr);
    return cell != nullptr ? readLogged (cell) : 0.0f;
}

ModulationRoute ModulationEvaluator::readRoute (const juce::String& modeId, ModulationRouteCache& cache,
                                                const ParameterPointerMap& pointers,
                                                const juce::AudioProcessorValueTreeState& tree) noexcept
{
    if (const auto* cells = cache.find (modeId))
        return readRoute (*cells);

    // Off the audio thread only: building the companion ids allocates.
    const auto& suffixes = getModulationCompanionSuffixes();
    // A route that is not in the cache has no cell for a fixed level, so it keeps -1.
    return makeModulationRoute ([&] (ModulationCompanion companion)
                                { return readParameter (modeId + suffixes[static_cast<int> (companion)], pointers, tree); });
}

float ModulationEvaluator::sourceLevel (const ModulationRoute& route) noexcept
{
    // The mask notes which sources the route depends on, even those whose level is 0 at the
    // moment.
    if (readLog != nullptr)
        readLog->sourceMask |= sourceBits (route);
    return routeSourceLevel (route, sourceLevels);
}

float ModulationEvaluator::blockLevel (const ModulationRoute& route) noexcept
{
    // With pressure as the only source the level is 0 here, and the mask receives no per-note bits
    // either.
    return sourceLevel (withoutVoiceSources (route));
}

float ModulationEvaluator::applyRoute (const ModulationRoute& route, float value) noexcept
{
    if (! route.on || ! hasRouteSource (route))
        return value;
    return valueAtLevel (route, value, sourceLevel (route));
}

float ModulationEvaluator::applyRouteOrZero (const ModulationRoute& route, float value) noexcept
{
    return route.on ? applyRoute (route, value) : 0.0f;
}

float ModulationEvaluator::applyVoiceRoute (int slotNumber, const ModulationRoute& route, float value) noexcept
{
    auto& slot = routeSlots[static_cast<std::size_t> (slotNumber)];
    if (hasVoiceSource (route))
    {
        slot.pressure = route.pressure;
        slot.slide = route.slide;
        slot.velocity = route.velocity;
        // With Min 0.25, value 80 and no block-rate source, fromValue is 20 and the result 80.
        // Inverted, fromValue is 80 and the result 20.
        slot.fromValue = valueAtLevel (route, value, blockLevel (route));
        return route.invert ? route.minimum * value : value;
    }

    // Flags from an earlier pass must go, or the slot would still count as driven per voice
    // although the returned value is final.
    slot.pressure = slot.slide = slot.velocity = false;
    return applyRoute (route, value);
}

void ModulationEvaluator::applyVoiceRangeRoute (int slotNumber, const ModulationRoute& route, float value) noexcept
{
    auto& slot = routeSlots[static_cast<std::size_t> (slotNumber)];
    // Min is an absolute point on the 0 to 100 scale here, not a share of the value.
    auto lo = route.minimum * 100.0f;
    // Min 0.2 and value 70 span 20 to 70, so level 0.5 gives 45. Inverting swaps the ends, and a
    // rising level then moves from 70 down to 20.
    auto hi = value;
    if (route.invert)
        std::swap (lo, hi);

    if (hasVoiceSource (route))
    {
        slot.pressure = route.pressure;
        slot.slide = route.slide;
        slot.velocity = route.velocity;
        slot.fromValue = lo + (hi - lo) * blockLevel (route);
        slot.baseValue = hi;
        slot.staticSwitch = false;
        return;
    }

    slot.pressure = slot.slide = slot.velocity = false;
    // An off route gives 0, a route that is on without a source gives the whole value, and the
    // switch is on only for a result above 0.
    float v = 0.0f;
    if (route.on)
        v = hasRouteSource (route) ? lo + (hi - lo) * sourceLevel (route) : value;
    slot.baseValue = v;
    slot.staticSwitch = v > 0.0f;
}

} // namespace zarvo
