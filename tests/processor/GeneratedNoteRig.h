#pragma once

#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace zarvo::test
{

// A generated message as a host would see it in the block: absolute sample position,
// status, key and velocity.
struct GeneratedMessage
{
    int position = 0;
    int status = 0;
    int key = 0;
    int velocity = 0;

    bool operator== (const GeneratedMessage& other) const
    {
        return position == other.position && status == other.status && key == other.key && velocity == other.velocity;
    }
};

inline std::ostream& operator<< (std::ostream& stream, const GeneratedMessage& m)
{
    return stream << "{" << m.position << ", 0x" << std::hex << m.status << std::dec << ", " << m.key << ", " << m.velocity << "}";
}

// The channel-16 note messages of a block, shifted by the block's start.
inline void appendGeneratedMessages (const juce::MidiBuffer& midi, int blockStart, std::vector<GeneratedMessage>& out)
{
    for (const auto metadata : midi)
    {
        const auto status = static_cast<int> (metadata.data[0]);
        if (metadata.numBytes == 3 && (status == 0x9f || status == 0x8f))
            out.push_back ({ blockStart + metadata.samplePosition, status, metadata.data[1], metadata.data[2] });
    }
}

inline std::vector<int> noteOnKeys (const std::vector<GeneratedMessage>& messages)
{
    std::vector<int> keys;
    for (const auto& m : messages)
        if (m.status == 0x9f)
            keys.push_back (m.key);
    return keys;
}

inline std::vector<int> noteOnPositions (const std::vector<GeneratedMessage>& messages)
{
    std::vector<int> positions;
    for (const auto& m : messages)
        if (m.status == 0x9f)
            positions.push_back (m.position);
    return positions;
}

inline void setPlain (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The processor, recording the channel-16 notes that its MIDI walk plays, at their block
// position plus blockStart.
struct GeneratedNoteListener : SubtractiveProcessor
{
    GeneratedNoteListener() { heard.reserve (4096); }

    void handleMidiMessage (const juce::MidiMessage& message, int samplePosition, bool fromKeyboard) noexcept override
    {
        const auto* data = message.getRawData();
        if (message.getRawDataSize() == 3 && (data[0] == 0x9f || data[0] == 0x8f) && heard.size() < heard.capacity())
            heard.push_back ({ blockStart + samplePosition, data[0], data[1], data[2] });
        SubtractiveProcessor::handleMidiMessage (message, samplePosition, fromKeyboard);
    }

    // Renders one block of the given MIDI and moves blockStart past it.
    void block (juce::AudioBuffer<float>& buffer, juce::MidiBuffer midi)
    {
        processBlock (buffer, midi);
        blockStart += buffer.getNumSamples();
    }

    std::vector<GeneratedMessage> heard;
    int blockStart = 0;
};

struct HostTempo : juce::AudioPlayHead
{
    explicit HostTempo (double beatsPerMinute) : bpm (beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        return info;
    }

    double bpm;
    bool playing = false;
};

} // namespace zarvo::test
