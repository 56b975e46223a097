#pragma once

#include "parameters/ModulationRouteCache.h"
#include "parameters/ParameterPointerMap.h"
#include "parameters/ParameterReadLog.h"
#include "parameters/ParameterSmootherSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace zarvo
{

// Source-mask bits, in the sources' fixed order.
enum ModulationSourceBit : std::uint32_t
{
    sourceBitPressure = 1,
    sourceBitSlide = 2,
    sourceBitVelocity = 4,
    sourceBitWheel = 8,
    sourceBitExpression = 16,
    sourceBitSwell = 32,
    sourceBitLfo = 64
};

// One parameter's route as read from its ten companions.
struct ModulationRoute
{
    bool on = false;
    bool pressure = false;
    bool slide = false;
    bool wheel = false;
    bool expression = false;
    bool velocity = false;
    bool swell = false;
    bool lfo = false;
    bool invert = false;
    float minimum = 0.0f;      // 0 to 1: the share of the value kept at zero source level
    float fixedLevel = -1.0f;  // a learned controller's level; -1 none
};

// The block's levels of the seven sources, 0 to 1 in normal use.
struct ModulationSourceLevels
{
    float pressure = 0.0f;
    float slide = 0.0f;
    float velocity = 0.0f;
    float wheel = 0.0f;
    float expression = 0.0f;
    float swell = 0.0f;
    float lfo = 0.0f;
};

// A per-voice route of one engine value: which per-note sources drive it and the value at
// zero per-voice level. Value slots keep their full value in an engine field; range slots
// keep it here as the base value.
struct VoiceRouteSlot
{
    bool pressure = false;
    bool slide = false;
    bool velocity = false;
    float baseValue = 0.0f;
    bool staticSwitch = false;
    float fromValue = 0.0f;

    bool hasVoiceSource() const noexcept { return pressure || slide || velocity; }
};

constexpr int numVoiceRouteSlots = 44;
using VoiceRouteSlots = std::array<VoiceRouteSlot, numVoiceRouteSlots>;

// The slot numbers this engine uses.
enum VoiceRouteSlotIndex
{
    slotVibrato = 0,
    slotBendUp = 1,
    slotBendDown = 2,
    slotFilterCutoff = 3,
    slotFilterResonance = 4,
    slotDrive = 5,
    slotPulseWidth = 9,
    slotDetuneSpread = 14,
    slotPanSpread = 15,
    slotSync = 22,
    slotOscillatorMix = 27,
    slotStereoWidth = 31,
    slotCrossMod = 37,
    slotFilterEnvelope = 38,
    slotHighPass = 39
};

// The block's evaluation of one engine value that may still vary per voice.
struct ModulatedTarget
{
    float value = 0.0f;
    float minimumEnd = 0.0f;  // the value at zero source level
    bool pressure = false;
    bool slide = false;
    bool velocity = false;
    bool invert = false;
    float level = 0.0f;       // the block-rate sources' level, 0 with the route off
};

enum ModulatedTargetIndex
{
    targetFilterType, targetFilterSlope, targetDrive, targetFilterEnvelope, targetUnisonVoices,
    targetUnisonDetune, targetUnisonWidth, targetOsc1Wave, targetOsc2Wave, targetInterval,
    targetDetune, targetSubLevel, targetSubWave, targetSubOctave, targetNoiseLevel,
    targetNoiseColour, targetEnvelopeCurve, targetFilterEnvelopeAttack, targetFilterEnvelopeDecay,
    targetFilterEnvelopeSustain, targetFilterEnvelopeRelease, targetFilterKeyTracking,
    targetPitchEnvelope, targetPitchEnvelopeDecay, targetDrift, targetEdge,
    numModulatedTargets
};

using ModulatedTargets = std::array<ModulatedTarget, numModulatedTargets>;

// A route from its ten companions' values, read in companion order by read (companion);
// switches count from 0.5 on, Min becomes a share of 1. The fixed level is left at -1 for
// the caller, which knows where it lives.
template <typename ReadCompanion>
ModulationRoute makeModulationRoute (ReadCompanion&& read) noexcept
{
    const auto isOn = [&read] (ModulationCompanion companion) { return read (companion) >= 0.5f; };

    ModulationRoute route;
    route.on = isOn (ModulationCompanion::on);
    route.pressure = isOn (ModulationCompanion::at);
    route.slide = isOn (ModulationCompanion::slide);
    route.wheel = isOn (ModulationCompanion::wheel);
    route.expression = isOn (ModulationCompanion::expression);
    route.velocity = isOn (ModulationCompanion::velocity);
    route.swell = isOn (ModulationCompanion::swell);
    route.lfo = isOn (ModulationCompanion::lfo);
    route.invert = isOn (ModulationCompanion::invert);
    route.minimum = read (ModulationCompanion::min) / 100.0f;
    return route;
}

// True when any source flag is set or a learned controller holds a level.
bool hasRouteSource (const ModulationRoute& route) noexcept;

// The shaping of a raw controller level: 1 square, 2 inverse square, 3 smoothstep, other linear.
float responseCurve (float level, int curve) noexcept;

// The largest level of the route's enabled sources and its fixed level; 0 with none.
float routeSourceLevel (const ModulationRoute& route, const ModulationSourceLevels& levels) noexcept;

// The value moved by the route at the given source level (no-op when off or sourceless).
float applyRouteAtLevel (const ModulationRoute& route, float value, float level) noexcept;

// As applyRoute, but an off route gives 0: for values the route's "On" switches itself.
float applyRouteOrZero (const ModulationRoute& route, float value, float level) noexcept;

// Evaluates routes for one pass of the parameter update. Audio thread: every read goes
// through value cells and route cells resolved up front; the by-name forms are for the
// message thread and tests only (they may build strings).
class ModulationEvaluator
{
public:
    ModulationEvaluator (VoiceRouteSlots& slots, const ModulationSourceLevels& levels,
                         ParameterReadLog* log = nullptr, const ParameterSmootherSet* smoothers = nullptr) noexcept
        : routeSlots (slots), sourceLevels (levels), readLog (log), smootherSet (smoothers)
    {
    }

    // The smoothed value when a smoother has one, else the plain value; logged when a log
    // is attached.
    float readLogged (const std::atomic<float>* cell) noexcept;

    ModulationRoute readRoute (const ModulationRouteCells& cells) noexcept;

    // Message thread and tests: by id, through the cache or the companions one by one.
    float readParameter (const juce::String& parameterId, const ParameterPointerMap& pointers,
                         const juce::AudioProcessorValueTreeState& tree) noexcept;
    ModulationRoute readRoute (const juce::String& modeId, ModulationRouteCache& cache,
                               const ParameterPointerMap& pointers,
                               const juce::AudioProcessorValueTreeState& tree) noexcept;

    // Where logged reads and source bits go from now on; null logs nothing.
    void setReadLog (ParameterReadLog* log) noexcept { readLog = log; }

    float sourceLevel (const ModulationRoute& route) noexcept;
    float applyRoute (const ModulationRoute& route, float value) noexcept;
    float applyRouteOrZero (const ModulationRoute& route, float value) noexcept;
    float applyVoiceRoute (int slot, const ModulationRoute& route, float value) noexcept;
    void applyVoiceRangeRoute (int slot, const ModulationRoute& route, float value) noexcept;

private:
    VoiceRouteSlots& routeSlots;
    const ModulationSourceLevels& sourceLevels;
    ParameterReadLog* readLog = nullptr;
    const ParameterSmootherSet* smootherSet = nullptr;

    float blockLevel (const ModulationRoute& route) noexcept;
};

} // namespace zarvo
