#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zarvo::test
{

// Ends the whole test program when its scope is not left in time. Threads that deadlock
// cannot be freed from inside; without this a hung test would hold the suite until ctest's
// own time-out and name nothing.
class Watchdog
{
public:
    Watchdog (const char* what, std::chrono::seconds limit)
        : thread ([this, what, limit]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      watching = true;
                      finishedChanged.notify_all();
                      if (! finishedChanged.wait_for (lock, limit, [this] { return finished; }))
                      {
                          std::fprintf (stderr, "Watchdog: %s did not finish within %lld s (deadlock?)\n", what,
                                        static_cast<long long> (limit.count()));
                          std::fflush (stderr);
                          std::abort();
                      }
                  })
    {
        // Returns once the thread waits: a test may fork next, and a thread still starting up
        // (allocating its own state) at that moment can leave the child a lock that nobody in
        // it will release, as the sanitizers' allocator has no fork handlers.
        std::unique_lock<std::mutex> lock (mutex);
        finishedChanged.wait (lock, [this] { return watching; });
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        finishedChanged.notify_all();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool watching = false;
    std::thread thread;
};

} // namespace zarvo::test
