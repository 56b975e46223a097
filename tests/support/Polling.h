#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zarvo::test
{

// Waits on the calling thread, without running a message loop, until the condition holds
// (another thread's work has got somewhere) or the time is up; true when it holds. The limit
// only ends a wait for something that never comes: a busy machine may take seconds for what
// takes milliseconds alone.
inline bool pollUntil (const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds (20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        // How often it looks, not how long it waits.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

} // namespace zarvo::test
