/*
 * Checks which notes the arpeggiator generates and the sample each one falls on. The Arpeggiator
 * tests use ArpRig, which calls the arpeggiator's run directly and collects its messages at
 * positions counted from the start of the test. The ArpeggiatorBlocks tests send whole blocks
 * through a listening processor instead, so that host tempo, transport, the on-screen note queue
 * and incoming MIDI take part. The last test runs the arpeggiator and the sequencer together and
 * demands that processBlock allocates nothing. Expected positions are plain sample counts, so they
 * hold only for 48 kHz and the tempo each test gives.
 */
#include "processor/SubtractiveProcessor.h"

#include "processor/GeneratedNoteRig.h"
#include "support/AllocationGuard.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
namespace arpeggiatorTest
{
using test::GeneratedMessage;

// At 120 bpm a beat is 24,000 samples at this rate and an eighth 12,000, the step length that many
// of the expected positions are multiples of. Changing the rate invalidates those literals.
constexpr double sampleRate = 48000.0;
constexpr int c4 = 60, e4 = 64, g4 = 67;

// The arpeggiator driven block by block on its processor's parameter cells.
struct ArpRig
{
    // Turns the arpeggiator on through the parameter, as run reads its settings from the
    // processor's cells. The processor is not prepared here: the sample rate reaches the
    // arpeggiator as an argument of run.
    ArpRig()
    {
        midi.ensureSize (1 << 16);
        test::setPlain (*processor, "arpOn", 1.0f);
    }

    // Keys are added in the order given, which matters to As Played; the sorted modes give the
    // same result for any order. Keys held by an earlier call stay held.
    void hold (std::initializer_list<int> keys, int velocity = 100)
    {
        for (const auto key : keys)
            arp.addHeldNote (key, velocity);
    }

    void run (int numSamples, double bpm = 120.0)
    {
        // Cleared before each run, or the messages of the previous block would be collected a
        // second time. Positions in the buffer count from the block's start, so they are appended
        // with the old value of now, before it moves on.
        midi.clear();
        arp.run (bpm, numSamples, sampleRate, midi);
        test::appendGeneratedMessages (midi, now, messages);
        now += numSamples;
    }

    // Splits the time into blocks with a shorter last one: 72,001 samples make 17 blocks of 4,096
    // and one of 2,369. Steps therefore fall inside blocks as well as across their borders.
    void runFor (int total, int blockSize = 4096)
    {
        for (const auto end = now + total; now < end;)
            run (juce::jmin (blockSize, end - now));
    }

    void set (const juce::String& id, float value) { test::setPlain (*processor, id, value); }

    std::unique_ptr<SubtractiveProcessor> processor = std::make_unique<SubtractiveProcessor>();
    // Refers into the processor, so it must stay declared after it: members are initialised in the
    // order of declaration.
    ArpeggiatorState& arp = test::engineOf (*processor).arpeggiator;
    juce::MidiBuffer midi;
    std::vector<GeneratedMessage> messages;
    int now = 0;
};

// Runs one sample past the sixth step so that the seventh note starts at its true position,
// 72,000. With exactly 72,000 samples that step would be due at the end of the block and land one
// sample early.
TEST (Arpeggiator, EachModeWalksTheHeldNotesOneStepEveryEighth)
{
    struct Case { int mode; std::vector<int> keys; };
    // The two turning modes do not repeat the note at either end: Up/Down goes C E G E C. As
    // Played follows the order of the hold call below, G C E.
    const Case cases[] {
        { 0, { c4, e4, g4, c4, e4, g4, c4 } },  // Up
        { 1, { g4, e4, c4, g4, e4, c4, g4 } },  // Down
        { 4, { c4, e4, g4, e4, c4, e4, g4 } },  // Up/Down
        { 5, { g4, e4, c4, e4, g4, e4, c4 } },  // Down/Up
        { 6, { g4, c4, e4, g4, c4, e4, g4 } },  // As Played
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        ArpRig rig;
        rig.set ("arpMode", static_cast<float> (c.mode));
        rig.hold ({ g4, c4, e4 });
        rig.runFor (6 * 12000 + 1);

        EXPECT_EQ (test::noteOnKeys (rig.messages), c.keys);
        EXPECT_EQ (test::noteOnPositions (rig.messages), (std::vector<int> { 0, 12000, 24000, 36000, 48000, 60000, 72000 }));

        // Every note lasts exactly one step: its note-off comes just before the next note-on.
        for (std::size_t i = 1; i < rig.messages.size(); i += 2)
        {
            // After the first note-on the messages come in pairs of note-off and note-on, so odd
            // indices are note-offs. Seven note-ons and six note-offs make 13 messages, which
            // keeps i + 1 in range. The status 0x8f is a note-off on MIDI channel 16, and 0x9f the
            // matching note-on.
            const auto& off = rig.messages[i];
            EXPECT_EQ (off, (GeneratedMessage { rig.messages[i - 1].position + 12000, 0x8f, rig.messages[i - 1].key, 0 }));
            EXPECT_EQ (rig.messages[i + 1].position, off.position);
        }
    }
}

// Each step plays all held notes from the lowest up, whatever order they were pressed in, and the
// step's percentage scales each note's own velocity. At 75 % the C gives 127 x 0.75 = 95.25, so
// 95, and the G gives 75. After three steps the percentages start again.
TEST (Arpeggiator, StepModesPlayTheChordWithRisingOrFallingVelocity)
{
    // Held C at 127, E at 1 and G at 100: 127 x 0.5 = 63.5 rounds to the even 64, and E
    // never drops below 1.
    struct Case { int mode; std::vector<int> velocities; };
    const Case cases[] {
        { 2, { 64, 1, 50, 95, 1, 75, 127, 1, 100, 64, 1, 50 } },  // Step Up: 50 %, 75 %, 100 %, 50 %
        { 3, { 127, 1, 100, 95, 1, 75, 64, 1, 50, 127, 1, 100 } }, // Step Down
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        ArpRig rig;
        rig.set ("arpMode", static_cast<float> (c.mode));
        rig.arp.addHeldNote (g4, 100);
        rig.arp.addHeldNote (e4, 1);
        rig.arp.addHeldNote (c4, 127);
        rig.runFor (3 * 12000 + 1);

        std::vector<int> velocities;
        for (const auto& m : rig.messages)
            if (m.status == 0x9f)
                velocities.push_back (m.velocity);
        EXPECT_EQ (velocities, c.velocities);
        EXPECT_EQ (test::noteOnKeys (rig.messages), (std::vector<int> { c4, e4, g4, c4, e4, g4, c4, e4, g4, c4, e4, g4 }));

        // The whole chord ends where the next one begins, note-offs first.
        const std::vector<GeneratedMessage> atSecondStep (rig.messages.begin() + 3, rig.messages.begin() + 9);
        // Messages 0 to 2 are the first chord's note-ons, 3 to 5 its note-offs and 6 to 8 the
        // second chord's note-ons, so the copied range begins with the note-offs.
        EXPECT_EQ (atSecondStep[0], (GeneratedMessage { 12000, 0x8f, c4, 0 }));
        EXPECT_EQ (atSecondStep[2], (GeneratedMessage { 12000, 0x8f, g4, 0 }));
        EXPECT_EQ (atSecondStep[3].status, 0x9f);
        EXPECT_EQ (atSecondStep[3].position, 12000);
    }
}

// With a single held note there is no other position to move to, so the same key may repeat.
TEST (Arpeggiator, RandomNeverRepeatsAPositionAndKeepsItsGeneratorAcrossStops)
{
    ArpRig rig;
    rig.set ("arpMode", 7.0f);
    rig.hold ({ c4 });
    rig.runFor (4 * 12000 + 1);
    EXPECT_EQ (test::noteOnKeys (rig.messages), (std::vector<int> (5, c4)));

    rig.messages.clear();
    // The C is still held, so there are now two positions to choose from. Never repeating one then
    // means strict alternation, which the loop below checks pair by pair.
    rig.hold ({ e4 });
    rig.runFor (20 * 12000);
    const auto keys = test::noteOnKeys (rig.messages);
    ASSERT_GE (keys.size(), 19u);
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_NE (keys[i], keys[i - 1]) << i;

    // Neither a stop nor a prepare seeds the generator again.
    const auto state = rig.arp.randomState;
    EXPECT_NE (state, 0x9E3779B9u);
    rig.set ("arpOn", 0.0f);
    // Switching off acts in the next run, so a short one is needed before the state is examined.
    rig.run (64);
    rig.processor->setRateAndBufferSizeDetails (sampleRate, 512);
    rig.processor->prepareToPlay (sampleRate, 512);
    EXPECT_FALSE (rig.arp.started);
    EXPECT_EQ (rig.arp.randomState, state);
}

TEST (Arpeggiator, PatternPlaysItsStepsAsHalfStepNotesOfTheHeldNotes)
{
    ArpRig rig;
    rig.set ("arpMode", 8.0f);
    rig.arp.addHeldNote (g4, 64);
    rig.arp.addHeldNote (c4, 127);
    rig.arp.addHeldNote (e4, 127);
    // Stops one sample before the ninth step is due at 96,000. All eight notes have ended by then,
    // the last at 7 x 12,000 + 6,000 = 90,000, and the restart is left for the second run.
    rig.runFor (8 * 12000 - 1);

    // Note values 1 ... 8 wrap round the three held notes; velocity round (100 x v / 127).
    std::vector<GeneratedMessage> expected;
    const int keys[] { c4, e4, g4, c4, e4, g4, c4, e4 };
    for (int i = 0; i < 8; ++i)
    {
        const auto velocity = keys[i] == g4 ? 50 : 100;
        expected.push_back ({ i * 12000, 0x9f, keys[i], velocity });
        expected.push_back ({ i * 12000 + 6000, 0x8f, keys[i], 0 });
    }
    EXPECT_EQ (rig.messages, expected);

    // The pattern starts again after its length.
    rig.messages.clear();
    // Runs up to 107,999, still before the step due at 108,000, so the current step is the first
    // one again.
    rig.runFor (12000);
    EXPECT_EQ (rig.messages.front(), (GeneratedMessage { 96000, 0x9f, c4, 100 }));
    EXPECT_EQ (rig.arp.currentStep.load(), 0);
}

TEST (Arpeggiator, PatternOctaveClampsAndAFifthNoteEndsTheShortestOfFour)
{
    {
        ArpRig rig;
        rig.set ("arpMode", 8.0f);
        rig.set ("arpStep0Octave", -2.0f);
        // Key 10 two octaves down would be -14, which is held at key 0. The velocity is 100 x 100
        // / 127 = 78.7, rounded to 79.
        rig.hold ({ 10 });
        rig.run (100);
        EXPECT_EQ (rig.messages.front(), (GeneratedMessage { 0, 0x9f, 0, 79 }));
    }

    // Two-step notes at falling step lengths (1 bar, 1/4., 1/8, 1/16T) all still sound when
    // the fifth step starts.
    ArpRig rig;
    rig.set ("arpMode", 8.0f);
    for (int i = 0; i < 5; ++i)
        rig.set ("arpStep" + juce::String (i) + "Length", 2.0f);
    rig.set ("arpStep3Octave", 1.0f);
    rig.hold ({ c4, e4, g4 }, 127);

    struct Span { float ratePercent; int samples; };
    // A step takes the rate in force when it starts, and a later change does not move the next
    // step already due. The steps start at 0, 96,000, 132,000, 144,000 and 148,000, and the notes,
    // two steps long, would end at 192,000, 168,000, 156,000 and 152,000. At the fifth start the
    // fourth note has the least left, so it gives way.
    for (const auto span : { Span { 100.0f, 1000 }, Span { 80.0f, 99000 }, Span { 40.0f, 40000 }, Span { 0.0f, 5000 }, Span { 0.0f, 5000 } })
    {
        rig.set ("arpRatePercent", span.ratePercent);
        rig.run (span.samples);
    }

    const std::vector<GeneratedMessage> expected {
        { 0, 0x9f, c4, 100 },
        { 96000, 0x9f, e4, 100 },
        { 132000, 0x9f, g4, 100 },
        { 144000, 0x9f, c4 + 12, 100 },
        { 148000, 0x8f, c4 + 12, 0 },  // 4,000 samples left; the others hold longer
        { 148000, 0x9f, e4, 100 },
    };
    EXPECT_EQ (rig.messages, expected);
}

// The index is the percentage divided by ten, rounded half to even, plus one: 25 % gives 2.5, then
// 2, then index 3. One bar at 120 bpm is four beats of 24,000 samples. A tempo of 12 plays as 30,
// and 400 plays as 300, whose bar is 38,400 samples.
TEST (Arpeggiator, RateMapsToDivisionsAndTempoIsHeldToItsRange)
{
    struct Case { float percent; double bpm; int stepSamples; };
    const Case cases[] {
        { 0.0f, 120.0, 4000 },     // 1/16T
        { 5.0f, 120.0, 4000 },     // 0.5 rounds to even: index 1
        { 15.0f, 120.0, 9000 },    // 1.5 rounds to even: index 3, 1/16.
        { 25.0f, 120.0, 9000 },
        { 40.0f, 120.0, 12000 },   // 1/8
        { 100.0f, 120.0, 96000 },  // 1 bar
        { 100.0f, 30.0, 384000 },  // 8 s
        { 100.0f, 12.0, 384000 },
        { 100.0f, 400.0, 38400 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.percent << " % at " << c.bpm);
        ArpRig rig;
        rig.set ("arpRatePercent", c.percent);
        rig.hold ({ c4 });
        rig.run (c.stepSamples + 1, c.bpm);
        EXPECT_EQ (test::noteOnPositions (rig.messages), (std::vector<int> { 0, c.stepSamples }));
    }
}

TEST (Arpeggiator, BlockEdgesModeChangesAndStops)
{
    // A step due at the very end of a block lands on its last sample.
    {
        ArpRig rig;
        rig.hold ({ c4, e4 });
        // Covers samples 0 to 11,999, so the step due at 12,000 lies just past the end and is
        // pulled back onto the last sample. Other tests run one sample longer to avoid this.
        rig.run (12000);
        rig.run (12000);
        EXPECT_EQ (test::noteOnPositions (rig.messages), (std::vector<int> { 0, 11999, 23999 }));
    }

    // A mode change restarts the position and the clock at the start of the block.
    {
        ArpRig rig;
        rig.hold ({ c4, e4, g4 });
        rig.run (13000);
        rig.set ("arpMode", 1.0f);
        // The E started at 12,000 and would have lasted until 24,000; the change cuts it at
        // 13,000, where Down begins with its highest note.
        rig.run (1000);
        const std::vector<GeneratedMessage> tail (rig.messages.end() - 2, rig.messages.end());
        EXPECT_EQ (tail, (std::vector<GeneratedMessage> { { 13000, 0x8f, e4, 0 }, { 13000, 0x9f, g4, 100 } }));
    }

    // A switch into Pattern ends the last note of the previous mode where the pattern starts.
    {
        ArpRig rig;
        rig.hold ({ c4, e4 });
        rig.run (13000);
        rig.set ("arpMode", 8.0f);
        rig.run (1000);
        const std::vector<GeneratedMessage> tail (rig.messages.end() - 2, rig.messages.end());
        // The velocity drops from 100 to 79 because Pattern scales the held velocity by 100 / 127.
        EXPECT_EQ (tail, (std::vector<GeneratedMessage> { { 13000, 0x8f, e4, 0 }, { 13000, 0x9f, c4, 79 } }));
    }

    // Releasing the last key or switching off ends the note at sample 0 of the next run.
    for (const auto viaSwitch : { false, true })
    {
        ArpRig rig;
        rig.hold ({ c4 });
        rig.run (5000);
        if (viaSwitch)
            rig.set ("arpOn", 0.0f);
        else
            rig.arp.removeHeldNote (c4);
        rig.run (5000);
        EXPECT_EQ (rig.messages.back(), (GeneratedMessage { 5000, 0x8f, c4, 0 }));
        EXPECT_EQ (rig.arp.currentStep.load(), -1);
        // A stopped arpeggiator adds nothing more, so the note-on and its one note-off remain the
        // only messages.
        rig.run (5000);
        EXPECT_EQ (rig.messages.size(), 2u);
    }

    // A seventeenth held note is not taken.
    ArpRig rig;
    for (int key = 40; key < 57; ++key)
        rig.arp.addHeldNote (key, 100);
    EXPECT_EQ (rig.arp.heldCount, 16);
    EXPECT_EQ (rig.arp.heldNotes[15].key, 55);
}

// Through whole blocks: the tempo comes from the host, else from the standalone setting; an
// on-screen key counts in the same block, a key in the block's MIDI from the next.
TEST (ArpeggiatorBlocks, TempoSourcesAndWhenReleasesAct)
{
    // A host tempo of 0 means that no play head is set. The host case gives the standalone setting
    // a different tempo, so reading the wrong source would show as 12,000 samples instead of
    // 24,000.
    struct Case { const char* name; double hostBpm; float standaloneBpm; int stepSamples; };
    const Case cases[] {
        { "host", 60.0, 120.0f, 24000 },
        { "standalone", 0.0, 240.0f, 6000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::GeneratedNoteListener processor;
        test::HostTempo host (c.hostBpm);
        if (c.hostBpm > 0.0)
            processor.setPlayHead (&host);
        test::setPlain (processor, "standaloneTempoBpm", c.standaloneBpm);
        test::setPlain (processor, "midiChannel", 1.0f);
        test::setPlain (processor, "arpOn", 1.0f);
        // A block of 30,000 samples leaves room for the second step even at 60 bpm, where a step
        // takes 24,000.
        processor.setRateAndBufferSizeDetails (sampleRate, 30000);
        processor.prepareToPlay (sampleRate, 30000);

        juce::AudioBuffer<float> buffer (2, 30000);
        const auto& messages = processor.heard;
        auto block = [&] (juce::MidiBuffer midi) { processor.block (buffer, midi); };

        block ({});  // the soft stop of the switch
        processor.noteQueue.push (juce::MidiMessage::noteOn (1, c4, juce::uint8 (100)));
        block ({});
        const auto positions = test::noteOnPositions (messages);
        ASSERT_GE (positions.size(), 2u);
        EXPECT_EQ (positions[0], 30000);
        EXPECT_EQ (positions[1], 30000 + c.stepSamples);

        processor.noteQueue.push (juce::MidiMessage::noteOff (1, c4));
        block ({});
        EXPECT_EQ (messages.back(), (GeneratedMessage { 60000, 0x8f, c4, 0 }));

        juce::MidiBuffer press;
        press.addEvent (juce::MidiMessage::noteOn (1, e4, juce::uint8 (90)), 100);
        block (press);
        EXPECT_EQ (messages.back(), (GeneratedMessage { 60000, 0x8f, c4, 0 }));  // nothing yet
        juce::MidiBuffer release;
        release.addEvent (juce::MidiMessage::noteOff (1, e4), 100);
        // The press came in the block before, so E starts playing here, and its release in this
        // block's MIDI does not count until the next. The last message heard is therefore still a
        // note-on.
        block (release);
        EXPECT_EQ (messages.back().status, 0x9f);
        EXPECT_EQ (messages.back().key, e4);
        block ({});
        EXPECT_EQ (messages.back(), (GeneratedMessage { 150000, 0x8f, e4, 0 }));
        // The play head is declared after the processor and so destroyed before it; the processor
        // must not keep a pointer to it.
        processor.setPlayHead (nullptr);
    }
}

TEST (ArpeggiatorBlocks, ATransportStopEndsTheNoteAndANewPressStartsAtTheBlockStart)
{
    test::GeneratedNoteListener processor;
    test::HostTempo host (120.0);
    host.playing = true;
    processor.setPlayHead (&host);
    test::setPlain (processor, "midiChannel", 1.0f);
    test::setPlain (processor, "arpOn", 1.0f);
    processor.setRateAndBufferSizeDetails (sampleRate, 10000);
    processor.prepareToPlay (sampleRate, 10000);
    juce::AudioBuffer<float> buffer (2, 10000);

    processor.block (buffer, {});
    processor.noteQueue.push (juce::MidiMessage::noteOn (1, c4, juce::uint8 (100)));
    processor.block (buffer, {});
    host.playing = false;
    processor.block (buffer, {});
    host.playing = true;
    // The transport runs again but nothing sounds: the stop also dropped the held key, although no
    // note-off was sent. Only the new press below starts a note, at 40,000.
    processor.block (buffer, {});
    processor.noteQueue.push (juce::MidiMessage::noteOn (1, c4, juce::uint8 (100)));
    processor.block (buffer, {});

    EXPECT_EQ (processor.heard, (std::vector<GeneratedMessage> { { 10000, 0x9f, c4, 100 }, { 20000, 0x8f, c4, 0 }, { 40000, 0x9f, c4, 100 } }));
    processor.setPlayHead (nullptr);
}

TEST (GeneratorAllocation, BusyBlocksWithBothGeneratorsAllocateNothing)
{
    SubtractiveProcessor processor;
    auto& synth = test::engineOf (processor);
    processor.setRateAndBufferSizeDetails (sampleRate, 2048);
    processor.prepareToPlay (sampleRate, 2048);
    juce::AudioBuffer<float> buffer (2, 2048);

    // Both on at once only through their raw cells: the switch listener keeps them apart.
    processor.findRawParameterValue ("arpOn")->store (1.0f);
    processor.findRawParameterValue ("seqOn")->store (1.0f);
    processor.findRawParameterValue ("arpMode")->store (8.0f);
    processor.findRawParameterValue ("arpRatePercent")->store (0.0f);
    processor.findRawParameterValue ("seqRateDivisionIndex")->store (0.0f);
    for (int i = 0; i < 32; ++i)
    {
        processor.findRawParameterValue ("arpStep" + juce::String (i) + "Note")->store (static_cast<float> (i % 16 + 1));
        processor.findRawParameterValue ("arpStep" + juce::String (i) + "Length")->store (2.0f);
        processor.findRawParameterValue ("seqStep" + juce::String (i) + "Enabled")->store (1.0f);
        processor.findRawParameterValue ("seqStep" + juce::String (i) + "Length")->store (2.0f);
    }
    juce::MidiBuffer empty;
    processor.processBlock (buffer, empty);

    // Sixteen keys fill the list of held notes to its limit.
    for (int key = 40; key < 56; ++key)
        synth.arpeggiator.addHeldNote (key, 100);

    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer midi;
        // Positions rise in steps of 13 samples up to 1,937, all within the block. Every second
        // message has velocity 0, which in MIDI counts as a note-off.
        for (int i = 0; i < 150; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 15, 60 + i % 12, juce::uint8 (i % 2 == 0 ? 100 : 0)), (i * 13) % 2048);
        midi.addEvent (juce::MidiMessage::noteOn (2, 61, juce::uint8 (100)), 2047);

        // Starts only after the MIDI buffer has been filled, since adding events may allocate.
        test::AllocationGuard guard;
        processor.processBlock (buffer, midi);
    }
    // Shows that both generators were running, as an idle one would allocate nothing anyway.
    EXPECT_NE (synth.arpeggiator.currentStep.load(), -1);
    EXPECT_NE (synth.sequencer.currentStep.load(), -1);
}

} // namespace arpeggiatorTest
} // namespace
} // namespace zarvo
