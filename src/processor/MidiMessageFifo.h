#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace zarvo
{

// The on-screen keyboards' note queue: the message thread pushes, processBlock drains.
// Single producer, single consumer, no lock. Positions follow juce::AbstractFifo's
// arithmetic, so at most size - 1 messages wait at a time. Each side publishes its position
// with an exchange (a full barrier) after it has written or consumed the slots, so a slot is
// never read while it is being written.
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
        return readyBetween (readPosition.load(), writePosition.load());
    }

    int getFreeSpace() const noexcept { return size - getNumReady() - 1; }

    // Message thread only. Copies the message, time stamp included, into the next free slot.
    // A full queue drops the message and raises the overflow flag, so the audio thread can
    // stop every voice rather than leave a note without its note-off. Copying a message
    // longer than 8 bytes allocates; std::bad_alloc then leaves the queue unchanged.
    void push (const juce::MidiMessage& message);

    // Audio thread only. Hands every waiting message to handle (const juce::MidiMessage&)
    // in queue order, then releases them all at once. Returns how many were handed over.
    template <typename Handler>
    int drain (Handler&& handle) noexcept
    {
        const auto read = readPosition.load();
        const auto ready = readyBetween (read, writePosition.load());
        const auto firstRun = juce::jmin (ready, size - read);

        for (int i = 0; i < firstRun; ++i)
            handle (static_cast<const juce::MidiMessage&> (slots[static_cast<std::size_t> (read + i)]));
        for (int i = 0; i < ready - firstRun; ++i)
            handle (static_cast<const juce::MidiMessage&> (slots[static_cast<std::size_t> (i)]));

        readPosition.exchange ((read + ready) % size);
        return ready;
    }

    // Audio thread only: true once after a push found the queue full.
    bool takeOverflow() noexcept { return overflow.exchange (false); }

    // Consumer side: drops every waiting message unplayed and forgets an overflow.
    void discardAll() noexcept
    {
        const auto read = readPosition.load();
        readPosition.exchange ((read + readyBetween (read, writePosition.load())) % size);
        overflow.exchange (false);
    }

private:
    static int readyBetween (int read, int write) noexcept
    {
        return write >= read ? write - read : write - read + size;
    }
};

} // namespace zarvo
