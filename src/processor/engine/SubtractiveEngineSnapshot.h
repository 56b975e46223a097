#pragma once

#include "parameters/ModulationRouteCache.h"
#include "parameters/ModulationRoutes.h"
#include "parameters/ParameterPointerMap.h"
#include "parameters/SubtractiveEngineParameters.h"
#include "processor/voice/EngineParameters.h"

#include <array>
#include <atomic>

namespace zarvo
{

// One engine value the voices evaluate per voice: its id, its route's Mode id and the range
// the route's Min is a point of.
struct ModulatedTargetRow
{
    const juce::String& id;
    const juce::String& modeId;
    float lo;
    float hi;
};

// The rows in target order (ModulatedTargetIndex).
const std::array<ModulatedTargetRow, numModulatedTargets>& getModulatedTargetRows() noexcept;

// The costly half of the block update: the subtractive engine's values after their routes,
// copied into the engine block. Every value and route it reads goes through the evaluator's
// log, so the next block can tell whether anything it depends on moved.
//
// bind() runs on the message thread while the processor is built; the rest is audio-thread
// work through the bound cells, without allocation or look-up by id.
class SubtractiveEngineSnapshot
{
public:
    void bind (const ParameterPointerMap& pointers, ModulationRouteCache& routes);

    // Fills target n (0 ... 25) of the engine from its value and its route.
    void evaluateModulatedTarget (ModulationEvaluator& evaluator, EngineParameters& engine, int n) const noexcept;

    // The whole snapshot: the 26 targets, then the routed fields and the plain copies.
    void updateSubtractiveEngineParameters (ModulationEvaluator& evaluator, EngineParameters& engine) const noexcept;

private:
    struct RoutedCells
    {
        std::atomic<float>* value = nullptr;
        ModulationRouteCells* route = nullptr;
    };

    struct TargetCells
    {
        RoutedCells cells;
        float lo = 0.0f;
        float hi = 0.0f;
    };

    enum RoutedValue
    {
        routedCutoff, routedResonance, routedDrive, routedDrift, routedMix, routedPwm, routedSync,
        routedDetuneSpread, routedPanSpread, routedStereoWidth, routedEdge, routedCrossMod,
        routedFilterEnvelope, routedHighPass, numRoutedValues
    };

    enum PlainValue
    {
        plainEnvelopeAttack, plainEnvelopeDecay, plainEnvelopeSustain, plainEnvelopeRelease,
        plainKeyTracking, plainPitchEnvelope, plainPitchEnvelopeDecay, numPlainValues
    };

    std::array<TargetCells, numModulatedTargets> targetCells {};
    std::array<RoutedCells, numRoutedValues> routedCells {};
    std::array<std::atomic<float>*, numPlainValues> plainCells {};
};

} // namespace zarvo
