/*
 * Checks what one call of processBlock does to a subtractive synth: whether it renders, goes
 * silent or resets, in which order it hands on queued notes, MIDI events and render spans, what it
 * feeds the scope, and that it allocates nothing. Apart from the allocation tests and the
 * held-note test, the tests run a ProbeProcessor, which records the calls it receives instead of
 * making sound. A test prepares the processor, writes the starting state straight into the engine
 * through test::engineOf, runs one or more blocks with runBlock, then compares the recorded calls
 * and the engine state. State carries over between blocks of the same processor, so tests of edges
 * depend on the order of their blocks.
 */
#include "processor/SubtractiveProcessor.h"

#include "support/AllocationGuard.h"
#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/SynthEngineAccess.h"
#include "processor/SoundingNotes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{
namespace blockProcessingTest
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int stopFade = 240;  // 5 ms at 48 kHz

// What the walk handed on, in order.
struct Call
{
    // The order matters: PrintTo uses the value as an index into its table of names.
    enum Kind { message, render, learn };

    Kind kind;
    int first;   // message: sample position; render: start; learn: controller number
    int second;  // message: status byte; render: count; learn: value
    bool fromKeyboard = false;
    // Left out of operator==, so expected lists need not state it; a test that cares reads it
    // directly.
    int stepRequestSeen = 0;  // presetStepRequest when a message arrived

    bool operator== (const Call& other) const
    {
        return kind == other.kind && first == other.first && second == other.second && fromKeyboard == other.fromKeyboard;
    }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Call.
void PrintTo (const Call& call, std::ostream* os)
{
    static const char* const names[] { "message", "render", "learn" };
    *os << names[call.kind] << "(" << call.first << ", " << call.second << (call.fromKeyboard ? ", keyboard" : "") << ")";
}

// The status byte includes the channel in its low four bits: 0x90 is a note on for channel 1, 0x91
// for channel 2 and 0x9f for channel 16.
Call messageCall (int position, int status, bool fromKeyboard = false) { return { Call::message, position, status, fromKeyboard }; }
Call renderCall (int start, int count) { return { Call::render, start, count }; }
Call learnCall (int controller, int value) { return { Call::learn, controller, value }; }

// The processor with the voice engine's entry points watched. Optionally the renderer
// writes frame index + 1 into the left channel and its negative into the right.
class ProbeProcessor : public SubtractiveProcessor
{
public:
    // Reserving up front keeps push_back from reallocating inside the noexcept overrides, where a
    // thrown exception would end the program. The longest recording here, from the full queue, has
    // 2048 entries.
    ProbeProcessor() { calls.reserve (8192); }

    // The base method is not called, so a message is recorded but starts no voice. That keeps the
    // slots prepared by holdNotes free of side effects from the notes a test sends.
    void handleMidiMessage (const juce::MidiMessage& message, int position, bool fromKeyboard) noexcept override
    {
        // The step request is sampled at the moment of the call, which lets a test prove that a
        // program change was acted on before a note arrived, not merely within the same block.
        calls.push_back ({ Call::message, position, message.getRawData()[0], fromKeyboard, presetStepRequest.load() });
    }

    void renderSubBlock (juce::AudioBuffer<float>& buffer, int start, int count) noexcept override
    {
        calls.push_back (renderCall (start, count));
        if (writeRamp)
            for (int i = start; i < start + count; ++i)
            {
                // Counting from 1 makes frame 0 differ from silence, and the opposite sign on the
                // right shows up swapped channels. The index runs over the whole block, so frame
                // 100 holds 101 even when it opens a second render span.
                buffer.setSample (0, i, static_cast<float> (i + 1));
                buffer.setSample (1, i, -static_cast<float> (i + 1));
            }
    }

    void applyMidiLearnController (int controller, int value) noexcept override
    {
        calls.push_back (learnCall (controller, value));
    }

    // Picks out messages by source and keeps their order; render and learn calls are skipped, so
    // the result says nothing about how messages interleave with rendering.
    std::vector<Call> messageCalls (bool fromKeyboard) const
    {
        std::vector<Call> found;
        for (const auto& call : calls)
            if (call.kind == Call::message && call.fromKeyboard == fromKeyboard)
                found.push_back (call);
        return found;
    }

    std::vector<Call> calls;
    bool writeRamp = false;
};

struct FakePlayHead : juce::AudioPlayHead
{
    // An empty result stands for a host that gives no position, which is a different case from a
    // position that says the transport is stopped.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool hasPosition = true;
    bool playing = false;
};

// The rate and block size are set before prepareToPlay because JUCE's prepareToPlay does not store
// them itself; getSampleRate and getBlockSize would otherwise return old values.
std::unique_ptr<ProbeProcessor> preparedProbe()
{
    auto processor = std::make_unique<ProbeProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range the host
// interface expects. A failed ASSERT leaves this helper only; the calling test carries on.
void setPlainValue (CommonSynthProcessor<SubtractiveSynthTraits>& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Runs one block over a buffer full of 1s; returns it. The MIDI buffer must come back empty.
juce::AudioBuffer<float> runBlock (juce::AudioProcessor& processor, juce::MidiBuffer midi = {}, int numSamples = blockSize)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // Starting from 1s rather than 0s means that a silent result proves the block cleared the
    // buffer; an untouched one would fail isSilent.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, numSamples);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    return buffer;
}

// Compares with exactly zero over both channels, so even a tiny residue counts as sound. A buffer
// with no samples counts as silent.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f;
}

// Holds a lock on another thread until released, as the preset loader does.
class LockHolder
{
public:
    // The lock has to be held by another thread because juce::CriticalSection is re-entrant: the
    // test's own thread could take it again and the block would not find it busy. The constructor
    // returns only once the lock is really held.
    explicit LockHolder (juce::CriticalSection& lock)
        : thread ([this, &lock]
                  {
                      const juce::ScopedLock held (lock);
                      std::unique_lock<std::mutex> guard (mutex);
                      locked = true;
                      changed.notify_all();
                      // Waiting gives up the mutex but not the critical section, so the
                      // constructor can go on while the lock stays busy. The predicate guards
                      // against spurious wake-ups.
                      changed.wait (guard, [this] { return released; });
                  })
    {
        std::unique_lock<std::mutex> guard (mutex);
        // The predicate also covers a thread that set the flag and notified before this wait
        // began; without it that notification would be lost and the test would hang.
        changed.wait (guard, [this] { return locked; });
    }

    ~LockHolder()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            released = true;
        }
        changed.notify_all();
        // Joining guarantees that the critical section is free again when the holder goes out of
        // scope, so the next block in the test can rely on getting it.
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false;
    bool released = false;
    // Must stay the last member. Members are initialised in the order of declaration, and the
    // thread uses the mutex, the condition variable and both flags as soon as it starts.
    std::thread thread;
};

// A playable slot that is sounding with no fade, and held notes in every list.
void holdNotes (ProbeProcessor& processor, int slot = 0)
{
    auto& synth = test::engineOf (processor);
    synth.engine.voices[static_cast<std::size_t> (slot)].active = true;
    synth.voiceBookkeeping.voiceFadeOut[static_cast<std::size_t> (slot)] = -1;
    synth.arpeggiator.heldCount = 2;
    synth.sequencer.heldKeyCount = 1;
}

// A soft stop keeps the voice active and gives it a fade, while the held notes go at once. The
// probe does not render, so the countdown still stands at its full length of 240 when the block
// returns.
bool softStopped (const ProbeProcessor& processor, int slot = 0)
{
    auto& synth = test::engineOf (processor);
    const auto index = static_cast<std::size_t> (slot);
    return synth.engine.voices[index].active && synth.voiceBookkeeping.voiceFadeOut[index] == stopFade
           && synth.voiceBookkeeping.voiceFadeOutLength[index] == stopFade && synth.arpeggiator.heldCount == 0
           && synth.sequencer.heldKeyCount == 0;
}

// A hard reset differs from a soft stop in that the voice is off immediately and no fade is set.
bool hardReset (const ProbeProcessor& processor, int slot = 0)
{
    auto& synth = test::engineOf (processor);
    const auto index = static_cast<std::size_t> (slot);
    return ! synth.engine.voices[index].active && synth.voiceBookkeeping.voiceFadeOut[index] == -1
           && synth.arpeggiator.heldCount == 0 && synth.sequencer.heldKeyCount == 0;
}

// Stronger than the negation of softStopped: it also fails after a hard reset, so a test can tell
// that neither kind of stop took place.
bool untouched (const ProbeProcessor& processor, int slot = 0)
{
    auto& synth = test::engineOf (processor);
    const auto index = static_cast<std::size_t> (slot);
    return synth.engine.voices[index].active && synth.voiceBookkeeping.voiceFadeOut[index] == -1
           && synth.arpeggiator.heldCount == 2;
}

//==============================================================================
TEST (BlockOutcome, BusyLockGivesSilenceAndDropsTheMidiWithoutChangingAnything)
{
    auto processor = preparedProbe();
    auto& synth = test::engineOf (*processor);
    FakePlayHead playHead;
    processor->setPlayHead (&playHead);
    synth.transportWasPlaying = true;  // a stopped transport would fade the notes
    setPlainValue (*processor, "arpOn", 1.0f);  // so would a switch change
    holdNotes (*processor);
    // Queued notes and host MIDI are treated differently here: this one must still be waiting
    // after the busy block, while the events passed to runBlock are lost.
    processor->noteQueue.push (juce::MidiMessage::noteOn (1, 60, 0.5f));
    processor->outputPeak = 0.5f;

    {
        LockHolder presetLoad (processor->processorLock);
        const auto output = runBlock (*processor, test::MidiBuilder().noteOn (1, 64, 100, 0).programChange (1, 3, 0));
        EXPECT_TRUE (isSilent (output));
    }

    EXPECT_TRUE (processor->calls.empty());
    // Zero means that no block has got as far as writing a timestamp since the processor was made.
    EXPECT_EQ (processor->blockTimestamp.load(), 0);
    EXPECT_EQ (processor->outputPeak.load(), 0.5f);
    EXPECT_TRUE (synth.transportWasPlaying);
    EXPECT_FALSE (synth.lastArpOn);
    // -1 stands for no program change seen yet, so the one in the dropped MIDI was not even
    // recorded.
    EXPECT_EQ (synth.lastProgramNumber, -1);
    EXPECT_EQ (processor->noteQueue.getNumReady(), 1);
    EXPECT_TRUE (untouched (*processor));

    // Once the lock is free the same state is acted upon.
    runBlock (*processor);
    EXPECT_NE (processor->blockTimestamp.load(), 0);
    EXPECT_TRUE (synth.lastArpOn);
    // The play head has reported a stopped transport all along. The busy block left the flag true,
    // so the edge from playing to stopped is still there for this block to find.
    EXPECT_FALSE (synth.transportWasPlaying);
    EXPECT_TRUE (softStopped (*processor));
    EXPECT_EQ (processor->messageCalls (true).size(), 1u);
}

TEST (BlockOutcome, PowerOffResetsOnceAndKeepsQueuedNotesForTheFirstPoweredBlock)
{
    auto processor = preparedProbe();
    auto& synth = test::engineOf (*processor);
    holdNotes (*processor);
    // The limiter gain, peak and load are moved away from their resting values first, so that
    // finding 1, 0 and 0 afterwards shows the block really reset them.
    synth.limiter.gain = 0.25f;
    processor->outputPeak = 0.7f;
    processor->cpuLoad = 5.0f;
    setPlainValue (*processor, "power", 0.0f);
    processor->noteQueue.push (juce::MidiMessage::noteOn (1, 60, 0.5f));

    EXPECT_TRUE (isSilent (runBlock (*processor, test::MidiBuilder().noteOn (1, 62, 100, 0))));
    EXPECT_TRUE (processor->outputSilent.load());
    EXPECT_TRUE (hardReset (*processor));
    EXPECT_EQ (synth.limiter.gain, 1.0f);
    EXPECT_FALSE (synth.engineRunning);
    EXPECT_EQ (processor->outputPeak.load(), 0.0f);
    EXPECT_EQ (processor->cpuLoad.load(), 0.0f);
    EXPECT_NE (processor->blockTimestamp.load(), 0);

    // Later powered-off blocks reset nothing and move no edge flag.
    holdNotes (*processor);
    synth.limiter.gain = 0.25f;
    // Switched while the power is off to show that the block does not take note of it: lastArpOn
    // has to remain false.
    setPlainValue (*processor, "arpOn", 1.0f);
    processor->noteQueue.push (juce::MidiMessage::noteOff (1, 60));
    EXPECT_TRUE (isSilent (runBlock (*processor)));
    EXPECT_TRUE (untouched (*processor));
    EXPECT_EQ (synth.limiter.gain, 0.25f);
    EXPECT_FALSE (synth.lastArpOn);
    EXPECT_TRUE (processor->calls.empty());
    // The note on from before the first silent block and the note off just pushed are both still
    // waiting.
    EXPECT_EQ (processor->noteQueue.getNumReady(), 2);

    // Put back before the power returns. Otherwise the first powered block would see arpOn differ
    // from lastArpOn and fade the notes that are expected to be untouched.
    setPlainValue (*processor, "arpOn", 0.0f);
    setPlainValue (*processor, "power", 1.0f);
    runBlock (*processor);
    EXPECT_TRUE (synth.engineRunning);
    // The queued pair comes out in the order it was pushed and ahead of any rendering. The host's
    // note on channel 62's block is absent because powered-off blocks discard their MIDI.
    const std::vector<Call> expected { messageCall (0, 0x90, true), messageCall (0, 0x80, true), renderCall (0, blockSize) };
    EXPECT_EQ (processor->calls, expected);
    EXPECT_TRUE (untouched (*processor));
}

// The processor remembers whether the transport was playing and stops notes only when that changes
// from true to false. In the first case the second block fades, but the third does not, since
// stopped follows stopped.
TEST (BlockOutcome, TransportStopFadesNotesOnceAndOnlyOnTheEdge)
{
    enum HeadState { playing, stopped, noPosition };
    struct Case
    {
        const char* name;
        bool withPlayHead;
        std::vector<HeadState> blocks;
        std::vector<bool> softStopAfter;
    };
    const Case cases[] {
        { "playing then stopped", true, { playing, stopped, stopped }, { false, true, false } },
        { "keeps playing", true, { playing, playing }, { false, false } },
        { "starts playing", true, { stopped, playing }, { false, false } },
        { "a block without position keeps the history", true, { playing, noPosition, stopped }, { false, false, true } },
        { "no play head", false, { stopped, stopped }, { false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = preparedProbe();
        FakePlayHead playHead;
        if (c.withPlayHead)
            processor->setPlayHead (&playHead);

        for (std::size_t b = 0; b < c.blocks.size(); ++b)
        {
            playHead.hasPosition = c.blocks[b] != noPosition;
            playHead.playing = c.blocks[b] == playing;
            // Notes are held afresh for each block, so a soft stop in one block cannot be mistaken
            // for one in the next.
            holdNotes (*processor);
            runBlock (*processor);
            EXPECT_EQ (softStopped (*processor), c.softStopAfter[b]) << "block " << b;
            if (! c.softStopAfter[b])
            {
                EXPECT_TRUE (untouched (*processor)) << "block " << b;
            }
        }
    }
}

TEST (BlockOutcome, ZeroSampleBlockHandlesEverythingAtPositionZeroAndRendersNothing)
{
    auto processor = preparedProbe();
    processor->noteQueue.push (juce::MidiMessage::noteOn (2, 60, 0.5f));
    processor->cpuLoad = 3.5f;

    // Positions -3, 0 and 7 all lie outside a block with no samples or at its end, and each is
    // handed on as position 0.
    runBlock (*processor, test::MidiBuilder().noteOn (1, 64, 100, -3).noteOn (1, 65, 100, 0).noteOff (1, 64, 7), 0);

    // The queued note, on channel 2 and so 0x91, comes before the host's events, and there is no
    // render call at all.
    const std::vector<Call> expected {
        messageCall (0, 0x91, true),
        messageCall (0, 0x90), messageCall (0, 0x90), messageCall (0, 0x80),
    };
    EXPECT_EQ (processor->calls, expected);
    EXPECT_NE (processor->blockTimestamp.load(), 0);
    EXPECT_EQ (test::engineOf (*processor).engineSnapshotRuns, 1u);  // the empty log after prepare
    EXPECT_EQ (processor->noteQueue.getNumReady(), 0);
    // With no samples there is nothing to measure the time against, so the previous load reading
    // stays.
    EXPECT_EQ (processor->cpuLoad.load(), 3.5f);
}

TEST (BlockOutcome, StateLoadedSnapsRampsOtherwiseTheyGlide)
{
    for (const bool stateLoaded : { true, false })
    {
        SCOPED_TRACE (stateLoaded ? "state loaded" : "ordinary block");
        auto processor = preparedProbe();
        auto& synth = test::engineOf (*processor);
        const auto& entries = synth.smoothers.getEntries();
        ASSERT_FALSE (entries.empty());
        // The entry's source is the cell the smoother follows. Writing to it directly gives a
        // change of target without going through a parameter.
        auto* cell = entries.front().source;
        const auto newValue = cell->load() + 0.5f;
        cell->store (newValue);
        processor->stateLoaded = stateLoaded;

        runBlock (*processor);

        const auto* entry = synth.smoothers.findEntry (cell);
        ASSERT_NE (entry, nullptr);
        // After a state load the ramp has already ended on the new value. In an ordinary block the
        // target is new too, but the ramp is still running and the current value has not reached
        // it.
        EXPECT_EQ (entry->active, ! stateLoaded);
        EXPECT_EQ (entry->current == newValue, stateLoaded);
        EXPECT_EQ (entry->target, newValue);
        // The flag is used up by the block, so the block after a load glides again.
        EXPECT_FALSE (processor->stateLoaded.load());
    }
}

// The log holds the addresses and values that the last engine snapshot read. A block may skip the
// snapshot only if every logged value still equals its cell; an empty or overflowed log proves
// nothing and forces a new one.
TEST (BlockOutcome, ParametersChangedFollowsTheEngineLog)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int count;
        bool overflow;
        float logged;
        float now;
        bool expected;
    };
    const Case cases[] {
        { "empty log", 0, false, 0.0f, 0.0f, true },
        { "unchanged", 1, false, 0.25f, 0.25f, false },
        { "changed", 1, false, 0.25f, 0.5f, true },
        { "overflowed", 1, true, 0.25f, 0.25f, true },
        { "NaN logged", 1, false, nan, nan, true },
        { "NaN now", 1, false, 0.25f, nan, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = preparedProbe();
        auto& synth = test::engineOf (*processor);
        // The log stores raw pointers to these two locals, so the block has to run while they are
        // still in scope.
        std::atomic<float> unchanged { 1.0f };
        std::atomic<float> watched { c.now };
        auto& log = synth.engineReadLog;
        log.addresses[0] = &unchanged;
        log.values[0] = 1.0f;
        log.addresses[1] = &watched;
        log.values[1] = c.logged;
        // A case with count 1 logs two entries, and the watched one is second. The first always
        // matches, so the check must go past it to notice a change.
        log.count = c.count == 0 ? 0 : 2;
        log.overflow = c.overflow;

        // Counting from here leaves out any snapshot taken during preparation.
        const auto snapshotsBefore = synth.engineSnapshotRuns;
        runBlock (*processor);
        EXPECT_EQ (synth.engineSnapshotRuns - snapshotsBefore == 1, c.expected);
    }
}

TEST (BlockOutcome, RequestedVoiceResetIsHardAndResetsTheGeneratedNoteExpression)
{
    struct Case
    {
        int slideMode;
        double expectedSlide;
    };
    // Mode 3 rests at the middle of the slide range, 0.5, while modes 1 and 2 rest at 0.
    for (const auto c : { Case { 3, 0.5 }, Case { 1, 0.0 }, Case { 2, 0.0 } })
    {
        SCOPED_TRACE (testing::Message() << "slide mode " << c.slideMode);
        auto processor = preparedProbe();
        auto& synth = test::engineOf (*processor);
        setPlainValue (*processor, "slideMode", static_cast<float> (c.slideMode));  // applied by the block
        // Neither starting value equals a value expected after the reset, so both comparisons
        // depend on the reset having happened.
        synth.generatedNotePressure = 0.8;
        synth.generatedNoteSlide = 0.3;
        holdNotes (*processor);
        setPlainValue (*processor, "seqOn", 1.0f);  // the hard reset takes the place of the soft stop
        processor->voiceResetRequested = true;

        runBlock (*processor);
        EXPECT_TRUE (hardReset (*processor));
        EXPECT_EQ (synth.generatedNotePressure, 0.0);
        EXPECT_EQ (synth.generatedNoteSlide, c.expectedSlide);
        EXPECT_FALSE (processor->voiceResetRequested.load());
        // The switch change is recorded even though the hard reset replaced its fade, so the next
        // block does not see it as a new edge.
        EXPECT_TRUE (synth.lastSeqOn);
    }
}

TEST (BlockOutcome, SwitchingArpOrSeqFadesTheNotesOnce)
{
    struct Case
    {
        const char* id;
        float value;
    };
    for (const auto c : { Case { "arpOn", 1.0f }, Case { "seqOn", 1.0f } })
    {
        SCOPED_TRACE (c.id);
        auto processor = preparedProbe();
        // One block with the switch still off, so that the change below is the only difference the
        // next block meets.
        runBlock (*processor);

        setPlainValue (*processor, c.id, c.value);
        holdNotes (*processor);
        runBlock (*processor);
        EXPECT_TRUE (softStopped (*processor));

        // The switch is unchanged now, so these notes survive. They then serve as the held notes
        // for the switch-off below, which is an edge as well.
        holdNotes (*processor);
        runBlock (*processor);
        EXPECT_TRUE (untouched (*processor));

        setPlainValue (*processor, c.id, 0.0f);
        runBlock (*processor);
        EXPECT_TRUE (softStopped (*processor));
    }
}

TEST (BlockOutcome, InUseFlagsComeFromTheUnionOfBothLogMasks)
{
    struct Case
    {
        std::uint32_t engineMask;
        std::uint32_t updateMask;
        bool lfo, swell, expression;
    };
    // The bits follow the order of the companions table: 1 At, 2 Slide, 4 Velocity, 8 Wheel, 16
    // Expression, 32 Swell, 64 Lfo. In the last case the LFO comes from the engine mask and the
    // other two flags from the update mask, so neither mask alone would give the result.
    const Case cases[] {
        { 0, 0, false, false, false },
        { 64, 0, true, false, false },
        { 0, 32, false, true, false },
        { 4, 4, false, false, false },  // velocity is fixed per note
        { 1, 0, false, false, true },
        { 0, 2, false, false, true },
        { 8, 0, false, false, true },
        { 0, 16, false, false, true },
        { 64, 1 | 32, true, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "masks " << c.engineMask << " and " << c.updateMask);
        auto processor = preparedProbe();
        auto& synth = test::engineOf (*processor);
        // The sources reach the masks through two block-rate routes: one the engine
        // snapshot reads, one the rest of the update reads.
        static const char* const companions[] { "At", "Slide", "Velocity", "Wheel", "Expression", "Swell", "Lfo" };
        // The loop index is both the bit number and the table index. A mask of 64 therefore turns
        // on the parameter whose name ends in Lfo.
        for (std::uint32_t bit = 0; bit < 7; ++bit)
        {
            if ((c.engineMask & (1u << bit)) != 0)
                setPlainValue (*processor, juce::String ("subtractiveDriftMode") + companions[bit], 1.0f);
            if ((c.updateMask & (1u << bit)) != 0)
                setPlainValue (*processor, juce::String ("instrumentLevelMode") + companions[bit], 1.0f);
        }
        runBlock (*processor);
        // Checks the setup first: if a route did not put its source into the intended log, the
        // flags below would prove nothing.
        EXPECT_EQ (synth.engineReadLog.sourceMask, c.engineMask);
        EXPECT_EQ (synth.updateReadLog.sourceMask, c.updateMask);
        EXPECT_EQ (synth.lfoInUse, c.lfo);
        EXPECT_EQ (synth.swellInUse, c.swell);
        // True if At, Slide, Wheel or Expression appears in either mask, which is any bit of 1, 2,
        // 8 and 16.
        EXPECT_EQ (synth.expressionInUse, c.expression);
    }
}

//==============================================================================
TEST (BlockMidiWalk, RendersUpToEachEventGroupAndTheRestAtTheEnd)
{
    struct Case
    {
        const char* name;
        std::vector<int> positions;
        std::vector<Call> expected;
    };
    // Events at the same position share one render boundary: 10, 10 and 100 give spans of 10, 90
    // and 412 samples, 512 in all. Position 600 becomes 512, one past the last sample, so its
    // message follows the full render and no empty span comes after it.
    const Case cases[] {
        { "no events", {}, { renderCall (0, 512) } },
        { "groups inside the block",
          { 10, 10, 100 },
          { renderCall (0, 10), messageCall (10, 0x90), messageCall (10, 0x90), renderCall (10, 90), messageCall (100, 0x90), renderCall (100, 412) } },
        { "positions outside the block clamp",
          { -5, 0, 600 },
          { messageCall (0, 0x90), messageCall (0, 0x90), renderCall (0, 512), messageCall (512, 0x90) } },
        { "last sample", { 511 }, { renderCall (0, 511), messageCall (511, 0x90), renderCall (511, 1) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = preparedProbe();
        test::MidiBuilder midi;
        for (const auto position : c.positions)
            midi.noteOn (1, 60, 100, position);
        runBlock (*processor, midi);
        EXPECT_EQ (processor->calls, c.expected);
    }
}

TEST (BlockMidiWalk, ProgramChangesStepAlongTheShortestWayRound)
{
    struct Case
    {
        std::vector<int> programs;
        int expectedStep;
    };
    // The distance is taken around a circle of 128 numbers. From 120 to 3 is 11 forwards or 117
    // back, so the step is 1; from 0 to 127 is one back. At exactly 64 both ways are equal, and
    // the step follows the sign of the plain difference: 0 to 64 gives 1 and 64 to 0 gives -1.
    const Case cases[] {
        { { 10 }, 0 },  // the first only records its number
        { { 10, 11 }, 1 },
        { { 0, 127 }, -1 },
        { { 120, 3 }, 1 },
        { { 3, 120 }, -1 },
        { { 0, 64 }, 1 },
        { { 64, 0 }, -1 },
        { { 5, 5 }, 0 },
        { { 10, 11, 10 }, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "programs " << testing::PrintToString (c.programs));
        auto processor = preparedProbe();
        setPlainValue (*processor, "midiChannel", 0.0f);  // filtered out, yet still counted
        for (const auto program : c.programs)
        {
            // Cleared before each program, so the final value is the step of the last change alone
            // and not a leftover or a sum.
            processor->presetStepRequest = 0;
            runBlock (*processor, test::MidiBuilder().programChange (5, program, 3));
        }
        EXPECT_EQ (processor->presetStepRequest.load(), c.expectedStep);
        EXPECT_EQ (test::engineOf (*processor).lastProgramNumber, c.programs.back());
        EXPECT_TRUE (processor->messageCalls (false).empty());
    }
}

TEST (BlockMidiWalk, ChannelFilterPassesTheSelectedChannelAndAlwaysChannel16)
{
    struct Case
    {
        const char* name;
        float setting;
        std::vector<int> passingStatus;
    };
    // Events in order: note on channel 1, note on channel 2, note on channel 16, controller on
    // channel 1, a system message.
    const Case cases[] {
        { "Off", 0.0f, { 0x9f } },
        { "All", 1.0f, { 0x90, 0x91, 0x9f, 0xb0, 0xf2 } },
        { "channel 2", 3.0f, { 0x91, 0x9f } },
        { "channel 1", 2.0f, { 0x90, 0x9f, 0xb0 } },
        { "channel 16", 17.0f, { 0x9f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = preparedProbe();
        setPlainValue (*processor, "midiChannel", c.setting);
        runBlock (*processor, test::MidiBuilder()
                                  .noteOn (1, 60, 100, 4)
                                  .noteOn (2, 61, 100, 4)
                                  .noteOn (16, 62, 100, 4)
                                  .controller (1, 7, 90, 4)
                                  .add (juce::MidiMessage::songPositionPointer (3), 4));

        std::vector<int> passed;
        for (const auto& call : processor->messageCalls (false))
            passed.push_back (call.second);
        EXPECT_EQ (passed, c.passingStatus);

        // The controller reaches the learned bindings whatever the filter says.
        ASSERT_EQ (processor->calls.size(), c.passingStatus.size() + 3u);
        // The three calls besides the messages are the render of samples 0 to 3, this learn call
        // and the render from 4 on. The learn call comes directly after the first render, ahead of
        // the notes at the same position.
        EXPECT_EQ (processor->calls[1], learnCall (7, 90));
    }
}

TEST (BlockMidiWalk, ProgramChangesAndControllersOfAnInstantComeBeforeItsNotes)
{
    auto processor = preparedProbe();
    // A known previous program makes 11 a step of 1; without it the change would only record its
    // number.
    test::engineOf (*processor).lastProgramNumber = 10;
    processor->presetStepRequest = 0;

    runBlock (*processor, test::MidiBuilder()
                              .noteOn (1, 60, 100, 20)
                              .controller (3, 74, 64, 20)
                              .programChange (1, 11, 20)
                              .noteOn (1, 62, 100, 30)
                              .controller (1, 1, 5, 30));

    // Events at one position are gone through twice: first for learned controllers and program
    // changes, then to hand on every message in buffer order. So the learn call leads, yet the
    // note still precedes the controller and the program change among the messages.
    const std::vector<Call> expected {
        renderCall (0, 20),
        learnCall (74, 64),
        messageCall (20, 0x90), messageCall (20, 0xb2), messageCall (20, 0xc0),
        renderCall (20, 10),
        learnCall (1, 5),
        messageCall (30, 0x90), messageCall (30, 0xb0),
        renderCall (30, 482),
    };
    EXPECT_EQ (processor->calls, expected);
    EXPECT_EQ (processor->calls[2].stepRequestSeen, 1);  // the step was taken before the note
}

//==============================================================================
TEST (BlockNoteQueue, AFullQueuePlaysItsMessagesThenStopsEveryVoice)
{
    auto processor = preparedProbe();
    // Note and velocity together make each message distinct. Velocities run from 1 to 16 and never
    // reach 0, which would turn a note on into a note off.
    for (int n = 0; n < 2048; ++n)
        processor->noteQueue.push (juce::MidiMessage::noteOn (1, n % 128, static_cast<juce::uint8> (1 + n / 128)));
    // A high slot shows that the reset reaches well beyond the first voices.
    holdNotes (*processor, 19);

    runBlock (*processor);

    const auto keyboard = processor->messageCalls (true);
    // One of the 2048 pushes did not fit. A lost message might be a note off, whose voice would
    // sound on, which is why an overflow ends in a reset of all voices.
    ASSERT_EQ (keyboard.size(), 2047u);
    ASSERT_EQ (processor->calls.size(), 2048u);
    EXPECT_EQ (processor->calls.back(), renderCall (0, blockSize));  // every queued message came first
    EXPECT_TRUE (hardReset (*processor, 19));
    EXPECT_FALSE (processor->noteQueue.overflow.load());

    // The next block neither repeats the messages nor resets again.
    processor->calls.clear();
    // Held again to show that the overflow flag was used up: a second reset would turn this voice
    // off.
    holdNotes (*processor, 19);
    runBlock (*processor);
    EXPECT_TRUE (processor->messageCalls (true).empty());
    EXPECT_TRUE (untouched (*processor, 19));
}

TEST (BlockNoteQueue, ANotePushedBeforePrepareNeverSounds)
{
    auto processor = preparedProbe();
    processor->noteQueue.push (juce::MidiMessage::noteOn (1, 60, 0.5f));
    // Preparing a second time empties the queue, so notes from before a restart do not start in
    // the first new block.
    processor->prepareToPlay (sampleRate, blockSize);
    runBlock (*processor);
    EXPECT_TRUE (processor->messageCalls (true).empty());
}

//==============================================================================
TEST (BlockScopeFeed, CapturesTheRenderedVoiceSumAndTheFirst16VoicesOnlyWhileEnabled)
{
    for (const bool capture : { false, true })
    {
        SCOPED_TRACE (capture ? "capture on" : "capture off");
        auto processor = preparedProbe();
        processor->writeRamp = true;
        auto& tap = *processor->getScopeTap();
        tap.captureEnabled = capture;
        for (int slot = 0; slot < numVoiceSlots; ++slot)
        {
            auto& voice = test::engineOf (*processor).engine.voices[static_cast<std::size_t> (slot)];
            voice.noteNumber = 40 + slot;
            // These values have exact binary fractions, so they survive the conversion to float
            // and can be compared for equality.
            voice.noteBend = -1.5;
            voice.pressure = 0.25;
            voice.slide = 0.75;
            voice.velocityGain = 0.625;
        }

        // The note at 100 splits the rendering into two spans, 0 to 99 and 100 to 511. The ramp
        // read back below has to run on across that seam.
        runBlock (*processor, test::MidiBuilder().noteOn (1, 60, 100, 100));

        std::vector<float> left (8192), right (8192);
        const auto frames = readLatestScopeSamples (tap, left.data(), 8192, right.data());
        if (! capture)
        {
            EXPECT_EQ (frames, 0);
            // With capture off the snapshots keep their resting values, although the voices hold
            // other ones: note 0 and slide 0.5.
            EXPECT_EQ (tap.voices[0].noteNumber.load(), 0.0f);
            EXPECT_EQ (tap.voices[0].slide.load(), 0.5f);
            continue;
        }

        // 8192 frames were asked for, but only those captured so far are returned, here exactly
        // one block.
        ASSERT_EQ (frames, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            // Whole numbers up to 512 are exact in float, so equality shows that the samples reach
            // the tap unscaled, in order and without gaps.
            ASSERT_EQ (left[static_cast<std::size_t> (i)], static_cast<float> (i + 1));
            ASSERT_EQ (right[static_cast<std::size_t> (i)], -static_cast<float> (i + 1));
        }
        for (int slot = 0; slot < ScopeTap::numVoiceSnapshots; ++slot)
        {
            const auto& snapshot = tap.voices[static_cast<std::size_t> (slot)];
            // The note number differs from slot to slot, so a snapshot filled from the wrong voice
            // would be noticed.
            EXPECT_EQ (snapshot.noteNumber.load(), static_cast<float> (40 + slot));
            EXPECT_EQ (snapshot.pitchBend.load(), -1.5f);
            EXPECT_EQ (snapshot.pressure.load(), 0.25f);
            EXPECT_EQ (snapshot.slide.load(), 0.75f);
            EXPECT_EQ (snapshot.velocityGain.load(), 0.625f);
            EXPECT_EQ (snapshot.level.load(), 0.0f);  // no voice is active
        }
    }
}

//==============================================================================
// Generated notes on channel 16, as the arpeggiator and the sequencer add them.
class GeneratingProcessor : public SubtractiveProcessor
{
public:
    void preprocessBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The positions wrap round: in a block of 512 samples, event 73 lands at 511 and event 74
        // at 6, so events are also inserted between earlier ones. The modulo needs a block with at
        // least one sample.
        for (int i = 0; i < 200; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (16, 36 + i % 48, static_cast<juce::uint8> (100)), (i * 7) % buffer.getNumSamples());
    }
};

TEST (BlockAllocation, ABusyRenderedBlockAllocatesNothing)
{
    // The real renderer runs here, not the probe, so voices, scope capture and message handling
    // are all covered by the guard.
    GeneratingProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.getScopeTap()->captureEnabled = true;
    processor.midiLearnSlot = 3;

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < 4; ++block)
    {
        test::MidiBuilder builder;
        for (int i = 0; i < 64; ++i)
        {
            // Event positions go up to 504 and the note offs below up to 508, so the whole load
            // falls inside the block, with a group of events every four samples.
            builder.noteOn (1 + i % 16, 40 + i, 100, i * 8).controller (1 + i % 3, 1 + i % 100, i, i * 8);
            builder.programChange (1, (block * 64 + i) % 128, i * 8).noteOff (1 + i % 16, 40 + i, i * 8 + 4);
        }
        juce::MidiBuffer midi = builder;
        for (int i = 0; i < 100; ++i)
            processor.noteQueue.push (juce::MidiMessage::noteOn (1, 60 + i % 12, 0.5f));

        // Declared last so that it is destroyed first: building the MIDI and filling the queue
        // happen before it, and the buffers are freed after it.
        test::AllocationGuard guard;
        processor.processBlock (buffer, midi);
    }
}

// A controller's system-exclusive dumps pass the channel filter with "All" (the default) but
// carry nothing for the MIDI input: neither a short nor a long one is copied to the heap, and
// the notes around them still play.
TEST (BlockAllocation, SystemExclusiveWithEveryChannelPassingAllocatesNothing)
{
    // juce::MidiMessage stores only a few bytes within the object itself, so making one from a
    // dump of either size would need the heap.
    for (const int size : { 64, 4096 })
    {
        SCOPED_TRACE (size);
        SubtractiveProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        setPlainValue (processor, "midiChannel", 1.0f);

        // The filler is below 0x80 and therefore a valid data byte between the 0xf0 start and the
        // 0xf7 end.
        std::vector<juce::uint8> dump (static_cast<std::size_t> (size), 0x11);
        dump.front() = 0xf0;
        dump.back() = 0xf7;
        const juce::MidiMessage sysex (dump.data(), size);
        // One dump shares its position with a note and the other stands alone, so both kinds of
        // event group are covered.
        juce::MidiBuffer midi = test::MidiBuilder().noteOn (1, 60, 100, 10).add (sysex, 10).add (sysex, 20).noteOn (2, 64, 100, 30);
        juce::AudioBuffer<float> buffer (2, blockSize);

        {
            test::AllocationGuard guard;
            processor.processBlock (buffer, midi);
        }

        int active = 0;
        for (const auto& voice : test::engineOf (processor).engine.voices)
            active += voice.active ? 1 : 0;
        // Both notes, one before and one after the dumps, must have started a voice; skipping a
        // dump must not skip its neighbours.
        EXPECT_EQ (active, 2);
    }
}

//==============================================================================
// The same held note rendered with capture on and off: capture only reads the voices. While
// the note sounds its slot shows the amplitude envelope's value and every other slot 0; after
// the release has run out all slots show 0 again.
TEST (BlockScopeFeed, AHeldNoteShowsItsEnvelopeLevelUntilItsReleaseHasRunOut)
{
    juce::AudioBuffer<float> rendered[2];
    for (const bool capture : { false, true })
    {
        SCOPED_TRACE (capture ? "capture on" : "capture off");
        auto processor = std::make_unique<SubtractiveProcessor>();
        // A short release lets the note still sound after 512 samples yet end within the
        // 24000-sample tail. At 48 kHz it lasts 4800 samples.
        setPlainValue (*processor, "releaseSec", 0.1f);
        auto& tap = *processor->getScopeTap();
        tap.captureEnabled = capture;

        auto held = test::render (*processor, 4800, test::MidiBuilder().noteOn (1, 60, 100, 0));
        test::RenderOptions resume;
        // Without this, the later renders would prepare the processor again instead of continuing
        // the note that is already held.
        resume.prepare = false;
        auto releasing = test::render (*processor, 512, test::MidiBuilder().noteOff (1, 60, 0), resume);
        if (capture)
        {
            int sounding = 0;
            for (int slot = 0; slot < ScopeTap::numVoiceSnapshots; ++slot)
            {
                const auto& synth = test::engineOf (*processor);
                const auto& voice = synth.engine.voices[static_cast<std::size_t> (slot)];
                const auto level = tap.voices[static_cast<std::size_t> (slot)].level.load();
                // Compares exactly with the engine's own value for the voice, while inactive slots
                // have to read 0 and not a leftover level.
                EXPECT_EQ (level, voice.active ? synth.getAmpEnvelopeLevel (voice) : 0.0f) << "slot " << slot;
                sounding += level > 0.001f ? 1 : 0;
            }
            EXPECT_EQ (sounding, 1);
            EXPECT_EQ (test::soundingNotes (tap), std::set<int> { 60 });  // still releasing
        }

        auto tail = test::render (*processor, 24000, {}, resume);
        // Runs in both passes: with capture on the levels must have returned to 0, and with it off
        // they were never written.
        for (const auto& voice : tap.voices)
            EXPECT_EQ (voice.level.load(), 0.0f);

        // Index 0 holds the pass without capture and index 1 the one with it. The three parts are
        // joined into 29312 samples, so the comparison covers attack, release and tail.
        auto& all = rendered[capture ? 1 : 0];
        all.setSize (2, held.getNumSamples() + releasing.getNumSamples() + tail.getNumSamples());
        int at = 0;
        for (const auto* part : { &held, &releasing, &tail })
        {
            for (int channel = 0; channel < 2; ++channel)
                all.copyFrom (channel, at, *part, channel, 0, part->getNumSamples());
            at += part->getNumSamples();
        }
    }

    // Rules out two silent renders, which would match without proving anything.
    ASSERT_GT (rendered[0].getMagnitude (0, rendered[0].getNumSamples()), 0.0f);
    // Capture must not alter the sound at all, so the samples are compared for equality with no
    // tolerance. ASSERT ends the test at the first difference instead of reporting thousands.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < rendered[0].getNumSamples(); ++i)
            ASSERT_EQ (rendered[0].getSample (channel, i), rendered[1].getSample (channel, i)) << "sample " << i;
}

} // namespace blockProcessingTest
} // namespace
} // namespace zarvo
