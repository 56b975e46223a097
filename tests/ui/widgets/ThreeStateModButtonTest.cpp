/*
 * Drives a modulation badge that lies over a rotary knob and sorts mouse events between its source
 * badges, the MIN and MAX range and the knob beneath. The fixture calls the mouse handlers
 * directly and writes what badge and knob report into one log, so tests can check order and
 * silence as well as state. MIN and MAX are fractions of the knob's range: turning the knob moves
 * MAX, and when MIN and MAX would cross, the one being moved takes the other along. The knob's
 * asynchronous notifications reach the log once a test delivers the pending messages.
 */
#include "ui/widgets/ThreeStateModButton.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/look/PixelAwareGraphics.h"

namespace zarvo
{
namespace
{
namespace threeStateModButtonTest
{

using Badge = ThreeStateModButton::Badge;
using Point = juce::Point<float>;

const juce::Colour accent (0xffff9a2f);

// A 70 x 70 knob at (25, 20) under a badge of 120 x 140, both children of one parent.
struct BadgeFixture : ::testing::Test
{
    BadgeFixture()
    {
        parent.setSize (120, 140);
        knob.setRange (0.0, 100.0);
        knob.setTextValueSuffix (" %");
        knob.setNumDecimalPlacesToDisplay (1);
        knob.setValue (50.0, juce::dontSendNotification);
        parent.addAndMakeVisible (knob);
        // Added after the knob, so it lies in front of it.
        parent.addAndMakeVisible (badge);
        knob.setBounds (25, 20, 70, 70);
        badge.setBounds (0, 0, 120, 140);
        badge.setKnob (&knob, &knob);
        badge.setAccentColour (accent);

        // The digits keep the order of the parameters: "flags 11000100" means on, pressure and
        // velocity.
        badge.onModeFlagsChanged = [this] (bool on, bool pressure, bool slide, bool wheel, bool expression, bool velocity,
                                           bool swell, bool lfo)
        {
            log.add ("flags " + juce::String ((int) on) + juce::String ((int) pressure) + juce::String ((int) slide)
                     + juce::String ((int) wheel) + juce::String ((int) expression) + juce::String ((int) velocity)
                     + juce::String ((int) swell) + juce::String ((int) lfo));
        };
        // Three decimals hide float rounding, so that the log can be compared as exact text.
        badge.onMinimumChanged = [this] (float minimum) { log.add ("min " + juce::String (minimum, 3)); };
        badge.onInvertChanged = [this] (bool invert) { log.add ("invert " + juce::String ((int) invert)); };
        badge.onLearnRequested = [this] { log.add ("learn"); };
        badge.onLearnCancelled = [this] { log.add ("cancel"); };
        badge.onControllerEnabledChanged = [this] (bool enabled) { log.add ("controller " + juce::String ((int) enabled)); };
        badge.onDoubleClicked = [this] { log.add ("double"); };
        badge.onMaxLabelPressed = [this] { log.add ("max pressed"); };
        // The knob writes to the same log, which shows whether a gesture on the badge reached it
        // and whether its value was notified before or after the badge's own callbacks.
        knob.onDragStart = [this] { log.add ("knob drag"); };
        knob.onValueChange = [this] { log.add ("knob value"); };
    }

    // Modulation on, pressure lit, a "Min" companion and a range.
    void makeActiveWithMinimum (float minimum, float maximum)
    {
        // Set directly, because a click on a source badge is ignored while modulation is off.
        badge.pressureOn = true;
        badge.setHasMinimumParameter (true);
        badge.setModulationOn (true);
        badge.setModulationRange (minimum, maximum);
        // Drops whatever the set-up logged, so that a test sees the results of its own actions.
        log.clear();
    }

    // Positions are relative to the badge, which sits at the parent's origin, so the knob's
    // coordinates in the parent can be used as they are.
    juce::MouseEvent event (Point position, test::MouseEventOptions options = {})
    {
        return test::makeMouseEvent (badge, position, options);
    }

    // The count is carried by the event: 2 stands for the second press of a double-click, not for
    // two clicks in a row.
    void click (Point position, int clicks = 1)
    {
        badge.mouseDown (event (position, { juce::ModifierKeys::leftButtonModifier, clicks }));
        badge.mouseUp (event (position, { juce::ModifierKeys::leftButtonModifier, clicks }));
    }

    void drag (Point from, Point to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        badge.mouseDown (event (from, { mods }));
        // The move is a single jump; it and the release also carry the press position, from which
        // the dragged distance is counted.
        badge.mouseDrag (event (to, { mods, 1, from, true }));
        badge.mouseUp (event (to, { mods, 1, from, true }));
    }

    void wheel (Point position, float deltaY, float deltaX = 0.0f)
    {
        // Value-initialised, so that the fields not set here, such as isReversed, are false.
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        badge.mouseWheelMove (event (position, { juce::ModifierKeys() }), details);
    }

    Point centreOf (Badge which) const { return badge.getBadgeArea (which).getCentre(); }
    Point knobCentre() const { return { 60.0f, 55.0f }; }

    // The badge was handed the knob's address. Members are destroyed in reverse order, so it goes
    // before the knob, and both go before their parent.
    juce::Component parent;
    RangeArcKnob knob;
    ThreeStateModButton badge;
    juce::StringArray log;
};

TEST_F (BadgeFixture, Geometry)
{
    // Two columns, 4 from either side, as 90 + 26 = 116, with rows 15 apart. Four rows take 4 * 13
    // + 3 * 2 = 58 and are centred in the height of 140, which puts the first at (140 - 58) / 2 =
    // 41.
    const std::pair<Badge, juce::Rectangle<float>> rows[] {
        { Badge::pressure, { 4, 41, 26, 13 } },   { Badge::wheel, { 4, 56, 26, 13 } },
        { Badge::expression, { 4, 71, 26, 13 } }, { Badge::slide, { 4, 86, 26, 13 } },
        { Badge::velocity, { 90, 41, 26, 13 } },  { Badge::lfo, { 90, 56, 26, 13 } },
        { Badge::swell, { 90, 71, 26, 13 } },     { Badge::controller, { 90, 86, 26, 13 } },
        { Badge::invert, { 90, 93, 26, 13 } },    // bottom on the MAX label area's bottom (106)
    };
    for (const auto& [which, area] : rows)
        EXPECT_EQ (badge.getBadgeArea (which), area) << (int) which;

    EXPECT_EQ (badge.getKnobArea(), juce::Rectangle<float> (25, 20, 70, 70));
    // The handle is centred on the knob at (60, 55). The labels take the strip below it from y =
    // 20 + 70, with MIN ending 4 before MAX begins.
    EXPECT_EQ (badge.getRangeHandleArea(), juce::Rectangle<float> (43, 47, 34, 16));
    EXPECT_EQ (badge.getMaxLabelArea(), juce::Rectangle<float> (25, 90, 70, 16));
    EXPECT_EQ (badge.getMinLabelArea(), juce::Rectangle<float> (6, 90, 15, 16));
    // The hit area is the knob's circle of radius 35, larger than the handle's own area: the first
    // point is 34 from the centre, the second about 47.
    EXPECT_TRUE (badge.hitTestRangeHandle ({ 60.0f, 21.0f }));
    EXPECT_FALSE (badge.hitTestRangeHandle ({ 27.0f, 22.0f })) << "corner of the square, outside the circle";

    // With the MIN label shown, MAX narrows to 36 around the knob's centre.
    makeActiveWithMinimum (0.2f, 0.8f);
    // The label areas depend on whether MIN is shown, and this call brings its visibility up to
    // date.
    badge.updateValueLabels();
    EXPECT_EQ (badge.getMaxLabelArea(), juce::Rectangle<float> (42, 90, 36, 16));
    EXPECT_EQ (badge.getMinLabelArea(), juce::Rectangle<float> (6, 90, 32, 16));

    // A wide knob is squared around its centre.
    knob.setBounds (10, 20, 100, 60);
    EXPECT_EQ (badge.getKnobArea(), juce::Rectangle<float> (30, 20, 60, 60));
}

TEST_F (BadgeFixture, NearestShownBadgeWins)
{
    // The centres lie at y 47.5 and 62.5, so 55 is 7.5 from both; one pixel lower the wheel badge
    // is nearer.
    EXPECT_EQ (badge.badgeAt ({ 17.0f, 55.0f }), Badge::pressure) << "equal distance: the earlier";
    EXPECT_EQ (badge.badgeAt ({ 17.0f, 56.0f }), Badge::wheel);
    // The area ends at x = 30 and, grown by 8, at 38: 36 is in, 39 is out.
    EXPECT_EQ (badge.badgeAt ({ 36.0f, 47.0f }), Badge::pressure) << "within the area grown by 8";
    EXPECT_EQ (badge.badgeAt ({ 39.0f, 47.0f }), Badge::none);
    EXPECT_EQ (badge.badgeAt (knobCentre()), Badge::none);

    // An unavailable badge no longer competes, so the same point falls to its neighbour.
    badge.pressureAvailable = false;
    EXPECT_EQ (badge.badgeAt ({ 17.0f, 55.0f }), Badge::wheel);

    // INV is hidden and unclickable until there is a minimum and modulation is active.
    const auto inv = centreOf (Badge::invert);
    // INV's centre at y 99.5 is inside the controller area grown by 8, which ends at 107, so that
    // badge takes the point while INV is hidden.
    EXPECT_EQ (badge.badgeAt (inv), Badge::controller);
    badge.setHasMinimumParameter (true);
    EXPECT_EQ (badge.badgeAt (inv), Badge::controller);
    badge.controllerBadgeShown = false;
    EXPECT_EQ (badge.badgeAt (inv), Badge::none);
    badge.controllerBadgeShown = true;
    badge.pressureOn = true;
    badge.setModulationOn (true);
    // Once shown, INV wins at distance 0 against 7 for the controller badge.
    EXPECT_EQ (badge.badgeAt (inv), Badge::invert);
}

TEST_F (BadgeFixture, ModulationOffIgnoresSourcesAndDrawsUnlit)
{
    click (centreOf (Badge::pressure));
    click (centreOf (Badge::velocity));
    EXPECT_FALSE (badge.pressureOn);
    EXPECT_FALSE (badge.velocityOn);
    EXPECT_TRUE (log.isEmpty());

    // Lit flags do not light anything while modulation is off; a learning CC badge does.
    badge.pressureOn = true;
    badge.learning = true;
    badge.setCaption ("ALT");
    const auto image = test::paintButtonImage (badge);
    test::keepSnapshot (image, "badge-modulation-off");
    const auto unlit = getGreyPalette()[2];
    // Each point is on the left edge of a badge, half way down, where its colour is expected
    // without blending, hence the tolerance of 0.
    EXPECT_TRUE (test::pixelNear (image, 4, 47, unlit, 0)) << "PRS";
    EXPECT_TRUE (test::pixelNear (image, 90, 47, unlit, 0)) << "VEL";
    EXPECT_TRUE (test::pixelNear (image, 90, 92, accent, 0)) << "CC while learning";

    badge.learning = false;
    // An assigned controller lights its badge without modulation; disabling it takes the light
    // away although the number stays.
    badge.learnedController = 74;
    EXPECT_TRUE (test::pixelNear (test::paintButtonImage (badge), 90, 92, accent, 0)) << "a learned, enabled CC";
    badge.controllerEnabled = false;
    EXPECT_TRUE (test::pixelNear (test::paintButtonImage (badge), 90, 92, unlit, 0));

    // The caption reads "OFF" while modulation is off.
    const auto withCaption = test::paintButtonImage (badge);
    badge.setCaption ("OFF");
    EXPECT_TRUE (test::imagesEqual (withCaption, test::paintButtonImage (badge)));
    badge.setModulationOn (true);
    const auto onOff = test::paintButtonImage (badge);
    badge.setCaption ("ALT");
    EXPECT_FALSE (test::imagesEqual (onOff, test::paintButtonImage (badge)));
}

TEST_F (BadgeFixture, SourceBadgesAndKnobCentreToggle)
{
    // No knob-click callback is set yet, so the centre click switches modulation on; without that,
    // the source clicks after it would be ignored.
    click (knobCentre());
    EXPECT_TRUE (badge.modulationOn);
    click (centreOf (Badge::pressure));
    // Its centre at y 62.5 also misses the velocity badge, whose grown area ends at 54 + 8 = 62.
    click (centreOf (Badge::lfo)); // not available: a click there hits nothing
    click (centreOf (Badge::velocity));
    EXPECT_EQ (log, juce::StringArray ({ "flags 10000000", "flags 11000000", "flags 11000100" }));

    const auto image = test::paintButtonImage (badge);
    test::keepSnapshot (image, "badge-active");
    EXPECT_TRUE (test::pixelNear (image, 4, 47, accent, 0)) << "PRS lit";
    EXPECT_TRUE (test::pixelNear (image, 4, 62, getGreyPalette()[2], 0)) << "WHL unlit";

    // With a knob-click callback, the centre click goes there instead of toggling.
    int knobClicks = 0;
    badge.onKnobClicked = [&knobClicks] { ++knobClicks; };
    click (knobCentre());
    EXPECT_EQ (knobClicks, 1);
    EXPECT_TRUE (badge.modulationOn);

    badge.onRangeHandleClicked = [this] { log.add ("handle"); };
    // The handle starts at y 47 and, grown by 3, reaches up to 44.
    click ({ 60.0f, 44.5f }); // the handle grown by 3
    click ({ 60.0f, 30.0f }); // on the knob, outside the handle
    EXPECT_EQ (log[log.size() - 1], "handle");
    // One from the earlier centre click and one from y 30; the click on the handle did not count.
    EXPECT_EQ (knobClicks, 2);
}

TEST_F (BadgeFixture, MinimumDragMovesMinAndRaisesMax)
{
    makeActiveWithMinimum (0.1f, 0.7f);
    // A press on the MIN label makes drags on the knob move MIN until MAX is pressed.
    badge.minLabel.mouseDown (test::makeMouseEvent (badge.minLabel, { 2.0f, 2.0f }));
    ASSERT_TRUE (badge.isMinimumEditing());
    EXPECT_EQ (knob.getMinimumFraction(), 0.1f);

    // 65 px upward adds 0.5 (130 px cover the range); the knob shows MIN without notifying.
    drag (knobCentre(), knobCentre().translated (0.0f, -65.0f));
    EXPECT_NEAR (badge.minimumFraction, 0.6f, 1.0e-5f);
    EXPECT_NEAR (knob.getValue(), 60.0, 1.0e-3);
    EXPECT_NEAR (badge.maximumFraction, 0.7f, 1.0e-6f);
    // A notification posted by the knob would arrive now, so the log below proves silence and not
    // just a delay.
    test::deliverPendingMessages();
    EXPECT_EQ (log, juce::StringArray ({ "min 0.600" })) << "the knob's parameter is not written";

    // Past MAX, MAX and the knob follow (the knob with an asynchronous notification).
    log.clear();
    // 26 of 130 px is 0.2, which takes MIN from 0.6 to 0.8, past MAX at 0.7.
    drag (knobCentre(), knobCentre().translated (0.0f, -26.0f));
    EXPECT_NEAR (badge.minimumFraction, 0.8f, 1.0e-5f);
    EXPECT_NEAR (badge.maximumFraction, 0.8f, 1.0e-5f);
    EXPECT_NEAR (knob.getValue(), 80.0, 1.0e-3);
    EXPECT_NEAR (knob.getMaximumFraction(), 0.8f, 1.0e-5f);
    // MIN is reported during the drag itself, the knob's value with the next messages.
    EXPECT_EQ (log, juce::StringArray ({ "min 0.800" }));
    test::deliverPendingMessages();
    EXPECT_EQ (log, juce::StringArray ({ "min 0.800", "knob value" }));

    // An owner's echo during a drag does not pull MIN back.
    badge.mouseDown (event (knobCentre()));
    // 13 px down takes off 0.1, to 0.7; the button is still held when the owner sends 0.3.
    badge.mouseDrag (event (knobCentre().translated (0.0f, 13.0f), { juce::ModifierKeys::leftButtonModifier, 1, knobCentre(), true }));
    badge.setModulationRange (0.3f, 0.8f);
    EXPECT_NEAR (badge.minimumFraction, 0.7f, 1.0e-5f);
    badge.mouseUp (event (knobCentre().translated (0.0f, 13.0f)));

    // A press on MAX ends minimum editing and puts the knob back on MAX.
    badge.maxLabel.mouseDown (test::makeMouseEvent (badge.maxLabel, { 2.0f, 2.0f }));
    EXPECT_FALSE (badge.isMinimumEditing());
    // The knob was showing MIN during the last drag, so it has to return from there to 0.8.
    EXPECT_NEAR (knob.getValue(), 80.0, 1.0e-3);
    EXPECT_EQ (log[log.size() - 1], "max pressed");
}

TEST_F (BadgeFixture, TurningTheKnobBelowMinLowersMin)
{
    makeActiveWithMinimum (0.7f, 0.8f);
    // 60 px down: the knob (250 px for the whole range) moves from MAX 0.8 to 0.56.
    drag (knobCentre(), knobCentre().translated (0.0f, 60.0f));
    EXPECT_NEAR (knob.getValue(), 56.0, 0.5);
    EXPECT_NEAR (badge.minimumFraction, (float) knob.getValue() / 100.0f, 1.0e-5f);
    EXPECT_TRUE (log.contains ("knob drag"));
    EXPECT_TRUE (log[log.size() - 1].startsWith ("min 0.5"));

    // The wheel too (the owner has moved MAX to the knob meanwhile).
    badge.setModulationRange (0.7f, 0.72f);
    log.clear();
    // The expected 0.6 shows that the turn starts from MAX at 0.72: the drag left the knob near
    // 56, and a turn down from there would give less than that.
    wheel (knobCentre(), -0.5f, 0.0f);
    EXPECT_LT (knob.getValue(), 70.0);
    EXPECT_NEAR (badge.minimumFraction, (float) knob.getValue() / 100.0f, 1.0e-5f);
    EXPECT_TRUE (log[log.size() - 1].startsWith ("min 0.6"));
}

TEST_F (BadgeFixture, SmallMovesNeverReachTheKnob)
{
    // A short press and release is a click, which would otherwise switch modulation between the
    // rows.
    badge.knobClickTogglesOn = false;
    struct Row
    {
        Point offset;
        bool reachesKnob;
    };
    // The straight distance decides: (3, 3) is about 4.2 away and leaves the knob alone, (4, 3) is
    // exactly 5 and turns it, just as 5 px straight up does.
    const Row rows[] { { { 0.0f, -4.0f }, false }, { { 3.0f, 3.0f }, false }, { { 0.0f, -5.0f }, true }, { { 4.0f, 3.0f }, true } };
    for (const auto& row : rows)
    {
        log.clear();
        // Back to 50 without a notification, so that each row starts from the same value and an
        // empty log.
        knob.setValue (50.0, juce::dontSendNotification);
        drag (knobCentre(), knobCentre() + row.offset);
        EXPECT_EQ (log.contains ("knob drag"), row.reachesKnob) << row.offset.toString();
        EXPECT_EQ (knob.getValue() != 50.0, row.reachesKnob) << row.offset.toString();
    }

    // A press on a badge or with the right button never drags the knob.
    log.clear();
    // 40 px is far beyond the 5 that start a drag, so it is the place of the press, and in the
    // next line the button, that keeps the knob still.
    drag (centreOf (Badge::pressure), centreOf (Badge::pressure).translated (0.0f, -40.0f));
    drag (knobCentre(), knobCentre().translated (0.0f, -40.0f), juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (log.contains ("knob drag"));
}

TEST_F (BadgeFixture, WheelStepsByTheKnobsInterval)
{
    knob.setRange (-10.0, 10.0, 0.5);
    struct Row
    {
        double value;
        float deltaY, deltaX;
        double expected;
    };
    // One event is one step of 0.5 whatever its size: deltas of 0.2 and -1.0 both move by 0.5. In
    // the last row 9.8 is held as 10.0, so the step up has nowhere to go.
    const Row rows[] {
        { 1.2, 0.2f, 0.0f, 1.5 },   // the slider holds 1.0; one notch up
        { 1.2, -0.2f, 0.0f, 0.5 },
        { -1.0, -1.0f, 0.0f, -1.5 },
        { 1.0, 0.0f, 0.3f, 0.5 },   // a horizontal turn counts negated
        { 1.0, 0.0f, 0.0f, 1.0 },
        { 9.8, 1.0f, 0.0f, 10.0 },  // clamped to the end
    };
    for (const auto& row : rows)
    {
        knob.setValue (row.value, juce::dontSendNotification);
        // Taken before the turn, because an event without movement must leave MAX as it was.
        const auto maximumBefore = badge.maximumFraction;
        log.clear();
        wheel (knobCentre(), row.deltaY, row.deltaX);
        EXPECT_DOUBLE_EQ (knob.getValue(), row.expected) << row.value << " " << row.deltaY << " " << row.deltaX;
        const auto turned = row.deltaY != 0.0f || row.deltaX != 0.0f;
        // MAX follows as a fraction of the range from -10 to 10: a value of 1.5 gives 11.5 / 20 =
        // 0.575.
        EXPECT_NEAR (badge.maximumFraction, turned ? (float) (row.expected + 10.0) / 20.0f : maximumBefore, 1.0e-6f);
        EXPECT_FALSE (log.contains ("knob value")) << "notified asynchronously";
    }
    test::deliverPendingMessages();

    // Over a badge the wheel does nothing; without an interval the knob takes the wheel itself.
    knob.setValue (1.0, juce::dontSendNotification);
    wheel (centreOf (Badge::pressure), 1.0f);
    EXPECT_EQ (knob.getValue(), 1.0);
    knob.setRange (-10.0, 10.0, 0.0);
    wheel (knobCentre(), 1.0f);
    EXPECT_GT (knob.getValue(), 1.0);
}

TEST_F (BadgeFixture, ValueLabelWheels)
{
    makeActiveWithMinimum (0.2f, 0.5f);
    // Puts the knob where MAX is, as 50 is half of the range.
    knob.setValue (50.0, juce::dontSendNotification);

    juce::MouseWheelDetails details {};
    details.deltaY = 1.0f;
    badge.minLabel.mouseWheelMove (test::makeMouseEvent (badge.minLabel, {}), details);
    // One unit of wheel is 0.02 of the range: 1 adds 0.02 here, -5 below takes the knob from 50 to
    // 40, and -10 takes it from 40 to 20.
    EXPECT_NEAR (badge.minimumFraction, 0.22f, 1.0e-6f);
    EXPECT_EQ (log, juce::StringArray ({ "min 0.220" }));

    details.deltaY = -5.0f;
    badge.maxLabel.mouseWheelMove (test::makeMouseEvent (badge.maxLabel, {}), details);
    EXPECT_NEAR (knob.getValue(), 40.0, 1.0e-6);
    EXPECT_NEAR (badge.maximumFraction, 0.4f, 1.0e-6f);

    details.deltaY = -10.0f;
    badge.maxLabel.mouseWheelMove (test::makeMouseEvent (badge.maxLabel, {}), details);
    EXPECT_NEAR (knob.getValue(), 20.0, 1.0e-6);
    // MIN stood at 0.22 after the first turn, so a knob at 20 has passed below it.
    EXPECT_NEAR (badge.minimumFraction, 0.2f, 1.0e-6f) << "MIN follows the knob down";
    EXPECT_EQ (log[log.size() - 1], "min 0.200");
}

TEST_F (BadgeFixture, ControllerBadge)
{
    const auto cc = centreOf (Badge::controller);
    // Draws the expected badge at the same place in an otherwise empty picture, so that text and
    // lighting can be compared without fixed pixel values.
    const auto badgeImage = [this] (const juce::String& text, bool lit)
    {
        return test::paintWith (120, 140, [&] (juce::Graphics& g)
        { PixelAwareGraphics (g, badge).drawBadge (badge.getBadgeArea (Badge::controller), accent, text, lit); });
    };
    // Compares just the 26 x 13 of the controller badge, as the rest has no counterpart in the
    // expected picture. INV would overlap it from y 93, but stays hidden without a minimum
    // parameter.
    const auto ccPixelsMatch = [this] (const juce::Image& expected)
    {
        const auto actual = test::paintButtonImage (badge);
        const auto area = badge.getBadgeArea (Badge::controller).toNearestInt();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (actual.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    return false;
        return true;
    };

    // With no controller assigned, held as -1, the badge offers learning.
    EXPECT_TRUE (ccPixelsMatch (badgeImage ("LRN", false)));
    badge.mouseDoubleClick (event (cc, { juce::ModifierKeys::leftButtonModifier, 2 }));
    EXPECT_TRUE (badge.learning);
    EXPECT_TRUE (ccPixelsMatch (badgeImage ("...", true)));

    // While learning, a single click cancels and leaves no controller assigned.
    click (cc);
    EXPECT_FALSE (badge.learning);
    EXPECT_EQ (badge.learnedController, -1);

    badge.learnedController = 74;
    EXPECT_TRUE (ccPixelsMatch (badgeImage ("C74", true)));
    badge.learnedController = 100;
    EXPECT_TRUE (ccPixelsMatch (badgeImage ("C100", true))) << "four characters: the smaller font";
    // With a controller assigned the same click disables it but keeps its number, so the text
    // stays and the light goes.
    click (cc);
    EXPECT_FALSE (badge.controllerEnabled);
    EXPECT_TRUE (ccPixelsMatch (badgeImage ("C100", false)));
    click (cc, 2); // the second click of a double-click does not toggle again
    EXPECT_FALSE (badge.controllerEnabled);

    // Four gestures but three entries: the second press of the double-click reported nothing.
    EXPECT_EQ (log, juce::StringArray ({ "learn", "cancel", "controller 0" }));

    // A double-click elsewhere goes to the owner.
    badge.mouseDoubleClick (event ({ 60.0f, 130.0f }, { juce::ModifierKeys::leftButtonModifier, 2 }));
    EXPECT_EQ (log[log.size() - 1], "double");
}

TEST_F (BadgeFixture, InvertNeedsAnActiveRoute)
{
    badge.setHasMinimumParameter (true);
    badge.learnedController = 12; // active through the controller, modulation still off
    const auto inv = centreOf (Badge::invert);
    // The log at the end holds no "controller 0", so this press neither inverts nor reaches the
    // controller badge that INV overlaps.
    click (inv);
    EXPECT_FALSE (badge.getInvert());

    badge.setModulationOn (true);
    click (inv);
    EXPECT_TRUE (badge.getInvert());
    EXPECT_EQ (log, juce::StringArray ({ "invert 1" }));
}

TEST_F (BadgeFixture, ValueLabelsTextAndLayout)
{
    knob.setValue (12.0, juce::dontSendNotification);
    badge.setModulationRange (0.0f, 0.5f);
    badge.updateValueLabels();
    // Half of 0 to 100 in the knob's own text format, with the ".0" of "50.0 %" removed.
    EXPECT_EQ (badge.maxLabel.getText(), "50 %");
    EXPECT_FALSE (badge.minLabel.isVisible());

    badge.showKnobValue = true;
    badge.updateValueLabels();
    EXPECT_EQ (badge.maxLabel.getText(), "12 %");

    // MIN shown: both labels lay out side by side; a wide text widens around its centre and
    // overlapping labels meet at the midpoint of the gap between their areas.
    badge.showKnobValue = false;
    makeActiveWithMinimum (0.255f, 0.555f);
    // Texts first, layout second, because the widths are measured from the texts.
    badge.updateValueLabels();
    badge.layoutValueLabels();
    EXPECT_TRUE (badge.minLabel.isVisible());
    EXPECT_EQ (badge.minLabel.getText(), "25.5 %");
    EXPECT_EQ (badge.maxLabel.getText(), "55.5 %");

    const auto minArea = badge.getMinLabelArea(), maxArea = badge.getMaxLabelArea(); // (6, 32) and (42, 36)
    const auto width = [] (const juce::Label& label) { return measureTextWidth (label.getFont(), label.getText()) + 6.0f; };
    const auto maxWidened = maxArea.withSizeKeepingCentre (juce::jmax (width (badge.maxLabel), maxArea.getWidth()), 16.0f);
    // Here (38 + 42) / 2 = 40.
    const auto midpoint = (minArea.getRight() + maxArea.getX()) / 2.0f;
    // Text widths depend on the font. If the labels did not overlap, their edges would not have to
    // meet at the midpoint, so these two stop the test before the comparisons lose their meaning.
    ASSERT_GT (width (badge.minLabel), minArea.getWidth()) << "the fixture's text must be wider than MIN's area";
    ASSERT_LT (maxWidened.getX(), midpoint);

    const auto minBounds = badge.minLabel.getBounds(), maxBounds = badge.maxLabel.getBounds();
    EXPECT_EQ (minBounds.getRight(), juce::roundToInt (midpoint));
    EXPECT_EQ (maxBounds.getX(), juce::roundToInt (midpoint));
    // Just the inner sides are cut; the outer ones keep the full width around each area's centre.
    EXPECT_EQ (maxBounds.getRight(), juce::roundToInt (maxWidened.getRight()));
    EXPECT_EQ (minBounds.getX(), juce::roundToInt (minArea.getCentreX() - width (badge.minLabel) / 2.0f));

    // From here on the state is prepared for a snapshot, and nothing more is asserted.
    badge.setCaption ("ALT");
    badge.learnedController = 100;
    badge.swellAvailable = true;
    badge.lfoOn = badge.lfoAvailable = true;
    knob.setColour (juce::Slider::thumbColourId, accent);
    test::keepSnapshot (test::paintWith (360, 420, [this] (juce::Graphics& g)
    {
        g.fillAll (getSynthPalette().panelBackground);
        // 360 x 420 is three times 120 x 140; scaling while drawing keeps lines and text sharp,
        // unlike enlarging a finished image.
        g.addTransform (juce::AffineTransform::scale (3.0f));
        parent.paintEntireComponent (g, false);
    }), "badge-with-knob");
}

TEST_F (BadgeFixture, ValueLabelsPaintBeyondTheirSidesAndWidenWhileEditing)
{
    auto& label = badge.maxLabel;
    label.setBounds (60, 90, 20, 16);
    label.setText ("-123.4 dB", juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::white);

    // Painted directly into an image with 60 px free on either side of the label's 60 to 80, so
    // that text sticking out can be seen on both sides.
    const auto image = test::paintWith (140, 16, [&label] (juce::Graphics& g)
    {
        g.setOrigin (60, 0);
        label.paint (g);
    });
    const auto painted = test::paintedBounds (image);
    EXPECT_LT (painted.getX(), 60 - 10);
    EXPECT_GT (painted.getRight(), 80 + 10);

    juce::TextEditor editor;
    label.editorShown (&editor);
    // Widened from 20 to 60 around its centre at x = 70; the label of 80 below is already wider
    // and keeps its width.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (40, 90, 60, 16));
    label.setBounds (0, 0, 80, 16);
    label.editorShown (&editor);
    EXPECT_EQ (label.getWidth(), 80);
}

TEST_F (BadgeFixture, TypedValuesGoThroughTheKnobsConversion)
{
    makeActiveWithMinimum (0.2f, 0.6f);
    // Differs from plain parsing on purpose: "3" means 30, so a MIN of 0.3 rather than 0.03 proves
    // that the conversion was used.
    knob.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() * 10.0; };

    juce::TextEditor editor;
    editor.setText ("3", false);
    // Called directly with a prepared text, in place of typing into a shown editor and closing it.
    badge.minLabel.editorAboutToBeHidden (&editor);
    EXPECT_EQ (badge.minLabel.getText(), "3");
    EXPECT_NEAR (badge.minimumFraction, 0.3f, 1.0e-6f);
    EXPECT_EQ (log, juce::StringArray ({ "min 0.300" }));

    // MIN typed above MAX raises MAX.
    editor.setText ("9", false);
    badge.minLabel.editorAboutToBeHidden (&editor);
    EXPECT_NEAR (badge.maximumFraction, 0.9f, 1.0e-6f);

    log.clear();
    // Takes the knob to 10, far below MIN, which the previous entry left at 0.9.
    editor.setText ("1", false);
    badge.maxLabel.editorAboutToBeHidden (&editor);
    EXPECT_NEAR (knob.getValue(), 10.0, 1.0e-6);
    EXPECT_NEAR (badge.minimumFraction, 0.1f, 1.0e-6f) << "MIN follows the knob down";
    test::deliverPendingMessages();
    EXPECT_TRUE (log.contains ("knob value")) << "the knob notifies its parameter";
}

TEST_F (BadgeFixture, SetModulationRangeIgnoresTinyMovesAndClamps)
{
    auto& repaints = test::RepaintCounter::attachTo (badge);
    // Clamped to 0 and 1, which the badge already holds, so there is nothing to redraw.
    badge.setModulationRange (-1.0f, 2.0f);
    EXPECT_EQ (badge.minimumFraction, 0.0f);
    EXPECT_EQ (badge.maximumFraction, 1.0f);
    EXPECT_EQ (repaints.count, 0) << "nothing moved";

    // A move of 0.00005 counts as none, while the next call moves both ends and still repaints
    // once.
    badge.setModulationRange (0.00005f, 1.0f);
    EXPECT_EQ (repaints.count, 0);
    badge.setModulationRange (0.2f, 0.9f);
    EXPECT_EQ (repaints.count, 1);
    // The knob receives the numbers even while it does not show the range.
    EXPECT_EQ (knob.getMinimumFraction(), 0.2f);
    EXPECT_FALSE (knob.isRangeShown()) << "no minimum parameter";
}

} // namespace threeStateModButtonTest
} // namespace
} // namespace zarvo
