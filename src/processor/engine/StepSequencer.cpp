/*
 * Plays a step pattern transposed by the held keys and writes its notes into the block's own MIDI
 * buffer. runSequencerBlock collects and orders the block's key events, then alternates between
 * running a span up to an event and updating the held keys there. Within a span, run either stops
 * and releases what sounds or walks the note timeline, where each step that falls due moves
 * position on and calls playStep. Clock, position and sounding notes live in SequencerState across
 * spans and blocks, so spans must run in time order.
 */
#include "processor/engine/ArpeggiatorState.h"
#include "processor/engine/SequencerState.h"

#include "parameters/ParameterCell.h"

#include <algorithm>

namespace zarvo
{
namespace
{
constexpr int maxBlockEvents = 128;

// Indexed by the truncated seqRateDivisionIndex, so the order of entries matters; run clamps the
// index to 0..11, which has to match the table's size.
constexpr std::array<double, 12> sequencerRateBeats {
    1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 3.0 / 8.0, 1.0 / 3.0, 1.0 / 2.0, 3.0 / 4.0, 2.0 / 3.0, 1.0, 3.0 / 2.0, 2.0, 4.0
};

struct KeyEvent
{
    int position = 0;
    int key = 0;
    bool press = false;
};

// Releases sort before presses at one position; equal events keep their buffer order.
bool comesBefore (const KeyEvent& a, const KeyEvent& b) noexcept
{
    if (a.position != b.position)
        return a.position < b.position;
    // With the release first, a key released and pressed again on one sample ends up held; the
    // other way round it would be dropped.
    return ! a.press && b.press;
}

// Setting 1 admits channels 1 to 15, and a setting n from 2 up admits channel n - 1, so 5 listens
// to channel 4. Channel 16 carries the generated notes and must not come back in as key presses.
bool takesPart (const juce::uint8* data, int size, int channelSetting) noexcept
{
    if (size < 3)
        return false;

    const auto status = data[0];
    const auto type = status & 0xf0;
    if (type != 0x80 && type != 0x90)
        return false;

    const auto channel = (status & 0x0f) + 1;
    if (channel == 16)
        return false;

    return channelSetting == 1 || (channelSetting >= 2 && channel == channelSetting - 1);
}
} // namespace

void SequencerState::NoteWriter::noteOn (int key, int velocity, int samplePosition) const noexcept
{
    const auto status = static_cast<juce::uint8> (std::clamp (0x90 + channel - 1, 0x90, 0x9f));
    const juce::uint8 bytes[] { status, static_cast<juce::uint8> (key & 0x7f), static_cast<juce::uint8> (std::min (velocity, 127)) };
    midi.addEvent (bytes, 3, samplePosition + offset);
}

void SequencerState::NoteWriter::noteOff (int key, int samplePosition) const noexcept
{
    const auto status = static_cast<juce::uint8> (std::clamp (0x80 + channel - 1, 0x80, 0x8f));
    const juce::uint8 bytes[] { status, static_cast<juce::uint8> (key & 0x7f), 0 };
    midi.addEvent (bytes, 3, samplePosition + offset);
}

void SequencerState::pushHeldKey (int key) noexcept
{
    // Taking the key out first keeps it in the list once and moves a repeated press to the newest
    // place.
    removeHeldKey (key);

    if (heldKeyCount < maxHeldKeys)
        heldKeys[static_cast<std::size_t> (heldKeyCount++)] = key;

    latestKey = key;
}

void SequencerState::removeHeldKey (int key) noexcept
{
    if (heldKeyCount == 0)
    {
        latestKey = -1;
        return;
    }

    const auto end = heldKeys.begin() + heldKeyCount;
    const auto found = std::find (heldKeys.begin(), end, key);
    if (found != end)
    {
        std::copy (found + 1, end, found);
        --heldKeyCount;
    }

    // The newest key still stored takes over: with 60, 64, 67 held, releasing 67 gives 64, while
    // releasing 60 leaves 67.
    latestKey = heldKeyCount > 0 ? heldKeys[static_cast<std::size_t> (heldKeyCount - 1)] : -1;
}

// The note-offs land on the span's first sample, because the writer adds its offset. Clearing
// active keeps a repeated call from sending them again, and clearing started makes the next run
// begin at step 0.
void SequencerState::stop (const NoteWriter& writer) noexcept
{
    for (auto& note : notes)
    {
        if (note.active)
            writer.noteOff (note.key, 0);
        note.active = false;
    }

    started = false;
    samplesToNextStep = 0.0;
    currentStep.exchange (-1);
}

void SequencerState::run (const NoteWriter& writer, int count, double tempoBpm, double sampleRate) noexcept
{
    if (readCell (seqOn, 0.0f) < 0.5f || latestKey < 0)
    {
        stop (writer);
        return;
    }

    if (! started)
    {
        started = true;
        samplesToNextStep = 0.0;
        position = -1;
    }

    const auto length = std::clamp (static_cast<int> (readCell (seqLength, 8.0f)), 1, numSteps);
    const auto rate = std::clamp (static_cast<int> (readCell (seqRateDivisionIndex, 5.0f)), 0, 11);
    const auto stepSamples = generatorStepSamples (tempoBpm, sequencerRateBeats[static_cast<std::size_t> (rate)], sampleRate);

    walkGeneratedNoteTimeline (
        samplesToNextStep, notes, count,
        [&] (int key, int at) { writer.noteOff (key, at); },
        [&] (int at)
        {
            // The modulo also brings position back into range when the length shrinks during play:
            // from step 12 with length 8, the next is 13 % 8 = 5.
            position = (position + 1) % length;
            currentStep.exchange (position);
            playStep (writer, at, stepSamples);
            samplesToNextStep = stepSamples;
        });
}

void SequencerState::playStep (const NoteWriter& writer, int samplePosition, double stepSamples) noexcept
{
    const auto& cells = steps[static_cast<std::size_t> (position)];
    if (readCell (cells.enabled, 0.0f) < 0.5f)
        return;

    const auto offset = static_cast<int> (readCell (cells.offset, 0.0f));
    const auto octave = static_cast<int> (readCell (cells.octave, 0.0f));
    const auto velocity = std::clamp (static_cast<int> (readCell (cells.velocity, 100.0f)), 1, 127);
    const auto noteLength = std::clamp (static_cast<double> (readCell (cells.length, 0.5f)), 0.02, 2.0);
    // Latest key 60, octave -1 and offset 7 give 60 - 12 + 7 = 55.
    const auto key = std::clamp (latestKey + 12 * octave + offset, 0, 127);

    constexpr int stepSlots = 4;
    auto* slot = &notes[0];
    auto found = false;
    for (int i = 0; i < stepSlots && ! found; ++i)
    {
        if (! notes[static_cast<std::size_t> (i)].active)
        {
            slot = &notes[static_cast<std::size_t> (i)];
            found = true;
        }
    }

    // With all four slots sounding, the note with the least time left gives way. Its note-off goes
    // in before the new note-on, so the same key is struck again rather than cut.
    if (! found)
    {
        for (int i = 1; i < stepSlots; ++i)
            if (notes[static_cast<std::size_t> (i)].samplesLeft < slot->samplesLeft)
                slot = &notes[static_cast<std::size_t> (i)];
        writer.noteOff (slot->key, samplePosition);
    }

    writer.noteOn (key, velocity, samplePosition);
    *slot = { key, noteLength * stepSamples, true };
}

void runSequencerBlock (SequencerState& sequencer, int midiChannelSetting, double tempoBpm,
                        juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept
{
    if (readCell (sequencer.seqOn, 0.0f) < 0.5f)
    {
        if (numSamples >= 1)
            sequencer.run ({ midi, 16, 0 }, numSamples, tempoBpm, sampleRate);
        return;
    }

    // Collected in full before any span runs: the spans add to the same buffer.
    std::array<KeyEvent, maxBlockEvents> events;
    int eventCount = 0;
    for (const auto metadata : midi)
    {
        if (eventCount == maxBlockEvents)
            break;

        const auto* data = metadata.data;
        if (! takesPart (data, metadata.numBytes, midiChannelSetting))
            continue;

        // A note-on with velocity 0 counts as a release, as MIDI defines it.
        const auto press = (data[0] & 0xf0) == 0x90 && data[2] > 0;
        events[static_cast<std::size_t> (eventCount++)] = { std::clamp (metadata.samplePosition, 0, numSamples), data[1], press };
    }

    // A stable insertion sort in place: the library's stable sort may allocate.
    for (int i = 1; i < eventCount; ++i)
    {
        const auto event = events[static_cast<std::size_t> (i)];
        auto j = i;
        for (; j > 0 && comesBefore (event, events[static_cast<std::size_t> (j - 1)]); --j)
            events[static_cast<std::size_t> (j)] = events[static_cast<std::size_t> (j - 1)];
        events[static_cast<std::size_t> (j)] = event;
    }

    // m is where the next span starts. In a 512-sample block with events at 100 and 300, the spans
    // are 0-100, 100-300 and 300-512. An event clamped to numSamples changes the keys only for the
    // next block.
    auto m = 0;
    for (int i = 0; i < eventCount;)
    {
        const auto t = events[static_cast<std::size_t> (i)].position;
        if (t > m)
            sequencer.run ({ midi, 16, m }, t - m, tempoBpm, sampleRate);

        for (; i < eventCount && events[static_cast<std::size_t> (i)].position == t; ++i)
        {
            const auto& event = events[static_cast<std::size_t> (i)];
            if (event.press)
                sequencer.pushHeldKey (event.key);
            else
                sequencer.removeHeldKey (event.key);
        }
        m = t;
    }

    if (m < numSamples)
        sequencer.run ({ midi, 16, m }, numSamples - m, tempoBpm, sampleRate);
}

} // namespace zarvo
