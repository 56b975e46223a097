#include "processor/engine/HostMidi.h"
#include "processor/SubtractiveProcessor.h"

#include "support/AllocationGuard.h"
#include "support/MidiBuilder.h"
#include "processor/SoundingNotes.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <set>
#include <vector>

namespace zarvo
{
namespace
{
namespace hostMidiTest
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Bytes = std::vector<juce::uint8>;

// The real engine, with what reaches its MIDI hooks written down. Fixed storage: the hooks
// run inside processBlock, under the allocation guard.
class RecordingProcessor : public SubtractiveProcessor
{
public:
    struct Handed
    {
        std::array<juce::uint8, 3> firstBytes {};
        int size = 0;
    };

    void handleMidiMessage (const juce::MidiMessage& message, int position, bool fromKeyboard) noexcept override
    {
        if (handedCount < static_cast<int> (handed.size()))
        {
            auto& record = handed[static_cast<std::size_t> (handedCount++)];
            record.size = message.getRawDataSize();
            for (int i = 0; i < juce::jmin (3, record.size); ++i)
                record.firstBytes[static_cast<std::size_t> (i)] = message.getRawData()[i];
        }
        SubtractiveProcessor::handleMidiMessage (message, position, fromKeyboard);
    }

    void applyMidiLearnController (int controller, int value) noexcept override
    {
        learnedController = controller;
        learnedValue = value;
        SubtractiveProcessor::applyMidiLearnController (controller, value);
    }

    void forget() noexcept
    {
        handedCount = 0;
        learnedController = learnedValue = -1;
    }

    // What the engine was handed, each message cut to its first three bytes, and its size.
    std::vector<std::pair<Bytes, int>> handedMessages() const
    {
        std::vector<std::pair<Bytes, int>> messages;
        for (int i = 0; i < handedCount; ++i)
        {
            const auto& record = handed[static_cast<std::size_t> (i)];
            messages.emplace_back (Bytes (record.firstBytes.begin(), record.firstBytes.begin() + juce::jmin (3, record.size)),
                                   record.size);
        }
        return messages;
    }

    std::array<Handed, 8> handed {};
    int handedCount = 0;
    int learnedController = -1;
    int learnedValue = -1;
};

void process (juce::AudioProcessor& processor, juce::MidiBuffer midi)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    test::AllocationGuard guard;
    processor.processBlock (buffer, midi);
}

Bytes systemExclusive (int size)
{
    Bytes bytes (static_cast<std::size_t> (size), 0x11);
    bytes.front() = 0xf0;
    bytes.back() = 0xf7;
    return bytes;
}

struct MalformedCase
{
    const char* label;
    Bytes event;                  // as the host delivers it; a data byte may be 128 or more
    int position;                 // in the block of 512 samples, or outside it
    std::vector<Bytes> handed;    // what the engine's MIDI handler is given, in order
    int learnedController;        // -1: MIDI learn sees no controller
    int learnedValue;
    std::set<int> soundingAfter;  // with note 60 held before the event
};

// Each case holds note 60, then delivers one damaged event. Whatever arrives, every index the
// engine uses stays in range, it allocates nothing, and no note is left hanging.
TEST (HostMidi, DamagedEventsReadAsTheirWellFormedNeighboursOrNotAtAll)
{
    const auto longSysex = systemExclusive (65535);  // the longest event a MidiBuffer holds
    const auto shortSysex = systemExclusive (16);

    const MalformedCase cases[] = {
        { "note-on, key above 127", { 0x90, 0x80 | 62, 100 }, 10, { { 0x90, 62, 100 } }, -1, -1, { 60, 62 } },
        { "note-on, velocity above 127", { 0x90, 62, 0xff }, 10, { { 0x90, 62, 127 } }, -1, -1, { 60, 62 } },
        { "note-on, velocity 128 reads as 0", { 0x90, 60, 0x80 }, 10, { { 0x90, 60, 0 } }, -1, -1, {} },
        { "note-off, key above 127", { 0x80, 0x80 | 60, 64 }, 10, { { 0x80, 60, 64 } }, -1, -1, {} },
        { "controller, number and value above 127", { 0xb0, 0x81, 0xff }, 10, { { 0xb0, 1, 127 } }, 1, 127, { 60 } },
        { "all notes off, number above 127", { 0xb0, 0x80 | 123, 0 }, 10, { { 0xb0, 123, 0 } }, 123, 0, {} },
        { "program change above 127", { 0xc0, 0x85 }, 10, { { 0xc0, 5 } }, -1, -1, { 60 } },
        { "pitch bend, both bytes above 127", { 0xe0, 0xff, 0xff }, 10, { { 0xe0, 127, 127 } }, -1, -1, { 60 } },
        { "channel pressure above 127", { 0xd0, 0xc8 }, 10, { { 0xd0, 0x48 } }, -1, -1, { 60 } },
        { "key pressure, key above 127", { 0xa0, 0x80 | 60, 0xff }, 10, { { 0xa0, 60, 127 } }, -1, -1, { 60 } },
        { "note-off cut after its key", { 0x80, 60 }, 10, { { 0x80, 60, 0 } }, -1, -1, {} },
        { "note-on cut after its key is a release", { 0x90, 62 }, 10, { { 0x90, 62, 0 } }, -1, -1, { 60 } },
        { "note-on cut to its status", { 0x90 }, 10, {}, -1, -1, { 60 } },
        { "all notes off cut before its value", { 0xb0, 123 }, 10, {}, -1, -1, { 60 } },
        { "program change cut to its status", { 0xc0 }, 10, {}, -1, -1, { 60 } },
        { "pitch bend cut short", { 0xe0, 0x7f }, 10, {}, -1, -1, { 60 } },
        { "system exclusive of 64 KiB", longSysex, 10, {}, -1, -1, { 60 } },
        { "short system exclusive", shortSysex, 10, {}, -1, -1, { 60 } },
        { "note-off before the block", { 0x80, 60, 0 }, -100, { { 0x80, 60, 0 } }, -1, -1, {} },
        { "note-off far past the block", { 0x80, 60, 0 }, INT_MAX, { { 0x80, 60, 0 } }, -1, -1, {} },
        { "note-on far past the block", { 0x90, 62, 100 }, 1 << 30, { { 0x90, 62, 100 } }, -1, -1, { 60, 62 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto processor = std::make_unique<RecordingProcessor>();
        processor->findParameter ("releaseSec")->setValueNotifyingHost (0.0f);  // 0.1 s
        processor->getScopeTap()->captureEnabled = true;
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        process (*processor, test::MidiBuilder().noteOn (1, 60, 100, 0));
        processor->forget();

        juce::MidiBuffer damaged;
        ASSERT_TRUE (damaged.addEvent (c.event.data(), static_cast<int> (c.event.size()), c.position));
        process (*processor, damaged);

        std::vector<std::pair<Bytes, int>> expected;
        for (const auto& bytes : c.handed)
            expected.emplace_back (bytes, static_cast<int> (bytes.size()));
        EXPECT_EQ (processor->handedMessages(), expected);
        EXPECT_EQ (processor->learnedController, c.learnedController);
        EXPECT_EQ (processor->learnedValue, c.learnedValue);

        for (int block = 0; block < 30; ++block)  // past the 0.1 s release
            process (*processor, {});
        EXPECT_EQ (test::soundingNotes (*processor->getScopeTap()), c.soundingAfter);
    }
}

// A host buffer bigger than the room kept for it: system messages that do not fit are left
// out quietly, a channel message that does not fit is reported, and nothing grows.
TEST (HostMidi, CopyNeverGrowsPastItsRoomAndReportsADroppedChannelMessage)
{
    const auto sysex = systemExclusive (200);

    juce::MidiBuffer onlySysex;
    onlySysex.addEvent (sysex.data(), static_cast<int> (sysex.size()), 0);
    onlySysex.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 1);

    juce::MidiBuffer manyNotes;
    for (int i = 0; i < 40; ++i)
        manyNotes.addEvent (juce::MidiMessage::noteOff (1, i), i);

    struct Case
    {
        const char* label;
        const juce::MidiBuffer& source;
        int maxBytes;
        bool keptEveryChannelMessage;
        int events;
    };
    const Case cases[] = {
        { "everything fits", manyNotes, 1000, true, 40 },
        { "system exclusive left out", onlySysex, 100, true, 1 },
        { "notes beyond the room", manyNotes, 90, false, 10 },
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer destination;
        destination.ensureSize (static_cast<std::size_t> (c.maxBytes));
        EXPECT_EQ (copyHostMidi (c.source, destination, blockSize, c.maxBytes), c.keptEveryChannelMessage) << c.label;
        EXPECT_EQ (destination.getNumEvents(), c.events) << c.label;
        EXPECT_LE (destination.data.size(), c.maxBytes) << c.label;
    }
}

} // namespace hostMidiTest
} // namespace
} // namespace zarvo
