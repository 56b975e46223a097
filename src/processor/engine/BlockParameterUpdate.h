#pragma once

#include "dsp/Rounding.h"
#include "effects/catalogue/EffectSlotParameters.h"
#include "parameters/AmpEnvelopeTable.h"
#include "parameters/BoundParameterCells.h"
#include "parameters/EffectSlotParameterCells.h"
#include "parameters/ModulationRoutes.h"
#include "parameters/ParameterReadLog.h"
#include "parameters/ParameterSmootherSet.h"
#include "processor/engine/OutputStage.h"
#include "processor/voice/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace zarvo
{

// Every value and route the block update reads outside the engine snapshot, bound to its
// cell once while the engine is built: the audio thread never looks an id up.
struct BlockParameterCells
{
    enum Value
    {
        velocitySensitivity, glideMs, panSpreadKeyboardMode, panSpreadPitchMode, playMode, atCurve,
        wheelCurve, instrumentLevelDb, volumeDb, bend, vibrato, vibratoRateHz, drive,
        echoOn, echoTimeMs, echoFeedback, echoMix, phaserOn, phaserRate, phaserDepth, phaserMix,
        flangerOn, flangerRate, flangerDepth, flangerMix, reverbOn, reverbSize, reverbDecay, reverbMix,
        effectsEnabled, masterLimiterEnabled,
        numValues
    };

    enum Route
    {
        instrumentLevelMode, volumeMode, bendMode, vibratoMode, driveMode, echoTimeMode, echoFeedbackMode,
        echoMixMode, phaserRateMode, phaserDepthMode, phaserMixMode, flangerRateMode, flangerDepthMode,
        flangerMixMode, reverbSizeMode, reverbDecayMode, reverbMixMode, glideMode,
        numRoutes
    };

    std::array<std::atomic<float>*, numValues> values {};
    std::array<ModulationRouteCells*, numRoutes> routes {};
    float bendRangeStart = -24.0f;
    float bendRangeEnd = 24.0f;

    using ParameterFinder = std::function<juce::RangedAudioParameter* (const juce::String&)>;
    void bind (const ParameterPointerMap& pointers, ModulationRouteCache& routeCache, const ParameterFinder& findParameter);

    std::atomic<float>* cell (Value which) const noexcept { return values[static_cast<std::size_t> (which)]; }
    ModulationRoute readRoute (Route which) const noexcept { return readRouteUnlogged (*routes[static_cast<std::size_t> (which)]); }
};

// The source levels in the read log's order, bit i of a source mask naming entry i.
inline std::array<float, ParameterReadLog::numSources> sourceLevelArray (const ModulationSourceLevels& levels) noexcept
{
    return { levels.pressure, levels.slide, levels.velocity, levels.wheel, levels.expression, levels.swell, levels.lfo };
}

// Whether a source whose bit is in the log's mask now has another level than the log
// stored. Exact comparison: a NaN counts as a move.
bool usedSourceMoved (const ParameterReadLog& log, const ModulationSourceLevels& levels) noexcept;

// One slot's record from its plain values: unsmoothed, unlogged, routed through the slot's
// own cells. An inactive slot only falls silent (mix 0) and keeps its letters.
void updateEffectSlotRecord (ModulationEvaluator& evaluator, const EffectSlotParameterCells& cells, bool effectsEnabled,
                             EffectSlotParameters& record) noexcept;

// The four built-in effects: each a switch, two values through their routes and a mix its
// route's On switches. Smoothed values, routes from the plain values.
void updateBuiltInEffects (ModulationEvaluator& evaluator, const BlockParameterCells& cells,
                           const ParameterSmootherSet& smoothers, BuiltInEffectSettings& builtIn) noexcept;

// The transpose and the per-voice bend: route slots 1 (up) and 2 (down).
void updateBendSlots (ModulationEvaluator& evaluator, VoiceRouteSlots& slots, const ModulationRoute& route, float bend,
                      float rangeStart, float rangeEnd) noexcept;

// The glide time after its route; unmodulated in "Poly" or without a pressure or wheel source.
float modulatedGlideTime (ModulationEvaluator& evaluator, const ModulationRoute& route, float glideMs, int playMode) noexcept;

// One amplitude envelope stage after its route, in the parameter's own unit.
float routedEnvelopeValue (ModulationEvaluator& evaluator, const AmpEnvelopeTable::Row& row) noexcept;

// The block update: copies every parameter the sound depends on, smoothed and through its
// route, into the engine block, the level targets, the built-in effects and the effect-slot
// records, and runs the engine snapshot when something it read moved. Audio thread only:
// no allocation, no lock, no look-up by id.
template <typename Synth>
void updateBlockParameters (Synth& synth) noexcept
{
    auto& engine = synth.engine;
    const auto& cells = synth.blockParameterCells;
    const auto smoothed = [&synth, &cells] (BlockParameterCells::Value which) noexcept
    { return synth.smoothers.valueFor (cells.cell (which)); };
    const auto plain = [&cells] (BlockParameterCells::Value which) noexcept { return cells.cell (which)->load(); };
    using V = BlockParameterCells;

    ++synth.blockUpdateRuns;

    synth.applyExpressionSettings();
    engine.slideBipolar = synth.slideBipolar;

    engine.velocitySensitivity = smoothed (V::velocitySensitivity);
    const auto glideMs = smoothed (V::glideMs);
    engine.glideTime = glideMs * 0.001f;

    switch (roundHalfEven (plain (V::panSpreadKeyboardMode)))
    {
        case 1: engine.panSpreadMode = 2; break;  // "L2R"
        case 2: engine.panSpreadMode = 3; break;  // "R2L"
        default: engine.panSpreadMode = plain (V::panSpreadPitchMode) >= 0.5f ? 1 : 0; break;
    }

    const auto playMode = static_cast<int> (plain (V::playMode));
    engine.monoMode = playMode != 0;
    engine.glideOn = playMode != 0;
    engine.retrigger = playMode == 1;

    auto pressure = 0.0f;
    auto slide = 0.0f;
    auto velocity = 0.0f;
    for (const auto& voice : engine.voices)
    {
        if (! voice.active)
            continue;
        auto voiceSlide = static_cast<float> (voice.slide);
        if (synth.slideBipolar)
            voiceSlide = std::clamp ((voiceSlide - 0.5f) * 2.0f, 0.0f, 1.0f);
        pressure = std::max (pressure, static_cast<float> (voice.pressure));
        slide = std::max (slide, voiceSlide);
        velocity = std::max (velocity, static_cast<float> (voice.velocityGain));
    }

    const auto tracked = synth.readTrackedExpression();
    const auto atCurve = static_cast<int> (plain (V::atCurve));
    const auto wheelCurve = static_cast<int> (plain (V::wheelCurve));
    ModulationSourceLevels levels;
    levels.pressure = responseCurve (pressure, atCurve);
    levels.slide = responseCurve (slide, atCurve);
    levels.velocity = velocity;
    levels.wheel = responseCurve (tracked[0], wheelCurve);
    levels.expression = responseCurve (tracked[1], wheelCurve);
    levels.swell = synth.modulationClock.swellLevel.load();
    levels.lfo = synth.modulationClock.lfoLevel.load();
    synth.owner.publishedPressure.exchange (levels.pressure);
    synth.owner.publishedSlide.exchange (levels.slide);
    synth.owner.publishedWheel.exchange (levels.wheel);
    synth.owner.publishedExpression.exchange (levels.expression);
    synth.owner.publishedVelocity.exchange (velocity);

    auto& updateLog = synth.updateReadLog;
    auto& engineLog = synth.engineReadLog;
    ModulationEvaluator evaluator (engine.routeSlots, levels, &updateLog, &synth.smoothers);
    updateLog.clear();
    updateLog.sourceLevels = sourceLevelArray (levels);

    const auto& envelope = synth.ampEnvelope.rows;
    engine.ampAttack = routedEnvelopeValue (evaluator, envelope[0]) * 0.001f;
    engine.ampDecay = routedEnvelopeValue (evaluator, envelope[1]) * 0.001f;
    engine.ampSustain = routedEnvelopeValue (evaluator, envelope[2]) * 0.01f;
    engine.ampRelease = routedEnvelopeValue (evaluator, envelope[3]);

    synth.instrumentLevelTarget = evaluator.applyRoute (cells.readRoute (V::instrumentLevelMode),
                                                            decibelsToOutputGain (smoothed (V::instrumentLevelDb)));
    synth.mainVolumeTarget = evaluator.applyRoute (cells.readRoute (V::volumeMode),
                                                       decibelsToOutputGain (smoothed (V::volumeDb)));

    if (synth.parametersChanged || usedSourceMoved (engineLog, levels))
    {
        engineLog.clear();
        engineLog.sourceLevels = sourceLevelArray (levels);
        evaluator.setReadLog (&engineLog);
        synth.updateEngineParameters (evaluator);
        evaluator.setReadLog (&updateLog);
        synth.parametersChanged = false;
        ++synth.engineSnapshotRuns;
    }

    updateBendSlots (evaluator, engine.routeSlots, cells.readRoute (V::bendMode), smoothed (V::bend),
                     cells.bendRangeStart, cells.bendRangeEnd);

    evaluator.applyVoiceRangeRoute (slotVibrato, cells.readRoute (V::vibratoMode), smoothed (V::vibrato));
    engine.vibratoRate = smoothed (V::vibratoRateHz);

    engine.secondFilterCutoffOn = false;
    engine.secondFilterResonanceOn = false;
    engine.secondFilterDriveOn = false;
    engine.secondFilterDrive = evaluator.applyVoiceRoute (slotDrive, cells.readRoute (V::driveMode), smoothed (V::drive));

    // From here the log's mask collects only what the effects use.
    const auto maskBeforeEffects = updateLog.sourceMask;
    updateLog.sourceMask = 0;

    updateBuiltInEffects (evaluator, cells, synth.smoothers, engine.builtIn);
    synth.effectsEnabled = plain (V::effectsEnabled) >= 0.5f;
    synth.limiterEnabled = plain (V::masterLimiterEnabled) >= 0.5f;

    for (std::size_t slot = 0; slot < synth.effectSlotParameters.size(); ++slot)
        updateEffectSlotRecord (evaluator, synth.effectSlotCells[slot], synth.effectsEnabled,
                                synth.effectSlotParameters[slot]);

    synth.effectSourceMask = updateLog.sourceMask;
    updateLog.sourceMask |= maskBeforeEffects;

    engine.glideTime = modulatedGlideTime (evaluator, cells.readRoute (V::glideMode), glideMs, playMode);
}

} // namespace zarvo
