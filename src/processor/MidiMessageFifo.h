#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace zarvo
{

// The on-screen keyboards' note queue: the message thread pushes, processBlock drains.
// Single producer, single consumer; positions follow juce::AbstractFifo's arithmetic, so
// at most size - 1 messages wait at a time.
class MidiMessageFifo
{
public:
    static constexpr int size = 2048;

    std::array<juce::MidiMessage, size> slots;
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };
    std::atomic<bool> overflow { false };

    int getNumReady() const noexcept
    {
        const auto read = readPosition.load();
        const auto write = writePosition.load();
        return write >= read ? write - read : write - read + size;
    }

    // Consumer side: drops every waiting message unplayed and forgets an overflow.
    void discardAll() noexcept
    {
        const auto ready = getNumReady();
        readPosition.exchange ((readPosition.load() + ready) % size);
        overflow.exchange (false);
    }
};

} // namespace zarvo
