#include "support/LockProbe.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace zarvo::test
{

// The probe must see what later audio-thread tests rely on it to see: a lock that may wait,
// JUCE's and the standard library's, and only on its own thread; never a try.
TEST (LockProbe, CountsBlockingLocksOnItsThreadOnly)
{
    if (! LockProbe::isAvailable())
        GTEST_SKIP() << "the sanitizer watches the locks in this build";

    juce::CriticalSection section;
    std::mutex mutex;
    LockProbe probe;

    section.tryEnter();
    section.exit();
    EXPECT_EQ (probe.count(), 0u);

    std::thread ([&] { const juce::ScopedLock elsewhere (section); }).join();
    EXPECT_EQ (probe.count(), 0u);

    {
        const juce::ScopedLock lock (section);
    }
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_EQ (probe.count(), 2u);
}

} // namespace zarvo::test
