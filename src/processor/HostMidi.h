#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvo
{

// What a host's block MIDI is trusted for. A damaged host buffer or a raw device can hand
// over data bytes of 128 or more, messages cut short and events outside the block; every
// reader downstream (the MIDI walk, MIDI learn, the sequencer's key capture, the engine's
// own hook) sees the buffer this makes instead, so none of them has to check.

// The length of a channel message from its status byte: 2 for program change and channel
// pressure, else 3.
constexpr int channelMessageLength (juce::uint8 statusByte) noexcept
{
    const auto kind = statusByte & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 2 : 3;
}

// Appends the host's events to `destination` in their order, as the engine may read them:
// - positions clamped into 0 ... numSamples;
// - channel messages with every data byte masked to 7 bits, so each reads as its
//   well-formed neighbour;
// - a note message cut short after its key becomes a release of that key (a lost note-off
//   would leave the note hanging, a lost note-on only misses a note); any other channel
//   message cut short, and a stray data byte, is dropped;
// - system messages as they came.
// `destination` never grows beyond maxBytes in all (each event also takes 6 bytes of
// bookkeeping), so with that much reserved nothing is allocated. A system message that does
// not fit is dropped (system exclusive carries nothing the engine reads). Returns false when
// a channel message had to be dropped for want of room: it may have been a note-off.
bool copyHostMidi (const juce::MidiBuffer& source, juce::MidiBuffer& destination, int numSamples, int maxBytes) noexcept;

} // namespace zarvo
