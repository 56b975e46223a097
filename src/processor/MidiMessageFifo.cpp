/*
 * Queues one message for the audio thread, or flags an overflow.
 */
#include "processor/MidiMessageFifo.h"

namespace zarvo
{

void MidiMessageFifo::push (const juce::MidiMessage& message)
{
    const auto write = writePosition.load();
    const auto read = readPosition.load();

    // With read 5 and write 4, 2047 messages wait and no slot is free.
    if (size - readyBetween (read, write) - 1 < 1)
    {
        overflow.exchange (true);
        return;
    }

    slots[static_cast<std::size_t> (write)] = message;
    writePosition.exchange ((write + 1) % size);
}

} // namespace zarvo
