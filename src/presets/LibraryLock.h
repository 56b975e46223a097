#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace zarvo
{

// The standalone program and every plug-in instance, in one process or several, share the
// user's preset library. An import replaces the whole folder by a copy made at its start, so a
// preset written meanwhile by another program would be lost: every write into the library, the
// import included, holds this lock. It is an advisory lock on a file beside the user folder,
// which the system releases when its process ends, so a program that died never blocks the
// next one. Message thread only.

inline constexpr const char* libraryBusyMessage = "The preset library is busy in another program. Nothing was changed.";

// How long a writer waits for another program's write or import before it gives up.
inline constexpr int libraryLockWaitMilliseconds = 3000;

class ScopedLibraryLock
{
public:
    // Waits until the lock is taken or the wait is over. Where no lock file can be made (the
    // folder is unknown or read-only) there is no other writer to keep out, and the lock
    // counts as held.
    explicit ScopedLibraryLock (const juce::File& userFolder);
    ~ScopedLibraryLock();

    // False: another program held the library for the whole wait; write nothing.
    bool isHeld() const noexcept { return held; }

    ScopedLibraryLock (const ScopedLibraryLock&) = delete;
    ScopedLibraryLock& operator= (const ScopedLibraryLock&) = delete;

private:
    bool held = false;
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    int descriptor = -1;
   #else
    std::unique_ptr<juce::InterProcessLock> processLock;
   #endif
};

// The file whose lock guards the folder: hidden, beside it, so that neither the import's copy
// nor its move of the folder takes it along.
juce::File libraryLockFile (const juce::File& userFolder);

// Tests shorten the wait; nothing goes back to the default.
void setLibraryLockWaitOverride (std::optional<int> milliseconds);

} // namespace zarvo
