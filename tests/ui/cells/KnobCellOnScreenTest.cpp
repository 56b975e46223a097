/*
 * Checks two things a knob cell shows on screen: the MIDI learn state on its badge, and the knob
 * position and range while its route is modulated. The tests change the processor through
 * parameters, controller messages or a learn reference, then call the cell's refresh by hand and
 * read the badge and knob back. Nothing is expected to change before that refresh call.
 * LiveDisplay adds one prepared cell to the window fixture; its numbers put a route that is not
 * inverted at 20 + 60 * amount.
 */
#include "ui/cells/CellTestSupport.h"
#include "support/DisplayCheck.h"

#include <functional>

namespace zarvo
{
namespace
{
namespace knobCellOnScreenTest
{
using Badge = ThreeStateModButton::Badge;

const juce::String subLevel ("subtractiveSubLevel"), subLevelMode ("subtractiveSubLevelMode");

// Cells in a window on screen: the refreshes of the editor's timer act only on what shows.
struct CellsOnScreen : test::CellFixture
{
    void SetUp() override
    {
        ZARVO_SKIP_WITHOUT_DISPLAY();
        window = std::make_unique<juce::DocumentWindow> ("cells", juce::Colours::black, 0);
        // The window does not own parent, it only refers to it; the true flag sizes the window to
        // its content.
        window->setContentNonOwned (&parent, true);
        window->setVisible (true);
        ASSERT_TRUE (parent.isShowing());
    }

    // GoogleTest also calls this after a skipped or failed SetUp, when window is still null and
    // reset does nothing. Otherwise the window goes while parent, which it refers to, is still
    // alive.
    void TearDown() override { window.reset(); }

    std::unique_ptr<juce::DocumentWindow> window;
};

// The three learn fields of a badge as one value, so a step compares them in a single check. A
// controller of -1 means none has been learned.
struct LearnState
{
    bool learning;
    int controller;
    bool enabled;
    bool operator== (const LearnState& other) const
    {
        return learning == other.learning && controller == other.controller && enabled == other.enabled;
    }
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of
// LearnState; a mismatch then prints named fields instead of raw bytes.
void PrintTo (const LearnState& state, std::ostream* os)
{
    *os << "{ learning " << state.learning << ", controller " << state.controller << ", enabled " << state.enabled << " }";
}

LearnState learnStateOf (const KnobCell& cell)
{
    return { cell.badge->learning, cell.badge->learnedController, cell.badge->controllerEnabled };
}

// The steps run in order on one processor, each starting from the state the one before it left, so
// they cannot be reordered or run singly.
TEST_F (CellsOnScreen, LearnStateFollowsTheTable)
{
    auto cell = makeCell (subLevel, subLevelMode);
    // A second cell on another parameter shows that arming and capturing for the first does not
    // spill over.
    auto other = makeCell ("tuneLock", {});
    const SynthProcessorRef ref (*processor);
    auto& repaints = test::RepaintCounter::attachTo (*cell.badge);

    struct Step
    {
        const char* name;
        std::function<void()> action;
        LearnState shown, otherShown;
        // A running total since the counter was attached, not the repaints of this step; that is
        // why the last two rows both say 3.
        int repaintsAfter;
    };
    // Learning ends when controller 21 arrives: the badge goes from learning with -1 to not
    // learning with 21. Switching the mapping off keeps the 21 and clears only the enabled flag.
    const Step steps[] {
        { "nothing learned", [] {}, { false, -1, true }, { false, -1, true }, 0 },
        { "armed elsewhere", [&] { ref.armMidiLearn (subLevel, subLevelMode); }, { true, -1, true }, { false, -1, true }, 1 },
        { "captured", [&] { sendController (21, 5); }, { false, 21, true }, { false, -1, true }, 2 },
        { "switched off", [&] { ref.setMidiLearnEnabled (subLevel, false); }, { false, 21, false }, { false, -1, true }, 3 },
        { "again, unchanged", [] {}, { false, 21, false }, { false, -1, true }, 3 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.action();
        cell.refreshMidiLearnState (*processor);
        other.refreshMidiLearnState (*processor);
        EXPECT_EQ (learnStateOf (cell), step.shown);
        EXPECT_EQ (learnStateOf (other), step.otherShown);
        EXPECT_EQ (repaints.count, step.repaintsAfter) << "repainted only when something changed";
    }

    // A hidden badge is left as it is.
    cell.badge->setVisible (false);
    // The mapping is enabled again here, so a refresh that ignored visibility would turn the last
    // field back to true.
    ref.setMidiLearnEnabled (subLevel, true);
    cell.refreshMidiLearnState (*processor);
    EXPECT_EQ (learnStateOf (cell), (LearnState { false, 21, false }));
}

TEST_F (CellsOnScreen, DoubleClickShowsLearningUntilTheNextRefreshSaysOtherwise)
{
    auto cell = makeCell (subLevel, subLevelMode);
    doubleClickBadge (cell, badgeCentre (cell, Badge::controller));
    cell.refreshMidiLearnState (*processor);
    EXPECT_EQ (learnStateOf (cell), (LearnState { true, -1, true })) << "\"...\" on the badge";

    // With every row in use the double-click arms nothing, and the refresh takes the "..." back.
    auto full = makeCell ("tuneLock", {});
    // One row less than the table holds, because the double-click on the first cell has already
    // taken one.
    for (int i = 0; i < numMidiLearnMappings - 1; ++i)
        ASSERT_NE (assignMidiLearnSlot (*processor, "other" + juce::String (i), {}), nullptr);
    doubleClickBadge (full, badgeCentre (full, Badge::controller));
    full.refreshMidiLearnState (*processor);
    EXPECT_EQ (learnStateOf (full), (LearnState { false, -1, true }));
    // The failed double-click must leave no mapping behind for this parameter either.
    EXPECT_EQ (processor->findMidiLearnMapping ("tuneLock"), nullptr);
}

TEST_F (CellsOnScreen, CellsMadeOffScreenCatchUpOnTheFirstRefresh)
{
    const SynthProcessorRef ref (*processor);
    ref.armMidiLearn (subLevel, subLevelMode);
    sendController (30, 0);

    // The page has no parent yet, so it is not showing although it has a size; the cell on it
    // keeps the badge's defaults until the page joins the window.
    juce::Component page;
    page.setSize (300, 300);
    auto cell = makeKnobCell (*processor, page, accents, subLevel, subLevelMode, "Sub", false);
    EXPECT_EQ (learnStateOf (cell), (LearnState { false, -1, true })) << "the badge's defaults";

    parent.addAndMakeVisible (page);
    cell.refreshMidiLearnState (*processor);
    EXPECT_EQ (learnStateOf (cell), (LearnState { false, 30, true }));
}

//==============================================================================
// Route on, pressure lit, MIN 20 % and the parameter at 80 % of its range.
struct LiveDisplay : CellsOnScreen
{
    void SetUp() override
    {
        CellsOnScreen::SetUp();
        // A skip or a failed ASSERT in the base returns only from the base SetUp. Without this
        // check the cell would be built with no window showing.
        if (IsSkipped() || HasFatalFailure())
            return;

        cell = std::make_unique<KnobCell> (makeCell (subLevel, subLevelMode));
        setPlain (subLevel, 80.0f);
        setPlain (subLevelMode + "On", 1.0f);
        setPlain (subLevelMode + "At", 1.0f);
        setPlain (subLevelMode + "Min", 20.0f);
        // Set after the parameter writes above, so that the count covers only what the refreshes
        // do.
        cell->knob->onValueChange = [this] { ++knobNotifications; };
    }

    void TearDown() override
    {
        // The cell goes before the window and the fixture's processor and parent, to which its
        // attachments and components are tied.
        cell.reset();
        CellsOnScreen::TearDown();
    }

    // Refreshes once with the given pressure and LFO levels, the other sources at 0, and returns
    // the value the knob then shows.
    double refresh (float pressure, float lfo = 0.0f)
    {
        cell->refreshModulationDisplay (*processor, pressure, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, lfo);
        return cell->knob->getValue();
    }

    std::unique_ptr<KnobCell> cell;
    int knobNotifications = 0;
};

// The range arc stays at 0.2 to 0.8 whatever the amount; only the knob moves within it. An amount
// of 0.5 without inversion gives 20 + 0.5 * 60 = 50.
TEST_F (LiveDisplay, KnobShowsTheRouteBetweenMinAndTheValue)
{
    for (const auto& row : test::liveDisplayRows)
    {
        SCOPED_TRACE (juce::String (row.amount) + (row.inverted ? " inverted" : ""));
        setPlain (subLevelMode + "Invert", row.inverted ? 1.0f : 0.0f);
        EXPECT_NEAR (refresh (row.amount), row.shown, 1.0e-3);
        EXPECT_FLOAT_EQ (cell->badge->minimumFraction, 0.2f);
        EXPECT_FLOAT_EQ (cell->badge->maximumFraction, 0.8f);
    }

    // The refresh has to move the knob silently; a notification could reach the attachment and
    // write the displayed value into the parameter.
    EXPECT_EQ (knobNotifications, 0);
    EXPECT_FLOAT_EQ (plain (subLevel), 80.0f) << "the parameter never moves";
}

TEST_F (LiveDisplay, AmountComesFromLitSourcesAndALearnedController)
{
    // The largest level among lit sources; unlit ones do not count.
    setPlain (subLevelMode + "Lfo", 1.0f);
    // The larger of 0.25 and 0.5 counts: 20 + 0.5 * 60 = 50. With the LFO unlit below, its 1.0 is
    // ignored and 0.25 gives 35.
    EXPECT_NEAR (refresh (0.25f, 0.5f), 50.0, 1.0e-3);
    setPlain (subLevelMode + "Lfo", 0.0f);
    EXPECT_NEAR (refresh (0.25f, 1.0f), 35.0, 1.0e-3);

    // No source lit: unmodulated, unless a learned controller holds the route at a level.
    setPlain (subLevelMode + "At", 0.0f);
    EXPECT_NEAR (refresh (0.25f), 80.0, 1.0e-3);

    const SynthProcessorRef ref (*processor);
    ref.armMidiLearn (subLevel, subLevelMode);
    sendController (64, 0);  // the pedal, up: a fixed level of 0
    // A reference to the live atomic, so the stores below act as new controller levels without
    // sending messages.
    auto& level = *processor->findMidiLearnTargetValue (subLevel, subLevelMode);
    EXPECT_EQ (level.load(), 0.0f);
    EXPECT_NEAR (refresh (0.0f), 20.0, 1.0e-3);
    level.store (0.5f);
    EXPECT_NEAR (refresh (0.0f), 50.0, 1.0e-3);
    // It only raises the amount of lit sources.
    setPlain (subLevelMode + "At", 1.0f);
    // The larger of level and source wins: 0.75 beats 0.5 and gives 65, while 0.25 loses to 0.5
    // and gives 50.
    EXPECT_NEAR (refresh (0.75f), 65.0, 1.0e-3);
    EXPECT_NEAR (refresh (0.25f), 50.0, 1.0e-3);
    // A negative level means that the controller holds nothing, so pressure alone decides: 20 +
    // 0.25 * 60 = 35.
    level.store (-1.0f);
    EXPECT_NEAR (refresh (0.25f), 35.0, 1.0e-3);
}

// The row's switch is turned back on at the end, and the 50 expected at the start of the next row
// proves that it took effect.
TEST_F (LiveDisplay, UnmodulatedWhileTheRouteIsOffOrDisabled)
{
    struct Row
    {
        const char* name;
        std::function<void (bool)> apply;
    };
    const Row rows[] {
        { "route off", [this] (bool on) { setPlain (subLevelMode + "On", on ? 1.0f : 0.0f); } },
        { "parent disabled", [this] (bool on) { parent.setEnabled (on); } },
        { "badge disabled", [this] (bool on) { cell->badge->setEnabled (on); } },
        { "knob disabled", [this] (bool on) { cell->knob->setEnabled (on); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_NEAR (refresh (0.5f), 50.0, 1.0e-3);
        row.apply (false);
        EXPECT_NEAR (refresh (0.5f), 80.0, 1.0e-3);
        row.apply (true);
    }
}

TEST_F (LiveDisplay, RefreshStaysAwayFromTheUsersHand)
{
    EXPECT_NEAR (refresh (0.5f), 50.0, 1.0e-3);

    // Learning, or no parameter id: nothing at all.
    cell->badge->learning = true;
    // An amount of 1.0 would move the knob to 80, so staying at 50 shows that the refresh did
    // nothing.
    EXPECT_NEAR (refresh (1.0f), 50.0, 1.0e-3);
    cell->badge->learning = false;
    cell->parameterId.clear();
    EXPECT_NEAR (refresh (1.0f), 50.0, 1.0e-3);
    cell->parameterId = subLevel;

    // While MIN is edited the knob is left alone, but the range still follows.
    auto& badge = *cell->badge;
    badge.minLabel.mouseDown (test::makeMouseEvent (badge.minLabel, { 2.0f, 2.0f }));
    ASSERT_TRUE (badge.isMinimumEditing());
    // Read after the press, so the check holds whatever value the knob has once editing starts.
    const auto knobWhileEditing = cell->knob->getValue();
    EXPECT_EQ (refresh (1.0f), knobWhileEditing);
    EXPECT_FLOAT_EQ (badge.maximumFraction, 0.8f);
    setPlain (subLevelMode + "On", 0.0f);  // ends the editing
    // The route must be on again before the drag; otherwise an unmoved knob could be explained by
    // the route being off.
    setPlain (subLevelMode + "On", 1.0f);
    ASSERT_FALSE (badge.isMinimumEditing());

    // During a drag of the knob through the badge, the drag owns the knob.
    const auto centre = badge.getKnobArea().getCentre();
    const test::MouseEventOptions down {};
    badge.mouseDown (test::makeMouseEvent (badge, centre, down));
    // Dragging 30 pixels up puts the badge into its dragging state; the value reached is then
    // compared exactly, since a refresh must not touch it.
    badge.mouseDrag (test::makeMouseEvent (badge, centre.translated (0.0f, -30.0f),
                                           { juce::ModifierKeys::leftButtonModifier, 1, centre, true }));
    ASSERT_TRUE (badge.isDragging());
    const auto dragged = cell->knob->getValue();
    EXPECT_EQ (refresh (0.5f), dragged);
    badge.mouseUp (test::makeMouseEvent (badge, centre.translated (0.0f, -30.0f),
                                         { juce::ModifierKeys::leftButtonModifier, 1, centre, true }));
    EXPECT_FALSE (badge.isDragging());
}

} // namespace knobCellOnScreenTest
} // namespace
} // namespace zarvo
