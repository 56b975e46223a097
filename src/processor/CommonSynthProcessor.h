#pragma once

#include "effects/engine/EffectSlotProcessor.h"
#include "parameters/AmpEnvelopeTable.h"
#include "parameters/EffectSlotParameterCells.h"
#include "parameters/MidiLearnMapping.h"
#include "parameters/ModulationRouteCache.h"
#include "parameters/ParameterLayout.h"
#include "parameters/ParameterPointerMap.h"
#include "parameters/ParameterReadLog.h"
#include "parameters/ParameterSmootherSet.h"
#include "parameters/PresetLoad.h"
#include "processor/ArpeggiatorState.h"
#include "processor/BlockMidi.h"
#include "processor/BlockParameterUpdate.h"
#include "processor/CurrentPresetIdentity.h"
#include "processor/EngineParameters.h"
#include "processor/ExpressionInput.h"
#include "processor/HostMidi.h"
#include "processor/LiveExportRecorder.h"
#include "processor/MidiInput.h"
#include "processor/MidiLearn.h"
#include "processor/MidiMessageFifo.h"
#include "processor/ModulationClock.h"
#include "processor/OutputLimiter.h"
#include "processor/OutputStage.h"
#include "processor/PresetListCache.h"
#include "processor/Rounding.h"
#include "processor/ScopeTap.h"
#include "processor/SequencerState.h"
#include "processor/SubBlockRenderer.h"
#include "processor/VoiceAllocator.h"
#include "processor/VoiceEngineState.h"
#include "processor/VoiceSampleChain.h"
#include "presets/PresetFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

namespace zarvo
{

// The synthesizer's processor, shared by every engine; the traits supply the engine's part.
//
// One large object built once with every member in place: nothing is allocated on the
// audio thread, and every parameter the audio thread reads is resolved to its value cell
// here, at construction. Members are declared in the reverse of the order in which they
// must be torn down (the recorder's writer before its thread, the trees after the engine,
// the internal processor after its tree).
template <typename Traits>
class CommonSynthProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Carries the host-invisible parameter tree; never prepared or played.
    class InternalParameterProcessor : public juce::AudioProcessor
    {
    public:
        // No buses at all: JUCE's default would give it a stereo input and output.
        InternalParameterProcessor() : juce::AudioProcessor (BusesProperties()) {}

        const juce::String getName() const override { return "Internal Parameters"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        bool supportsMPE() const override { return false; }
        bool isMidiEffect() const override { return false; }
        bool hasEditor() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalParameterProcessor)
    };

    CommonSynthProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          internalParameters (internalProcessor, nullptr, "INTERNAL_PARAMETERS", createParameterLayout (true)),
          parameters (*this, nullptr, "PARAMETERS", createParameterLayout (false))
    {
        // Everything up to the scope tap is set by the member initialisers, in declaration order.
        scopeTap = std::make_unique<ScopeTap>();

        buildModulationRouteCache();
        ampEnvelope.build ([this] (const juce::String& id) { return findParameter (id); }, parameterPointers, modulationRoutes);
        sequencer.bind (*this, 0, 60);
        arpeggiator.bind (*this);
        expressionCells.bind ([this] (const juce::String& id) { return findRawParameterValue (id); });
        modulationClockCells.bind ([this] (const juce::String& id) { return findRawParameterValue (id); });
        smoothers.build (parameters);
        blockParameterCells.bind (parameterPointers, modulationRoutes, [this] (const juce::String& id) { return findParameter (id); });
        engineSnapshot.bind (parameterPointers, modulationRoutes);
        voiceBookkeeping.resetTables();
        resolveOutputCells();
        resolveBlockCells();
        blockMidi.ensureSize (blockMidiCapacity);

        for (int slot = 0; slot < numEffectSlots; ++slot)
            effectSlotCells[static_cast<std::size_t> (slot)].fill (slot + 1, parameterPointers, modulationRoutes);

        // Taken before any settings file can move a parameter away from its layout default.
        defaultState = copyCombinedState();

        restoreMidiChannelSetting();
        restoreExpressionInputSettings();
        restoreMidiLearnMappings();

        arpOnParameter = parameters.getParameter ("arpOn");
        seqOnParameter = parameters.getParameter ("seqOn");
        parameters.addParameterListener ("arpOn", this);
        parameters.addParameterListener ("seqOn", this);
    }

    ~CommonSynthProcessor() override
    {
        parameters.removeParameterListener ("arpOn", this);
        parameters.removeParameterListener ("seqOn", this);

        liveExportRecorder.replaceWriter (nullptr);
    }

    // Both trees come from this one list, each keeping its half in creation order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool internalTree)
    {
        return buildParameterLayout (internalTree, &Traits::addEngineParameters);
    }

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::AudioProcessorValueTreeState& getInternalParameterTree() noexcept { return internalParameters; }
    InternalParameterProcessor& getInternalParameterProcessor() noexcept { return internalProcessor; }

    // Message thread only: a look-up by name. The host-visible tree is asked first.
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId) const
    {
        if (auto* parameter = parameters.getParameter (parameterId))
            return parameter;
        return internalParameters.getParameter (parameterId);
    }

    std::atomic<float>* findRawParameterValue (const juce::String& parameterId) const
    {
        if (auto* value = parameters.getRawParameterValue (parameterId))
            return value;
        return internalParameters.getRawParameterValue (parameterId);
    }

    // MIDI learn, message thread (processor/MidiLearn.h has arm, cancel and enable).
    MidiLearnMapping* findMidiLearnMapping (const juce::String& parameterId) noexcept
    {
        return findMidiLearnRow (midiLearnMappings, parameterId);
    }
    std::atomic<float>* findMidiLearnTargetValue (const juce::String& parameterId, const juce::String& modeId)
    {
        return findMidiLearnRouteLevel (modulationRoutes, parameterId, modeId);
    }
    bool saveMidiLearnIfChanged() { return zarvo::saveMidiLearnIfChanged (*this); }

    // The whole state as one tree: the host-visible parameters, then the internal ones.
    // A deep copy sharing nothing with the live trees; each tree is copied under its own lock.
    juce::ValueTree copyCombinedState()
    {
        auto combined = parameters.copyState();
        const auto internal = internalParameters.copyState();
        for (const auto& child : internal)
            combined.appendChild (child.createCopy(), nullptr);
        return combined;
    }

    // What a preset has to match to load into this instrument.
    PresetFormat getPresetFormat() const
    {
        auto format = makeInstrumentPresetFormat();
        format.productName = getName();
        return format;
    }

    juce::String getPresetName() const { return currentPreset.getName(); }
    int getSlideControllerNumber() const noexcept { return readSlideControllerNumber (expressionCells); }
    int getPitchBendRange() const noexcept { return readPitchBendRange (expressionCells); }
    int getMemberChannelForNote (int n) const noexcept { return memberChannelForNote (expressionCells, n); }
    ScopeTap* getScopeTap() const noexcept { return scopeTap.get(); }
    bool isKeepEffectsEnabled() const noexcept { return keepEffects.load(); }
    bool isKeepPerformanceEnabled() const noexcept { return keepPerformance.load(); }

    // Message thread: the only way a live export's writer comes or goes (null stops the
    // export). The writer must feed liveExportThread, which is started the first time.
    void setLiveExportWriter (std::unique_ptr<LiveExportRecorder::Writer> writer)
    {
        if (writer != nullptr && ! liveExportThread.isThreadRunning())
            liveExportThread.startThread();
        liveExportRecorder.replaceWriter (std::move (writer));
    }

    //==============================================================================
    const juce::String getName() const override { return "Zarvo Kestan"; }

    void prepareToPlay (double sampleRate, int) override
    {
        scopeTap->sampleRate.store (sampleRate);
        engineReadLog.clear();
        resetVoices();
        noteQueue.discardAll();
        voiceBookkeeping.resetTables();
        modulationClock.rest();
        engineSampleRate = sampleRate;
        smoothers.prepare (sampleRate);

        const auto fading = fadeRequested.load();
        soundSwitchFade.reset (static_cast<int> (std::floor (sampleRate * 0.01)));
        soundSwitchFade.setCurrentAndTargetValue (fading ? 0.0f : 1.0f);
        outputSilent.exchange (fading);

        const auto levelRampSteps = static_cast<int> (std::floor (sampleRate * 0.02));
        instrumentLevelRamp.reset (levelRampSteps);
        instrumentLevelRamp.setCurrentAndTargetValue (decibelsToOutputGain (readCell (outputCells.instrumentLevelDb)));
        mainVolumeRamp.reset (levelRampSteps);
        mainVolumeRamp.setCurrentAndTargetValue (decibelsToOutputGain (readCell (outputCells.volumeDb)));

        limiter.prepare (sampleRate, readCell (outputCells.masterLimiterEnabled) >= 0.5f);
        // The limiter delays the output whether or not it is switched on. JUCE tells the
        // host only when the value changes.
        setLatencySamples (limiter.lookahead);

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

    void releaseResources() override
    {
        blockTimestamp.store (0);
        resetVoices();
        limiter.reset();
    }

    // Audio thread. Renders the block unless a whole-state change holds processorLock;
    // the MIDI buffer is always empty on return.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept override;
    // Audio thread, while the host bypasses the processor (CommonSynthProcessorBypass.h).
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept override;

    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // MPE zones are handled by the processor itself.
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the one program by this name; an empty one shows as a blank entry.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    // Plug-in state and preset load (CommonSynthProcessorState.h).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void applyStateTree (const juce::ValueTree& source);
    bool loadPresetState (const juce::XmlElement& preset);
    juce::String loadPresetStateWithMessage (const juce::XmlElement& preset);
    juce::ValueTree mergePresetState (const juce::ValueTree& incoming);
    void reapplyKeptParameterGroups (const juce::ValueTree& captured);
    bool isSoundSwitchSafe() const;
    PresetParameterResolver getParameterResolver() const;
    KeptParameterGroups getKeptParameterGroups() const;

    // The preset library as the editor sees it (CommonSynthProcessorPresetList.h).
    std::vector<PresetListEntry> getPresetList();
    bool isCurrentPreset (const PresetListEntry& entry) const;
    void setCurrentPresetIdentity (const PresetListEntry& entry);
    // Empty when the preset was loaded, else the message why it was refused.
    juce::String loadPresetById (const juce::String& presetId, const juce::String& bankId);
    // A storeUserPreset code (UserPresetSaveCode); after a save the saved preset is current.
    int saveCurrentStateAsUserPreset (const juce::String& name, const juce::String& category, bool overwrite,
                                      const juce::String& description, const juce::String& bankTitle,
                                      const juce::String& bankId, const juce::String& presetId);

    // Only the main output's channel set matters; there is no input bus.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    //==============================================================================
    // Engine hooks; an engine's processor may override them.
    virtual bool isEngineEffectParameter (const juce::String&) const { return false; }
    virtual int getNumEffectSlots() const { return numEffectSlots; }
    virtual juce::String getEffectSlotIdPrefix() const { return effectSlotIdPrefix; }
    virtual juce::String getEffectsEnabledParameterId() const { return "effectsEnabled"; }
    virtual juce::StringArray getEffectChainNames() const { return {}; }
    virtual bool isEffectTypeSupported (int) const { return true; }
    virtual void preprocessBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    virtual void stateApplied() {}
    virtual void processExtraSample (float&, float&) {}

    //==============================================================================
    // Effect-chain edits through the slot parameters; message thread only, no lock
    // (CommonSynthProcessorEffectSlots.h).
    int getEffectSlotType (int slot) const;
    bool insertEffect (int afterSlot, int type, int* newSlot = nullptr);
    void removeEffect (int slot);
    void swapEffectSlots (int slotA, int slotB, const juce::String& prefix);
    bool setEffectType (int slot, int type);

    //==============================================================================
    // Keeps the arpeggiator and the sequencer apart: switching one on switches the other
    // off. Runs on whatever thread set the parameter (the audio thread when a learned
    // controller toggles it), so it only touches the stored parameter pointers.
    void parameterChanged (const juce::String& parameterId, float newValue) override
    {
        if (newValue < 0.5f)
            return;

        auto* other = parameterId == "arpOn" ? seqOnParameter : arpOnParameter;
        if (other != nullptr && other->getValue() >= 0.5f)
            other->setValueNotifyingHost (0.0f);
    }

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

    // Audio thread: hands the voice sum and the first 16 voices to the visualisation while
    // it captures. Never locks or allocates.
    void feedScopeTap (const juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    // Block processing calls these in a fixed order; the voice engine, the MIDI input, the
    // parameter update, the modulation clock, the arpeggiator, the sequencer, MIDI learn
    // and the output stage give them their work. Until then they leave the block as it is.

    // Adds count samples of every voice into the buffer from sample start on.
    virtual void renderSubBlock (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
    {
        zarvo::renderSubBlock (*this, buffer, start, count);
    }

    // A controller message on any channel, before the channel filter: learning and the
    // learned bindings.
    virtual void applyMidiLearnController (int controllerNumber, int value) noexcept
    {
        applyMidiLearnControllerToTable (midiLearnMappings, midiLearnSlot, midiLearnChanged, controllerNumber, value);
    }

    // The per-block parameter update (processor/BlockParameterUpdate.h).
    void updateBlockParameters() noexcept { zarvo::updateBlockParameters (*this); }
    void updateEngineParameters (ModulationEvaluator& evaluator) noexcept
    {
        engineSnapshot.updateSubtractiveEngineParameters (evaluator, engine);
    }

    // Message thread and tests: by id. The audio thread reads through bound cells instead.
    float readSmoothedParameter (const juce::String& parameterId) const
    {
        const auto* cell = parameterPointers.find (parameterId);
        if (cell == nullptr)
            cell = parameters.getRawParameterValue (parameterId);
        return cell != nullptr ? smoothers.valueFor (cell) : 0.0f;
    }

    ModulationRoute readRouteUnlogged (const juce::String& modeId) const
    {
        if (const auto* cells = modulationRoutes.find (modeId))
            return zarvo::readRouteUnlogged (*cells);

        const auto& suffixes = getModulationCompanionSuffixes();
        return makeModulationRoute ([&] (ModulationCompanion companion)
                                    { return readSmoothedParameter (modeId + suffixes[static_cast<int> (companion)]); });
    }
    std::array<float, 4> readExpressionLevels() const noexcept { return zarvo::readExpressionLevels (*this); }
    double getCurrentTempoBpm() const noexcept { return currentTempoBpm (getPlayHead(), modulationClockCells); }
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
    bool isEngineMonoMode() const noexcept { return engine.monoMode; }
    float getAmpEnvelopeLevel (const SynthVoice& voice) const noexcept { return static_cast<float> (voice.ampEnvelope.level); }

    //==============================================================================
    // MIDI and MPE input, audio thread only (processor/MidiInput.h). One message at its
    // sample position: the caller has rendered the voices up to it, so the position needs
    // no handling here.
    virtual void handleMidiMessage (const juce::MidiMessage& message, int /*samplePosition*/, bool fromKeyboard) noexcept
    {
        handleMidiInput (*this, message, fromKeyboard);
    }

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
    // Voice engine, audio thread only (processor/VoiceAllocator.h, processor/SubBlockRenderer.h).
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

    // The per-voice sample chain and the expression tracker (processor/VoiceSampleChain.h).
    StereoSample renderVoiceSample (SynthVoice& voice, double secondsSinceStart, double sampleRate) noexcept
    {
        return zarvo::renderVoiceSample (engine, voice, secondsSinceStart, sampleRate);
    }
    // A voice's whole piece in one call, on the route-input generation of the piece.
    std::uint32_t updateRouteInputs() noexcept { return zarvo::updateRouteInputs (voiceBookkeeping.routeInputs, engine); }
    void renderVoicePiece (SynthVoice& voice, std::uint32_t routeInputsGeneration, int numSamples, StereoSample* out) noexcept
    {
        zarvo::renderVoicePiece (engine, voice, voice.samplesSinceStart, engineSampleRate, routeInputsGeneration, numSamples, out);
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

    static float decibelsToOutputGain (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    //==============================================================================
    // Listener targets, null until the end of construction.
    juce::RangedAudioParameter* arpOnParameter = nullptr;
    juce::RangedAudioParameter* seqOnParameter = nullptr;

    MidiLearnTable midiLearnMappings {};
    std::array<int, numMidiLearnMappings> lastSavedMidiLearnCc = makeFilledArray<numMidiLearnMappings> (-1);
    std::atomic<int> midiLearnSlot { -1 };  // -1 idle, else the row that takes the next controller

    // Declaration order is construction order: the internal tree exists before the main one.
    InternalParameterProcessor internalProcessor;
    juce::AudioProcessorValueTreeState internalParameters;
    juce::AudioProcessorValueTreeState parameters;

    ParameterPointerMap parameterPointers;
    ModulationRouteCache modulationRoutes;
    AmpEnvelopeTable ampEnvelope;
    ParameterSmootherSet smoothers;
    std::atomic<bool> stateLoaded { false };
    std::atomic<bool> midiLearnChanged { false };
    ParameterReadLog engineReadLog;
    ParameterReadLog updateReadLog;
    bool parametersChanged = true;
    BlockParameterCells blockParameterCells;
    typename Traits::EngineSnapshot engineSnapshot;
    std::uint64_t blockUpdateRuns = 0;     // how often the update and the engine snapshot
    std::uint64_t engineSnapshotRuns = 0;  // ran: what the trigger decided, for tests and benches

    EngineParameters engine;
    ExpressionTracker expressionTracker;

    juce::ValueTree defaultState;
    static constexpr const std::array<EnvelopeIdPair, 4>& envelopeIds = envelopeIdTable;

    juce::CriticalSection presetLibraryLock;
    PresetListCache presetListCache;
    CurrentPresetIdentity currentPreset;
    std::atomic<int> presetStepRequest { 0 };
    int lastProgramNumber = -1;

    MidiMessageFifo noteQueue;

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
    std::atomic<bool> voiceResetRequested { false };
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

    std::unique_ptr<ScopeTap> scopeTap;

    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> outputPeakHold { 0.0f };
    float instrumentLevelTarget = 1.0f;
    float mainVolumeTarget = 1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> instrumentLevelRamp { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mainVolumeRamp { 1.0f };
    OutputLimiter limiter;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> soundSwitchFade { 1.0f };
    std::atomic<bool> fadeRequested { false };
    std::atomic<bool> outputSilent { false };

    juce::CriticalSection processorLock;
    std::atomic<juce::int64> blockTimestamp { 0 };  // 0: no block since the last release

    juce::TimeSliceThread liveExportThread { "Zarvo Kestan Live Export" };
    LiveExportRecorder liveExportRecorder;

    ModulationClockState modulationClock;
    ModulationClockCells modulationClockCells;
    std::atomic<float> publishedPressure { 0.0f };
    std::atomic<float> publishedSlide { 0.0f };
    std::atomic<float> publishedWheel { 0.0f };
    std::atomic<float> publishedExpression { 0.0f };
    std::atomic<float> publishedVelocity { 0.0f };
    float lastComparedLfo = 0.0f;
    float lastComparedSwell = 1.0f;
    std::array<float, 4> lastComparedExpression {};
    bool forceUpdate = false;
    bool lfoInUse = false;
    bool swellInUse = false;
    bool expressionInUse = false;
    std::uint32_t effectSourceMask = 0;
    std::atomic<bool> keepEffects { false };
    std::atomic<bool> keepPerformance { false };
    // A position that may stand in for the played one; nothing sets it yet, and the editor
    // clears the flag whenever a controller setup is chosen.
    std::atomic<bool> positionOverrideActive { false };
    std::atomic<float> positionOverrideX { 0.5f };
    std::atomic<float> positionOverrideY { 0.5f };
    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<float> cpuLoadMax { 0.0f };
    int playableVoices = numPlayableVoices;

    // The block's MIDI as walked: the host's events first, then the generated notes. Reserved
    // ahead, so the arpeggiator and the sequencer adding to it do not allocate.
    static constexpr int blockMidiCapacity = 1 << 16;  // bytes
    static constexpr int hostMidiCapacity = blockMidiCapacity - 4096;  // the rest for generated notes
    juce::MidiBuffer blockMidi;

private:
    // Cells that every block reads, resolved once: a look-up by name would build strings.
    struct BlockCells
    {
        std::atomic<float>* power = nullptr;
        std::atomic<float>* arpOn = nullptr;
        std::atomic<float>* seqOn = nullptr;
        std::atomic<float>* midiChannel = nullptr;
    };

    BlockCells blockCells;

    // Cells that prepareToPlay reads, resolved once.
    struct OutputCells
    {
        std::atomic<float>* instrumentLevelDb = nullptr;
        std::atomic<float>* volumeDb = nullptr;
        std::atomic<float>* masterLimiterEnabled = nullptr;
    };

    OutputCells outputCells;

    template <std::size_t size>
    static std::array<int, size> makeFilledArray (int value)
    {
        std::array<int, size> values {};
        values.fill (value);
        return values;
    }

    static float readCell (const std::atomic<float>* cell) noexcept
    {
        return cell != nullptr ? cell->load() : 0.0f;
    }

    void buildModulationRouteCache()
    {
        parameterPointers.addParameterPointers (parameters);
        parameterPointers.addParameterPointers (internalParameters);
        modulationRoutes.build (parameterPointers);
        // Audio code reads routes only through this cache; a missing entry would send it
        // to a by-name fallback that allocates.
        jassert (modulationRoutes.size() == static_cast<std::size_t> (numModeIds));
    }

    void resolveOutputCells()
    {
        outputCells.instrumentLevelDb = parameterPointers.find ("instrumentLevelDb");
        outputCells.volumeDb = parameterPointers.find ("volumeDb");
        outputCells.masterLimiterEnabled = parameterPointers.find ("masterLimiterEnabled");
    }

    void resolveBlockCells()
    {
        blockCells.power = parameterPointers.find ("power");
        blockCells.arpOn = parameterPointers.find ("arpOn");
        blockCells.seqOn = parameterPointers.find ("seqOn");
        blockCells.midiChannel = parameterPointers.find ("midiChannel");
    }

    void walkBlockMidi (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void handleProgramOrController (const juce::MidiMessageMetadata& event) noexcept;

    // The per-user settings files (parameters/SettingsFiles.h, through processor/MidiLearn.h);
    // the route cache must exist.
    void restoreMidiChannelSetting() { zarvo::restoreMidiChannelSetting (parameters); }
    void restoreExpressionInputSettings() { zarvo::restoreExpressionInputSettings (parameters); }
    void restoreMidiLearnMappings() { zarvo::restoreMidiLearnMappings (*this); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonSynthProcessor)
};

} // namespace zarvo

#include "processor/CommonSynthProcessorBlock.h"
#include "processor/CommonSynthProcessorBypass.h"
#include "processor/CommonSynthProcessorEffectSlots.h"
#include "processor/CommonSynthProcessorState.h"
#include "processor/CommonSynthProcessorPresetList.h"
