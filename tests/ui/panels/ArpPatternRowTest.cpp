/*
 * Sends mouse events, parameter changes and paint calls to the arpeggiator's row of 16 step
 * columns and checks the values written, the repaints and single pixels. The step under a column
 * is page * 16 + column, and steps at or beyond "arpPatternLength" take no edits. A press stores
 * the step and its starting values, a drag works from those, and the release makes the click if no
 * drag began. Further tests follow changes made on other threads to the repaint they cause, and
 * run the row on a parameter tree that has gaps.
 */
#include "ui/panels/ArpTestSupport.h"

#include "parameters/ParameterIds.h"
#include "processor/MidiLearn.h"

#include <thread>

namespace zarvo
{
namespace
{
namespace arpPatternRowTest
{
using test::ArpFixture;
using Point = juce::Point<float>;

struct ArpRow : ArpFixture
{
    // Opens all 32 steps. At the default length of 8, the second half of the row and the whole
    // second page would ignore the mouse and be painted as beyond the pattern.
    ArpRow() { setPlain ("arpPatternLength", 32.0f); }
};

//==============================================================================
// Press position and button, then moves: the values written and the gestures around them.
TEST_F (ArpRow, MouseEditsWriteOneGesturePerValue)
{
    // One press with its set-up and the log it should leave. Moves are offsets from the press
    // position and not from the move before: -5 followed by -10 ends 10 px up. A y of 28 lies in
    // the body of a cell, a y of 5 in its top strip.
    struct Case
    {
        const char* name;
        int note, velocity;
        float length;
        int octave;
        int mode;  // "arpMode" before the press
        int patternLength;
        int page;
        int column;
        float y;
        bool rightButton;
        std::vector<Point> moves;
        std::vector<const char*> log;  // the step is written as "S"
    };

    const auto stepWidth = row().stepWidth;
    // A vertical drag changes the velocity by 0.8 a pixel from its value at the press (10 px up:
    // 100 + 8 = 108), between 1 and 127. A horizontal drag adds 1 to the length for each column's
    // width (5 px: 0.5 + 5 / 60.25 = 0.58), between 0.02 and 2. Clicks take the note from 16 round
    // to 0 and the octave from 2 round to -2. An edit made in another mode is followed by a
    // gesture of its own that sets "arpMode" to 8.
    const Case cases[] {
        { "click advances the note and switches to Pattern", 3, 100, 0.5f, 0, 0, 32, 0, 2, 28.0f, false, {},
          { "begin S Note", "S Note=4.00", "end S Note", "begin arpMode", "arpMode=8.00", "end arpMode" } },
        { "click on note 16 gives a rest", 16, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, {},
          { "begin S Note", "S Note=0.00", "end S Note" } },
        { "click on a rest gives note 1", 0, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, {},
          { "begin S Note", "S Note=1.00", "end S Note" } },
        { "right click wraps octave 2 to -2", 3, 100, 0.5f, 2, 8, 32, 0, 2, 28.0f, true, {},
          { "begin S Octave", "S Octave=-2.00", "end S Octave" } },
        { "right click raises octave -2 to -1", 3, 100, 0.5f, -2, 8, 32, 0, 2, 28.0f, true, {},
          { "begin S Octave", "S Octave=-1.00", "end S Octave" } },
        { "right click on a rest raises its octave", 0, 100, 0.5f, 0, 0, 32, 0, 2, 28.0f, true, {},
          { "begin S Octave", "S Octave=1.00", "end S Octave", "begin arpMode", "arpMode=8.00", "end arpMode" } },
        { "top strip of a note raises the octave, the release writes nothing", 3, 100, 0.5f, 0, 8, 32, 0, 2, 5.0f, false, {},
          { "begin S Octave", "S Octave=1.00", "end S Octave" } },
        { "top strip of a rest arms it, the release makes note 1", 0, 100, 0.5f, 1, 8, 32, 0, 2, 5.0f, false, {},
          { "begin S Note", "S Note=1.00", "end S Note" } },
        { "10 px up from 100 is 108; no note change", 3, 100, 0.5f, 0, 0, 32, 0, 2, 28.0f, false, { { 0.0f, -10.0f } },
          { "begin S Velocity", "S Velocity=108.00", "end S Velocity", "begin arpMode", "arpMode=8.00", "end arpMode" } },
        { "far up stops at 127", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, { { 0.0f, -200.0f } },
          { "begin S Velocity", "S Velocity=127.00", "end S Velocity" } },
        { "far down stops at 1", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, { { 0.0f, 200.0f } },
          { "begin S Velocity", "S Velocity=1.00", "end S Velocity" } },
        { "one column right from 0.5 is 1.5", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, { { stepWidth, 0.0f } },
          { "begin S Length", "S Length=1.50", "end S Length" } },
        { "far right stops at 2", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, { { 900.0f, 0.0f } },
          { "begin S Length", "S Length=2.00", "end S Length" } },
        { "far left stops at 0.02", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, { { -900.0f, 0.0f } },
          { "begin S Length", "S Length=0.02", "end S Length" } },
        { "each drag event is its own gesture", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false,
          { { 0.0f, -5.0f }, { 0.0f, -10.0f } },
          { "begin S Velocity", "S Velocity=104.00", "end S Velocity", "begin S Velocity", "S Velocity=108.00",
            "end S Velocity" } },
        { "a move under 4 px is still a click", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false, { { 3.0f, -3.0f } },
          { "begin S Note", "S Note=4.00", "end S Note" } },
        { "a drag that turns vertical edits velocity from then on", 3, 100, 0.5f, 0, 8, 32, 0, 2, 28.0f, false,
          { { 5.0f, 0.0f }, { 5.0f, -20.0f } },
          { "begin S Length", "S Length=0.58", "end S Length", "begin S Velocity", "S Velocity=116.00", "end S Velocity" } },
        { "steps at the pattern length ignore clicks", 3, 100, 0.5f, 0, 0, 2, 0, 2, 28.0f, false, {}, {} },
        { "steps beyond the pattern length ignore drags", 3, 100, 0.5f, 0, 0, 2, 0, 2, 28.0f, false, { { 0.0f, -20.0f } }, {} },
        { "steps beyond the pattern length ignore right clicks", 3, 100, 0.5f, 0, 0, 2, 0, 2, 28.0f, true, {}, {} },
        { "column 3 of page 2 is step 19", 3, 100, 0.5f, 0, 8, 32, 1, 3, 28.0f, false, {},
          { "begin S Note", "S Note=4.00", "end S Note" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto step = c.page * 16 + c.column;
        setStep (step, "Note", (float) c.note);
        setStep (step, "Velocity", (float) c.velocity);
        setStep (step, "Length", c.length);
        setStep (step, "Octave", (float) c.octave);
        setPlain ("arpMode", (float) c.mode);
        setPlain ("arpPatternLength", (float) c.patternLength);
        panel->showStepPage (c.page);

        // Made after the set-up writes, so that it holds only what the mouse brings about.
        test::GestureLog log { &parameter (stepId (step, "Note")), &parameter (stepId (step, "Velocity")),
                               &parameter (stepId (step, "Length")), &parameter (stepId (step, "Octave")),
                               &parameter ("arpMode") };
        gesture (columnPoint (c.column, c.y), c.moves, c.rightButton);

        juce::StringArray expected;
        // The "S" is replaced together with the space after it, so for step 2 "begin S Note"
        // becomes "begin arpStep2Note".
        for (const auto* entry : c.log)
            expected.add (juce::String (entry).replace ("S ", "arpStep" + juce::String (step)));
        EXPECT_EQ (log.entries.joinIntoString (", "), expected.joinIntoString (", "));
        // The row is disarmed after each case, also after presses that were ignored.
        EXPECT_EQ (row().dragStep, -1);
    }
}

// An ignored press disarms; the drag flag stays until the next arming press.
TEST_F (ArpRow, PressStateBetweenGestures)
{
    gesture (columnPoint (1), { { 0.0f, -20.0f } });
    // The release clears dragStep but not this flag, so code that asks whether a drag is under way
    // has to look at dragStep as well.
    EXPECT_TRUE (row().dragging);

    setPlain ("arpPatternLength", 1.0f);
    // Press and release are sent one by one here, because gesture() would leave no chance to read
    // the state in between. Column 4 is now beyond the pattern of one step.
    row().mouseDown (test::makeMouseEvent (row(), columnPoint (4)));
    EXPECT_EQ (row().dragStep, -1);
    EXPECT_TRUE (row().dragging);
    row().mouseUp (test::makeMouseEvent (row(), columnPoint (4)));

    row().mouseDown (test::makeMouseEvent (row(), columnPoint (0)));
    EXPECT_EQ (row().dragStep, 0);
    EXPECT_FALSE (row().dragging);
    // The starting values are taken at the press. Drags are worked out from them, so a row of
    // moves does not add up change upon change.
    EXPECT_EQ (row().dragStartVelocity, 100);
    EXPECT_FLOAT_EQ (row().dragStartLength, 0.5f);

    // Without a width nothing can be hit.
    row().setBounds (0, 0, 0, 42);
    // The press above had no release, so dragStep is still 0, and the -1 shows that this press
    // reset it. The step width is now 0, from which no column can be worked out, so x = 0 must not
    // count as column 0.
    row().mouseDown (test::makeMouseEvent (row(), { 0.0f, 20.0f }));
    EXPECT_EQ (row().dragStep, -1);
}

//==============================================================================
// What a step looks like, probed in its block (clear of the texts), its background and its gate bar.
TEST_F (ArpRow, PaintingFollowsTheSteps)
{
    const auto& palette = getSynthPalette();
    const auto& greys = getGreyPalette();
    enum Probe
    {
        block,       // right part of the note block, below the octave text
        background,  // middle of the cell
        gateStart,   // on the gate bar near its start
        gateQuarter, // just past the end of a quarter-length gate bar
        gateFar      // on the bottom strip near the block's right end
    };

    struct Case
    {
        const char* name;
        int column;
        // Kept as floats so that a case can hold a value that is not a number.
        float note, velocity, length;
        bool active;
        // The playing step counts over both pages, with -1 for none. Step 5 is therefore not shown
        // on page index 1, where column 5 is step 21, and 37 must not wrap round to column 5 (37 -
        // 32 = 5).
        int patternLength, page, playing;
        Probe probe;
        juce::Colour expected;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Column 4 falls on a beat and has the lighter cell, column 5 does not; with the panel off,
    // greys[2] and greys[3] take their places.
    const auto onBeat = juce::Colour (0xff2e333b), offBeat = juce::Colour (0xff262a30);
    // The velocities pick out four shades: 96 gives knobLight, 95 already knobBase, 63 knobDim and
    // 31 knobDark, or a grey when off. The gate bar covers half its length value of the block, so
    // 0.5 fills a quarter (0.5 / 2 = 0.25) and 2.0 the whole. Being beyond the pattern wins over
    // everything else, even over the playing step.
    const Case cases[] {
        { "rest on a beat", 4, 0, 100, 0.5f, true, 32, 0, -1, background, onBeat },
        { "rest off the beat", 5, 0, 100, 0.5f, true, 32, 0, -1, background, offBeat },
        { "rest on a beat, off", 4, 0, 100, 0.5f, false, 32, 0, -1, background, greys[2] },
        { "rest off the beat, off", 5, 0, 100, 0.5f, false, 32, 0, -1, background, greys[3] },
        { "velocity 96 is loud", 5, 1, 96, 0.5f, true, 32, 0, -1, block, accents.knobLight },
        { "velocity 95", 5, 1, 95, 0.5f, true, 32, 0, -1, block, accents.knobBase },
        { "velocity 63", 5, 1, 63, 0.5f, true, 32, 0, -1, block, accents.knobDim },
        { "velocity 31", 5, 1, 31, 0.5f, true, 32, 0, -1, block, accents.knobDark },
        { "velocity 96, off", 5, 1, 96, 0.5f, false, 32, 0, -1, block, greys[0] },
        { "velocity 31, off", 5, 1, 31, 0.5f, false, 32, 0, -1, block, greys[3] },
        { "playing rest", 5, 0, 100, 0.5f, true, 32, 0, 5, background, palette.outline },
        { "playing step of the other page", 5, 0, 100, 0.5f, true, 32, 1, 5, background, offBeat },
        { "playing step out of range", 5, 0, 100, 0.5f, true, 32, 0, 37, background, offBeat },
        { "beyond the length", 5, 1, 100, 0.5f, true, 4, 0, -1, block, palette.shadow },
        { "beyond the length, playing", 5, 0, 100, 0.5f, true, 4, 0, 5, background, palette.shadow },
        { "page 2 beyond length 8, playing 3 not shown", 3, 1, 100, 0.5f, true, 8, 1, 3, background, palette.shadow },
        { "quarter gate", 5, 1, 100, 0.5f, true, 32, 0, -1, gateStart, palette.primaryText },
        { "quarter gate ends early", 5, 1, 100, 0.5f, true, 32, 0, -1, gateQuarter, accents.knobLight },
        { "full gate reaches the end", 5, 1, 100, 2.0f, true, 32, 0, -1, gateFar, palette.primaryText },
        { "note not a number is a rest", 5, nan, 100, 0.5f, true, 32, 0, -1, background, offBeat },
        { "velocity not a number is the softest", 5, 1, nan, 0.5f, true, 32, 0, -1, block, accents.knobDark },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto step = c.page * 16 + c.column;
        setPlain ("arpPatternLength", (float) c.patternLength);
        setStep (step, "Octave", 0.0f);
        setStep (step, "Length", c.length);
        // Stored straight into the raw value, past the parameter's range conversion, so that a
        // value that is not a number reaches the painting code unchanged.
        processor->findRawParameterValue (stepId (step, "Note"))->store (c.note);
        processor->findRawParameterValue (stepId (step, "Velocity"))->store (c.velocity);
        panel->showStepPage (c.page);
        panel->setActive (c.active);
        row().playingStep = c.playing;

        const auto image = test::paintComponentImage (row());
        const auto x = (float) c.column * row().stepWidth;
        // Listed in the order of the Probe values, which serve as the index. For column 5, x is 5
        // x 60.25 = 301.25, so gateQuarter looks at pixel (325, 38).
        const juce::Point<float> probes[] { { x + 50.0f, 24.0f }, { x + 30.0f, 20.0f }, { x + 8.0f, 38.0f },
                                            { x + 24.0f, 38.0f }, { x + 50.0f, 38.0f } };
        const auto at = probes[c.probe].toInt();
        EXPECT_TRUE (test::pixelNear (image, at.x, at.y, c.expected));
    }
}

//==============================================================================
// A step's octave digit and note number read on its block at every velocity, lit or off: the
// strongest text pixel in each stands out from the block by at least 4.5:1.
TEST_F (ArpRow, TheOctaveDigitAndNoteNumberReadOnEveryBlock)
{
    setPlain ("arpPatternLength", 16.0f);
    const int column = 5;
    setStep (column, "Note", 3.0f);
    setStep (column, "Octave", 1.0f);

    // One velocity from each of the four block shades, lit and off, makes eight blocks to read.
    for (const auto active : { true, false })
        for (const auto velocity : { 127.0f, 95.0f, 63.0f, 31.0f })
        {
            SCOPED_TRACE (juce::String (velocity) + (active ? " lit" : " off"));
            setStep (column, "Velocity", velocity);
            panel->setActive (active);
            const auto image = test::paintComponentImage (row());
            const auto block = velocityBlockColour ((int) velocity, accents, active);
            // Column 5 starts at 301.25, rounded to 301, so the octave digit is looked for from
            // pixel 304 and the note number from 323.
            const auto x = juce::roundToInt ((float) column * row().stepWidth);

            // Octave digit at the block's top left; note number in its middle.
            for (const auto text : { juce::Rectangle<int> (x + 3, 3, 18, 14), juce::Rectangle<int> (x + 22, 15, 22, 17) })
            {
                // 1 is the lowest contrast ratio there is, that of two equal colours, so an area
                // without any text fails the check.
                auto strongest = 1.0f;
                // The strongest pixel counts because the smoothed edges of a glyph blend into the
                // block; only the core of a stroke comes near the text's full colour.
                for (int py = text.getY(); py < text.getBottom(); ++py)
                    for (int px = text.getX(); px < text.getRight(); ++px)
                        strongest = juce::jmax (strongest, contrastRatio (image.getPixelAt (px, py), block));
                EXPECT_GE (strongest, 4.5f) << text.toString();
            }
        }
}

//==============================================================================
TEST_F (ArpRow, ParameterChangesRepaintOnceAsynchronously)
{
    auto& counter = test::RepaintCounter::attachTo (row());

    // On the message thread a change asks for an asynchronous update, so the repaint comes with
    // the next messages.
    setStep (7, "Octave", 1.0f);
    EXPECT_EQ (counter.count, 0) << "not inside the parameter callback";
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 1);

    // While an update is pending, further requests join it, so the whole load leads to a single
    // repaint.
    applyArpPattern (*processor, arpPatternPresets[7]);
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 2) << "130 changes, one repaint";

    setPlain ("arpRatePercent", 70.0f);
    // This id differs from the row's own "arpStep3Velocity" only in its prefix, so a row that
    // matched ids by their ending would repaint here.
    setPlain ("seqStep3Velocity", 70.0f);
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 2) << "parameters the row does not show";

    // From another thread (automation, the audio thread) a burst repaints once, on the
    // editor's poll.
    std::vector<juce::RangedAudioParameter*> steps;
    // The parameters are looked up beforehand, so that the other thread does nothing but write
    // values.
    for (int s = 0; s < 32; ++s)
        steps.push_back (&parameter (stepId (s, "Velocity")));
    std::thread automation ([&steps]
                            {
                                for (auto* p : steps)
                                    p->setValueNotifyingHost (0.3f);
                            });
    // Joined before the checks, so that all 32 writes are over when the state is read.
    automation.join();
    // Posting a message can lock or allocate, which an audio thread cannot afford. A change from
    // another thread therefore only sets a flag, and the poll on the message thread turns it into
    // a repaint.
    EXPECT_FALSE (row().isUpdatePending()) << "nothing posted from the other thread";
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 2) << "nothing before the poll";
    deliverPolledChanges();
    EXPECT_EQ (counter.count, 3);
    // A second poll without a new change must find the flag cleared and leave the count alone.
    deliverPolledChanges();
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 3) << "the flag is cleared by the repaint";

    // A change just before the row goes away leaves nothing behind that could reach it.
    setStep (7, "Velocity", 20.0f);
    // The change above has left an update pending. Destroying the row has to cancel that update
    // and take the row off the parameters' listeners; otherwise the queued message or the next
    // change would call a destroyed object.
    panel.reset();
    setStep (7, "Velocity", 30.0f);
    test::deliverPendingMessages();
}

// With a learned controller moving a step on the audio thread and the message thread editing
// steps and loading patterns in between, the blocks allocate nothing (after a warm-up pass).
TEST_F (ArpRow, AudioThreadChangesAllocateNothing)
{
    auto* mapping = assignMidiLearnSlot (*processor, stepId (3, "Velocity"), {});
    // Stops the test without a slot, because the next line writes through the pointer.
    ASSERT_NE (mapping, nullptr);
    mapping->cc.store (20);
    auto& velocity = parameter (stepId (3, "Velocity"));

    const auto pass = [&] (bool guarded)
    {
        for (int i = 0; i < numArpPatternPresets; ++i)
        {
            juce::MidiBuffer midi;
            // A new controller value each round, 10, 20 and so on up to 80 for the eight patterns,
            // so that the step's velocity really moves and the row's listener is called from the
            // block.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 10 + 10 * i), 0);
            const auto before = velocity.getValue();
            // Rendering on a thread of its own makes the change reach the row from outside the
            // message thread, as in a host. The thread is joined straight away, so the edits below
            // fall between blocks and never overlap one.
            std::thread audio ([&]
                               {
                                   test::RenderOptions options;
                                   options.prepare = false;
                                   options.blockSize = blockSize;
                                   options.guardAllocations = guarded;
                                   test::render (*processor, blockSize, midi, options);
                               });
            audio.join();
            EXPECT_NE (velocity.getValue(), before) << "the controller moved the step";

            // A click, a velocity drag and a whole pattern load are the edits made between two
            // blocks.
            gesture (columnPoint (i % 8));
            gesture (columnPoint (2), { { 0.0f, -12.0f } });
            applyArpPattern (*processor, arpPatternPresets[(size_t) i]);
            // Lets the pending repaint finish, so that each round starts with nothing queued and
            // goes through the whole path from change to repaint again.
            test::deliverPendingMessages();
        }
    };

    // The same work runs once without the guard, so that whatever is allocated only on first use
    // is already there when the guarded pass begins.
    pass (false);
    pass (true);
}

//==============================================================================
// A processor whose tree lacks most step parameters: every look-up may fail.
struct PartialProcessor
{
    // Step 0 gets a note and a velocity but no length or octave, step 1 only a velocity, and there
    // is no "arpMode". The length defaults to 4, so the steps used below lie inside the pattern.
    // It is static because it runs while the object's own members are still being set up.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("arpPatternLength"), "Length", 1, 32, 4));
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("arpStep0Note"), "Note", 0, 16, 2));
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("arpStep0Velocity"), "Velocity", 1, 127, 100));
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("arpStep1Velocity"), "Velocity", 1, 127, 100));
        return layout;
    }

    // Both look-ups give null for an id the tree does not hold, and this is what the row has to
    // cope with.
    juce::RangedAudioParameter* findParameter (const juce::String& id) const { return tree.getParameter (id); }
    std::atomic<float>* findRawParameterValue (const juce::String& id) const { return tree.getRawParameterValue (id); }

    // Declared before the tree, which keeps a reference to it: members are built in this order and
    // destroyed in reverse, so the host outlives the tree.
    SubtractiveProcessor::InternalParameterProcessor host;
    juce::AudioProcessorValueTreeState tree { host, nullptr, "PARAMETERS", makeLayout() };
};

TEST (ArpRowMissingParameters, AreSkipped)
{
    PartialProcessor processor;
    AccentColours accents;
    int edits = 0;
    {
        // The row lives in an inner scope, so that it is destroyed before the processor and before
        // the messages at the end are delivered.
        ArpPatternRow<PartialProcessor> row (processor, accents);
        row.setBounds (0, 0, 964, 42);
        row.onPatternEdited = [&edits] { ++edits; };
        // The four parameters of the layout: ids that are not found are left out of the list and
        // not kept as null entries.
        EXPECT_EQ (row.listenedParameters.size(), 4u);

        const auto at = juce::Point<float> (30.0f, 28.0f);
        // Builds an event whose press position is fixed at "at"; a position other than that also
        // marks the mouse as having been dragged.
        const auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        { return test::makeMouseEvent (row, p, { mods, 1, at, p != at }); };

        // Octave and Length of step 0 are missing: no write, no callback.
        row.mouseDown (event (at, juce::ModifierKeys::rightButtonModifier));
        row.mouseUp (event (at));
        row.mouseDown (event (at));
        // 30 px sideways is past the 4 px that still count as a click, so this is a length drag.
        // The release then makes no click either, and the note, which does exist, stays as it is.
        row.mouseDrag (event (at + juce::Point<float> (30.0f, 0.0f)));
        row.mouseUp (event (at + juce::Point<float> (30.0f, 0.0f)));
        EXPECT_EQ (edits, 0);

        // Velocity and Note exist.
        row.mouseDown (event (at));
        row.mouseDrag (event (at + juce::Point<float> (0.0f, -10.0f)));
        row.mouseUp (event (at + juce::Point<float> (0.0f, -10.0f)));
        row.mouseDown (event (at));
        row.mouseUp (event (at));
        // One callback for the velocity drag (100 + 10 x 0.8 = 108) and one for the click (note 2
        // + 1 = 3).
        EXPECT_EQ (edits, 2);
        EXPECT_EQ (row.getStepValueRounded (0, "Velocity"), 108);
        EXPECT_EQ (row.getStepValueRounded (0, "Note"), 3);
        // A missing parameter reads as 0, which for a note means a rest; step 1 below relies on
        // that.
        EXPECT_EQ (row.getStepValue (0, "Length"), 0.0f);

        // Step 1 has no note: a rest.
        const auto image = test::paintComponentImage (row);
        // Pixel (110, 24) lies where the note block of step 1 would be; finding the plain cell
        // colour there shows that no block was drawn.
        EXPECT_TRUE (test::pixelNear (image, (int) (row.stepWidth + 50.0f), 24, juce::Colour (0xff262a30)));

        // Leaves an update pending just as the row goes out of scope; the messages delivered
        // afterwards must not reach it.
        processor.findParameter ("arpStep0Velocity")->setValueNotifyingHost (0.25f);
    }
    test::deliverPendingMessages();
}

} // namespace arpPatternRowTest
} // namespace
} // namespace zarvo
