/*
 * Collects MIDI messages with their sample positions into one buffer: each named method makes a
 * message and hands it to add(), which returns the builder so that calls chain until the buffer is
 * copied out.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvo::test
{

// Builds a block's MIDI in one expression:
//   MidiBuilder().noteOn (1, 60, 100, 0).noteOff (1, 60, 256).build()
// Channels are 1-based as in juce::MidiMessage; velocities are 0..127.
class MidiBuilder
{
public:
    MidiBuilder& noteOn (int channel, int note, int velocity, int sample)
    {
        // The cast picks JUCE's 0..127 overload; a plain int would be ambiguous with the float
        // one, which takes 0..1.
        return add (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), sample);
    }

    // The sample comes before the velocity here, unlike in noteOn: noteOff (1, 60, 256) releases
    // at sample 256 with velocity 0.
    MidiBuilder& noteOff (int channel, int note, int sample, int velocity = 0)
    {
        return add (juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (velocity)), sample);
    }

    MidiBuilder& controller (int channel, int number, int value, int sample)
    {
        return add (juce::MidiMessage::controllerEvent (channel, number, value), sample);
    }

    // value 0..16383, 8192 is centre.
    MidiBuilder& pitchBend (int channel, int value, int sample)
    {
        return add (juce::MidiMessage::pitchWheel (channel, value), sample);
    }

    MidiBuilder& channelPressure (int channel, int value, int sample)
    {
        return add (juce::MidiMessage::channelPressureChange (channel, value), sample);
    }

    MidiBuilder& aftertouch (int channel, int note, int value, int sample)
    {
        return add (juce::MidiMessage::aftertouchChange (channel, note, value), sample);
    }

    MidiBuilder& programChange (int channel, int program, int sample)
    {
        return add (juce::MidiMessage::programChange (channel, program), sample);
    }

    MidiBuilder& add (const juce::MidiMessage& message, int sample)
    {
        // The buffer keeps itself sorted by sample, so calls may come in any order; events at the
        // same sample stay in call order.
        buffer.addEvent (message, sample);
        return *this;
    }

    // Returns a copy, so the builder can be extended and built again.
    juce::MidiBuffer build() const { return buffer; }
    operator juce::MidiBuffer() const { return buffer; }

private:
    juce::MidiBuffer buffer;
};

} // namespace zarvo::test
