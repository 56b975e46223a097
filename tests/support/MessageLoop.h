#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace juce
{
// JUCE's own message pump (Linux and Windows): dispatches what is pending, then returns.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Waiting on the message thread. A test waits for the condition it checks, never for a time:
// tests run side by side, often beside a build, and a step that takes milliseconds alone can
// take seconds then. The limit only ends a wait for something that never comes.
namespace zarvo::test
{

// How long a test waits for what it expects before it gives up. A wait ends as soon as the
// condition holds, so the limit costs nothing when all is well.
inline constexpr int waitLimitMs = 20000;

// Runs the message loop (timers, posted calls, window events) until the condition holds or
// the time is up; true when the condition holds. The calling thread must be the message thread.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// runMessageLoopUntil for an assertion that names what never happened:
//     ASSERT_TRUE (waitFor ([&] { return ...; }, "the sound rolled once the fade ended"));
inline ::testing::AssertionResult waitFor (const std::function<bool()>& condition, const char* what,
                                           int timeoutMs = waitLimitMs)
{
    if (runMessageLoopUntil (condition, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never happened within " << timeoutMs / 1000.0 << " s: " << what;
}

// Runs the message loop until everything posted to it before this call has been delivered
// (asynchronous calls, updates, JUCE's own posted work): the message queue is first in, first
// out, so a message posted now arrives after all of them. What is still to be posted (a timer
// not due yet, another thread's later post) is not waited for.
inline bool runPostedMessages (int timeoutMs = waitLimitMs)
{
    const auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    return runMessageLoopUntil ([delivered] { return delivered->load(); }, timeoutMs);
}

// The later event a test waits for when it shows that a timer's work does NOT happen: a one-shot
// timer that falls due `milliseconds` after it is made. JUCE calls due timers in the order they
// fell due, so once it has fired, every timer due before it has been called at least once
// since it was made, however late a busy machine ran them all. Message thread only.
class TimerMark : private juce::Timer
{
public:
    explicit TimerMark (int milliseconds) { startTimer (juce::jmax (1, milliseconds)); }
    ~TimerMark() override { stopTimer(); }

    bool passed() const noexcept { return fired; }

private:
    void timerCallback() override
    {
        stopTimer();
        fired = true;
    }

    bool fired = false;
};

// Runs the message loop until the timers due within `milliseconds` from now have all been called.
inline bool runTimersDueWithin (int milliseconds)
{
    const TimerMark mark (milliseconds);
    return runMessageLoopUntil ([&mark] { return mark.passed(); }, waitLimitMs + milliseconds);
}

// Runs the message loop for a fixed time, whatever happens. Never the only way a test learns
// that something happened or did not: only for a time the test is about (a user's pause, an
// interval a timer must keep), said so where it is called.
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([] { return false; }, milliseconds);
}

} // namespace zarvo::test
