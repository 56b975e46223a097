/*
 * Turns the subtractive engine's parameters and modulation routes into the values an
 * EngineParameters block holds. The id tables are resolved once by bind into cell pointers, and
 * the update then reads only those cells, passing each value and route through the
 * ModulationEvaluator. bind has to run first, since the cells start out null and route cells are
 * dereferenced without a check. Tables and cells are matched purely by position. Some parameters,
 * drive among them, end up in two places: as a modulated target with its range, and as a field of
 * the engine.
 */
#include "processor/engine/SubtractiveEngineSnapshot.h"

#include "parameters/BoundParameterCells.h"

#include <iterator>
#include <utility>

namespace zarvo
{

namespace
{
using namespace engineIds;

// The members are references, so the table copies no strings and the id constants must outlive it.
struct RoutedRow
{
    const juce::String& id;
    const juce::String& modeId;
};

// In the order of SubtractiveEngineSnapshot::RoutedValue.
const RoutedRow routedRows[] = {
    { filterCutoff,    filterCutoffMode },
    { filterResonance, filterResonanceMode },
    { drive,           driveMode },
    { subtractiveDrift, subtractiveDriftMode },
    { subtractiveMix,  subtractiveMixMode },
    { subtractivePwm,  subtractivePwmMode },
    { sync,            syncMode },
    { detuneSpread,    detuneSpreadMode },
    { panSpread,       panSpreadMode },
    { stereoWidth,     stereoWidthMode },
    { edge,            edgeMode },
    { crossMod,        crossModMode },
    { filterEnvelope,  filterEnvelopeMode },
    { highPass,        highPassMode },
};

// In the order of SubtractiveEngineSnapshot::PlainValue.
const juce::String* const plainIds[] = {
    &filterEnvelopeAttack, &filterEnvelopeDecay, &filterEnvelopeSustain, &filterEnvelopeRelease,
    &filterKeyTracking, &pitchEnvelope, &pitchEnvelopeDecay,
};
} // namespace

// Built on the first call and shared from then on. A missing row does not compile, because its
// references would stay unbound, but a row in the wrong place does compile and feeds another
// target.
const std::array<ModulatedTargetRow, numModulatedTargets>& getModulatedTargetRows() noexcept
{
    static const std::array<ModulatedTargetRow, numModulatedTargets> rows { {
        { subtractiveFilterType,    subtractiveFilterTypeMode,    0.0f,    3.0f },
        { subtractiveFilterSlope,   subtractiveFilterSlopeMode,   0.0f,    1.0f },
        { drive,                    driveMode,                    0.0f,    100.0f },
        { filterEnvelope,           filterEnvelopeMode,           -100.0f, 100.0f },
        { subtractiveUnisonVoices,  subtractiveUnisonVoicesMode,  0.0f,    3.0f },
        { subtractiveUnisonDetune,  subtractiveUnisonDetuneMode,  0.0f,    100.0f },
        { subtractiveUnisonWidth,   subtractiveUnisonWidthMode,   0.0f,    100.0f },
        { subtractiveOsc1Wave,      subtractiveOsc1WaveMode,      0.0f,    4.0f },
        { subtractiveOsc2Wave,      subtractiveOsc2WaveMode,      0.0f,    4.0f },
        { subtractiveInterval,      subtractiveIntervalMode,      -24.0f,  24.0f },
        { subtractiveDetune,        subtractiveDetuneMode,        -50.0f,  50.0f },
        { subtractiveSubLevel,      subtractiveSubLevelMode,      0.0f,    100.0f },
        { subtractiveSubWave,       subtractiveSubWaveMode,       0.0f,    1.0f },
        { subtractiveSubOctave,     subtractiveSubOctaveMode,     0.0f,    1.0f },
        { subtractiveNoiseLevel,    subtractiveNoiseLevelMode,    0.0f,    100.0f },
        { subtractiveNoiseColour,   subtractiveNoiseColourMode,   0.0f,    2.0f },
        { subtractiveEnvelopeCurve, subtractiveEnvelopeCurveMode, 0.0f,    100.0f },
        { filterEnvelopeAttack,     filterEnvelopeAttackMode,     0.001f,  5.0f },
        { filterEnvelopeDecay,      filterEnvelopeDecayMode,      0.005f,  8.0f },
        { filterEnvelopeSustain,    filterEnvelopeSustainMode,    0.0f,    100.0f },
        { filterEnvelopeRelease,    filterEnvelopeReleaseMode,    0.005f,  8.0f },
        { filterKeyTracking,        filterKeyTrackingMode,        0.0f,    100.0f },
        { pitchEnvelope,            pitchEnvelopeMode,            -24.0f,  24.0f },
        { pitchEnvelopeDecay,       pitchEnvelopeDecayMode,       0.005f,  8.0f },
        { subtractiveDrift,         subtractiveDriftMode,         0.0f,    100.0f },
        { edge,                     edgeMode,                     0.0f,    100.0f },
    } };
    return rows;
}

// Copies lo and hi next to the cells, so later evaluation touches neither this table nor any id.
void SubtractiveEngineSnapshot::bind (const ParameterPointerMap& pointers, ModulationRouteCache& routes)
{
    const auto& rows = getModulatedTargetRows();
    for (std::size_t n = 0; n < rows.size(); ++n)
        targetCells[n] = { { bindParameterCell (pointers, rows[n].id), bindRouteCells (routes, rows[n].modeId) }, rows[n].lo, rows[n].hi };

    // The assertion catches a missing or extra row, not two swapped ones; a new RoutedValue needs
    // its row at the same position.
    static_assert (std::size (routedRows) == numRoutedValues);
    for (std::size_t i = 0; i < routedCells.size(); ++i)
        routedCells[i] = { bindParameterCell (pointers, routedRows[i].id), bindRouteCells (routes, routedRows[i].modeId) };

    static_assert (std::size (plainIds) == numPlainValues);
    for (std::size_t i = 0; i < plainCells.size(); ++i)
        plainCells[i] = bindParameterCell (pointers, *plainIds[i]);
}

// Splits a route in two: sources common to the block are folded into one level here, while
// pressure, slide and velocity are passed on as flags because they differ from voice to voice. The
// value stays in the parameter's own units. The index is not checked, so n must lie below
// numModulatedTargets.
void SubtractiveEngineSnapshot::evaluateModulatedTarget (ModulationEvaluator& evaluator, EngineParameters& engine, int n) const noexcept
{
    const auto index = static_cast<std::size_t> (n);
    const auto& cells = targetCells[index].cells;
    const auto lo = targetCells[index].lo;
    const auto hi = targetCells[index].hi;

    const auto route = evaluator.readRoute (*cells.route);
    // Includes route.on, so a source still selected on a switched-off route counts for nothing
    // below.
    const auto perVoice = route.on && (route.pressure || route.slide || route.velocity);
    const auto value = evaluator.readLogged (cells.value);

    auto& target = engine.targets[index];
    target.value = value;

    // Only real block-rate sources modulate here: a fixed level alone leaves the value as set.
    if (route.on && (perVoice || route.wheel || route.expression || route.lfo || route.swell))
    {
        // Works on a copy with the per-voice sources removed, so that they do not enter the block
        // level as well as the flags; the original route is still needed for those flags.
        auto blockRoute = route;
        blockRoute.pressure = blockRoute.slide = blockRoute.velocity = false;
        // Maps the route's minimum from a fraction onto the target's range: for
        // subtractiveInterval, -24 to 24, a minimum of 0.25 gives -24 + 48 * 0.25 = -12.
        target.minimumEnd = lo + (hi - lo) * route.minimum;
        target.level = evaluator.sourceLevel (blockRoute);
    }
    else
    {
        // With both ends equal, the target has no span to move over. Both fields are written here
        // too, as they would otherwise keep what an earlier block left in them.
        target.minimumEnd = value;
        target.level = 0.0f;
    }

    target.pressure = perVoice && route.pressure;
    target.slide = perVoice && route.slide;
    target.velocity = perVoice && route.velocity;
    target.invert = route.invert;
}

void SubtractiveEngineSnapshot::updateSubtractiveEngineParameters (ModulationEvaluator& evaluator, EngineParameters& engine) const noexcept
{
    for (int n = 0; n < numModulatedTargets; ++n)
        evaluateModulatedTarget (evaluator, engine, n);

    // Keeps the route beside the value, since some callers also need its on flag.
    struct Read
    {
        ModulationRoute route;
        float value;
    };
    const auto read = [&evaluator, this] (RoutedValue which) noexcept
    {
        const auto& cells = routedCells[static_cast<std::size_t> (which)];
        const auto route = evaluator.readRoute (*cells.route);
        return Read { route, evaluator.readLogged (cells.value) };
    };
    // The scale is applied before the route, so the route works on the scaled number; a factor put
    // on the result instead acts after modulation.
    const auto voiceRoute = [&evaluator, &read] (RoutedValue which, int slot, float scale = 1.0f) noexcept
    {
        const auto r = read (which);
        return evaluator.applyVoiceRoute (slot, r.route, r.value * scale);
    };

    // One read serves both the value and the on flag, so the two always come from the same reading
    // of the route.
    const auto cutoff = read (routedCutoff);
    engine.filterCutoff = evaluator.applyVoiceRoute (slotFilterCutoff, cutoff.route, cutoff.value);
    engine.filterOn = cutoff.route.on;

    const auto resonance = read (routedResonance);
    engine.filterResonance = evaluator.applyVoiceRoute (slotFilterResonance, resonance.route, resonance.value);
    engine.resonanceOn = resonance.route.on;

    const auto driveRead = read (routedDrive);
    engine.drive = evaluator.applyVoiceRoute (slotDrive, driveRead.route, driveRead.value);
    engine.driveOn = driveRead.route.on;

    // Drift takes applyRoute, which has no voice slot, and is then turned from percent into a
    // fraction: 50 becomes 0.5. The drift target filled above keeps the 50.
    const auto drift = read (routedDrift);
    engine.drift = evaluator.applyRoute (drift.route, drift.value) * 0.01f;

    // The mix route works in percent, the pulse-width route on the fraction.
    engine.oscillatorMix = voiceRoute (routedMix, slotOscillatorMix) * 0.01f;
    engine.pulseWidth = voiceRoute (routedPwm, slotPulseWidth, 0.01f);
    engine.sync = voiceRoute (routedSync, slotSync);

    // These three set no engine field here; their route and value are handed over by slot alone.
    // The braced list allocates nothing, but its pairs must all have the same type.
    for (const auto& [which, slot] : { std::pair { routedDetuneSpread, slotDetuneSpread },
                                      std::pair { routedPanSpread, slotPanSpread },
                                      std::pair { routedStereoWidth, slotStereoWidth } })
    {
        const auto r = read (which);
        evaluator.applyVoiceRangeRoute (slot, r.route, r.value);
    }

    const auto edgeRead = read (routedEdge);
    engine.edge = evaluator.applyRoute (edgeRead.route, edgeRead.value) * 0.01f;

    engine.crossMod = voiceRoute (routedCrossMod, slotCrossMod);
    engine.filterEnvelopeAmount = voiceRoute (routedFilterEnvelope, slotFilterEnvelope);
    engine.highPass = voiceRoute (routedHighPass, slotHighPass);

    // Reads without a route, yet still through the log, so a change to one of these values is
    // noticed like any other.
    const auto plain = [&evaluator, this] (PlainValue which) noexcept
    { return evaluator.readLogged (plainCells[static_cast<std::size_t> (which)]); };
    // The seven values from here on are the unmodulated settings; their routes are evaluated only
    // in the targets.
    engine.filterEnvelopeAttack = plain (plainEnvelopeAttack);
    engine.filterEnvelopeDecay = plain (plainEnvelopeDecay);
    // Sustain alone among these is scaled, 80 becoming 0.8, while key tracking keeps the
    // parameter's 0 to 100.
    engine.filterEnvelopeSustain = plain (plainEnvelopeSustain) * 0.01f;
    engine.filterEnvelopeRelease = plain (plainEnvelopeRelease);
    engine.filterKeyTracking = plain (plainKeyTracking);
    engine.pitchEnvelopeAmount = plain (plainPitchEnvelope);
    engine.pitchEnvelopeDecay = plain (plainPitchEnvelopeDecay);
}

} // namespace zarvo
