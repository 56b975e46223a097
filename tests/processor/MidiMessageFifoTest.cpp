/*
 * Checks a queue of MIDI messages for order, capacity, overflow reporting, whole delivery and
 * draining without allocation. The tests push messages that carry their own number, drain them
 * through a callback and compare the numbers that come back. Several first move the queue's
 * positions forward, so that the waiting messages run across the end of the ring. Pushes and
 * drains share one thread, so the outcome of each step is fixed.
 */
#include "processor/MidiMessageFifo.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{

// Message n (0 ... 2047) is a note-on whose note and velocity spell n, so order is checkable.
juce::MidiMessage numbered (int n)
{
    // Velocity starts at 1 because a note-on with velocity 0 counts as a note-off. Message 2047
    // becomes note 127 with velocity 16.
    return juce::MidiMessage::noteOn (1, n % 128, static_cast<juce::uint8> (1 + n / 128));
}

int numberOf (const juce::MidiMessage& message)
{
    // Undoes numbered(): velocity 16 and note 127 give 15 * 128 + 127 = 2047.
    return (message.getVelocity() - 1) * 128 + message.getNoteNumber();
}

std::vector<int> drainNumbers (MidiMessageFifo& fifo)
{
    std::vector<int> numbers;
    fifo.drain ([&] (const juce::MidiMessage& message) { numbers.push_back (numberOf (message)); });
    return numbers;
}

// The positions start at startPosition, so the runs of the ring wrap where they would in use.
std::unique_ptr<MidiMessageFifo> fifoStartingAt (int startPosition)
{
    auto fifo = std::make_unique<MidiMessageFifo>();
    // A start beyond 2047 would not work, since the queue fills up and further pushes are dropped
    // without moving the positions.
    for (int i = 0; i < startPosition; ++i)
        fifo->push (juce::MidiMessage::allNotesOff (1));
    fifo->discardAll();
    return fifo;
}

TEST (MidiMessageFifo, HoldsAtMost2047AndDropsTheNextWithAnOverflowWherePositionsWrap)
{
    for (const int start : { 0, 1, 1000, 2047 })
    {
        SCOPED_TRACE (testing::Message() << "start position " << start);
        auto fifo = fifoStartingAt (start);
        ASSERT_EQ (fifo->readPosition.load(), start);

        for (int n = 0; n < 2047; ++n)
            fifo->push (numbered (n));
        EXPECT_FALSE (fifo->overflow.load());
        EXPECT_EQ (fifo->getNumReady(), 2047);
        EXPECT_EQ (fifo->getFreeSpace(), 0);

        // One message too many must be lost itself and not push out the oldest, so the drain below
        // still yields 0 to 2046.
        fifo->push (numbered (2047));
        EXPECT_TRUE (fifo->overflow.load());

        const auto numbers = drainNumbers (*fifo);
        ASSERT_EQ (numbers.size(), 2047u);
        for (int n = 0; n < 2047; ++n)
            ASSERT_EQ (numbers[static_cast<std::size_t> (n)], n);

        EXPECT_EQ (fifo->getNumReady(), 0);
        // Draining leaves the overflow flag set. takeOverflow() reports it and clears it in one
        // call, so the second call returns false.
        EXPECT_TRUE (fifo->takeOverflow());
        EXPECT_FALSE (fifo->takeOverflow());
        EXPECT_TRUE (drainNumbers (*fifo).empty());
    }
}

TEST (MidiMessageFifo, DiscardAllDropsWaitingMessagesAndTheOverflowButLaterPushesArrive)
{
    auto fifo = fifoStartingAt (2040);
    // 2048 pushes are one more than fits, which raises the overflow that discardAll() must clear.
    for (int n = 0; n < 2048; ++n)
        fifo->push (numbered (n));
    ASSERT_TRUE (fifo->overflow.load());

    fifo->discardAll();
    EXPECT_EQ (fifo->getNumReady(), 0);
    EXPECT_FALSE (fifo->overflow.load());

    fifo->push (numbered (5));
    fifo->push (numbered (6));
    EXPECT_EQ (drainNumbers (*fifo), (std::vector<int> { 5, 6 }));
}

TEST (MidiMessageFifo, CarriesLongMessagesAndTimeStampsWhole)
{
    MidiMessageFifo fifo;
    // These ten bytes exclude the 0xf0 and 0xf7 framing, which createSysExMessage() adds and
    // getSysExData() leaves out again.
    const juce::uint8 sysex[] { 0x7e, 0x7f, 0x09, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 };
    auto timed = juce::MidiMessage::noteOn (3, 64, static_cast<juce::uint8> (90));
    timed.setTimeStamp (1234.5);

    fifo.push (juce::MidiMessage::createSysExMessage (sysex, static_cast<int> (sizeof (sysex))));
    fifo.push (timed);

    std::vector<juce::MidiMessage> received;
    fifo.drain ([&] (const juce::MidiMessage& message) { received.push_back (message); });
    ASSERT_EQ (received.size(), 2u);
    EXPECT_TRUE (received[0].isSysEx());
    EXPECT_EQ (received[0].getSysExDataSize(), static_cast<int> (sizeof (sysex)));
    EXPECT_EQ (std::memcmp (received[0].getSysExData(), sysex, sizeof (sysex)), 0);
    EXPECT_TRUE (received[1].isNoteOn());
    EXPECT_EQ (received[1].getNoteNumber(), 64);
    EXPECT_EQ (received[1].getTimeStamp(), 1234.5);
}

TEST (MidiMessageFifo, DrainingChannelMessagesAllocatesNothing)
{
    auto fifo = fifoStartingAt (2000);
    for (int n = 0; n < 2047; ++n)
        fifo->push (numbered (n));

    int count = 0;
    long sum = 0;
    {
        // The guard covers just the calls under test. Filling the queue happens before it and the
        // expectations run after it, as both may allocate.
        test::AllocationGuard guard;
        count = fifo->drain ([&] (const juce::MidiMessage& message) { sum += message.getNoteNumber(); });
        fifo->takeOverflow();
        fifo->discardAll();
    }
    EXPECT_EQ (count, 2047);
    EXPECT_GT (sum, 0);
}

} // namespace
} // namespace zarvo
