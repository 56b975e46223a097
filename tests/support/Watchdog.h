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
                      if (! finishedChanged.wait_for (lock, limit, [this] { return finished; }))
                      {
                          std::fprintf (stderr, "Watchdog: %s did not finish within %lld s (deadlock?)\n", what,
                                        static_cast<long long> (limit.count()));
                          std::fflush (stderr);
                          std::abort();
                      }
                  })
    {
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
    std::thread thread;
};

} // namespace zarvo::test
