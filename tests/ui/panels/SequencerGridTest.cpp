/*
 * Drives the sequencer's note grid the way a user, a host and the audio thread would, and checks
 * what comes out: parameter writes and gestures, hit areas, painted pixels, repaints and the
 * preset caption. Most tests share one fixture, where notes are put in place by writing step
 * parameters, the mouse acts through gesture(), and an edit counter and a gesture log record the
 * result. Table tests reset the steps, the length and the page before each row, because rows run
 * on the same panel. The last test builds a grid directly on a parameter tree that lacks most of
 * the sequencer.
 */
#include "ui/panels/SequencerTestSupport.h"

#include "parameters/ParameterIds.h"
#include "processor/MidiLearn.h"
#include "support/ParameterTreeProcessor.h"

#include <limits>
#include <thread>

namespace zarvo
{
namespace
{
using test::SequencerFixture;
using Point = juce::Point<float>;

// Sixteen steps fill page 0 exactly, so its columns lie within the pattern and those of page 1 lie
// beyond it until a test sets another length.
struct SequencerGridEdits : SequencerFixture
{
    SequencerGridEdits() { setPlain ("seqLength", 16.0f); }
};

// A note as the step parameters hold it. Offset 0 is the grid's bottom row and 11 its top row, so
// the row is 11 - offset: offset 4 is row 7. Length is in steps, so 0.5 covers the left half of a
// column.
struct Note
{
    int step, offset, octave, velocity;
    float length;
};

//==============================================================================
// Notes in place, a press (column, row, button) and its moves: what a host sees of the step
// parameters, and how often the grid reported an edit.
TEST_F (SequencerGridEdits, MouseEditsTable)
{
    // One row is set up from notes, sequenceLength and page, then played as a single press with
    // its moves.
    struct Case
    {
        const char* name;
        std::vector<Note> notes;
        // The page counts from 0 and the column is counted within the page, so page 1, column 3
        // addresses step 16 + 3 = 19. Row 0 is the top one.
        int sequenceLength, page, column, row;
        bool rightButton;
        // Each move is an offset from the press, not from the move before it.
        std::vector<Point> moves;
        // The expected host view, in order: a begin, the values written in plain units, an end.
        std::vector<const char*> log;
        // Counts reported parameter writes, not gestures: creating a note writes five parameters
        // and gives 5, and a velocity drag with three moves gives 3 inside one gesture.
        int edits;
        float across = 0.25f;  // where in its column the press lands: a 0.5 note covers the left half
    };

    // Moves and press points are expressed in columns through this width, so a drag of one
    // stepWidth changes a length by exactly 1.
    const auto stepWidth = grid().stepWidth;
    // A new note at step 3 in the top row. Enabled comes last, so a step that was off is switched
    // on only after its pitch, velocity and length are in place. The octave, velocity and length
    // are reset to 0, 100 and 0.5, whatever the step held before.
    const std::vector<const char*> createStep3Top {
        "begin seqStep3Offset",   "seqStep3Offset=11.00",   "end seqStep3Offset",   "begin seqStep3Octave",
        "seqStep3Octave=0.00",    "end seqStep3Octave",     "begin seqStep3Velocity", "seqStep3Velocity=100.00",
        "end seqStep3Velocity",   "begin seqStep3Length",   "seqStep3Length=0.50",  "end seqStep3Length",
        "begin seqStep3Enabled",  "seqStep3Enabled=1.00",   "end seqStep3Enabled"
    };
    // Takes the first list by value, so createStep3Top stays unchanged for the other rows.
    const auto with = [] (std::vector<const char*> first, std::initializer_list<const char*> more)
    {
        first.insert (first.end(), more);
        return first;
    };

    // Velocity moves by 0.6 per pixel and is reckoned from its value at the press: 10 px up from
    // 100 gives 106, and a later move to 20 px down gives 88, not 94. Length moves by one per
    // column, so 5 px of a 60 px column turn 0.5 into 0.58. The click row moves 3 px on both axes,
    // about 4.2 px in a straight line, so it would fail if the 4 px threshold were measured along
    // the diagonal. The axis that starts a drag keeps it until the release.
    const Case cases[] {
        { "press on an empty cell creates a note; the release keeps it", {}, 16, 0, 3, 0, false, {}, createStep3Top, 5 },
        { "press on another row of a step moves its note and resets it", { { 3, 2, 1, 40, 1.5f } }, 16, 0, 3, 0, false, {},
          createStep3Top, 5 },
        { "a new note dragged right gets longer in one more gesture", {}, 16, 0, 3, 0, false, { { stepWidth, 0.0f } },
          with (createStep3Top, { "begin seqStep3Length", "seqStep3Length=1.50", "end seqStep3Length" }), 6 },
        { "click on a note deletes it", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, {},
          { "begin seqStep5Enabled", "seqStep5Enabled=0.00", "end seqStep5Enabled" }, 1 },
        { "a move under 4 px is still a click", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, { { 3.0f, -3.0f } },
          { "begin seqStep5Enabled", "seqStep5Enabled=0.00", "end seqStep5Enabled" }, 1 },
        { "10 px up from 100 is 106, one gesture, the note stays", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false,
          { { 0.0f, -10.0f } }, { "begin seqStep5Velocity", "seqStep5Velocity=106.00", "end seqStep5Velocity" }, 1 },
        { "one gesture around every write of the drag", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false,
          { { 0.0f, -5.0f }, { 0.0f, -10.0f }, { 0.0f, 20.0f } },
          { "begin seqStep5Velocity", "seqStep5Velocity=103.00", "seqStep5Velocity=106.00", "seqStep5Velocity=88.00",
            "end seqStep5Velocity" }, 3 },
        { "far up stops at 127", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, { { 0.0f, -300.0f } },
          { "begin seqStep5Velocity", "seqStep5Velocity=127.00", "end seqStep5Velocity" }, 1 },
        { "far down stops at 1", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, { { 0.0f, 300.0f } },
          { "begin seqStep5Velocity", "seqStep5Velocity=1.00", "end seqStep5Velocity" }, 1 },
        { "one column right from 0.5 is 1.5", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, { { stepWidth, 0.0f } },
          { "begin seqStep5Length", "seqStep5Length=1.50", "end seqStep5Length" }, 1 },
        { "far right stops at 2", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, { { 900.0f, 0.0f } },
          { "begin seqStep5Length", "seqStep5Length=2.00", "end seqStep5Length" }, 1 },
        { "far left stops at 0.02", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, { { -900.0f, 0.0f } },
          { "begin seqStep5Length", "seqStep5Length=0.02", "end seqStep5Length" }, 1 },
        { "5 px right then 50 px up stays a length drag", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false,
          { { 5.0f, 0.0f }, { 5.0f, -50.0f } },
          { "begin seqStep5Length", "seqStep5Length=0.58", "seqStep5Length=0.58", "end seqStep5Length" }, 2 },
        { "5 px up then far right stays a velocity drag", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false,
          { { 0.0f, -5.0f }, { 200.0f, -5.0f } },
          { "begin seqStep5Velocity", "seqStep5Velocity=103.00", "seqStep5Velocity=103.00", "end seqStep5Velocity" }, 2 },
        { "right click raises the octave", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, true, {},
          { "begin seqStep5Octave", "seqStep5Octave=1.00", "end seqStep5Octave" }, 1 },
        { "right click wraps octave 2 to -2", { { 5, 4, 2, 100, 0.5f } }, 16, 0, 5, 7, true, {},
          { "begin seqStep5Octave", "seqStep5Octave=-2.00", "end seqStep5Octave" }, 1 },
        { "right click raises octave -2 to -1", { { 5, 4, -2, 100, 0.5f } }, 16, 0, 5, 7, true, {},
          { "begin seqStep5Octave", "seqStep5Octave=-1.00", "end seqStep5Octave" }, 1 },
        { "a right-button drag only raises the octave", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, true, { { 0.0f, -30.0f } },
          { "begin seqStep5Octave", "seqStep5Octave=1.00", "end seqStep5Octave" }, 1 },
        { "right click on an empty cell does nothing", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 6, true, {}, {}, 0 },
        { "a long note at 14 catches column 15 over the note of 15", { { 14, 0, 0, 100, 2.0f }, { 15, 0, 0, 100, 0.5f } },
          16, 0, 15, 11, true, {}, { "begin seqStep14Octave", "seqStep14Octave=1.00", "end seqStep14Octave" }, 1 },
        { "a click there deletes the long note", { { 14, 0, 0, 100, 2.0f }, { 15, 0, 0, 100, 0.5f } }, 16, 0, 15, 11, false,
          {}, { "begin seqStep14Enabled", "seqStep14Enabled=0.00", "end seqStep14Enabled" }, 1 },
        { "the rest of a short note's column is an empty cell", { { 5, 4, 0, 100, 0.5f } }, 16, 0, 5, 7, false, {},
          { "begin seqStep5Offset", "seqStep5Offset=4.00", "end seqStep5Offset", "begin seqStep5Octave",
            "seqStep5Octave=0.00", "end seqStep5Octave", "begin seqStep5Velocity", "seqStep5Velocity=100.00",
            "end seqStep5Velocity", "begin seqStep5Length", "seqStep5Length=0.50", "end seqStep5Length",
            "begin seqStep5Enabled", "seqStep5Enabled=1.00", "end seqStep5Enabled" }, 5, 0.75f },
        { "steps beyond the length are edited like any other", { { 10, 8, 0, 100, 0.5f } }, 4, 0, 10, 3, false,
          { { 0.0f, -10.0f } }, { "begin seqStep10Velocity", "seqStep10Velocity=106.00", "end seqStep10Velocity" }, 1 },
        { "column 3 of page 2 is step 19", {}, 16, 1, 3, 11, false, {},
          { "begin seqStep19Offset", "seqStep19Offset=0.00", "end seqStep19Offset", "begin seqStep19Octave",
            "seqStep19Octave=0.00", "end seqStep19Octave", "begin seqStep19Velocity", "seqStep19Velocity=100.00",
            "end seqStep19Velocity", "begin seqStep19Length", "seqStep19Length=0.50", "end seqStep19Length",
            "begin seqStep19Enabled", "seqStep19Enabled=1.00", "end seqStep19Enabled" }, 5 },
        { "notes of the other page are not hit", { { 3, 11, 0, 100, 0.5f } }, 16, 1, 3, 0, true, {}, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearSteps();
        for (const auto& note : c.notes)
            setNote (note.step, note.offset, note.octave, note.velocity, note.length);
        // The length is set for each row because one row shortens it to 4, to show that a step
        // past the end can still be edited.
        setPlain ("seqLength", (float) c.sequenceLength);
        panel->showStepPage (c.page);
        // Cleared after the set-up, just before the gesture, so that the count belongs to this row
        // alone.
        edits = 0;

        // The press lands at mid-height of its row. With 60 by 16 px cells, column 5 and row 7 at
        // 0.25 across give x = 5.25 * 60 = 315 and y = 7.5 * 16 = 120, inside a half-step note
        // that covers x from 300 to 330.
        const Point at { ((float) c.column + c.across) * stepWidth, ((float) c.row + 0.5f) * grid().rowHeight };
        // Created once the notes are in place, so the writes of the set-up do not appear in it. It
        // covers the parameters of all steps, so a write to a wrong step shows up too.
        test::GestureLog log (allStepParameters());
        gesture (at, c.moves, c.rightButton);

        // Joined into one text, the comparison covers order as well as content, and a failure
        // prints both sequences in full.
        EXPECT_EQ (log.entries.joinIntoString ("\n"), juce::StringArray (c.log.data(), (int) c.log.size()).joinIntoString ("\n"));
        EXPECT_EQ (edits, c.edits);
        // After the release the grid must be idle again, with no step held and mode 0; otherwise
        // the next press would find a drag still open.
        EXPECT_EQ (grid().dragStep, -1);
        EXPECT_EQ (grid().dragMode, 0);
    }
}

// The PRESET caption: "CUSTOM" after any grid edit, the pattern's name after a load, and
// untouched by changes from elsewhere.
TEST_F (SequencerGridEdits, CaptionFollowsLoadsAndGridEdits)
{
    // An action and the caption expected straight after it.
    struct Step
    {
        const char* name;
        std::function<void()> action;
        const char* caption;
    };

    juce::MemoryBlock savedState;
    // Taken before anything is changed, so that restoring it later really replaces the loaded
    // pattern while the caption has to stay.
    processor->getStateInformation (savedState);

    // The rows build on each other and cannot be reordered: each one starts from the caption and
    // the notes left by the row before. For choose(), 0 is a dismissed menu and 1 the first entry,
    // Init. The presses on a note go 15 px left of the cell's centre, because a half-step note
    // ends at that centre and its right edge no longer counts as a hit.
    const Step steps[] {
        { "fresh", [] {}, "PRESET" },
        { "a step changed from elsewhere", [this] { setNote (2, 5); }, "PRESET" },
        { "a right click on an empty cell", [this] { gesture (cellPoint (9, 0), {}, true); }, "PRESET" },
        { "Bassline", [this] { choose (11); }, "Bassline" },
        { "a bulk change from elsewhere", [this] { applySequencerPattern (*processor, sequencerPatternPresets[2]); }, "Bassline" },
        { "a whole state restored", [&] { processor->setStateInformation (savedState.getData(), (int) savedState.getSize()); },
          "Bassline" },
        { "a press on an empty cell", [this] { gesture (cellPoint (9, 0)); }, "CUSTOM" },
        { "Root Fifth", [this] { choose (2); }, "Root Fifth" },
        { "a velocity drag", [this] { gesture (cellPoint (0, 11) - Point (15.0f, 0.0f), { { 0.0f, -20.0f } }); }, "CUSTOM" },
        { "Init", [this] { choose (1); }, "Init" },
        { "dismissed", [this] { choose (0); }, "Init" },
        { "ids outside the list", [this] { choose (16); choose (-1); choose (100); }, "Init" },
        { "a right click on a note", [this] { gesture (cellPoint (0, 11) - Point (15.0f, 0.0f), {}, true); }, "CUSTOM" },
    };

    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (caption(), step.caption) << step.name;
    }
}

// Presses that land outside the cells, or on a grid without width, are ignored.
TEST_F (SequencerGridEdits, PressesOutsideTheCellsAreIgnored)
{
    clearSteps();
    test::GestureLog log (allStepParameters());
    const auto width = (float) grid().getWidth();
    // The values sit on or just past the edges. The right edge and y = 192 (12 rows of 16 px) are
    // already outside. The small negative ones matter because converting -0.5 / 16 to an integer
    // truncates to 0, which would pass for a press in the first row.
    for (const auto at : { Point (-1.0f, 10.0f), Point (10.0f, -0.5f), Point (10.0f, 192.0f), Point (10.0f, 195.0f),
                           Point (width, 10.0f), Point (width + 40.0f, 10.0f) })
    {
        // Each point gets a left drag and a right click, since the two buttons take different
        // actions on a note or a cell.
        gesture (at, { { 0.0f, -20.0f } });
        gesture (at, {}, true);
    }

    // Without width the columns are 0 px wide, and finding a column by dividing x = 0 by that
    // width would give a value that is not a number.
    grid().setBounds (0, 0, 0, 192);
    EXPECT_EQ (grid().stepWidth, 0.0f);
    gesture ({ 0.0f, 10.0f });
    gesture ({ 0.0f, 10.0f }, {}, true);
    EXPECT_EQ (grid().findNoteAt ({ 0.0f, 10.0f }), -1);

    EXPECT_TRUE (log.entries.isEmpty()) << log.entries.joinIntoString (", ");
    EXPECT_EQ (edits, 0);
}

// A press that arrives while a drag is still open (a lost release) closes that drag's
// gesture first; so does a grid deleted in the middle of a drag.
TEST_F (SequencerGridEdits, EveryOpenedGestureIsClosed)
{
    clearSteps();
    setNote (5, 4);
    // The left half of column 5 in row 7, where the half-step note of offset 4 lies.
    const auto at = cellPoint (5, 7) - Point (15.0f, 0.0f);
    // Enabled is logged as well, so a lost release that was mistaken for a click would show up as
    // a deletion of the note.
    test::GestureLog log { &parameter (stepId (5, "Velocity")), &parameter (stepId (5, "Length")),
                           &parameter (stepId (5, "Enabled")) };

    grid().mouseDown (test::makeMouseEvent (grid(), at));
    grid().mouseDrag (test::makeMouseEvent (grid(), at + Point (0.0f, -10.0f), { {}, 1, at, true }));
    EXPECT_EQ (grid().dragMode, 1) << "a velocity drag";
    // A second press without a release in between. The velocity gesture must end here, as a host
    // would otherwise go on treating the parameter as held.
    grid().mouseDown (test::makeMouseEvent (grid(), at));
    EXPECT_EQ (log.entries.joinIntoString (", "), "begin seqStep5Velocity, seqStep5Velocity=106.00, end seqStep5Velocity");
    // This opens a length drag from the second press and leaves it open for the destruction below.
    grid().mouseDrag (test::makeMouseEvent (grid(), at + Point (20.0f, 0.0f), { {}, 1, at, true }));

    // Drops the begin and the write of the length drag, so that only what the destructor sends is
    // left to compare.
    log.entries.clear();
    // Destroys the grid with the panel, so grid() must not be used after this line. The log
    // listens to the processor's parameters, which live on.
    panel.reset();
    EXPECT_EQ (log.entries.joinIntoString (", "), "end seqStep5Length");
}

//==============================================================================
// The block of a step: where it catches presses and what is painted of it, on a grid whose
// columns are 60 px wide.
TEST_F (SequencerGridEdits, BlockGeometryTable)
{
    // The expected rectangle follows from the other fields: x = (step - 16 * page) * 60, y = (11 -
    // offset) * 16, width = length * 60, at least 3 px and cut at the page's end. Step 20 on page
    // 1 gives x = 4 * 60 = 240, and a length of 0.02 gives 1.2 px, raised to 3.
    struct Case
    {
        const char* name;
        int step, offset;
        float length;
        int page;
        juce::Rectangle<float> hit;  // empty: no block
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { "half a step", 3, 5, 0.5f, 0, { 180.0f, 96.0f, 30.0f, 16.0f } },
        { "two steps at 14 cover 14 and 15", 14, 0, 2.0f, 0, { 840.0f, 176.0f, 120.0f, 16.0f } },
        { "two steps at 15 are cut at the page's end", 15, 11, 2.0f, 0, { 900.0f, 0.0f, 60.0f, 16.0f } },
        { "the shortest note is 3 px wide", 6, 3, 0.02f, 0, { 360.0f, 128.0f, 3.0f, 16.0f } },
        { "a tenth of a step", 6, 3, 0.1f, 0, { 360.0f, 128.0f, 6.0f, 16.0f } },
        { "a length that is not a number", 6, 3, nan, 0, { 360.0f, 128.0f, 3.0f, 16.0f } },
        { "page 2", 20, 0, 1.0f, 1, { 240.0f, 176.0f, 60.0f, 16.0f } },
        { "page 2, last step", 31, 6, 2.0f, 1, { 900.0f, 80.0f, 60.0f, 16.0f } },
        { "a step of the other page", 20, 0, 1.0f, 0, {} },
        { "a step of the first page seen from the second", 3, 5, 0.5f, 1, {} },
    };

    grid().setBounds (0, 0, 960, 192);
    // With all 32 steps in the pattern no column is shaded as beyond its end, so the background
    // colours probed below hold on both pages.
    setPlain ("seqLength", 32.0f);
    const auto background = juce::Colour (0xff262a30);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearSteps();
        setNote (c.step, c.offset, 0, 100, 0.5f);
        // Stored straight into the raw value, past the parameter's range and its listeners, so
        // that a length which is not a number reaches the grid as it is.
        grid().processor.findRawParameterValue (stepId (c.step, "Length"))->store (c.length);
        panel->showStepPage (c.page);

        EXPECT_EQ (grid().getNoteBlock (c.step), c.hit);
        if (c.hit.isEmpty())
            continue;

        // Hit area: its corners inside, just past its right and bottom edges outside.
        EXPECT_EQ (grid().findNoteAt (c.hit.getTopLeft()), c.step);
        // Right and bottom edges are exclusive: 0.01 px inside them is a hit, while the edge
        // itself, probed next, is not.
        EXPECT_EQ (grid().findNoteAt (c.hit.getBottomRight() - Point (0.01f, 0.01f)), c.step);
        EXPECT_EQ (grid().findNoteAt ({ c.hit.getRight(), c.hit.getCentreY() }), -1);
        EXPECT_EQ (grid().findNoteAt ({ c.hit.getCentreX(), c.hit.getBottom() }), -1);

        // Drawn: one pixel in from the hit area on each side; the outline's dark edge starts
        // it, the cell's colour follows it.
        const auto image = test::paintComponentImage (grid());
        // For the half-step block at x = 180, 30 px wide, this gives x = 181 and a width of 28.
        // The last drawn column is then 208, and the probe past the block is at 211, just outside
        // the hit area.
        const auto drawn = c.hit.reduced (1.0f).toNearestInt();
        const auto y = drawn.getCentreY();
        EXPECT_FALSE (test::coloursNear (image.getPixelAt (drawn.getX(), y), background, 8));
        EXPECT_FALSE (test::coloursNear (image.getPixelAt (drawn.getRight() - 1, y), background, 8));
        // A block that reaches the page's end has no pixel to its right: ending at 960, it is
        // drawn up to 959 and the probe would be at 961.
        if (const auto past = drawn.getRight() + 2; past < 960)
        {
            const auto stepThere = c.page * 16 + past / 60;
            EXPECT_TRUE (test::pixelNear (image, past, y, stepThere % 4 == 0 ? juce::Colour (0xff2e333b) : background));
        }
        // In a narrower block the dark outline leaves no clear middle to probe: the 3 px hit area
        // is drawn only 1 px wide.
        if (drawn.getWidth() > 4)
        {
            EXPECT_TRUE (test::pixelNear (image, drawn.getCentreX(), y, accents.knobLight));
        }
    }

    // Among overlapping blocks the earlier step wins.
    clearSteps();
    // Step 14 spans x from 840 to 960 and step 15 from 900 to 930, so x = 905 lies in both.
    // Switching step 14 off must uncover step 15 at once.
    setNote (14, 0, 0, 100, 2.0f);
    setNote (15, 0, 0, 100, 0.5f);
    panel->showStepPage (0);
    EXPECT_EQ (grid().findNoteAt ({ 905.0f, 180.0f }), 14);
    setStep (14, "Enabled", 0.0f);
    EXPECT_EQ (grid().findNoteAt ({ 905.0f, 180.0f }), 15);
}

//==============================================================================
// What the grid paints, probed at a cell's middle (clear of any block) or in a block.
TEST_F (SequencerGridEdits, PaintingTable)
{
    const auto& palette = getSynthPalette();
    const auto& greys = getGreyPalette();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto onBeat = juce::Colour (0xff2e333b), offBeat = juce::Colour (0xff262a30);

    enum Probe
    {
        emptyCell,  // row 2 of the column: no block there
        block       // inside the block of the column's note
    };

    // The painting state of one row; enabled, velocity and sequenceLength are floats so that they
    // can hold values no parameter range would let through.
    struct Case
    {
        const char* name;
        int column;
        float enabled, velocity;
        int octave;
        bool active;
        float sequenceLength;
        int page, playing;
        bool lengthDragged;
        Probe probe;
        juce::Colour expected;
    };

    // Pairs of rows pin the priorities. The playing column wins over the shading beyond the
    // length, and a note wins over both. Playing step 37 is out of range, but 37 - 32 = 5, so a
    // wrapped index would wrongly light column 5. While a length is dragged the block has one
    // fixed colour: velocities 20 and 120 both get the second shade of their palette.
    const Case cases[] {
        { "cell on a beat", 4, 0, 100, 0, true, 16, 0, -1, false, emptyCell, onBeat },
        { "cell off the beat", 5, 0, 100, 0, true, 16, 0, -1, false, emptyCell, offBeat },
        { "cell on a beat, off", 4, 0, 100, 0, false, 16, 0, -1, false, emptyCell, greys[2] },
        { "cell off the beat, off", 5, 0, 100, 0, false, 16, 0, -1, false, emptyCell, greys[3] },
        { "beyond the length", 5, 0, 100, 0, true, 4, 0, -1, false, emptyCell, palette.shadow },
        { "the length truncated", 4, 0, 100, 0, true, 4.9f, 0, -1, false, emptyCell, palette.shadow },
        { "a length below 1 counts as 1", 1, 0, 100, 0, true, -3, 0, -1, false, emptyCell, palette.shadow },
        { "a length of not a number counts as 32", 15, 0, 100, 0, true, nan, 0, -1, false, emptyCell, offBeat },
        { "page 2 beyond the length", 3, 0, 100, 0, true, 16, 1, -1, false, emptyCell, palette.shadow },
        { "playing", 5, 0, 100, 0, true, 16, 0, 5, false, emptyCell, palette.outline },
        { "playing beyond the length", 5, 0, 100, 0, true, 4, 0, 5, false, emptyCell, palette.outline },
        { "playing on page 2", 5, 0, 100, 0, true, 32, 1, 21, false, emptyCell, palette.outline },
        { "playing step of the other page", 5, 0, 100, 0, true, 32, 1, 5, false, emptyCell, offBeat },
        { "playing step out of range", 5, 0, 100, 0, true, 32, 0, 37, false, emptyCell, offBeat },
        { "velocity 96 is loud", 5, 1, 96, 0, true, 16, 0, -1, false, block, accents.knobLight },
        { "velocity 95", 5, 1, 95, 0, true, 16, 0, -1, false, block, accents.knobBase },
        { "velocity 63", 5, 1, 63, 0, true, 16, 0, -1, false, block, accents.knobDim },
        { "velocity 31", 5, 1, 31, 0, true, 16, 0, -1, false, block, accents.knobDark },
        { "velocity 96, off", 5, 1, 96, 0, false, 16, 0, -1, false, block, greys[0] },
        { "velocity 31, off", 5, 1, 31, 0, false, 16, 0, -1, false, block, greys[3] },
        { "velocity not a number is the softest", 5, 1, nan, 0, true, 16, 0, -1, false, block, accents.knobDark },
        { "a note beyond the length is drawn", 5, 1, 96, 0, true, 4, 0, -1, false, block, accents.knobLight },
        { "a note over the playing column", 5, 1, 96, 0, true, 16, 0, 5, false, block, accents.knobLight },
        { "length being dragged", 5, 1, 20, 0, true, 16, 0, -1, true, block, accents.knobBase },
        { "length being dragged, off", 5, 1, 120, 0, false, 16, 0, -1, true, block, greys[1] },
        { "enabled not a number draws no note", 5, nan, 96, 0, true, 16, 0, -1, false, block, offBeat },
        { "enabled below half draws no note", 5, 0.4f, 96, 0, true, 16, 0, -1, false, block, offBeat },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearSteps();
        const auto step = c.page * 16 + c.column;
        // Offset 4 puts the block in row 7, well away from row 2, where the empty cells are
        // probed.
        setNote (step, 4, c.octave, 100, 1.0f);
        // The raw stores skip the rounding and clamping of the parameters, so 0.4 for a switch, -3
        // for the length or not-a-number reach the painting code unchanged.
        processor->findRawParameterValue (stepId (step, "Enabled"))->store (c.enabled);
        processor->findRawParameterValue (stepId (step, "Velocity"))->store (c.velocity);
        processor->findRawParameterValue ("seqLength")->store (c.sequenceLength);
        panel->showStepPage (c.page);
        panel->setActive (c.active);
        // Playing step and drag state are set by hand, so the colours can be probed without a
        // running transport or a mouse; drag mode 2 is a length drag.
        grid().playingStep = c.playing;
        grid().dragStep = c.lengthDragged ? step : -1;
        grid().dragMode = c.lengthDragged ? 2 : 0;

        const auto image = test::paintComponentImage (grid());
        const auto x = (int) (((float) c.column + 0.5f) * grid().stepWidth);
        // In column 5 of 60 px cells x is 5.5 * 60 = 330; the block is probed at y = 120 and the
        // empty cell at y = 40.
        const auto at = c.probe == block ? juce::Point<int> (x, 7 * 16 + 8) : juce::Point<int> (x, 2 * 16 + 8);
        EXPECT_TRUE (test::pixelNear (image, at.x, at.y, c.expected));
        // No gesture was begun for this made-up drag, so it must not remain: a grid destroyed in
        // the middle of a drag ends that drag's gesture.
        grid().dragStep = -1;
        grid().dragMode = 0;
    }
}

// The octave label: bright text in the block's top left only when the octave is not 0.
TEST_F (SequencerGridEdits, OctaveLabelOnlyWhenShifted)
{
    // Counts the pixels brighter than 0.6 within the block of a note with the given octave. The
    // steps are reset on each call, so the order of the calls does not matter.
    const auto brightPixels = [this] (int octave)
    {
        clearSteps();
        setNote (5, 4, octave, 20, 1.0f);  // the darkest block: the text stands out
        const auto image = test::paintComponentImage (grid());
        const auto block = grid().getNoteBlock (5).toNearestInt();
        int count = 0;
        for (int y = block.getY(); y < block.getBottom(); ++y)
            for (int x = block.getX(); x < block.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return count;
    };

    const auto plusOne = brightPixels (1), minusTwo = brightPixels (-2);
    EXPECT_EQ (brightPixels (0), 0);
    EXPECT_GT (plusOne, 8);
    EXPECT_GT (minusTwo, 8);
}

//==============================================================================
TEST_F (SequencerGridEdits, ParameterChangesRepaintOnceAsynchronously)
{
    auto& counter = test::RepaintCounter::attachTo (grid());
    // Flushes the repaints caused by building the panel, so the count starts from a settled grid.
    test::deliverPendingMessages();
    counter.count = 0;

    setStep (7, "Octave", 1.0f);
    EXPECT_EQ (counter.count, 0) << "not inside the parameter callback";
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 1);

    // Many parameters change in one call on the message thread, and they have to collapse into a
    // single pending update.
    applySequencerPattern (*processor, sequencerPatternPresets[10]);
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 2) << "162 changes, one repaint";

    setPlain ("seqRateDivisionIndex", 3.0f);
    setPlain ("arpStep3Velocity", 70.0f);
    setPlain ("standaloneTempoBpm", 90.0f);
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 2) << "parameters the grid does not show";

    setPlain ("seqLength", 5.0f);
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 3);

    // From another thread a burst repaints once, on the editor's poll.
    std::vector<juce::RangedAudioParameter*> steps;
    // The parameters are looked up before the thread starts, which leaves the thread nothing to do
    // but change values.
    for (int s = 0; s < 32; ++s)
        steps.push_back (&parameter (stepId (s, "Enabled")));
    // Parameter listeners run on the thread that sets the value, so here the grid is notified off
    // the message thread. There it may only leave a flag, as posting a message could allocate or
    // block on an audio thread.
    std::thread automation ([&steps]
                            {
                                for (auto* p : steps)
                                    p->setValueNotifyingHost (1.0f);
                            });
    automation.join();
    EXPECT_FALSE (grid().isUpdatePending()) << "nothing posted from the other thread";
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 3) << "nothing before the poll";
    deliverPolledChanges();
    EXPECT_EQ (counter.count, 4);
    deliverPolledChanges();
    test::deliverPendingMessages();
    EXPECT_EQ (counter.count, 4) << "the flag is cleared by the repaint";

    // A change just before the grid goes away leaves nothing behind that could reach it.
    setStep (7, "Velocity", 20.0f);
    // The grid goes while the update for the change above is still pending. It must cancel that
    // update and stop listening, or the next change and the message delivery would reach a
    // destroyed object.
    panel.reset();
    setStep (7, "Velocity", 30.0f);
    test::deliverPendingMessages();
}

// With a learned controller moving a step on the audio thread and the message thread editing
// the grid and loading patterns in between, the blocks allocate nothing (after a warm-up pass).
TEST_F (SequencerGridEdits, AudioThreadChangesAllocateNothing)
{
    auto* mapping = assignMidiLearnSlot (*processor, stepId (3, "Velocity"), {});
    ASSERT_NE (mapping, nullptr);
    // Ties controller 21 to the velocity of step 3, so the MIDI event below moves a parameter the
    // grid listens to from within the audio block.
    mapping->cc.store (21);
    auto& velocity = parameter (stepId (3, "Velocity"));

    // One pass goes through each preset; the allocation guard is on only when guarded is true.
    const auto pass = [&] (bool guarded)
    {
        for (int i = 0; i < numSequencerPatternPresets; ++i)
        {
            juce::MidiBuffer midi;
            // The value rises by 8 with each preset (5, 13, 21 and so on), which keeps it moving
            // from block to block.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 5 + 8 * i), 0);
            const auto before = velocity.getValue();
            // The block runs on its own thread and is joined before the grid is touched, so the
            // two sides take turns and each block meets the edits made since the last one.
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

            applySequencerPattern (*processor, sequencerPatternPresets[(size_t) i]);
            // The first press takes the middle of the cell. The other three go 20 px to its left,
            // into the half a default note covers, for a velocity drag, a length drag and a right
            // click.
            gesture (cellPoint (i % 16, 2));
            gesture (cellPoint (i % 16, 2) - Point (20.0f, 0.0f), { { 0.0f, -12.0f } });
            gesture (cellPoint (i % 16, 2) - Point (20.0f, 0.0f), { { 12.0f, 0.0f } });
            gesture (cellPoint (i % 16, 2) - Point (20.0f, 0.0f), {}, true);
            test::deliverPendingMessages();
        }
    };

    pass (false);
    pass (true);
}

//==============================================================================
// A tree without most of the sequencer: every look-up may fail.
struct PartialProcessor
{
    // Step 0 gets Enabled, Offset and Velocity but no Octave or Length, and step 1 gets only an
    // Offset. Static, because it is called to initialise the host member.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (makeParameterId ("seqStep0Enabled"), "Enabled", true));
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("seqStep0Offset"), "Offset", 0, 11, 2));
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("seqStep0Velocity"), "Velocity", 1, 127, 100));
        layout.add (std::make_unique<juce::AudioParameterInt> (makeParameterId ("seqStep1Offset"), "Offset", 0, 11, 0));
        return layout;
    }

    // The tree returns null for an id it does not know, here and in the raw look-up, and that is
    // the case the grid has to cope with.
    juce::RangedAudioParameter* findParameter (const juce::String& id) const { return host.tree.getParameter (id); }
    std::atomic<float>* findRawParameterValue (const juce::String& id) const { return host.tree.getRawParameterValue (id); }
    juce::AudioProcessorValueTreeState& getParameterTree() { return host.tree; }

    test::ParameterTreeProcessor host { makeLayout() };
};

// The grid has to work with whatever it finds: a missing parameter is neither written nor reported
// as an edit, and reading one falls back to a default. The inner scope destroys the grid before
// the processor it refers to.
TEST (SequencerGridMissingParameters, AreSkipped)
{
    PartialProcessor processor;
    AccentColours accents;
    // Declared outside the inner scope because the grid's callback holds a reference to it.
    int edits = 0;
    {
        SequencerGrid<PartialProcessor> grid (processor, accents);
        grid.setBounds (0, 0, 960, 192);
        grid.onPatternEdited = [&edits] { ++edits; };
        EXPECT_EQ (grid.listenedParameters.size(), 4u) << "no \"seqLength\": only the four found";
        EXPECT_EQ (grid.getSequenceLength(), 32) << "missing counts as 32";

        // Step 0: enabled, offset 2 (row 9), length missing: a 3 px block.
        EXPECT_EQ (grid.getNoteBlock (0), juce::Rectangle<float> (0.0f, 144.0f, 3.0f, 16.0f));
        // Inside the 3 px block of step 0, which covers x from 0 to 3 and y from 144 to 160.
        const Point note (1.0f, 150.0f);

        // Octave and Length are missing: no write, no callback, no gesture to open.
        test::pressMoveRelease (grid, note, {}, true);
        // A drag to the right would change the length. As that parameter is missing, nothing
        // happens, and the release must not count as a click that deletes the note.
        test::pressMoveRelease (grid, note, { { 30.0f, 0.0f } });
        EXPECT_EQ (edits, 0);

        // Velocity exists.
        test::pressMoveRelease (grid, note, { { 0.0f, -10.0f } });
        // 10 px up from the default of 100 give 106, just as with the full set of parameters.
        EXPECT_EQ (edits, 1);
        EXPECT_EQ (grid.getStepValueTruncated (0, "Velocity"), 106);

        // A press on an empty cell of step 1: only its Offset exists.
        test::pressMoveRelease (grid, { 90.0f, 8.0f });
        // The press at x = 90, y = 8 is column 1, row 0, hence offset 11. Creating a note normally
        // reports five writes; here only the Offset counts.
        EXPECT_EQ (edits, 2);
        EXPECT_EQ (grid.getStepValueTruncated (1, "Offset"), 11);

        // A click on the note deletes it.
        test::pressMoveRelease (grid, note);
        EXPECT_EQ (edits, 3);
        EXPECT_EQ (grid.getNoteBlock (0), juce::Rectangle<float>());

        const auto image = test::paintComponentImage (grid);
        // x = 90 is the middle of column 1, an off-beat column whose step has no Enabled parameter
        // and so draws no block.
        EXPECT_TRUE (test::pixelNear (image, 90, 150, juce::Colour (0xff262a30))) << "no shadow: the length reads 32";

        // Leaves a change pending as the grid is destroyed at the end of this scope; the delivery
        // after it must find nothing that still points to the grid.
        processor.findParameter ("seqStep0Velocity")->setValueNotifyingHost (0.25f);
    }
    test::deliverPendingMessages();
}

} // namespace
} // namespace zarvo
