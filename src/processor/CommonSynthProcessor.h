#pragma once

#include "parameters/MidiLearnMapping.h"
#include "parameters/ModulationRouteCache.h"
#include "parameters/ParameterLayout.h"
#include "parameters/ParameterPointerMap.h"
#include "parameters/PluginState.h"
#include "parameters/PresetLoad.h"
#include "presets/CurrentPresetIdentity.h"
#include "presets/PresetFormat.h"
#include "processor/LiveExportRecorder.h"
#include "processor/MidiLearn.h"
#include "processor/MidiMessageFifo.h"
#include "processor/PresetListCache.h"
#include "processor/ScopeTap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo
{

// The audio thread's whole state and work: voices, smoothers, ramps, limiter, effect slots
// and the block's scratch (processor/engine/SynthEngine.h). Only the processor and its
// engine hooks reach it.
template <typename Traits>
class SynthEngine;

// The synthesizer's processor, shared by every engine; the traits supply the engine's part.
//
// What the editor and the other message-thread parts use is public: the parameter trees and
// look-ups, state and preset load, the sound-switch handshake, MIDI learn, the note queue,
// the effect-chain edits and the values the audio thread publishes. Every cross-thread flag
// and meter is an atomic member of its own. The audio thread's state lives in one engine
// object that the processor owns and builds once, with every parameter it reads resolved
// to its value cell: nothing is allocated on the audio thread. Members are declared in the
// reverse of the order in which they must be torn down (the recorder's writer before its
// thread, the engine before the trees it reads, the internal processor after its tree).
template <typename Traits>
class CommonSynthProcessor : public juce::AudioProcessor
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

    CommonSynthProcessor();
    ~CommonSynthProcessor() override;

    // Both trees come from this one list, each keeping its half in creation order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool internalTree);

    //==============================================================================
    // The host-visible tree's type, fixed at construction: the root tag of states and presets.
    // Compare with this, never with the tree's state, which a host's restore may be replacing
    // on another thread.
    static constexpr const char* mainTreeType = "PARAMETERS";

    // Parameters. Look-ups by id are for the message thread: they compare strings.
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::AudioProcessorValueTreeState& getInternalParameterTree() noexcept { return internalParameters; }
    InternalParameterProcessor& getInternalParameterProcessor() noexcept { return internalProcessor; }

    // The host-visible tree's parameter of that id, else the internal tree's: one hash look-up
    // in the map the constructor fills from both, host-visible tree first.
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId) const
    {
        return parameterPointers.findParameter (parameterId);
    }

    std::atomic<float>* findRawParameterValue (const juce::String& parameterId) const
    {
        if (auto* value = parameters.getRawParameterValue (parameterId))
            return value;
        return internalParameters.getRawParameterValue (parameterId);
    }

    // The expression input's settings as the on-screen keyboards need them.
    int getSlideControllerNumber() const noexcept;
    int getPitchBendRange() const noexcept;
    int getMemberChannelForNote (int n) const noexcept;

    //==============================================================================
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

    //==============================================================================
    // State and presets, message thread (CommonSynthProcessorState.h).

    // The whole state as one tree: the host-visible parameters, then the internal ones, each
    // at the value it plays. A deep copy sharing nothing with the live trees; each tree is
    // copied under its own lock. Whole restores and preset applies are kept out by holding
    // stateLock around the call.
    juce::ValueTree copyCombinedState()
    {
        auto combined = copyParameterState (parameters, parameterCells);
        auto internal = copyParameterState (internalParameters, internalParameterCells);
        // The internal copy is deep already and nobody else holds it: its children move over.
        std::vector<juce::ValueTree> children;
        children.reserve (static_cast<std::size_t> (internal.getNumChildren()));
        for (const auto& child : internal)
            children.push_back (child);
        internal.removeAllChildren (nullptr);
        for (auto& child : children)
            combined.appendChild (child, nullptr);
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
    bool isKeepEffectsEnabled() const noexcept { return keepEffects.load(); }
    bool isKeepPerformanceEnabled() const noexcept { return keepPerformance.load(); }

    // The preset library as the editor sees it (CommonSynthProcessorPresetList.h).
    std::vector<PresetListEntry> getPresetList();
    std::vector<PresetListEntry> getPresetListWithoutWaiting();
    // getPresetListWithoutWaiting right after saveCurrentStateAsUserPreset, as of that save.
    std::vector<PresetListEntry> getPresetListAfterSave();
    bool isCurrentPreset (const PresetListEntry& entry) const;
    // The current preset's file as a load by its ids takes it (findListedPreset): the one every
    // action on the current preset acts on. Nothing when it is no longer listed.
    std::optional<PresetListEntry> findCurrentPreset() const;
    // Whether findCurrentPreset finds it.
    bool isCurrentPresetListed() const;
    void setCurrentPresetIdentity (const PresetListEntry& entry);
    // Empty when the preset was loaded, else the message why it was refused.
    juce::String loadPresetById (const juce::String& presetId, const juce::String& bankId);
    // A storeUserPreset code (UserPresetSaveCode); after a save the saved preset is current.
    int saveCurrentStateAsUserPreset (const juce::String& name, const juce::String& category, bool overwrite,
                                      const juce::String& description, const juce::String& bankTitle,
                                      const juce::String& bankId, const juce::String& presetId);

    //==============================================================================
    // Effect-chain edits through the slot parameters; message thread only, under stateLock
    // and never processorLock, so a block may begin during one (CommonSynthProcessorEffectSlots.h).
    int getEffectSlotType (int slot) const;
    bool insertEffect (int afterSlot, int type, int* newSlot = nullptr);
    void removeEffect (int slot);
    void swapEffectSlots (int slotA, int slotB, const juce::String& prefix);
    bool setEffectType (int slot, int type);

    //==============================================================================
    // What the audio thread shows: the visualisation's tap and the generators' and the
    // modulation clock's positions. Read without a lock.
    ScopeTap* getScopeTap() const noexcept { return scopeTap.get(); }
    int getArpeggiatorStep() const noexcept;   // -1 while idle
    int getSequencerStep() const noexcept;     // -1 while idle
    float getLfoLevel() const noexcept;
    float getSwellLevel() const noexcept;

    // Message thread: how a live export's writer comes or goes (null stops the export). The
    // writer must feed liveExportThread, which is started the first time. The end of the take
    // it ended, none when no take was recording.
    [[nodiscard]] std::optional<LiveExportTakeEnd> setLiveExportWriter (std::unique_ptr<LiveExportRecorder::Writer> writer)
    {
        if (writer != nullptr && ! liveExportThread.isThreadRunning())
            liveExportThread.startThread();
        return liveExportRecorder.replaceWriter (std::move (writer));
    }

    // Message thread: a recording of the output into the file at the current rate; it
    // replaces the file only when it ends complete (LiveExportRecorder). A recording still
    // running ends first, and its end comes back with the start.
    LiveExportStart startLiveExportTake (const juce::File& file)
    {
        return liveExportRecorder.startTake (file, getSampleRate(), liveExportThread);
    }

    // Message thread: ends the recording; its end, none when nothing was recording.
    [[nodiscard]] std::optional<LiveExportTakeEnd> finishLiveExportTake() { return liveExportRecorder.finishTake(); }

    //==============================================================================
    const juce::String getName() const override { return "Zarvo Kestan"; }

    void prepareToPlay (double sampleRate, int) override;
    void releaseResources() override;

    // Audio thread. Renders the block unless a whole-state change holds processorLock;
    // the MIDI buffer is always empty on return.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept override;
    // Audio thread, while the host bypasses the processor: silence of the rendered latency;
    // releases and controllers still count (processor/engine/SynthEngineBypass.h).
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

    // Only the main output's channel set matters; there is no input bus.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    //==============================================================================
    // Engine hooks of the message thread; an engine's processor may override them.
    virtual bool isEngineEffectParameter (const juce::String&) const { return false; }
    virtual int getNumEffectSlots() const { return numEffectSlots; }
    virtual juce::String getEffectSlotIdPrefix() const { return effectSlotIdPrefix; }
    virtual juce::String getEffectsEnabledParameterId() const { return "effectsEnabled"; }
    virtual juce::StringArray getEffectChainNames() const { return {}; }
    virtual bool isEffectTypeSupported (int) const { return true; }
    virtual void stateApplied() {}

    //==============================================================================
    // Shared with the audio thread. Each is read and written whole, without a lock.

    // MIDI learn: the audio thread reads the rows and captures into the armed one; the
    // message thread binds and unbinds them (processor/MidiLearn.h).
    MidiLearnTable midiLearnMappings {};
    std::atomic<int> midiLearnSlot { -1 };         // -1 idle, else the row that takes the next controller
    std::atomic<bool> midiLearnChanged { false };  // a learned controller moved a value
    std::array<int, numMidiLearnMappings> lastSavedMidiLearnCc {};  // message thread: as last written
    MidiLearnFileState midiLearnFile;  // message thread: changes not written yet, a failed write, a notice
    // Audio thread: the block being walked holds a host's reset, whose controllers answer no learn.
    bool midiLearnBlockIsHostReset = false;

    // The preset library's list and the sound in use; message thread only.
    juce::CriticalSection presetLibraryLock;
    PresetListCache presetListCache;
    CurrentPresetIdentity currentPreset;

    // The on-screen keyboards' notes, and the step a program change asks of the browser.
    MidiMessageFifo noteQueue;
    std::atomic<int> presetStepRequest { 0 };

    // The sound-switch handshake: a preset load holds processorLock while it rewrites the
    // parameters (a block that finds it held stays silent), the editor raises fadeRequested
    // and waits for outputSilent, and the next block after a load resets the voices and
    // jumps the smoothers to the new values.
    juce::CriticalSection processorLock;
    // Whole-state changes of the parameter trees, one at a time: a host's restore, a preset's
    // merge and apply (with its identity), a random sound, an effect-chain edit or a slot's
    // new effect or preset, and the copy a saved state is made of, so that no two of them meet
    // on a tree and none sees half of another. Any thread but the audio thread, which never
    // takes it; where both are taken, this one first.
    juce::CriticalSection stateLock;
    std::atomic<bool> fadeRequested { false };
    std::atomic<bool> outputSilent { false };
    std::atomic<bool> voiceResetRequested { false };
    std::atomic<bool> stateLoaded { false };
    std::atomic<juce::int64> blockTimestamp { 0 };  // start of the last block; 0: none since the last release

    // Keep switches of a preset load: the effect group and the performance group.
    std::atomic<bool> keepEffects { false };
    std::atomic<bool> keepPerformance { false };

    // A position that may stand in for the played one; nothing sets it yet, and the editor
    // clears the flag whenever a controller setup is chosen.
    std::atomic<bool> positionOverrideActive { false };
    std::atomic<float> positionOverrideX { 0.5f };
    std::atomic<float> positionOverrideY { 0.5f };

    // Meters, written at the end of every block.
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> outputPeakHold { 0.0f };
    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<float> cpuLoadMax { 0.0f };

    // The modulation sources' levels of the last parameter update, after their curves.
    std::atomic<float> publishedPressure { 0.0f };
    std::atomic<float> publishedSlide { 0.0f };
    std::atomic<float> publishedWheel { 0.0f };
    std::atomic<float> publishedExpression { 0.0f };
    std::atomic<float> publishedVelocity { 0.0f };

    // The live export: the writer's thread and the block hand-over under its lock.
    juce::TimeSliceThread liveExportThread { "Zarvo Kestan Live Export" };
    LiveExportRecorder liveExportRecorder;

protected:
    // For an engine's processor that runs its own engine type (a test's stand-in voice):
    // called once the trees and the route cache stand.
    using EngineFactory = std::unique_ptr<SynthEngine<Traits>> (*) (CommonSynthProcessor&);
    explicit CommonSynthProcessor (EngineFactory makeEngine);

    //==============================================================================
    // Engine hooks of the audio thread, in the order block processing calls them; an
    // engine's processor may override them. Until then they do the engine's work.

    // After the arpeggiator and the sequencer have written their notes, before the walk.
    virtual void preprocessBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

    // Adds count samples of every voice into the buffer from sample start on.
    virtual void renderSubBlock (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;

    // A controller message on any channel, before the channel filter: learning and the
    // learned bindings.
    virtual void applyMidiLearnController (int controllerNumber, int value) noexcept;
    // Before the block's messages: a block that holds a host's reset answers no learn
    // (processor/MidiLearn.h); looked for only while a learn is armed.
    void beginMidiLearnBlock (const juce::MidiBuffer& blockMidi) noexcept;

    // One message at its sample position, the voices rendered up to it; MIDI and MPE input
    // (processor/engine/MidiInput.h).
    virtual void handleMidiMessage (const juce::MidiMessage& message, int samplePosition, bool fromKeyboard) noexcept;

    // Each sample of the voice sum, before the built-in effects.
    virtual void processExtraSample (float&, float&) {}

private:
    friend class SynthEngine<Traits>;
    // Tests and benchmarks reach the inside through this (processor/SynthEngineAccess.h).
    friend struct SynthEngineAccess;

    // Keeps the arpeggiator and the sequencer apart: switching one on switches the other off
    // and tells the other's listeners and the host, as a switch made by hand would. The two
    // switches call it from their own setters (HostSwitchParameter), on whatever thread set
    // them, before JUCE takes the switch's listener lock: written from a listener, the other
    // switch's lock would be taken inside the first one's, and two threads switching the two
    // on at once would take them in opposite orders and deadlock. Racing that way, the two
    // may both end off, never both on. A learned controller switches one on the audio
    // thread, through audioThreadWrites; the other then goes off the same way, without a lock.
    void parameterChanged (const juce::String& parameterId, float newValue) noexcept
    {
        if (newValue < 0.5f)
            return;

        const auto arpSwitched = parameterId == "arpOn";
        auto* other = arpSwitched ? seqOnParameter : arpOnParameter;
        auto* otherCell = arpSwitched ? seqOnCell : arpOnCell;
        if (other == nullptr || other->getValue() < 0.5f)
            return;

        if (audioThreadWrites.isWritingOnThisThread() && otherCell != nullptr)
            audioThreadWrites.write (*other, *otherCell, 0.0f);
        else
            other->setValueNotifyingHost (0.0f);
    }

    // Points both switches' setters at parameterChanged, or (false) away from it.
    void watchGeneratorSwitches (bool watch);

    // The two switches and their value cells, null until the end of construction.
    juce::RangedAudioParameter* arpOnParameter = nullptr;
    juce::RangedAudioParameter* seqOnParameter = nullptr;
    std::atomic<float>* arpOnCell = nullptr;
    std::atomic<float>* seqOnCell = nullptr;

    std::unique_ptr<ScopeTap> scopeTap;

    // Declaration order is construction order: the internal tree exists before the main one.
    InternalParameterProcessor internalProcessor;
    juce::AudioProcessorValueTreeState internalParameters;
    juce::AudioProcessorValueTreeState parameters;
    // Each tree's value cells by the position of their children in its state.
    ParameterCellIndex internalParameterCells { internalParameters };
    ParameterCellIndex parameterCells { parameters };

    // Every parameter's value cell and every route's cells, resolved once.
    ParameterPointerMap parameterPointers;
    ModulationRouteCache modulationRoutes;

    // The layout's values, taken before any settings file moved a parameter.
    juce::ValueTree defaultState;

    // Values the audio thread sets (learned controllers), told to the parameters' listeners,
    // the host and the trees on the message thread; its timer also writes the MIDI-learn file
    // when a binding changed. Gone before the trees whose parameters it lists.
    AudioThreadParameterWrites audioThreadWrites { { &parameters, &internalParameters }, stateLock };

    std::unique_ptr<SynthEngine<Traits>> synthEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonSynthProcessor)
};

} // namespace zarvo

#include "processor/CommonSynthProcessorEffectSlots.h"
#include "processor/CommonSynthProcessorState.h"
#include "processor/CommonSynthProcessorPresetList.h"
