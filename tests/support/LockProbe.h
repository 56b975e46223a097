#pragma once

#include <cstddef>

namespace zarvo::test
{

// Counts the blocking mutex locks taken on the calling thread while armed: every
// pthread_mutex_lock, so JUCE's CriticalSection, std::mutex and whatever else waits on a
// mutex, JUCE's own code included. Try-locks are not counted: the audio thread may try the
// locks the design names. The test binary replaces pthread_mutex_lock for this; under a
// sanitizer, which needs to see every lock itself, nothing is replaced and isAvailable() is
// false (the sanitizer's own stage watches the threads there).
class LockProbe
{
public:
    LockProbe() noexcept;
    ~LockProbe();

    static bool isAvailable() noexcept;

    std::size_t count() const noexcept;

    LockProbe (const LockProbe&) = delete;
    LockProbe& operator= (const LockProbe&) = delete;

private:
    std::size_t startCount = 0;
};

} // namespace zarvo::test
