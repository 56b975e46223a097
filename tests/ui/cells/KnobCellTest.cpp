/*
 * Checks how knob cells are built, bound to parameters, laid out and coloured, without a window.
 * Tests make cells on the fixture's parent, then work in both directions: setting a parameter and
 * reading the badge, knob or caption, or clicking the badge and reading the parameter. A gesture
 * log records the begin, value and end of writes to the parameters it watches, so order and
 * missing writes can be checked too. The plain function for the modulated knob value is tested on
 * its own at the end, next to a snapshot of several cells side by side.
 */
#include "ui/cells/CellTestSupport.h"

#include "ui/widgets/RangeArcKnob.h"

namespace zarvo
{
namespace
{
using Badge = ThreeStateModButton::Badge;
using test::CellFixture;

const juce::String subLevel ("subtractiveSubLevel"), subLevelMode ("subtractiveSubLevelMode");
const juce::String letter ("effectSlot1A"), letterMode ("effectSlot1AMode");
// A parameter used here without a route id, for cells that have no modulation parameters behind
// them.
const juce::String routeless ("tuneLock");

struct KnobCells : CellFixture
{
    // True only if all seven sources match expected. Passing false therefore asks that none is
    // available, which is stronger than negating a call with true.
    bool sourcesAvailable (const ThreeStateModButton& badge, bool expected) const
    {
        for (const auto available : { badge.pressureAvailable, badge.slideAvailable, badge.wheelAvailable,
                                      badge.expressionAvailable, badge.velocityAvailable, badge.swellAvailable,
                                      badge.lfoAvailable })
            if (available != expected)
                return false;
        return true;
    }

    // The thumb colour serves as the sign of which colour scheme the knob is in: base, accent or
    // grey.
    juce::Colour thumb (const KnobCell& cell) const { return cell.knob->findColour (juce::Slider::thumbColourId); }
};

//==============================================================================
TEST_F (KnobCells, AsMade)
{
    // routed tells whether a route id was given, and the attachments, sources and MIN parameter
    // are expected to follow it. modulationOn is separate, since an always-on cell counts as on
    // even without a route.
    struct Row
    {
        const char* name;
        juce::String id, routeId;
        bool alwaysOn, routed, modulationOn;
        juce::Colour knobThumb;
    };
    const Row rows[] {
        // The "On" flag of this route starts on.
        { "switchable", subLevel, subLevelMode, false, true, true, accents.knobBase },
        { "always on", letter, letterMode, true, true, true, accents.knobBase },
        // No "On" flag: a switchable cell stays off in the colours its knob was styled with.
        { "route-less", routeless, {}, false, false, false, accents.accent },
        { "route-less, always on", routeless, {}, true, false, true, accents.knobBase },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto cell = makeCell (row.id, row.routeId, row.alwaysOn, "Sub Level");
        const auto& badge = *cell.badge;

        EXPECT_EQ (cell.caption->getText(), "SUB LEVEL");
        EXPECT_EQ (cell.knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (cell.knob->getComponentID(), row.id);
        EXPECT_NE (cell.valueAttachment, nullptr);
        EXPECT_NE (dynamic_cast<RangeArcKnob*> (cell.knob.get()), nullptr);
        // The casts give the list one element type; caption, knob and badge are of different
        // classes, so a braced list of them could not be deduced.
        for (const juce::Component* component : { (juce::Component*) cell.caption.get(), (juce::Component*) cell.knob.get(),
                                                  (juce::Component*) cell.badge.get() })
        {
            EXPECT_EQ (component->getParentComponent(), &parent);
            EXPECT_TRUE (component->isVisible());
        }

        EXPECT_EQ (badge.getKnob(), cell.knob.get());
        // Only a switchable cell lets a click on the knob toggle it; an always-on cell has nothing
        // to switch.
        EXPECT_EQ (badge.knobClickTogglesOn, ! row.alwaysOn);
        EXPECT_EQ (badge.getAccentColour(), accents.accent);
        EXPECT_TRUE (sourcesAvailable (badge, row.routed));
        EXPECT_EQ (badge.hasMinimumParameter(), row.routed);
        EXPECT_TRUE (badge.controllerBadgeShown);
        EXPECT_EQ (badge.modulationOn, row.modulationOn);
        EXPECT_EQ (thumb (cell), row.knobThumb);
        EXPECT_EQ (cell.onAttachment != nullptr, row.routed);
        EXPECT_EQ (cell.minimumAttachment != nullptr, row.routed);
        // The pan-spread attachments belong to the panSpread cell, tested further down.
        EXPECT_EQ (cell.panPitchModeAttachment, nullptr);
        EXPECT_FALSE (badge.onKnobClicked);
    }
}

// The two cells differ only in alwaysOn and in their route. The always-on cell must keep its state
// and colours when its flag goes to 0, while the switchable one turns grey and back.
TEST_F (KnobCells, RouteOnFlagSwitchesTheRouteAndTheColours)
{
    auto switchable = makeCell (subLevel, subLevelMode);
    auto alwaysOn = makeCell (letter, letterMode, true);
    const auto grey = getGreyPalette()[1];

    struct Row
    {
        KnobCell* cell;
        const char* flagId;
        float flag;
        bool modulationOn;
        juce::Colour knobThumb;
    };
    // The rows run in order on the same two cells: the first switches the route off, so the second
    // really tests the way back on.
    const Row rows[] {
        { &switchable, "subtractiveSubLevelModeOn", 0.0f, false, grey },
        { &switchable, "subtractiveSubLevelModeOn", 1.0f, true, accents.knobBase },
        { &alwaysOn, "effectSlot1AModeOn", 0.0f, true, accents.knobBase },
        { &alwaysOn, "effectSlot1AModeOn", 1.0f, true, accents.knobBase },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.flagId) + " " + juce::String (row.flag));
        setPlain (row.flagId, row.flag);
        EXPECT_EQ (row.cell->badge->modulationOn, row.modulationOn);
        EXPECT_EQ (thumb (*row.cell), row.knobThumb);
        // The caption takes the same colour as the thumb, so both are checked against one expected
        // value.
        EXPECT_EQ (row.cell->caption->findColour (juce::Label::textColourId), row.knobThumb);
    }
}

// Each route flag lights its badge, and each badge gesture writes its flag.
TEST_F (KnobCells, RouteFlagsAndBadgeBothWays)
{
    auto cell = makeCell (subLevel, subLevelMode);
    auto& badge = *cell.badge;

    // lit is a pointer to a member of the badge, which lets one loop read a different flag for
    // each source.
    struct Row
    {
        const char* suffix;
        Badge which;
        bool ThreeStateModButton::*lit;
    };
    const Row rows[] {
        { "At", Badge::pressure, &ThreeStateModButton::pressureOn },
        { "Slide", Badge::slide, &ThreeStateModButton::slideOn },
        { "Wheel", Badge::wheel, &ThreeStateModButton::wheelOn },
        { "Expression", Badge::expression, &ThreeStateModButton::expressionOn },
        { "Velocity", Badge::velocity, &ThreeStateModButton::velocityOn },
        { "Swell", Badge::swell, &ThreeStateModButton::swellOn },
        { "Lfo", Badge::lfo, &ThreeStateModButton::lfoOn },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.suffix);
        // A route's parameter ids are the route id plus a suffix, for example
        // subtractiveSubLevelMode + At.
        const auto flagId = subLevelMode + row.suffix;

        setPlain (flagId, 1.0f);
        EXPECT_TRUE (badge.*row.lit);
        setPlain (flagId, 0.0f);
        EXPECT_FALSE (badge.*row.lit);

        // Created after the two writes above, so it holds only the click. The flag is at 0 by
        // then, so the click turns it to 1 and leaves the source lit for the invert check below.
        test::GestureLog log ({ &parameter (flagId) });
        clickBadge (cell, badgeCentre (cell, row.which));
        EXPECT_EQ (log.entries, (juce::StringArray { "begin " + flagId, flagId + "=1.00", "end " + flagId }));
        EXPECT_EQ (plain (flagId), 1.0f);
    }

    // Invert both ways (the INV badge shows once a source is lit).
    setPlain (subLevelMode + "Invert", 1.0f);
    EXPECT_TRUE (badge.getInvert());
    {
        // The inner block limits the log to this one click; the parameter was set to 1 before it,
        // so the click writes 0.
        test::GestureLog log ({ &parameter (subLevelMode + "Invert") });
        clickBadge (cell, badgeCentre (cell, Badge::invert));
        EXPECT_EQ (log.entries, juce::StringArray ({ "begin subtractiveSubLevelModeInvert",
                                                     "subtractiveSubLevelModeInvert=0.00",
                                                     "end subtractiveSubLevelModeInvert" }));
    }

    // MIN: the route's percent is the badge's fraction.
    setPlain (subLevelMode + "Min", 25.0f);
    EXPECT_FLOAT_EQ (badge.minimumFraction, 0.25f);
    {
        test::GestureLog log ({ &parameter (subLevelMode + "Min") });
        // Calls the badge's callback directly with a fraction; the cell has to scale it to
        // percent, so 0.4 is written as 40.00.
        badge.onMinimumChanged (0.4f);
        EXPECT_EQ (log.entries, juce::StringArray ({ "begin subtractiveSubLevelModeMin", "subtractiveSubLevelModeMin=40.00",
                                                     "end subtractiveSubLevelModeMin" }));
    }

    // A click on the knob face switches the route off through its "On" flag.
    clickBadge (cell, knobFaceCentre (cell));
    // Three results of one click: the flag is written, the badge follows it, and the knob turns
    // grey.
    EXPECT_EQ (plain (subLevelMode + "On"), 0.0f);
    EXPECT_FALSE (badge.modulationOn);
    EXPECT_EQ (thumb (cell), getGreyPalette()[1]);
}

// The badge reports all eight flags at once; they are written in route order, each as a
// gesture of its own, and unchanged ones not at all.
TEST_F (KnobCells, ModeFlagsAreWrittenInRouteOrder)
{
    auto cell = makeCell (subLevel, subLevelMode);
    // Set before the log exists, so Wheel is already 1 when the badge reports it and must leave no
    // entry.
    setPlain (subLevelMode + "Wheel", 1.0f);

    const char* suffixes[] { "On", "At", "Slide", "Wheel", "Expression", "Velocity", "Swell", "Lfo" };
    std::vector<juce::RangedAudioParameter*> flags;
    for (const auto* suffix : suffixes)
        flags.push_back (&parameter (subLevelMode + suffix));
    // Watches all eight flags, including the two that should stay silent, so that an unneeded
    // write to On or Wheel would show up as an extra entry.
    test::GestureLog log ({ flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], flags[6], flags[7] });

    // On stays 1 and Wheel stays 1; every other flag changes.
    cell.badge->onModeFlagsChanged (true, true, true, true, true, true, true, true);

    // Six flags change, each with a begin, a value and an end, which makes 18 entries. Comparing
    // whole lists checks the order as well as the number of writes.
    juce::StringArray expected;
    for (const auto* suffix : { "At", "Slide", "Expression", "Velocity", "Swell", "Lfo" })
    {
        const auto id = subLevelMode + suffix;
        expected.addArray (juce::StringArray { "begin " + id, id + "=1.00", "end " + id });
    }
    EXPECT_EQ (log.entries, expected);
}

// A cell without a route writes nothing, whatever its badge reports.
TEST_F (KnobCells, RouteLessCellWritesNothing)
{
    auto cell = makeCell (subLevel, {});
    // With no route id, none of the seven sources is offered.
    EXPECT_TRUE (sourcesAvailable (*cell.badge, false));

    // The ids watched are those of the route that belongs to this parameter. The cell was not
    // given that route, so it must not work out the ids by itself.
    test::GestureLog log ({ &parameter (subLevelMode + "On"), &parameter (subLevelMode + "At"),
                            &parameter (subLevelMode + "Min"), &parameter (subLevelMode + "Invert") });
    // The callbacks are called directly, as if the badge had reported changes, because the cell
    // offers no sources to click.
    cell.badge->onModeFlagsChanged (false, true, false, false, false, false, false, false);
    cell.badge->onMinimumChanged (0.5f);
    cell.badge->onInvertChanged (true);
    clickBadge (cell, knobFaceCentre (cell));
    EXPECT_TRUE (log.entries.isEmpty()) << log.entries.joinIntoString (", ");
}

// While the user edits MIN, a change arriving from the parameter must not overwrite the fraction
// on the badge. It is dropped, not kept for later: only a further change after the editing updates
// the badge.
TEST_F (KnobCells, MinimumEchoIsIgnoredWhileTheBadgeEditsMin)
{
    auto cell = makeCell (subLevel, subLevelMode);
    auto& badge = *cell.badge;
    setPlain (subLevelMode + "At", 1.0f);
    setPlain (subLevelMode + "Min", 20.0f);

    // A press on the MIN value label starts editing MIN.
    badge.minLabel.mouseDown (test::makeMouseEvent (badge.minLabel, { 2.0f, 2.0f }));
    ASSERT_TRUE (badge.isMinimumEditing());

    setPlain (subLevelMode + "Min", 60.0f);
    // The parameter is now at 60, but the badge still holds the 20 from before the press.
    EXPECT_FLOAT_EQ (badge.minimumFraction, 0.2f);

    // Switching the route off ends the editing; the next change lands.
    setPlain (subLevelMode + "On", 0.0f);
    EXPECT_FALSE (badge.isMinimumEditing());
    setPlain (subLevelMode + "Min", 70.0f);
    EXPECT_FLOAT_EQ (badge.minimumFraction, 0.7f);
}

//==============================================================================
TEST_F (KnobCells, PanSpreadCaptionFollowsItsModes)
{
    auto cell = makeCell ("panSpread", "panSpreadMode");
    // Both mode attachments must exist, or the parameter changes below would never reach the
    // caption.
    ASSERT_NE (cell.panPitchModeAttachment, nullptr);
    ASSERT_NE (cell.panKeyboardModeAttachment, nullptr);

    struct Row
    {
        float pitch, keyboard;
        const char* caption;
    };
    // The keyboard mode takes precedence: at 1 or 2 the caption is L2R or R2L whatever the pitch
    // mode is. Only at 0 does pitch choose between ALT and KEY.
    const Row rows[] { { 0, 0, "ALT" }, { 1, 0, "KEY" }, { 0, 1, "L2R" }, { 1, 1, "L2R" }, { 0, 2, "R2L" }, { 1, 2, "R2L" } };
    for (const auto& row : rows)
    {
        setPlain ("panSpreadPitchMode", row.pitch);
        setPlain ("panSpreadKeyboardMode", row.keyboard);
        EXPECT_EQ (cell.badge->getCaption(), row.caption) << row.pitch << " " << row.keyboard;
    }

    // Other cells have no pan-spread caption.
    EXPECT_TRUE (makeCell (subLevel, subLevelMode).badge->getCaption().isEmpty());
}

// Clicks walk through five states: on with ALT, KEY, L2R, R2L, then off with the modes back at 0.
// A click may change several parameters at once, as from KEY to L2R, where pitch returns to 0 and
// keyboard goes to 1.
TEST_F (KnobCells, PanSpreadClicksCycleThroughItsModes)
{
    auto cell = makeCell ("panSpread", "panSpreadMode");
    ASSERT_FALSE (cell.badge->modulationOn);  // the route starts off

    struct Step
    {
        const char* caption;
        bool on;
        float pitch, keyboard;
    };
    const Step steps[] {
        { "ALT", true, 0, 0 }, { "KEY", true, 1, 0 }, { "L2R", true, 0, 1 }, { "R2L", true, 0, 2 }, { "ALT", false, 0, 0 },
    };

    auto& onFlag = parameter ("panSpreadModeOn");
    auto& pitch = parameter ("panSpreadPitchMode");
    auto& keyboard = parameter ("panSpreadKeyboardMode");
    // The second pass starts from the state the fifth click left, so it proves that the cycle
    // closes and that off leads to ALT again.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (pass) + " " + step.caption + (step.on ? " on" : " off"));
            // A new log for each click, so that its entries are the writes of that click alone.
            test::GestureLog log ({ &onFlag, &pitch, &keyboard });
            // The knob face and the range handle are one spot on a rotary knob.
            clickBadge (cell, knobFaceCentre (cell));

            EXPECT_EQ (cell.badge->getCaption(), step.caption);
            EXPECT_EQ (cell.badge->modulationOn, step.on);
            EXPECT_EQ (plain ("panSpreadModeOn"), step.on ? 1.0f : 0.0f);
            EXPECT_EQ (plain ("panSpreadPitchMode"), step.pitch);
            EXPECT_EQ (plain ("panSpreadKeyboardMode"), step.keyboard);
            EXPECT_EQ (cell.knob->findColour (juce::Slider::thumbColourId),
                       step.on ? accents.knobBase : getGreyPalette()[1]);

            // Every write that changed a value is a gesture of its own.
            for (int i = 0; i < log.entries.size(); i += 3)
            {
                // The id is taken from the begin entry, so the check accepts any order of the
                // three parameters but not a gesture nested in another.
                const auto id = log.entries[i].fromFirstOccurrenceOf ("begin ", false, false);
                ASSERT_TRUE (log.entries[i].startsWith ("begin "));
                EXPECT_TRUE (log.entries[i + 1].startsWith (id + "="));
                EXPECT_EQ (log.entries[i + 2], "end " + id);
            }
        }
    }
}

//==============================================================================
TEST_F (KnobCells, CaptionAndKnobBinding)
{
    ParameterKnob bound;
    // With nullptr for the slider the function supplies one itself; the unbound case below passes
    // its own.
    bindCaptionAndKnob (bound, *processor, parent, "volumeDb", "Main", nullptr);
    EXPECT_EQ (bound.caption->getText(), "MAIN");
    EXPECT_EQ (bound.knob->getComponentID(), "volumeDb");
    ASSERT_NE (bound.valueAttachment, nullptr);
    // The text drops needless decimals: 2.0 reads 2, while -3.5 keeps its fraction.
    EXPECT_EQ (bound.knob->getTextFromValue (2.0), "2");
    EXPECT_EQ (bound.knob->getTextFromValue (-3.5), "-3.5");
    // The synchronous notification makes the attachment write before the next line reads the
    // parameter.
    bound.knob->setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("volumeDb"), -6.0f);

    // A missing parameter: the knob is there, unattached, and still turns.
    ParameterKnob unbound;
    bindCaptionAndKnob (unbound, *processor, parent, "noSuchParameter", "None", std::make_unique<juce::Slider>());
    EXPECT_EQ (unbound.valueAttachment, nullptr);
    EXPECT_TRUE (unbound.knob->isVisible());
    // No attachment has set a range on this slider, so the test gives it one before turning it.
    unbound.knob->setRange (0.0, 10.0);
    unbound.knob->setValue (4.0);
    EXPECT_EQ (unbound.knob->getValue(), 4.0);

    // Binding again replaces caption and knob; the old ones leave the parent.
    const auto children = parent.getNumChildComponents();
    // An unchanged child count means that two components were added and the two old ones removed.
    bindCaptionAndKnob (bound, *processor, parent, "instrumentLevelDb", "Inst", nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), children);
    EXPECT_EQ (bound.knob->getComponentID(), "instrumentLevelDb");
    bound.knob->setValue (-1.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("instrumentLevelDb"), -1.5f);
    // The first parameter keeps its -6, so the replaced knob's attachment no longer passes values
    // on.
    EXPECT_FLOAT_EQ (plain ("volumeDb"), -6.0f);
}

TEST_F (KnobCells, ParameterKnobHasAnEditableBoxAndAnAccentCaption)
{
    const auto knob = makeParameterKnob (*processor, parent, accents, "tuneLock", "Tune Lock");
    EXPECT_EQ (knob.caption->getText(), "TUNE LOCK");
    EXPECT_EQ (knob.caption->findColour (juce::Label::textColourId), accents.accent);
    EXPECT_EQ (knob.knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.knob->getTextBoxWidth(), 60);
    EXPECT_EQ (knob.knob->getTextBoxHeight(), 16);
    EXPECT_TRUE (knob.knob->isTextBoxEditable());
    ASSERT_NE (knob.valueAttachment, nullptr);
    // The attachment has already moved the knob to the parameter's current value; no write was
    // needed first.
    EXPECT_FLOAT_EQ ((float) knob.knob->getValue(), plain ("tuneLock"));
    // A child index of 0 or more means that the knob was added to parent; a component that is not
    // a child gives -1.
    EXPECT_GE (parent.getIndexOfChildComponent (knob.knob.get()), 0);
}

//==============================================================================
TEST_F (KnobCells, Geometry)
{
    // From x, y, width and shrink: the caption lies at y + 2 and is 16 high, and the knob at y +
    // 18 is 77 - shrink high. The card starts at x - 4, y - 10, is width + 8 wide and 115 high.
    // The first row gives a knob height of 77 - 16 = 61 and a card 108 wide.
    struct Row
    {
        int x, y, width, shrink;
        juce::Rectangle<int> caption, knob, card;
    };
    // The last row has a negative width: the caption and knob get 0, and the card gets 0 rather
    // than -20 + 8 = -12.
    const Row rows[] {
        { 10, 20, 100, 16, { 10, 22, 100, 16 }, { 10, 38, 100, 61 }, { 6, 10, 108, 115 } },
        { 0, 0, 60, 0, { 0, 2, 60, 16 }, { 0, 18, 60, 77 }, { -4, -10, 68, 115 } },
        { 5, 5, -20, 16, { 5, 7, 0, 16 }, { 5, 23, 0, 61 }, { 1, -5, 0, 115 } },
    };

    ParameterKnob knob = makeParameterKnob (*processor, parent, accents, "tuneLock", "Tune Lock");
    for (const auto& row : rows)
    {
        // The list starts with one card, so the check shows that setBounds appends to it instead
        // of replacing what is there.
        CardList list { { 1, 2, 3, 4 } };
        knob.setBounds (row.x, row.y, row.width, row.shrink, list);
        EXPECT_EQ (knob.caption->getBounds(), row.caption);
        EXPECT_EQ (knob.knob->getBounds(), row.knob);
        EXPECT_EQ (knob.cardBounds, row.card);
        EXPECT_EQ (list, (CardList { { 1, 2, 3, 4 }, row.card }));
    }

    auto cell = makeCell (subLevel, subLevelMode);
    CardList list;
    // The compact form matches a width of 106 and a shrink of 16: at 40, 50 the knob is 61 high
    // and the card 114 wide.
    cell.setBoundsCompact (40, 50, list);
    EXPECT_EQ (cell.caption->getBounds(), juce::Rectangle<int> (40, 52, 106, 16));
    EXPECT_EQ (cell.knob->getBounds(), juce::Rectangle<int> (40, 68, 106, 61));
    EXPECT_EQ (cell.cardBounds, juce::Rectangle<int> (36, 40, 114, 115));
    // The badge covers the whole card, so it lies over both the caption and the knob.
    EXPECT_EQ (cell.badge->getBounds(), cell.cardBounds);
    EXPECT_EQ (list, CardList { cell.cardBounds });

    std::vector<juce::Component*> components { &parent };
    cell.appendComponents (components);
    EXPECT_EQ (components, (std::vector<juce::Component*> { &parent, cell.caption.get(), cell.knob.get(), cell.badge.get() }));
    // A default-made cell has no components; it must add nothing, not null pointers, so the size
    // stays at 4.
    KnobCell empty;
    empty.appendComponents (components);
    EXPECT_EQ (components.size(), 4u);
}

// The other cell passed to setActive has to end up visible and enabled whichever value active has;
// only the cell it is called on turns grey.
TEST_F (KnobCells, SetActiveGreysOnlyThisCell)
{
    auto glide = makeCell ("glideMs", "glideMode");
    auto velocityRange = makeCell (subLevel, subLevelMode);
    // Hidden and disabled up front, so the first pass, with active false, proves that setActive
    // brings these two back.
    for (auto* component : { (juce::Component*) velocityRange.knob.get(), (juce::Component*) velocityRange.badge.get() })
    {
        component->setVisible (false);
        component->setEnabled (false);
    }

    // Inactive comes first, so the active pass also proves that colours and enabled state are
    // restored after greying.
    for (const auto active : { false, true })
    {
        SCOPED_TRACE (active ? "active" : "inactive");
        glide.setActive (velocityRange, accents, active);

        for (auto* component : { (juce::Component*) glide.caption.get(), (juce::Component*) glide.knob.get(),
                                 (juce::Component*) glide.badge.get() })
        {
            EXPECT_TRUE (component->isVisible());
            EXPECT_EQ (component->isEnabled(), active);
        }
        EXPECT_EQ (glide.badge->getAccentColour(), active ? accents.accent : juce::Colour (0xff6a6e76));
        EXPECT_EQ (glide.knob->findColour (juce::Slider::thumbColourId), active ? accents.knobBase : getGreyPalette()[1]);

        for (auto* component : { (juce::Component*) velocityRange.caption.get(), (juce::Component*) velocityRange.knob.get(),
                                 (juce::Component*) velocityRange.badge.get() })
        {
            EXPECT_TRUE (component->isVisible());
            EXPECT_TRUE (component->isEnabled());
        }
    }
}

TEST_F (KnobCells, ButtonStateFollowsItsParameter)
{
    MinimalPowerButton button (accents.accent);
    auto attachment = makeButtonStateAttachment (parameter ("power"), button);
    // Set to the opposite of the parameter, so that a button shown on can only be the work of the
    // initial update.
    button.showsOn = false;
    attachment->sendInitialUpdate();  // "power" starts on
    EXPECT_TRUE (button.isShownOn());

    setPlain ("power", 0.0f);
    EXPECT_FALSE (button.isShownOn());
    // The same changes again with a button that toggles itself on clicks; it has to follow the
    // parameter in that mode too.
    button.setClickingTogglesState (true);
    setPlain ("power", 1.0f);
    EXPECT_TRUE (button.isShownOn());
    setPlain ("power", 0.0f);
    EXPECT_FALSE (button.isShownOn());
}

//==============================================================================
// The knob between MIN and the parameter's value, at the route's amount.
TEST (ModulatedKnobValue, AmountMovesFromMinToTheValue)
{
    for (const auto& row : test::liveDisplayRows)
    {
        // With the value at 80 of 0 to 100 and MIN at 0.2, an amount of 0.25 without inversion
        // gives 20 + 0.25 * 60 = 35.
        EXPECT_NEAR (modulatedKnobValue (80.0, 0.0, 100.0, 0.2f, row.amount, row.inverted), row.shown, 1.0e-4)
            << row.amount << (row.inverted ? " inverted" : "");
        // The same fractions on a range that does not start at 0.
        EXPECT_NEAR (modulatedKnobValue (-24.0 + 0.8 * 26.0, -24.0, 2.0, 0.2f, row.amount, row.inverted),
                     -24.0 + row.shown / 100.0 * 26.0, 1.0e-4);
    }
}

TEST_F (KnobCells, RefreshLeavesAHiddenKnobAlone)
{
    auto cell = makeCell (subLevel, subLevelMode);
    setPlain (subLevel, 80.0f);
    setPlain (subLevelMode + "At", 1.0f);
    setPlain (subLevelMode + "Min", 20.0f);
    // Taken after the parameters are set, so any difference later comes from the refresh and not
    // from the attachments.
    const auto range = std::make_pair (cell.badge->minimumFraction, cell.badge->maximumFraction);

    // Not on screen (no window here).
    cell.refreshModulationDisplay (*processor, 0.5f, 0, 0, 0, 0, 0, 0);
    // A cell on screen would move to 20 + 0.5 * 60 = 50 here; this one keeps the parameter's own
    // value.
    EXPECT_EQ (cell.knob->getValue(), 80.0);
    EXPECT_EQ (std::make_pair (cell.badge->minimumFraction, cell.badge->maximumFraction), range);
}

// Cells side by side as a page shows them, kept as a picture with ZARVO_UI_SNAPSHOTS.
TEST_F (KnobCells, Snapshot)
{
    // Wide enough for five columns: the last starts at 10 + 120 * 4 = 490 and its knob, 106 wide,
    // ends at 596.
    parent.setSize (600, 140);
    CardList list;
    const auto place = [&list] (KnobCell& cell, int column) { cell.setBoundsCompact (10 + 120 * column, 14, list); };

    auto on = makeCell (subLevel, subLevelMode, false, "Sub Level");
    setPlain (subLevelMode + "At", 1.0f);
    setPlain (subLevelMode + "Min", 30.0f);
    // Set by hand, because without a window a refresh would not update the range.
    on.badge->setModulationRange (0.3f, 0.8f);
    auto off = makeCell ("subtractiveNoiseLevel", "subtractiveNoiseLevelMode", false, "Noise");
    setPlain ("subtractiveNoiseLevelModeOn", 0.0f);
    auto always = makeCell (letter, letterMode, true, "Rate");
    auto bare = makeCell (routeless, {}, false, "Tune Lock");
    auto pan = makeCell ("panSpread", "panSpreadMode", false, "Pan Spread");
    // The route starts off, so the first click gives ALT and the second KEY, which the last check
    // expects.
    clickBadge (pan, knobFaceCentre (pan));
    clickBadge (pan, knobFaceCentre (pan));
    // Each placed cell appends one card, so the size of the list is the column of the next cell.
    for (auto* cell : { &on, &off, &always, &bare, &pan })
        place (*cell, (int) list.size());

    auto image = test::makeCanvas (parent.getWidth(), parent.getHeight());
    {
        // The inner block ends the drawing context before the image is saved and its pixels are
        // read.
        juce::Graphics g (image);
        g.fillAll (getSynthPalette().windowBackground);
        parent.paintEntireComponent (g, false);
    }
    test::keepSnapshot (image, "knob-cells");

    // The route-less cell draws no source badge, only its CC badge.
    const auto origin = bare.badge->getPosition();
    // The badge area is relative to the badge, so its position in parent is added to get a point
    // in the image.
    const auto at = [&] (Badge which) { return bare.badge->getBadgeArea (which).getCentre().toInt() + origin; };
    // A tolerance of 0 asks for exactly the background colour: nothing may be drawn where the
    // pressure badge would sit.
    EXPECT_TRUE (test::pixelNear (image, at (Badge::pressure).x, at (Badge::pressure).y, getSynthPalette().windowBackground, 0));
    EXPECT_FALSE (test::pixelNear (image, at (Badge::controller).x, at (Badge::controller).y, getSynthPalette().windowBackground, 0));
    EXPECT_EQ (pan.badge->getCaption(), "KEY");
}

} // namespace
} // namespace zarvo
