/*
 * Computes the routed values that the block update hands to the engine: built-in effects, effect
 * slots, bend, glide and envelope stages. bind must run first, since the readers dereference the
 * cells it resolves. Most results follow one scheme: a route moves a value between a point set by
 * its minimum and the parameter's own value, driven by a source level, and invert swaps the two
 * ends. The source mask kept in a read log lets usedSourceMoved tell whether work that depended on
 * those sources has to be repeated.
 */
#include "processor/engine/BlockParameterUpdate.h"

#include "effects/catalogue/EffectSlotNormaliser.h"
#include "parameters/ParameterLayout.h"

#include <cmath>
#include <iterator>

namespace zarvo
{

namespace
{
// In the order of BlockParameterCells::Value.
const char* const valueIds[] = {
    "velocitySensitivity", "glideMs", "panSpreadKeyboardMode", "panSpreadPitchMode", "playMode", "atCurve",
    "wheelCurve", "instrumentLevelDb", "volumeDb", "bend", "vibrato", "vibratoRateHz", "drive",
    "echoOn", "echoTimeMs", "echoFeedback", "echoMix", "phaserOn", "phaserRate", "phaserDepth", "phaserMix",
    "flangerOn", "flangerRate", "flangerDepth", "flangerMix", "reverbOn", "reverbSize", "reverbDecay", "reverbMix",
    "effectsEnabled", "masterLimiterEnabled",
};

// In the order of BlockParameterCells::Route.
const char* const routeIds[] = {
    "instrumentLevelMode", "volumeMode", "bendMode", "vibratoMode", "driveMode", "echoTimeMode", "echoFeedbackMode",
    "echoMixMode", "phaserRateMode", "phaserDepthMode", "phaserMixMode", "flangerRateMode", "flangerDepthMode",
    "flangerMixMode", "reverbSizeMode", "reverbDecayMode", "reverbMixMode", "glideMode",
};

// Catches a missing or extra id, but not a swapped pair: the tables must also follow the enum
// order, or a value would be bound to another parameter's cell.
static_assert (std::size (valueIds) == BlockParameterCells::numValues);
static_assert (std::size (routeIds) == BlockParameterCells::numRoutes);

using V = BlockParameterCells;
using S = BuiltInEffectSettings;

// One line of the effect table: the settings field to write, the route to apply and the value that
// feeds it.
struct RoutedBuiltInValue
{
    float S::*field;
    V::Route route;
    V::Value value;
};

struct BuiltInEffectRow
{
    // The mix has its own member because it is routed differently from the other two values.
    bool S::*on;
    V::Value onValue;
    RoutedBuiltInValue first, second, mix;
};

// Echo, phaser, flanger, reverb.
const BuiltInEffectRow builtInRows[] = {
    { &S::echoOn,    V::echoOn,    { &S::echoTimeMs, V::echoTimeMode, V::echoTimeMs },    { &S::echoFeedback, V::echoFeedbackMode, V::echoFeedback }, { &S::echoMix, V::echoMixMode, V::echoMix } },
    { &S::phaserOn,  V::phaserOn,  { &S::phaserRate, V::phaserRateMode, V::phaserRate },  { &S::phaserDepth, V::phaserDepthMode, V::phaserDepth },    { &S::phaserMix, V::phaserMixMode, V::phaserMix } },
    { &S::flangerOn, V::flangerOn, { &S::flangerRate, V::flangerRateMode, V::flangerRate }, { &S::flangerDepth, V::flangerDepthMode, V::flangerDepth }, { &S::flangerMix, V::flangerMixMode, V::flangerMix } },
    { &S::reverbOn,  V::reverbOn,  { &S::reverbSize, V::reverbSizeMode, V::reverbSize },  { &S::reverbDecay, V::reverbDecayMode, V::reverbDecay },    { &S::reverbMix, V::reverbMixMode, V::reverbMix } },
};

// The share of a value a route leaves at its source level: from Min at rest to all of it,
// or from all of it down to Min when inverted.
float routeFactor (const ModulationRoute& route, float level) noexcept
{
    // With minimum 0.2 and level 0.25, c is 0.2: the result is 0.4, or 0.8 when inverted.
    const auto c = (1.0f - route.minimum) * level;
    return route.invert ? 1.0f - c : route.minimum + c;
}
} // namespace

void BlockParameterCells::bind (const ParameterPointerMap& pointers, ModulationRouteCache& routeCache,
                                const ParameterFinder& findParameter)
{
    // The stand-ins for missing cells are built here, never first on the audio thread.
    missingParameterCell();
    missingRouteCells();

    // The index into valueIds is the enum value itself, so cell can later fetch the pointer
    // without a search.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = bindParameterCell (pointers, valueIds[i]);
    for (std::size_t i = 0; i < routes.size(); ++i)
        routes[i] = bindRouteCells (routeCache, routeIds[i]);

    // Without a "bend" parameter the default range of -24 to 24 stays in place.
    if (auto* parameter = findParameter ("bend"))
    {
        const auto& range = parameter->getNormalisableRange();
        bendRangeStart = range.start;
        bendRangeEnd = range.end;
    }
}

void updateBuiltInEffects (ModulationEvaluator& evaluator, const BlockParameterCells& cells,
                           const ParameterSmootherSet& smoothers, BuiltInEffectSettings& builtIn) noexcept
{
    const auto value = [&] (const RoutedBuiltInValue& v) noexcept { return smoothers.valueFor (cells.cell (v.value)); };

    for (const auto& row : builtInRows)
    {
        // Switches are read from the cell directly, not through the smoothers, so they flip at
        // once. The values below are refreshed even while the effect is off.
        builtIn.*row.on = cells.cell (row.onValue)->load() >= 0.5f;
        builtIn.*row.first.field = evaluator.applyRoute (cells.readRoute (row.first.route), value (row.first));
        builtIn.*row.second.field = evaluator.applyRoute (cells.readRoute (row.second.route), value (row.second));
        // A mix whose route is off is silent.
        builtIn.*row.mix.field = evaluator.applyRouteOrZero (cells.readRoute (row.mix.route), value (row.mix));
    }
}

bool usedSourceMoved (const ParameterReadLog& log, const ModulationSourceLevels& levels) noexcept
{
    const auto current = sourceLevelArray (levels);
    // Bit i of the mask stands for entry i: a mask of 9 compares pressure and wheel and ignores
    // changes in the other five sources. An empty mask reports no move.
    for (std::size_t i = 0; i < current.size(); ++i)
        if ((log.sourceMask & (1u << i)) != 0 && ! (current[i] == log.sourceLevels[i]))
            return true;
    return false;
}

void updateEffectSlotRecord (ModulationEvaluator& evaluator, const EffectSlotParameterCells& cells, bool effectsEnabled,
                             EffectSlotParameters& record) noexcept
{
    using Cells = EffectSlotParameterCells;
    // A missing cell reads as 0, so a slot without a type cell gets type 0 and counts as inactive.
    const auto plain = [&cells] (int index) noexcept
    {
        const auto* cell = cells.cell (index);
        return cell != nullptr ? cell->load() : 0.0f;
    };

    // Rounded and clamped before the cast, so the enum cannot receive a value outside the known
    // types.
    const auto type = std::clamp (roundHalfEven (plain (Cells::typeIndex)), 0, numEffectTypeValues - 1);
    record.type = static_cast<InstrumentEffectType> (type);
    // Up to the widened "Device" range, so every Metering model is reachable.
    record.model = std::clamp (roundHalfEven (plain (Cells::deviceIndex)), 0, effectSlotDeviceMaximum);

    const auto* onCell = cells.cell (Cells::companionIndex (ModulationCompanion::on, 0));
    const auto active = effectsEnabled && type != 0 && onCell != nullptr && onCell->load() >= 0.5f;
    // Type and model are already stored at this point, so they follow their parameters even while
    // the slot is inactive.
    if (! active)
    {
        record.mix = 0.0f;
        return;
    }

    // Control 0 is the mix; the sixteen letters follow as controls 1 to 16, hence the offset in
    // the loop.
    record.mix = evaluator.applyRouteOrZero (cells.readRoute (0), plain (Cells::valueIndex (0)));
    for (int letter = 0; letter < 16; ++letter)
    {
        const auto control = letter + 1;
        record.*effectSlotLetterFields[letter] = evaluator.applyRoute (cells.readRoute (control), plain (Cells::valueIndex (control)));
    }
    // Taken from the letter after its route, so modulation can switch the sync too: 50 turns it
    // on, 49.9 turns it off.
    record.tempoSync = record.e >= 50.0f ? 1 : 0;
    // The letters are reloaded from their cells on each active update, so normalised values are
    // not fed back into the next pass.
    record = normaliseEffectSlotParameters (record);
}

void updateBendSlots (ModulationEvaluator& evaluator, VoiceRouteSlots& slots, const ModulationRoute& route, float bend,
                      float rangeStart, float rangeEnd) noexcept
{
    auto& up = slots[slotBendUp];
    auto& down = slots[slotBendDown];

    // The bend is held to whole steps before routing.
    const auto b = static_cast<float> (std::clamp (roundHalfEven (bend), -24, 24));
    // The route's minimum as a point in the parameter range: with -24 to 24, a minimum of 0.5
    // gives 0 and 0.75 gives 12.
    const auto p = rangeStart + (rangeEnd - rangeStart) * route.minimum;
    // a is the bend with the source at rest and full the bend at its highest level; invert swaps
    // them.
    const auto a = route.invert ? b : p;
    const auto full = route.invert ? p : b;

    if (route.on && (route.pressure || route.slide || route.velocity))
    {
        // Each slot holds a non-negative amount for one direction and takes part if either end
        // lies on its side. From a = -12 to full = 7, up goes from 0 to 7 and down from 12 to 0.
        const auto positive = a > 0.0f || full > 0.0f;
        const auto negative = a < 0.0f || full < 0.0f;
        up.pressure = route.pressure && positive;
        up.slide = route.slide && positive;
        up.velocity = route.velocity && positive;
        down.pressure = route.pressure && negative;
        down.slide = route.slide && negative;
        down.velocity = route.velocity && negative;
        up.fromValue = std::max (a, 0.0f);
        down.fromValue = std::max (-a, 0.0f);
        up.baseValue = std::max (full, 0.0f);
        down.baseValue = std::max (-full, 0.0f);
        up.staticSwitch = down.staticSwitch = false;
        return;
    }

    // Clears the source flags an earlier block may have set, since the slots persist between
    // blocks.
    up.pressure = up.slide = up.velocity = false;
    down.pressure = down.slide = down.velocity = false;

    auto x = 0.0f;
    // An off route gives no bend, and a route without a source gives the full bend. Otherwise the
    // level blends the ends: 0 to 12 at level 0.3 gives 3.6, stored as 4.
    if (route.on)
        x = hasRouteSource (route) ? a + evaluator.sourceLevel (route) * (full - a) : b;

    // The switches test the unrounded x, while the stored amounts are rounded.
    up.staticSwitch = x > 0.0f;
    down.staticSwitch = x < 0.0f;
    up.baseValue = static_cast<float> (std::max (roundHalfEven (x), 0));
    down.baseValue = static_cast<float> (std::max (roundHalfEven (-x), 0));
}

float modulatedGlideTime (ModulationEvaluator& evaluator, const ModulationRoute& route, float glideMs, int playMode) noexcept
{
    const auto plainTime = glideMs * 0.001f;
    if (playMode == 0 || ! route.on || ! (route.pressure || route.wheel))
        return plainTime;

    const auto m = routeFactor (route, evaluator.sourceLevel (route));
    // Modulation shortens the glide by up to nine tenths: 200 ms becomes 110 ms at m = 0.5 and 20
    // ms at m = 1. The floor of 1 ms applies only on this path; an unmodulated glide of 0 stays 0.
    return std::max (plainTime * (1.0f - 0.9f * m), 0.001f);
}

float routedEnvelopeValue (ModulationEvaluator& evaluator, const AmpEnvelopeTable::Row& row) noexcept
{
    auto* valueCell = row.value != nullptr ? row.value : missingParameterCell();
    const auto& routeCells = row.route != nullptr ? *row.route : *missingRouteCells();

    // Read through the log before the route is checked, so the value is recorded on the early
    // return as well.
    auto v = evaluator.readLogged (valueCell);
    const auto route = evaluator.readRoute (routeCells);
    // Here an off route leaves the value untouched, unlike the bend, where it means none.
    if (! route.on || ! hasRouteSource (route))
        return v;

    const auto p = row.rangeStart + (row.rangeEnd - row.rangeStart) * route.minimum;
    const auto level = evaluator.sourceLevel (route);
    // With p = 20, v = 80 and level 0.25 the result is 35, or 65 when inverted.
    return route.invert ? v + level * (p - v) : p + level * (v - p);
}

} // namespace zarvo
