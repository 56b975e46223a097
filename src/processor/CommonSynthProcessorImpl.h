#pragma once

// The members of CommonSynthProcessor that reach into its engine. Included where the
// processor is instantiated for an engine's traits (processor/SubtractiveProcessor.cpp),
// and by tests that stand in an engine of their own.
#include "parameters/HostParameters.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SettingsFiles.h"
#include "processor/CommonSynthProcessor.h"
#include "processor/engine/SynthEngine.h"

namespace zarvo
{

template <typename Traits>
CommonSynthProcessor<Traits>::CommonSynthProcessor()
    : CommonSynthProcessor ([] (CommonSynthProcessor& processor) { return std::make_unique<SynthEngine<Traits>> (processor); })
{
}

template <typename Traits>
CommonSynthProcessor<Traits>::CommonSynthProcessor (EngineFactory makeEngine)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      internalParameters (internalProcessor, nullptr, "INTERNAL_PARAMETERS", createParameterLayout (true)),
      parameters (*this, nullptr, mainTreeType, createParameterLayout (false))
{
    // Everything up to the scope tap is set by the member initialisers, in declaration order.
    scopeTap = std::make_unique<ScopeTap>();

    parameterPointers.addParameterPointers (parameters);
    parameterPointers.addParameterPointers (internalParameters);
    modulationRoutes.build (parameterPointers);
    // Audio code reads routes only through this cache; a missing entry would send it to a
    // by-name fallback that allocates.
    jassert (modulationRoutes.size() == static_cast<std::size_t> (numModeIds));

    synthEngine = makeEngine (*this);

    // Taken before any settings file can move a parameter away from its layout default.
    defaultState = copyCombinedState();

    // The per-user settings files (parameters/SettingsFiles.h, processor/MidiLearn.h); the
    // route cache must exist.
    restoreMidiChannelSetting (parameters);
    restoreExpressionInputSettings (parameters);
    restoreMidiLearnMappings (*this);

    arpOnParameter = parameters.getParameter ("arpOn");
    seqOnParameter = parameters.getParameter ("seqOn");
    arpOnCell = parameters.getRawParameterValue ("arpOn");
    seqOnCell = parameters.getRawParameterValue ("seqOn");
    watchGeneratorSwitches (true);

    // A controller captured on the audio thread is written down on the next tick, whether an
    // editor is open, hidden or gone: many hosts destroy the editor with its window.
    audioThreadWrites.afterEachTell = [this] { saveMidiLearnOnTick (*this, juce::Time::getMillisecondCounter()); };
}

template <typename Traits>
CommonSynthProcessor<Traits>::~CommonSynthProcessor()
{
    watchGeneratorSwitches (false);

    // A controller captured since the last tick is kept too; a learn still armed ends unanswered.
    audioThreadWrites.afterEachTell = nullptr;
    endArmedMidiLearn (*this);
    saveMidiLearnIfChanged();

    // A take still recording ends complete; no editor is left to tell.
    [[maybe_unused]] const auto ended = liveExportRecorder.finishTake();
}

template <typename Traits>
void CommonSynthProcessor<Traits>::watchGeneratorSwitches (bool watch)
{
    for (auto* generatorSwitch : { arpOnParameter, seqOnParameter })
    {
        // The layout makes both HostSwitchParameters; a missing one is skipped.
        auto* watched = dynamic_cast<HostSwitchParameter*> (generatorSwitch);
        jassert (watched != nullptr || generatorSwitch == nullptr);
        if (watched == nullptr)
            continue;

        if (watch)
            watched->onValueSet = [this, watched] (bool on) { parameterChanged (watched->paramID, on ? 1.0f : 0.0f); };
        else
            watched->onValueSet = nullptr;
    }
}

template <typename Traits>
juce::AudioProcessorValueTreeState::ParameterLayout CommonSynthProcessor<Traits>::createParameterLayout (bool internalTree)
{
    return buildParameterLayout (internalTree, &Traits::addEngineParameters);
}

template <typename Traits>
int CommonSynthProcessor<Traits>::getSlideControllerNumber() const noexcept
{
    return readSlideControllerNumber (synthEngine->expressionCells);
}

template <typename Traits>
int CommonSynthProcessor<Traits>::getPitchBendRange() const noexcept
{
    return readPitchBendRange (synthEngine->expressionCells);
}

template <typename Traits>
int CommonSynthProcessor<Traits>::getMemberChannelForNote (int n) const noexcept
{
    return memberChannelForNote (synthEngine->expressionCells, n);
}

template <typename Traits>
int CommonSynthProcessor<Traits>::getArpeggiatorStep() const noexcept
{
    return synthEngine->arpeggiator.currentStep.load();
}

template <typename Traits>
int CommonSynthProcessor<Traits>::getSequencerStep() const noexcept
{
    return synthEngine->sequencer.currentStep.load();
}

template <typename Traits>
float CommonSynthProcessor<Traits>::getLfoLevel() const noexcept
{
    return synthEngine->modulationClock.lfoLevel.load();
}

template <typename Traits>
float CommonSynthProcessor<Traits>::getSwellLevel() const noexcept
{
    return synthEngine->modulationClock.swellLevel.load();
}

template <typename Traits>
void CommonSynthProcessor<Traits>::prepareToPlay (double sampleRate, int)
{
    scopeTap->sampleRate.store (sampleRate);
    synthEngine->prepare (sampleRate);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::releaseResources()
{
    // A host releases a plug-in it stops or closes, and resets it first: nothing it sends then
    // or after is the user's answer to a learn.
    endArmedMidiLearn (*this);
    blockTimestamp.store (0);
    synthEngine->resetVoices();
    synthEngine->limiter.reset();
}

template <typename Traits>
void CommonSynthProcessor<Traits>::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    synthEngine->processBlock (buffer, midi);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    synthEngine->processBlockBypassed (buffer, midi);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::renderSubBlock (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    zarvo::renderSubBlock (*synthEngine, buffer, start, count);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::beginMidiLearnBlock (const juce::MidiBuffer& blockMidi) noexcept
{
    midiLearnBlockIsHostReset = midiLearnSlot.load() >= 0 && holdsChannelModeMessage (blockMidi);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::applyMidiLearnController (int controllerNumber, int value) noexcept
{
    applyMidiLearnControllerToTable (midiLearnMappings, midiLearnSlot, midiLearnChanged, audioThreadWrites,
                                     controllerNumber, value, ! midiLearnBlockIsHostReset);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::handleMidiMessage (const juce::MidiMessage& message, int, bool fromKeyboard) noexcept
{
    handleMidiInput (*synthEngine, message, fromKeyboard);
}

} // namespace zarvo
