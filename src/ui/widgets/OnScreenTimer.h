#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// Whether the component can be seen: it and every parent are visible, its window is not
// minimised, and the native window is viewable. A host that hides its plug-in window unmaps
// only its own window; the editor's window stays mapped, and JUCE still calls it showing.
bool isOnScreen (const juce::Component& component);

// Whether the component and every parent are visible: isOnScreen without asking the window
// system, for a component inside one known to be on screen.
bool areComponentAndParentsVisible (const juce::Component& component) noexcept;

// A periodic timer that ticks only while its component is on screen: a tick that finds the
// component off screen pauses the timer instead (and calls onPaused), so a hidden or minimised
// editor wakes nothing. The component's visibility is looked at every tick, the window's at
// most every 250 ms, so a window hidden around it pauses the timer within that time. wake()
// resumes a paused timer, whose next tick comes one period later.
// The owner wakes it from its paint: a window shown again (restored, or shown again by its
// host) is painted before anything else happens in it, and that paint is the only sign JUCE
// gives of a host showing its window again. Message thread only.
class OnScreenTimer : private juce::Timer
{
public:
    // The tick must not destroy the timer.
    OnScreenTimer (juce::Component& owner, std::function<void()> onTick);
    ~OnScreenTimer() override;

    // Ticks every periodMs from now on (restarting with the new period when started already).
    void start (int periodMs);
    void stop();
    // Resumes a started timer that paused; nothing otherwise. Cheap enough for every paint.
    void wake();

    // Started and not paused.
    bool isTicking() const noexcept { return isTimerRunning(); }
    // The period asked for by start; 0 once stopped.
    int getPeriod() const noexcept { return period; }
    const juce::Component& getOwner() const noexcept { return owner; }

    // While this says yes the timer keeps ticking off screen (a note only a poll can end).
    std::function<bool()> keepTickingOffScreen;
    // Called by the tick that pauses.
    std::function<void()> onPaused;

    static constexpr juce::uint32 windowCheckIntervalMs = 250;

private:
    void timerCallback() override;
    bool isOwnerOnScreen();

    juce::Component& owner;
    std::function<void()> tick;
    int period = 0;
    // The window's last answer: every question is a round trip (the window events it takes off
    // the connection on the way are handed to JUCE's loop afterwards).
    bool windowOnScreen = false;
    bool windowCheckDue = true;
    juce::uint32 lastWindowCheckMs = 0;

    JUCE_DECLARE_NON_COPYABLE (OnScreenTimer)
};

// How many on-screen timers of the component and its children tick now. Message thread only.
int countTickingOnScreenTimers (const juce::Component& root);

} // namespace zarvo
