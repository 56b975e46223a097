#pragma once

// The host's bypass of CommonSynthProcessor: included at the end of its header.
#include "processor/CommonSynthProcessor.h"

namespace zarvo
{

// Audio thread. The output is silence of the same latency as a rendered block (an
// instrument has no input to pass through), so the host's delay compensation holds.
// The first bypassed block stops every voice, which nobody hears any more; what the effects
// still hold comes back through the sound-switch fade when rendering resumes, so there is
// neither a click nor a burst. Releases and controllers that arrive meanwhile still count,
// so no note hangs and the wheel, the bends and learned controls are where the player left
// them; new notes are not started, as they would only sound once the bypass ends.
template <typename Traits>
void CommonSynthProcessor<Traits>::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    const juce::ScopedTryLock tryLock (processorLock);
    if (! tryLock.isLocked())
    {
        midi.clear();
        return;
    }

    blockTimestamp.exchange (juce::Time::getHighResolutionTicks());
    outputSilent.exchange (true);
    outputPeak.exchange (0.0f);
    cpuLoad.exchange (0.0f);

    if (engineRunning)
    {
        resetVoices();
        limiter.reset();
        soundSwitchFade.setCurrentAndTargetValue (0.0f);
    }
    engineRunning = false;

    const auto startsNote = [] (const juce::uint8* data, int numBytes) noexcept
    { return (data[0] & 0xf0) == 0x90 && numBytes >= 3 && data[2] > 0; };

    noteQueue.drain ([this, &startsNote] (const juce::MidiMessage& message)
                     {
                         if (! startsNote (message.getRawData(), message.getRawDataSize()))
                             handleMidiMessage (message, 0, true);
                     });
    if (noteQueue.takeOverflow())
        resetVoices();

    blockMidi.clear();
    if (! copyHostMidi (midi, blockMidi, buffer.getNumSamples(), hostMidiCapacity))
        resetVoices();
    midi.clear();

    for (const auto event : blockMidi)
    {
        handleProgramOrController (event);

        // System messages are left out: nothing in them acts while nothing is rendered.
        const auto channelSetting = blockCells.midiChannel != nullptr ? static_cast<int> (blockCells.midiChannel->load()) : 1;
        if (event.data[0] < 0xf0 && ! startsNote (event.data, event.numBytes)
            && passesMidiChannelFilter (event.data[0], channelSetting))
            handleMidiMessage (juce::MidiMessage (event.data, event.numBytes), 0, false);
    }
    blockMidi.clear();

    // The visualisation sees what the host hears.
    feedScopeTap (buffer);
}

} // namespace zarvo
