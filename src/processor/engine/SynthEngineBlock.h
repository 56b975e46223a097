#pragma once

// Block processing of SynthEngine: included at the end of its header.
#include "processor/engine/SynthEngine.h"

namespace zarvo
{

template <typename Traits>
void SynthEngine<Traits>::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    buffer.clear();

    // A preset or random sound is being applied: this block is silent and its MIDI is lost,
    // but nothing else changes, so held notes survive the switch.
    const juce::ScopedTryLock tryLock (owner.processorLock);
    if (! tryLock.isLocked())
    {
        midi.clear();
        return;
    }

    owner.blockTimestamp.exchange (juce::Time::getHighResolutionTicks());

    // A missing "power" cell means there is no switch to turn the engine off.
    if (blockCells.power != nullptr && blockCells.power->load() < 0.5f)
    {
        owner.outputSilent.exchange (true);
        if (engineRunning)
        {
            resetVoices();
            limiter.reset();
        }
        engineRunning = false;
        midi.clear();
        owner.outputPeak.exchange (0.0f);
        owner.cpuLoad.exchange (0.0f);
        return;
    }
    engineRunning = true;

    if (auto* host = owner.getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            const auto playing = position->getIsPlaying();
            if (transportWasPlaying && ! playing)
                stopAllNotes();
            transportWasPlaying = playing;
        }
    }

    if (owner.stateLoaded.exchange (false))
        smoothers.reset();
    else
        smoothers.retarget();

    parametersChanged = engineReadLog.count == 0 || engineReadLog.overflow;
    for (std::int64_t i = 0; ! parametersChanged && i < engineReadLog.count; ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        // Written as a negated equality so that a NaN on either side counts as a change.
        parametersChanged = ! (engineReadLog.addresses[index]->load() == engineReadLog.values[index]);
    }

    updateBlockParameters();

    const auto sourceMask = engineReadLog.sourceMask | updateReadLog.sourceMask;
    lfoInUse = (sourceMask & 64u) != 0;
    swellInUse = (sourceMask & 32u) != 0;
    expressionInUse = (sourceMask & (1u | 2u | 8u | 16u)) != 0;  // velocity (4) is fixed per note

    const auto arpOn = readCell (blockCells.arpOn) >= 0.5f;
    const auto seqOn = readCell (blockCells.seqOn) >= 0.5f;
    const auto monoMode = isEngineMonoMode();

    if (owner.voiceResetRequested.exchange (false))
    {
        generatedNotePressure = 0.0;
        generatedNoteSlide = appliedExpression.slideMode == 3 ? 0.5 : 0.0;
        resetVoices();
    }
    else if (monoMode != lastMonoMode || arpOn != lastArpOn || seqOn != lastSeqOn)
    {
        stopAllNotes();
    }

    lastArpOn = arpOn;
    lastSeqOn = seqOn;
    lastMonoMode = monoMode;

    lastComparedLfo = modulationClock.lfoLevel.load();
    lastComparedExpression = readExpressionLevels();
    lastComparedSwell = modulationClock.swellLevel.load();

    // The on-screen keyboards' notes act at the start of the block, before the arpeggiator
    // and the sequencer look at the held notes.
    owner.noteQueue.drain ([this] (const juce::MidiMessage& message) { owner.handleMidiMessage (message, 0, true); });

    // A dropped message may have been a note-off.
    if (owner.noteQueue.takeOverflow())
        resetVoices();

    blockMidi.clear();
    // A channel message dropped for want of room may have been a note-off.
    if (! copyHostMidi (midi, blockMidi, numSamples, hostMidiCapacity))
        resetVoices();
    midi.clear();

    runArpeggiator (getCurrentTempoBpm(), numSamples, blockMidi);
    runSequencer (getCurrentTempoBpm(), blockMidi, numSamples);
    owner.preprocessBlock (buffer, blockMidi);

    walkBlockMidi (buffer, numSamples);

    feedScopeTap (buffer);
    processOutputStage (buffer, getCurrentTempoBpm());
}

template <typename Traits>
void SynthEngine<Traits>::walkBlockMidi (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto clampedPosition = [numSamples] (const juce::MidiMessageMetadata& event) noexcept
    {
        return juce::jlimit (0, numSamples, event.samplePosition);
    };

    auto renderPosition = 0;
    const auto end = blockMidi.cend();

    // Whether a controller of this block may answer a learn, before any of them arrives.
    owner.beginMidiLearnBlock (blockMidi);

    for (auto groupStart = blockMidi.cbegin(); groupStart != end;)
    {
        const auto position = clampedPosition (*groupStart);
        auto groupEnd = groupStart;
        while (groupEnd != end && clampedPosition (*groupEnd) == position)
            ++groupEnd;

        if (position > renderPosition)
        {
            owner.renderSubBlock (buffer, renderPosition, position - renderPosition);
            renderPosition = position;
        }

        // Program changes and learned controllers of every channel act before any note of
        // the same instant, so a note meets the sound and the values they select.
        for (auto it = groupStart; it != groupEnd; ++it)
            handleProgramOrController (*it);

        // Read per group: a learned controller of this group may have moved it.
        const auto channelSetting = blockCells.midiChannel != nullptr
                                        ? static_cast<int> (blockCells.midiChannel->load())
                                        : 1;

        // Only what the MIDI input reads becomes a message: one made of a system-exclusive
        // event would copy it to the heap.
        for (auto it = groupStart; it != groupEnd; ++it)
        {
            const auto event = *it;
            if (isForMidiInput (event.data, event.numBytes) && passesMidiChannelFilter (event.data[0], channelSetting))
                owner.handleMidiMessage (event.getMessage(), position, false);
        }

        groupStart = groupEnd;
    }

    blockMidi.clear();

    if (renderPosition < numSamples)
        owner.renderSubBlock (buffer, renderPosition, numSamples - renderPosition);
}

template <typename Traits>
void SynthEngine<Traits>::handleProgramOrController (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes < 2)
        return;

    const auto kind = event.data[0] & 0xf0;

    if (kind == 0xc0)
    {
        const auto program = static_cast<int> (event.data[1]);
        if (const auto step = programChangeStep (lastProgramNumber, program); step != 0)
            owner.presetStepRequest.exchange (step);
        lastProgramNumber = program;
    }
    else if (kind == 0xb0 && event.numBytes >= 3)
    {
        owner.applyMidiLearnController (event.data[1], event.data[2]);
    }
}

template <typename Traits>
void SynthEngine<Traits>::feedScopeTap (const juce::AudioBuffer<float>& buffer) noexcept
{
    auto* scopeTap = owner.getScopeTap();
    if (scopeTap == nullptr || ! scopeTap->isCapturing())
        return;

    appendBlockToScopeRing (*scopeTap, buffer);

    for (std::size_t slot = 0; slot < scopeTap->voices.size(); ++slot)
    {
        const auto& voice = engine.voices[slot];
        scopeTap->voices[slot].store (static_cast<float> (voice.noteNumber),
                                                                 static_cast<float> (voice.noteBend),
                                                                 static_cast<float> (voice.pressure),
                                                                 static_cast<float> (voice.slide),
                                                                 static_cast<float> (voice.velocityGain),
                                                                 voice.active ? getAmpEnvelopeLevel (voice) : 0.0f);
    }
}

} // namespace zarvo
