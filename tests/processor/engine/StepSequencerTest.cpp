/*
 * Drives the step sequencer block by block and compares the notes it writes into the MIDI buffer
 * with lists worked out by hand. Most tests go through SeqRig, which calls runSequencerBlock
 * directly on a processor's sequencer state, so no audio is rendered; parameters and held keys
 * must be set before the run that is to see them. The held-key test uses a bare SequencerState,
 * and the last test sends whole blocks through a processor to include the later MIDI pass. In the
 * expected lists 0x9f and 0x8f are note-on and note-off on channel 16, where the sequencer's own
 * notes appear.
 */
#include "processor/SubtractiveProcessor.h"

#include "processor/GeneratedNoteRig.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
using test::GeneratedMessage;

constexpr double sampleRate = 48000.0;

// The sequencer's block driver on its processor's parameter cells.
struct SeqRig
{
    SeqRig()
    {
        // Reserved once, because run() clears and refills this same buffer for every block.
        midi.ensureSize (1 << 16);
        set ("seqOn", 1.0f);
    }

    void set (const juce::String& id, float value) { test::setPlain (*processor, id, value); }

    // Fills steps 0, 1, 2 and so on from semitone offsets and makes the row exactly as long as the
    // list. The length is a fraction of a step: 0.5 of a 6,000-sample step ends the note 3,000
    // samples after its start.
    void enableSteps (std::initializer_list<int> offsets, float length = 0.5f)
    {
        auto i = 0;
        for (const auto offset : offsets)
        {
            const auto prefix = "seqStep" + juce::String (i++);
            set (prefix + "Enabled", 1.0f);
            set (prefix + "Offset", static_cast<float> (offset));
            set (prefix + "Length", length);
        }
        set ("seqLength", static_cast<float> (offsets.size()));
    }

    // The sequencer reads the keys from, and adds its notes to, one buffer, so the input is copied
    // in first. Messages are collected before now advances, which turns block positions into
    // positions counted from the rig's first block.
    void run (int numSamples, const juce::MidiBuffer& input = {}, int channelSetting = 1)
    {
        midi.clear();
        midi.addEvents (input, 0, -1, 0);
        runSequencerBlock (seq, channelSetting, 120.0, midi, numSamples, sampleRate);
        test::appendGeneratedMessages (midi, now, messages);
        now += numSamples;
    }

    void runFor (int total, int blockSize = 4096)
    {
        // The end is fixed before the first run, since run() moves now. The last block is cut to
        // fit: 50,000 samples are twelve blocks of 4,096 and one of 848.
        for (const auto end = now + total; now < end;)
            run (juce::jmin (blockSize, end - now));
    }

    std::unique_ptr<SubtractiveProcessor> processor = std::make_unique<SubtractiveProcessor>();
    // Refers into the processor, so it must stay declared after it: members are initialised in
    // declaration order.
    SequencerState& seq = test::engineOf (*processor).sequencer;
    juce::MidiBuffer midi;
    std::vector<GeneratedMessage> messages;
    int now = 0;
};

// Velocity 90 differs from the 100 of the sequencer's notes, so a test can tell an input note from
// a generated one.
juce::MidiBuffer press (int channel, int key, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (channel, key, juce::uint8 (90)), position);
    return midi;
}

TEST (StepSequencer, RateDivisionsSetTheStepLength)
{
    struct Case { int index; int stepSamples; };
    // At 120 BPM and 48 kHz a quarter note lasts 24,000 samples, so an eighth is 12,000 and a
    // four-beat bar 96,000.
    const Case cases[] { { 2, 6000 }, { 0, 3000 }, { 11, 96000 }, { -1, 12000 } };  // -1: the default "1/8"

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        SeqRig rig;
        if (c.index >= 0)
            rig.set ("seqRateDivisionIndex", static_cast<float> (c.index));
        rig.enableSteps ({ 0 });
        rig.seq.pushHeldKey (60);
        // The one extra sample brings the third step, which starts exactly at twice the step
        // length, into the block.
        rig.run (2 * c.stepSamples + 1);
        EXPECT_EQ (test::noteOnPositions (rig.messages), (std::vector<int> { 0, c.stepSamples, 2 * c.stepSamples }));
    }

    // Every step starts disabled: a fresh sequencer runs its clock but plays nothing.
    SeqRig fresh;
    fresh.seq.pushHeldKey (60);
    fresh.runFor (50000);
    EXPECT_TRUE (fresh.messages.empty());
    // A currentStep of -1 means stopped, so any other value shows the clock running.
    EXPECT_NE (fresh.seq.currentStep.load(), -1);
}

TEST (StepSequencer, AKeyPressedMidBlockTransposesFromItsSampleWithoutRestartingTheRow)
{
    SeqRig rig;
    rig.set ("seqRateDivisionIndex", 2.0f);  // 6,000 samples
    rig.enableSteps ({ 0, 4, 7, 11 });

    rig.run (4096, press (1, 60, 0));
    rig.runFor (24576 - 4096);
    // The press lands on sample 26,000, inside the step that began at 24,000.
    rig.run (4096, press (1, 62, 26000 - 24576));
    rig.runFor (49152 - rig.now);

    std::vector<GeneratedMessage> expected;
    // The step at 24,000 keeps key 60 and its normal end. The new key first counts at 30,000,
    // where the row goes on with its second step: 62 + 4 = 66, then 69 and 73, and 62 after the
    // wrap at 48,000.
    const int keys[] { 60, 64, 67, 71, 60, 66, 69, 73, 62 };
    for (int i = 0; i < 9; ++i)
    {
        expected.push_back ({ i * 6000, 0x9f, keys[i], 100 });
        expected.push_back ({ i * 6000 + 3000, 0x8f, keys[i], 0 });
    }
    expected.pop_back();  // the last note ends after the run
    EXPECT_EQ (rig.messages, expected);
}

TEST (StepSequencer, KeysClampAndLongStepsOverlapWithOffsBeforeOns)
{
    {
        SeqRig rig;
        rig.enableSteps ({ 11 });
        // Two octaves and 11 semitones above 120 would be 155, which is held at the top MIDI key,
        // 127.
        rig.set ("seqStep0Octave", 2.0f);
        rig.seq.pushHeldKey (120);
        rig.run (100);
        EXPECT_EQ (rig.messages, (std::vector<GeneratedMessage> { { 0, 0x9f, 127, 100 } }));
    }

    SeqRig rig;
    rig.set ("seqRateDivisionIndex", 2.0f);
    rig.enableSteps ({ 0, 1, 2, 3, 4, 5, 6, 7 }, 2.0f);
    rig.seq.pushHeldKey (48);
    rig.runFor (10 * 6000);

    // Each step's note ends exactly where the step after next begins, so two always sound.
    for (int k = 0; k < 10; ++k)
    {
        std::vector<GeneratedMessage> atStep;
        for (const auto& m : rig.messages)
            if (m.position == k * 6000)
                atStep.push_back (m);

        // The comparison is ordered, so an off listed after the on fails. At k = 9 the off is 48 +
        // 7 = 55, begun at 42,000, and the on is 48 + 1 = 49; the first two steps have no note to
        // end yet.
        std::vector<GeneratedMessage> expected;
        if (k >= 2)
            expected.push_back ({ k * 6000, 0x8f, 48 + (k - 2) % 8, 0 });
        expected.push_back ({ k * 6000, 0x9f, 48 + k % 8, 100 });
        EXPECT_EQ (atStep, expected) << k;
    }
}

TEST (StepSequencer, HeldKeysChooseTheTranspositionKey)
{
    struct Op { bool press; int key; };
    struct Case { const char* name; std::vector<Op> ops; int latestKey; int heldCount; };
    // Keys 50 to 58, one more than the eight that are stored.
    std::vector<Op> nine;
    for (int key = 50; key < 59; ++key)
        nine.push_back ({ true, key });
    auto withOps = [&nine] (std::vector<Op> more)
    {
        auto all = nine;
        all.insert (all.end(), more.begin(), more.end());
        return all;
    };

    // Key 58 leads while pressed but is not in the list, so its release falls back to 57 with the
    // count still 8. Pressing 50 again moves it to the newest place without a second entry, so one
    // release removes it and leaves 51. A latest key of -1 means none.
    const Case cases[] {
        { "a ninth key transposes without being stored", nine, 58, 8 },
        { "releasing the ninth returns to the eighth", withOps ({ { false, 58 } }), 57, 8 },
        { "releasing an unheld key takes the newest held", withOps ({ { false, 99 } }), 57, 8 },
        { "releasing the newest held key", { { true, 50 }, { true, 51 }, { false, 51 } }, 50, 1 },
        { "pressing a held key again makes it the newest", { { true, 50 }, { true, 51 }, { true, 50 }, { false, 50 } }, 51, 1 },
        { "a release with nothing held", { { false, 60 } }, -1, 0 },
        { "releasing the last key", { { true, 50 }, { false, 50 } }, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SequencerState seq;
        for (const auto op : c.ops)
            op.press ? seq.pushHeldKey (op.key) : seq.removeHeldKey (op.key);
        EXPECT_EQ (seq.latestKey, c.latestKey) << c.name;
        EXPECT_EQ (seq.heldKeyCount, c.heldCount) << c.name;
    }
}

TEST (StepSequencer, PreScanTakesTheChannelsKeysInPositionOrder)
{
    // The releases are for a key that is not held, so they only use up the scan's 128 events. With
    // 127 the press is the 128th and is seen; with 128 it is not.
    auto releases = [] (int count)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOff (1, 70), i);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, juce::uint8 (90)), 200);
        return midi;
    };
    auto pressAndRelease = []
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, juce::uint8 (90)), 300);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
        return midi;
    };
    juce::MidiBuffer fourThenFive = press (4, 61, 100);
    fourThenFive.addEvents (press (5, 60, 200), 0, -1, 0);

    // Setting 0 is off, 1 takes the channels except 16, and a higher setting means the channel one
    // below it, so 6 is channel 5.
    struct Case { const char* name; int channelSetting; juce::MidiBuffer input; std::vector<GeneratedMessage> expected; };
    const Case cases[] {
        { "Off takes nothing", 0, press (1, 60, 100), {} },
        { "All takes channel 1", 1, press (1, 60, 100), { { 100, 0x9f, 60, 100 } } },
        { "channel 5 only", 6, fourThenFive, { { 200, 0x9f, 60, 100 } } },
        { "channel 16 never", 1, press (16, 61, 100), { { 100, 0x9f, 61, 90 } } },  // the input itself
        { "127 releases and the press", 1, releases (127), { { 200, 0x9f, 60, 100 } } },
        { "the 129th event waits", 1, releases (128), {} },
        { "release before press at one position", 1, pressAndRelease(), { { 300, 0x9f, 60, 100 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SeqRig rig;
        // With a 96,000-sample step only the first step can fall in the 4,096-sample block, so a
        // case yields at most one generated note.
        rig.set ("seqRateDivisionIndex", 11.0f);
        rig.enableSteps ({ 0 });
        rig.run (4096, c.input, c.channelSetting);

        std::vector<GeneratedMessage> noteOns;
        for (const auto& m : rig.messages)
            if (m.status == 0x9f)
                noteOns.push_back (m);
        EXPECT_EQ (noteOns, c.expected);
    }
}

TEST (StepSequencer, StoppingEndsEveryNoteAtTheSpanStart)
{
    for (const auto viaSwitch : { false, true })
    {
        SeqRig rig;
        // At twice the 12,000-sample step the note would last until 24,000, so an off at 1,000 can
        // only come from the stop.
        rig.enableSteps ({ 0 }, 2.0f);
        rig.seq.pushHeldKey (60);
        rig.run (1000);
        EXPECT_EQ (rig.seq.currentStep.load(), 0);
        if (viaSwitch)
            rig.set ("seqOn", 0.0f);
        else
            rig.seq.removeHeldKey (60);
        rig.run (1000);
        EXPECT_EQ (rig.messages.back(), (GeneratedMessage { 1000, 0x8f, 60, 0 }));
        EXPECT_EQ (rig.seq.currentStep.load(), -1);
        EXPECT_FALSE (rig.seq.started);
    }
}

// Through whole blocks, where the MIDI input applies the block's notes again after the
// sequencer has run: that second pass decides the state the next block starts from.
TEST (StepSequencerBlocks, TheMidiWalkDecidesTheNextBlocksKeys)
{
    struct Case { const char* name; juce::MidiBuffer input; std::vector<GeneratedMessage> expected; };
    juce::MidiBuffer pressAndRelease;
    pressAndRelease.addEvent (juce::MidiMessage::noteOn (1, 60, juce::uint8 (90)), 300);
    pressAndRelease.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
    juce::MidiBuffer overflow;
    for (int i = 0; i < 128; ++i)
        overflow.addEvent (juce::MidiMessage::noteOff (1, 70), i);
    overflow.addEvent (juce::MidiMessage::noteOn (1, 60, juce::uint8 (90)), 200);

    const Case cases[] {
        { "a press and release at one position stop it from the next block", pressAndRelease,
          { { 4096 + 300, 0x9f, 60, 100 }, { 2 * 4096, 0x8f, 60, 0 } } },
        { "events beyond 128 count from the next block", overflow, { { 2 * 4096, 0x9f, 60, 100 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::GeneratedNoteListener processor;
        processor.setRateAndBufferSizeDetails (sampleRate, 4096);
        processor.prepareToPlay (sampleRate, 4096);
        test::setPlain (processor, "midiChannel", 1.0f);
        test::setPlain (processor, "seqOn", 1.0f);
        test::setPlain (processor, "seqRateDivisionIndex", 11.0f);
        test::setPlain (processor, "seqLength", 1.0f);
        test::setPlain (processor, "seqStep0Enabled", 1.0f);

        juce::AudioBuffer<float> buffer (2, 4096);
        // The input arrives in the second block, at 4,096. In the first case the walk applies
        // press then release, leaving no key, so the note ends at 8,192; in the second it reads
        // the press the scan missed, so the note starts at 8,192.
        for (const auto& input : { juce::MidiBuffer(), c.input, juce::MidiBuffer() })
            processor.block (buffer, input);
        const auto& messages = processor.heard;
        EXPECT_EQ (messages, c.expected);
    }
}

} // namespace
} // namespace zarvo
