/*
 * Counts callbacks of a timer tied to a component, running the message loop in the first test
 * because a pause happens inside a tick. A pause keeps the period so that waking can resume it,
 * while a stop sets it to 0 and leaves nothing to wake. The second test counts running timers by
 * the component tree of their owners.
 */
#include "ui/widgets/OnScreenTimer.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// A component that is never on screen: a started timer pauses at its first tick, without
// ticking, until woken; one that is asked to keep ticking off screen does so until let go.
TEST (OnScreenTimer, PausesOffScreenUntilWokenAndKeepsTickingOnlyWhenAsked)
{
    juce::Component owner;
    int ticks = 0, pauses = 0;
    OnScreenTimer timer (owner, [&ticks] { ++ticks; });
    timer.onPaused = [&pauses] { ++pauses; };

    timer.wake();
    EXPECT_FALSE (timer.isTicking()) << "never started";

    timer.start (5);
    EXPECT_TRUE (timer.isTicking());
    EXPECT_TRUE (test::runMessageLoopUntil ([&timer] { return ! timer.isTicking(); }));
    EXPECT_EQ (ticks, 0);
    EXPECT_EQ (pauses, 1);
    EXPECT_EQ (timer.getPeriod(), 5) << "paused, not stopped";

    auto keep = true;
    timer.keepTickingOffScreen = [&keep] { return keep; };
    // The owner is still off screen, so it is the callback just set that lets ticks through after
    // waking.
    timer.wake();
    EXPECT_TRUE (test::runMessageLoopUntil ([&ticks] { return ticks >= 2; }));
    EXPECT_EQ (pauses, 1);
    keep = false;
    EXPECT_TRUE (test::runMessageLoopUntil ([&timer] { return ! timer.isTicking(); }));
    EXPECT_EQ (pauses, 2);

    timer.stop();
    timer.wake();
    EXPECT_FALSE (timer.isTicking()) << "stopped stays stopped";
    EXPECT_EQ (timer.getPeriod(), 0);
}

TEST (OnScreenTimer, CountsTheTickingTimersInsideAComponent)
{
    juce::Component root, child, grandchild, elsewhere;
    root.addChildComponent (child);
    child.addChildComponent (grandchild);
    const auto nothing = [] {};
    OnScreenTimer ofRoot (root, nothing), ofGrandchild (grandchild, nothing), ofElsewhere (elsewhere, nothing),
        idle (child, nothing);
    // A period of 60000 keeps the first tick out of the test; it would pause these timers, whose
    // components are off screen.
    for (auto* timer : { &ofRoot, &ofGrandchild, &ofElsewhere })
        timer->start (60000);

    // Root counts its own timer and the one two levels down; the timer of child was not started.
    EXPECT_EQ (countTickingOnScreenTimers (root), 2);
    EXPECT_EQ (countTickingOnScreenTimers (child), 1);
    EXPECT_EQ (countTickingOnScreenTimers (elsewhere), 1);
    ofGrandchild.stop();
    EXPECT_EQ (countTickingOnScreenTimers (root), 1);
}

} // namespace
} // namespace zarvo
