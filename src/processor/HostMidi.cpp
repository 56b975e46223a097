/*
 * Copies one block of host MIDI into a second buffer, repairing or dropping what is malformed.
 * Each event's first byte picks its path: a stray data byte is skipped, a system message is copied
 * whole, and a channel message is rebuilt in a three-byte array. Both kinds of copy pass the same
 * size test before they are added.
 */
#include "processor/HostMidi.h"

#include <cstdint>

namespace zarvo
{

namespace
{
// A MidiBuffer stores each event's position and size ahead of its bytes.
constexpr int eventHeaderBytes = static_cast<int> (sizeof (std::int32_t) + sizeof (std::uint16_t));

bool fits (const juce::MidiBuffer& destination, int numBytes, int maxBytes) noexcept
{
    return destination.data.size() + eventHeaderBytes + numBytes <= maxBytes;
}
} // namespace

bool copyHostMidi (const juce::MidiBuffer& source, juce::MidiBuffer& destination, int numSamples, int maxBytes) noexcept
{
    auto keptEveryChannelMessage = true;

    for (const auto event : source)
    {
        if (event.numBytes <= 0)
            continue;

        // The inner limit keeps the range valid when numSamples is negative.
        const auto position = juce::jlimit (0, juce::jmax (0, numSamples), event.samplePosition);
        const auto status = event.data[0];

        if (status < 0x80)
            continue;

        if (status >= 0xf0)
        {
            if (fits (destination, event.numBytes, maxBytes))
                destination.addEvent (event.data, event.numBytes, position);
            continue;
        }

        const auto length = channelMessageLength (status);
        const auto kind = status & 0xf0;
        const auto isNote = kind == 0x80 || kind == 0x90;

        if (event.numBytes < length && ! (isNote && event.numBytes == 2))
            continue;

        // A note cut short keeps its key and reads as a release: velocity 0.
        juce::uint8 bytes[3] { status, 0, 0 };
        // Masking turns 200 into 72; bytes past the message's own length are left behind.
        for (int i = 1; i < juce::jmin (length, event.numBytes); ++i)
            bytes[i] = static_cast<juce::uint8> (event.data[i] & 0x7f);

        if (! fits (destination, length, maxBytes))
        {
            // Copying goes on, since a later, shorter message may still fit.
            keptEveryChannelMessage = false;
            continue;
        }

        destination.addEvent (bytes, length, position);
    }

    return keptEveryChannelMessage;
}

} // namespace zarvo
