#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvo
{

// The step a program change asks of the preset browser: +1 or -1 along the shortest way
// round the 128 programs, so a controller that wraps from 127 to 0 still steps forward.
// A distance of exactly 64 either way keeps its own sign. 0 when nothing was recorded yet
// or the program did not change.
constexpr int programChangeStep (int lastProgram, int program) noexcept
{
    if (lastProgram < 0 || program == lastProgram)
        return 0;

    auto distance = program - lastProgram;
    if (distance > 64)
        distance -= 128;
    else if (distance < -64)
        distance += 128;
    return distance < 0 ? -1 : 1;
}

// "midiChannel" as truncated from its raw value: 0 Off, 1 All, 2 ... 17 MIDI channels 1 ... 16.
// Channel 16 always passes: the arpeggiator and the sequencer play on it. System messages
// have no channel and pass only with All.
constexpr bool passesMidiChannelFilter (juce::uint8 statusByte, int channelSetting) noexcept
{
    const auto isChannelMessage = (statusByte & 0xf0) < 0xf0;
    const auto channel = (statusByte & 0x0f) + 1;

    if (isChannelMessage && channel == 16)
        return true;
    if (channelSetting == 1)
        return true;
    return channelSetting >= 2 && isChannelMessage && channel == channelSetting - 1;
}

// Whether the MIDI input is handed an event at all. It reads channel messages and short
// system messages, never more than three bytes; a system-exclusive message carries nothing
// for it, and held in a juce::MidiMessage (which keeps only eight bytes in place) it would
// take heap memory on the audio thread.
constexpr bool isForMidiInput (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes > 0 && numBytes <= 3 && data[0] != 0xf0;
}

} // namespace zarvo
