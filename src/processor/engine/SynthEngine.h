#pragma once

#include "effects/engine/EffectSlotProcessor.h"
#include "parameters/AmpEnvelopeTable.h"
#include "parameters/EffectSlotParameterCells.h"
#include "parameters/ModulationRouteCache.h"
#include "parameters/ParameterReadLog.h"
#include "parameters/ParameterSmootherSet.h"
#include "processor/engine/ArpeggiatorState.h"
#include "processor/engine/BlockMidi.h"
#include "processor/engine/BlockParameterUpdate.h"
#include "processor/engine/HostMidi.h"
#include "processor/engine/MidiInput.h"
#include "processor/engine/ModulationClock.h"
#include "processor/engine/OutputLimiter.h"
#include "processor/engine/OutputStage.h"
#include "processor/engine/SequencerState.h"
#include "processor/engine/SubBlockRenderer.h"
#include "processor/voice/EngineParameters.h"
#include "processor/voice/ExpressionInput.h"
#include "processor/voice/VoiceAllocator.h"
#include "processor/voice/VoiceEngineState.h"
#include "processor/voice/VoiceLanes.h"
#include "processor/voice/VoiceSampleChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace zarvo
{

// The processor the engine serves. The engine reaches it only through its Traits-dependent
// members, so this folder needs nothing of the processor's public header above it; the
// processor's implementation (processor/CommonSynthProcessorImpl.h) sees both.
template <typename Traits>
class CommonSynthProcessor;

// The audio thread's state and its block processing, owned by the processor and built once
// with every parameter it reads bound to its value cell. The free functions of the voice
// engine, the MIDI input, the parameter update and the output stage work on it and call
// their hooks on the engine type given, so a test may stand in its own voice or note hooks.
// Audio thread only once the processor is prepared, except where a member says otherwise.
template <typename Traits>
class SynthEngine
{
public:
    using Processor = CommonSynthProcessor<Traits>;

    // Binds every cell; the processor's trees and route cache must stand.
    explicit SynthEngine (Processor& processorToServe);
    virtual ~SynthEngine() = default;

    // Message thread, from prepareToPlay: sizes every buffer for the rate (allocates) and
    // puts the voices, ramps and clocks at rest.
    void prepare (double sampleRate);

    // The block as CommonSynthProcessor::processBlock describes it (SynthEngineBlock.h).
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    // The block while the host bypasses the processor (SynthEngineBypass.h).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    // Hands the voice sum and the first 16 voices to the visualisation while it captures.
    // Never locks or allocates.
    void feedScopeTap (const juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    // Every voice stops at once, tails included; the held-note lists of the arpeggiator,
    // the sequencer and the mono modes are emptied.
    void resetVoices() noexcept
    {
        clearHeldNotes();

        for (auto& voice : engine.voices)
        {
            voice.active = false;
            voice.released = false;
        }
        voiceBookkeeping.voiceFadeOut.fill (-1);
        voiceBookkeeping.voiceFadeOutLength.fill (0);
    }

    // Empties the held-note lists of the arpeggiator, the sequencer and the mono modes.
    void clearHeldNotes() noexcept
    {
        arpeggiator.heldCount = 0;
        sequencer.heldKeyCount = 0;
        sequencer.latestKey = -1;
        voiceBookkeeping.monoHeldCount = 0;
    }

    // Every sounding note fades out over noteStopFadeSamples; tails keep their course. The
    // same held-note lists as in resetVoices are emptied.
    void stopAllNotes() noexcept
    {
        clearHeldNotes();

        for (int slot = 0; slot < numPlayableVoices; ++slot)
        {
            const auto index = static_cast<std::size_t> (slot);
            if (engine.voices[index].active && voiceBookkeeping.voiceFadeOut[index] < 0)
            {
                voiceBookkeeping.voiceFadeOut[index] = noteStopFadeSamples;
                voiceBookkeeping.voiceFadeOutLength[index] = noteStopFadeSamples;
            }
        }
    }

    //==============================================================================
    // The per-block parameter update (processor/engine/BlockParameterUpdate.h).
    void updateBlockParameters() noexcept { zarvo::updateBlockParameters (*this); }
    void updateEngineParameters (ModulationEvaluator& evaluator) noexcept
    {
        engineSnapshot.updateSubtractiveEngineParameters (evaluator, engine);
    }

    // Message thread and tests: by id. The audio thread reads through bound cells instead.
    float readSmoothedParameter (const juce::String& parameterId) const
    {
        const auto* cell = owner.parameterPointers.find (parameterId);
        if (cell == nullptr)
            cell = owner.parameters.getRawParameterValue (parameterId);
        return cell != nullptr ? smoothers.valueFor (cell) : 0.0f;
    }

    ModulationRoute readRouteUnlogged (const juce::String& modeId) const
    {
        if (const auto* cells = owner.modulationRoutes.find (modeId))
            return zarvo::readRouteUnlogged (*cells);

        const auto& suffixes = getModulationCompanionSuffixes();
        return makeModulationRoute ([&] (ModulationCompanion companion)
                                    { return readSmoothedParameter (modeId + suffixes[static_cast<int> (companion)]); });
    }

    std::array<float, 4> readExpressionLevels() const noexcept { return zarvo::readExpressionLevels (*this); }
    double getCurrentTempoBpm() const noexcept { return currentTempoBpm (owner.getPlayHead(), modulationClockCells); }
    void runArpeggiator (double tempoBpm, int numSamples, juce::MidiBuffer& midi) noexcept
    {
        arpeggiator.run (tempoBpm, numSamples, engineSampleRate, midi);
    }
    void runSequencer (double tempoBpm, juce::MidiBuffer& midi, int numSamples) noexcept
    {
        runSequencerBlock (sequencer, static_cast<int> (readCell (blockCells.midiChannel)), tempoBpm, midi, numSamples, engineSampleRate);
    }
    void processOutputEffects (juce::AudioBuffer<float>& buffer, double tempoBpm) noexcept
    {
        zarvo::processOutputEffects (*this, buffer, tempoBpm);
    }
    void processOutputStage (juce::AudioBuffer<float>& buffer, double tempoBpm) noexcept
    {
        zarvo::processOutputStage (*this, buffer, tempoBpm);
    }
    void processExtraSample (float& left, float& right) noexcept { owner.processExtraSample (left, right); }
    bool isEngineMonoMode() const noexcept { return engine.monoMode; }
    float getAmpEnvelopeLevel (const SynthVoice& voice) const noexcept { return static_cast<float> (voice.ampEnvelope.level); }

    //==============================================================================
    // MIDI and MPE input (processor/engine/MidiInput.h).
    void applyExpressionSettings() noexcept { zarvo::applyExpressionSettings (*this); }
    void refreshVoicePitchBends() noexcept { zarvo::refreshVoicePitchBends (*this); }
    void captureSlideReference (int channel) noexcept { zarvo::captureSlideReference (*this, channel); }

    double computeVoicePitchBend (SynthVoice& voice) noexcept
    {
        return zarvo::computeVoicePitchBend (voice, appliedExpression, mpeZoneLayout, channelTables);
    }

    double initialChannelValue (const ChannelDoubleTable& table, int channel) const noexcept
    {
        return zarvo::initialChannelValue (table, mpeZoneLayout, appliedExpression.expressionMode, channel);
    }

    double normaliseSlide (int channel) const noexcept
    {
        return zarvo::normaliseSlide (channelTables, appliedExpression.slideMode, channel);
    }

    juce::MPEZone findZoneForChannel (int channel) const noexcept
    {
        return zarvo::findZoneForChannel (mpeZoneLayout, appliedExpression.expressionMode, clampChannel (channel));
    }

    //==============================================================================
    // Voice engine (processor/voice/VoiceAllocator.h, processor/engine/SubBlockRenderer.h).
    void requestNoteOn (int velocity, int key, int channel) noexcept { zarvo::requestNoteOn (*this, velocity, key, channel); }
    void noteOn (int velocity, int key, int channel, bool legatoTransition) noexcept
    {
        zarvo::noteOn (*this, velocity, key, channel, legatoTransition);
    }
    void releaseNote (int key, int channel) noexcept { zarvo::releaseNote (*this, key, channel); }
    int chooseVoice() noexcept { return zarvo::chooseVoice (*this); }
    int moveVoiceToTail (int slot) noexcept { return zarvo::moveVoiceToTail (*this, slot); }
    void startVoice (int slot, int velocity, int key, int channel) noexcept { zarvo::startVoice (*this, slot, velocity, key, channel); }
    void updateNoteActivity (int numSamples) noexcept { zarvo::updateNoteActivity (*this, numSamples); }

    // The per-voice sample chain and the expression tracker (processor/voice/VoiceSampleChain.h).
    StereoSample renderVoiceSample (SynthVoice& voice, double secondsSinceStart, double sampleRate) noexcept
    {
        return zarvo::renderVoiceSample (engine, voice, secondsSinceStart, sampleRate);
    }
    // The active voices' pieces in one call, on the route-input generation of the piece
    // (processor/voice/VoiceLanes.h).
    std::uint32_t updateRouteInputs() noexcept { return zarvo::updateRouteInputs (voiceBookkeeping.routeInputs, engine); }
    void renderVoicePieces (SynthVoice* const* voices, int count, std::uint32_t routeInputsGeneration, int numSamples,
                            StereoSample* const* outs) noexcept
    {
        zarvo::renderVoicePieces (engine, voices, count, engineSampleRate, routeInputsGeneration, numSamples, outs);
    }
    void resetVoiceDsp (SynthVoice& voice) noexcept { zarvo::resetVoiceDsp (voice); }
    std::array<float, 2> readTrackedExpression() const noexcept { return { expressionTracker.wheel, expressionTracker.expression }; }
    void smoothTrackedExpression (int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            smoothExpression (expressionTracker);
    }

    void trackExpression (const juce::MidiMessage& message) noexcept { trackExpressionMessage (expressionTracker, message); }

    // The held-note lists of the arpeggiator and the sequencer, which the MIDI input drives.
    void addArpeggiatorHeldNote (int key, int velocity) noexcept { arpeggiator.addHeldNote (key, velocity); }
    void removeArpeggiatorHeldNote (int key) noexcept { arpeggiator.removeHeldNote (key); }
    void pushSequencerHeldKey (int key) noexcept { sequencer.pushHeldKey (key); }
    void removeSequencerHeldKey (int key) noexcept { sequencer.removeHeldKey (key); }

    //==============================================================================
    // The processor whose trees, hooks and published values this engine serves.
    Processor& owner;

    AmpEnvelopeTable ampEnvelope;
    ParameterSmootherSet smoothers;
    ParameterReadLog engineReadLog;
    ParameterReadLog updateReadLog;
    bool parametersChanged = true;
    BlockParameterCells blockParameterCells;
    typename Traits::EngineSnapshot engineSnapshot;
    std::uint64_t blockUpdateRuns = 0;     // how often the update and the engine snapshot
    std::uint64_t engineSnapshotRuns = 0;  // ran: what the trigger decided, for tests and benches

    EngineParameters engine;
    ExpressionTracker expressionTracker;

    int lastProgramNumber = -1;

    ArpeggiatorState arpeggiator;
    SequencerState sequencer;

    bool effectsEnabled = true;
    bool limiterEnabled = true;
    std::array<EffectSlotParameters, numEffectSlots> effectSlotParameters {};
    std::array<EffectSlotProcessor, numEffectSlots> effectSlots {};
    std::array<EffectSlotParameterCells, numEffectSlots> effectSlotCells {};

    double engineSampleRate = 44100.0;
    int noteStopFadeSamples = 220;  // 5 ms
    int shortFadeSamples = 88;      // 2 ms

    bool transportWasPlaying = false;
    bool lastArpOn = false;
    bool lastSeqOn = false;
    bool lastMonoMode = false;
    bool engineRunning = true;

    VoiceBookkeeping voiceBookkeeping;
    NoteActivityInfo noteActivity;

    juce::MPEZoneLayout mpeZoneLayout;
    AppliedExpressionSettings appliedExpression;
    ExpressionInputCells expressionCells;
    ChannelExpressionTables channelTables;
    double lastPitchBend = 0.0;
    bool slideBipolar = false;
    double generatedNotePressure = 0.0;
    double generatedNoteSlide = 0.0;

    float instrumentLevelTarget = 1.0f;
    float mainVolumeTarget = 1.0f;
    LinearRamp instrumentLevelRamp { 1.0f };
    LinearRamp mainVolumeRamp { 1.0f };
    OutputLimiter limiter;
    LinearRamp soundSwitchFade { 1.0f };

    ModulationClockState modulationClock;
    ModulationClockCells modulationClockCells;
    float lastComparedLfo = 0.0f;
    float lastComparedSwell = 1.0f;
    std::array<float, 4> lastComparedExpression {};
    bool forceUpdate = false;
    bool lfoInUse = false;
    bool swellInUse = false;
    bool expressionInUse = false;
    std::uint32_t effectSourceMask = 0;
    int playableVoices = numPlayableVoices;

    // The block's MIDI as walked: the host's events first, then the generated notes. Reserved
    // ahead, so the arpeggiator and the sequencer adding to it do not allocate.
    static constexpr int blockMidiCapacity = 1 << 16;  // bytes
    static constexpr int hostMidiCapacity = blockMidiCapacity - 4096;  // the rest for generated notes
    juce::MidiBuffer blockMidi;

    // Cells that every block reads, resolved once: a look-up by name would build strings.
    struct BlockCells
    {
        std::atomic<float>* power = nullptr;
        std::atomic<float>* arpOn = nullptr;
        std::atomic<float>* seqOn = nullptr;
        std::atomic<float>* midiChannel = nullptr;
    };

    BlockCells blockCells;

    // Cells that prepare reads, resolved once.
    struct OutputCells
    {
        std::atomic<float>* instrumentLevelDb = nullptr;
        std::atomic<float>* volumeDb = nullptr;
        std::atomic<float>* masterLimiterEnabled = nullptr;
    };

    OutputCells outputCells;

    static float readCell (const std::atomic<float>* cell) noexcept
    {
        return cell != nullptr ? cell->load() : 0.0f;
    }

private:
    void walkBlockMidi (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void handleProgramOrController (const juce::MidiMessageMetadata& event) noexcept;

    JUCE_DECLARE_NON_COPYABLE (SynthEngine)
};

template <typename Traits>
SynthEngine<Traits>::SynthEngine (Processor& processorToServe) : owner (processorToServe)
{
    auto& pointers = owner.parameterPointers;
    auto& routes = owner.modulationRoutes;
    const auto findParameter = [this] (const juce::String& id) { return owner.findParameter (id); };
    const auto findRawParameterValue = [this] (const juce::String& id) { return owner.findRawParameterValue (id); };

    ampEnvelope.build (findParameter, pointers, routes);
    sequencer.bind (owner, 0, 60);
    arpeggiator.bind (owner);
    expressionCells.bind (findRawParameterValue);
    modulationClockCells.bind (findRawParameterValue);
    smoothers.build (owner.parameters);
    blockParameterCells.bind (pointers, routes, findParameter);
    engineSnapshot.bind (pointers, routes);
    voiceBookkeeping.resetTables();

    outputCells.instrumentLevelDb = pointers.find ("instrumentLevelDb");
    outputCells.volumeDb = pointers.find ("volumeDb");
    outputCells.masterLimiterEnabled = pointers.find ("masterLimiterEnabled");

    blockCells.power = pointers.find ("power");
    blockCells.arpOn = pointers.find ("arpOn");
    blockCells.seqOn = pointers.find ("seqOn");
    blockCells.midiChannel = pointers.find ("midiChannel");

    blockMidi.ensureSize (blockMidiCapacity);

    for (int slot = 0; slot < numEffectSlots; ++slot)
        effectSlotCells[static_cast<std::size_t> (slot)].fill (slot + 1, pointers, routes);
}

template <typename Traits>
void SynthEngine<Traits>::prepare (double sampleRate)
{
    engineReadLog.clear();
    resetVoices();
    owner.noteQueue.discardAll();
    voiceBookkeeping.resetTables();
    modulationClock.rest();
    engineSampleRate = sampleRate;
    smoothers.prepare (sampleRate);

    const auto fading = owner.fadeRequested.load();
    soundSwitchFade.reset (static_cast<int> (std::floor (sampleRate * 0.01)));
    soundSwitchFade.setCurrentAndTargetValue (fading ? 0.0f : 1.0f);
    owner.outputSilent.exchange (fading);

    const auto levelRampSteps = static_cast<int> (std::floor (sampleRate * 0.02));
    instrumentLevelRamp.reset (levelRampSteps);
    instrumentLevelRamp.setCurrentAndTargetValue (decibelsToOutputGain (readCell (outputCells.instrumentLevelDb)));
    mainVolumeRamp.reset (levelRampSteps);
    mainVolumeRamp.setCurrentAndTargetValue (decibelsToOutputGain (readCell (outputCells.volumeDb)));

    limiter.prepare (sampleRate, readCell (outputCells.masterLimiterEnabled) >= 0.5f);
    // The limiter delays the output whether or not it is switched on. JUCE tells the
    // host only when the value changes.
    owner.setLatencySamples (limiter.lookahead);

    engine.sampleRate = sampleRate;
    engine.echo.prepare (sampleRate);
    engine.flanger.prepare (sampleRate);
    engine.reverb.prepare (sampleRate);

    for (auto& slot : effectSlots)
        slot.prepare (sampleRate);

    noteStopFadeSamples = juce::jmax (1, static_cast<int> (sampleRate * 0.005));
    shortFadeSamples = juce::jmax (1, static_cast<int> (sampleRate * 0.002));

    blockMidi.ensureSize (blockMidiCapacity);
}

} // namespace zarvo

#include "processor/engine/SynthEngineBlock.h"
#include "processor/engine/SynthEngineBypass.h"
