/*
 * Runs a periodic callback that pauses itself once its component is off screen. The timer callback
 * checks visibility before it ticks, and wake restarts a paused timer with the stored period. Each
 * timer sits in a shared list from construction to destruction, so the ticking ones below a
 * component can be counted.
 */
#include "ui/widgets/OnScreenTimer.h"

#include "ui/native/NativeWindow.h"

#include <algorithm>
#include <vector>

namespace zarvo
{
namespace
{
// Every live on-screen timer, for the count; message thread only.
std::vector<const OnScreenTimer*>& liveTimers()
{
    static std::vector<const OnScreenTimer*> timers;
    return timers;
}
} // namespace

bool isOnScreen (const juce::Component& component)
{
    if (! component.isShowing())
        return false;
    const auto* peer = component.getPeer();
    return peer != nullptr && isNativeWindowViewable (*peer);
}

bool areComponentAndParentsVisible (const juce::Component& component) noexcept
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

OnScreenTimer::OnScreenTimer (juce::Component& ownerToWatch, std::function<void()> onTick)
    : owner (ownerToWatch), tick (std::move (onTick))
{
    liveTimers().push_back (this);
}

OnScreenTimer::~OnScreenTimer()
{
    stopTimer();
    auto& timers = liveTimers();
    timers.erase (std::remove (timers.begin(), timers.end(), this), timers.end());
}

void OnScreenTimer::start (int periodMs)
{
    jassert (periodMs > 0);
    period = periodMs;
    windowCheckDue = true;
    startTimer (periodMs);
}

void OnScreenTimer::stop()
{
    period = 0;
    stopTimer();
}

void OnScreenTimer::wake()
{
    // A period of 0 marks a stopped timer, which a paint must not revive. A running one is left
    // alone, since restarting it at every paint would keep pushing its next tick back.
    if (period > 0 && ! isTimerRunning())
    {
        windowCheckDue = true;
        startTimer (period);
    }
}

bool OnScreenTimer::isOwnerOnScreen()
{
    // The component's own visibility and its parents' costs nothing; the window's state is a
    // round trip to the window system, asked at most every 250 ms (and at once after a wake).
    if (! areComponentAndParentsVisible (owner))
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction survives the counter's wrap: from 4294967200 to 100 it gives 196, still
    // under 250.
    if (windowCheckDue || now - lastWindowCheckMs >= windowCheckIntervalMs)
    {
        windowCheckDue = false;
        lastWindowCheckMs = now;
        windowOnScreen = isOnScreen (owner);
    }
    return windowOnScreen;
}

void OnScreenTimer::timerCallback()
{
    if (! isOwnerOnScreen() && ! (keepTickingOffScreen != nullptr && keepTickingOffScreen()))
    {
        // Stopped before the callback, so onPaused already sees isTicking() as false and may call
        // wake().
        stopTimer();
        if (onPaused != nullptr)
            onPaused();
        return;
    }

    tick();
}

int countTickingOnScreenTimers (const juce::Component& root)
{
    return static_cast<int> (std::count_if (liveTimers().begin(), liveTimers().end(), [&root] (const OnScreenTimer* timer)
    {
        const auto& owner = timer->getOwner();
        // isParentOf covers children at any depth but not the component itself, hence the separate
        // comparison.
        return timer->isTicking() && (&owner == &root || root.isParentOf (&owner));
    }));
}

} // namespace zarvo
