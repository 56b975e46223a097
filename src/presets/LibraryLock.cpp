#include "presets/LibraryLock.h"

#include <algorithm>
#include <atomic>
#include <vector>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <cerrno>
#endif

namespace zarvo
{
namespace
{
std::optional<int>& lockWaitOverride()
{
    static std::optional<int> milliseconds;
    return milliseconds;
}

// The wait given, else the tests' override, else the lock's own default.
juce::uint32 waitWithin (std::optional<int> given, int defaultMilliseconds)
{
    return static_cast<juce::uint32> (juce::jmax (0, given.value_or (lockWaitOverride().value_or (defaultMilliseconds))));
}

std::atomic<bool> locksRefused { false };
std::atomic<juce::uint32> clockOffset { 0 };

// The locks this thread holds exclusively; a lock is released on the thread that took it.
thread_local int exclusiveHolds = 0;
// The settings folders among them, once for each lock held.
thread_local std::vector<juce::String> settingsFoldersHeld;

// Wraps around every 2^32 milliseconds: only differences of it are compared.
juce::uint32 lockClock()
{
    return juce::Time::getMillisecondCounter() + clockOffset.load();
}
} // namespace

juce::File libraryLockFile (const juce::File& userFolder)
{
    return userFolder.getSiblingFile ("." + userFolder.getFileName() + ".lock");
}

void setLibraryLockWaitOverride (std::optional<int> milliseconds)
{
    lockWaitOverride() = milliseconds;
}

void setLibraryLockRefusedOverride (bool refused)
{
    locksRefused = refused;
}

void setLibraryLockClockOffset (juce::uint32 milliseconds)
{
    clockOffset = milliseconds;
}

bool holdsLibraryLockExclusively() noexcept
{
    return exclusiveHolds > 0;
}

bool holdsSettingsLockExclusively (const juce::File& settingsFolder)
{
    const auto path = settingsFolder.getFullPathName();
    return std::find (settingsFoldersHeld.begin(), settingsFoldersHeld.end(), path) != settingsFoldersHeld.end();
}

ScopedSettingsLock::ScopedSettingsLock (const juce::File& settingsFolder, std::optional<int> waitMilliseconds)
    : lock (ScopedLibraryLock::Guarded::settingsFolder, settingsFolder, waitMilliseconds)
{
}

juce::String ScopedLibraryLock::refusal() const
{
    switch (state)
    {
        case State::held:        return {};
        case State::busy:        return libraryBusyMessage;
        case State::notLockable: return libraryNotLockableMessage;
    }

    return libraryBusyMessage;
}

void ScopedLibraryLock::holdExclusively()
{
    exclusive = true;

    if (guarded == Guarded::library)
        ++exclusiveHolds;
    else
        settingsFoldersHeld.push_back (guardedFolder);
}

void ScopedLibraryLock::releaseExclusiveHold()
{
    if (! exclusive)
        return;

    exclusive = false;

    if (guarded == Guarded::library)
        --exclusiveHolds;
    else if (const auto held = std::find (settingsFoldersHeld.begin(), settingsFoldersHeld.end(), guardedFolder); held != settingsFoldersHeld.end())
        settingsFoldersHeld.erase (held);
}

ScopedLibraryLock::ScopedLibraryLock (const juce::File& userFolder, std::optional<int> waitMilliseconds)
    : guardedFolder (userFolder.getFullPathName())
{
    if (userFolder == juce::File())
    {
        state = State::held;
        return;
    }

    // The folder holding the library is the lock: it opens whatever stands at the lock file's
    // path and whether or not that folder may be written.
    const auto parent = userFolder.getParentDirectory();
    parent.createDirectory();
    lock (parent, libraryLockFile (userFolder), waitWithin (waitMilliseconds, libraryLockWaitMilliseconds));
}

ScopedLibraryLock::ScopedLibraryLock (Guarded kind, const juce::File& folder, std::optional<int> waitMilliseconds)
    : guarded (kind), guardedFolder (folder.getFullPathName())
{
    if (folder == juce::File())
    {
        state = State::held;
        return;
    }

    lock (folder, {}, waitWithin (waitMilliseconds, settingsLockWaitMilliseconds));
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

namespace
{
enum class LockAttempt
{
    taken,
    busy,
    unsupported  // a file system without locks
};

LockAttempt lockWithin (int descriptor, juce::uint32 startedAt, juce::uint32 waitMilliseconds)
{
    for (;;)
    {
        if (locksRefused.load())
            return LockAttempt::unsupported;

        if (flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return LockAttempt::taken;

        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockAttempt::unsupported;

        if (lockClock() - startedAt >= waitMilliseconds)
            return LockAttempt::busy;

        juce::Thread::sleep (10);
    }
}

void closeDescriptor (int& descriptor)
{
    // Closing the descriptor releases its lock.
    if (descriptor >= 0)
        close (descriptor);
    descriptor = -1;
}

bool isLockable (mode_t mode)
{
    return S_ISREG (mode) || S_ISDIR (mode);
}

// Whatever stands at the lock file's path, opened to be locked: a regular file for writing
// where it may be, else for reading; a folder, or a link's target that is one of the two, for
// reading. What is looked at first is opened only when it is one of those, so a device or a
// FIFO there is never opened. Where nothing stands, only a new regular file is made. -1 when
// nothing there may be opened.
int openLockFile (const char* path)
{
    for (int look = 0; look < 2; ++look)
    {
        struct stat info {};

        if (lstat (path, &info) != 0)
        {
            if (errno != ENOENT)
                return -1;

            const auto made = open (path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

            // Made by another program in between: look at it again.
            if (made >= 0 || errno != EEXIST)
                return made;

            continue;
        }

        auto descriptor = -1;

        if (S_ISREG (info.st_mode))
        {
            descriptor = open (path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

            if (descriptor < 0)
                descriptor = open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }
        else if (S_ISDIR (info.st_mode))
        {
            descriptor = open (path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        else if (struct stat target {}; S_ISLNK (info.st_mode) && stat (path, &target) == 0 && isLockable (target.st_mode))
        {
            descriptor = open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }

        // Something else put in its place since it was looked at.
        if (struct stat opened {}; descriptor >= 0 && (fstat (descriptor, &opened) != 0 || ! isLockable (opened.st_mode)))
            closeDescriptor (descriptor);

        return descriptor;
    }

    return -1;
}
} // namespace

void ScopedLibraryLock::lock (const juce::File& folder, const juce::File& lockFile, juce::uint32 waitMilliseconds)
{
    // flock, not fcntl: its lock belongs to the open file, so two instances in one process keep
    // each other out as two programs do, and closing another descriptor of the file elsewhere
    // never drops it. It takes a read-only descriptor and a folder alike.
    folderDescriptor = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // Earlier versions lock the library's lock file alone: it is taken as well wherever it
    // opens, and is all there is when the folder cannot be opened.
    if (lockFile != juce::File())
        fileDescriptor = openLockFile (lockFile.getFullPathName().toRawUTF8());

    // Nothing to lock: writing unlocked could lose another program's save.
    if (folderDescriptor < 0 && fileDescriptor < 0)
    {
        state = State::notLockable;
        return;
    }

    const auto startedAt = lockClock();
    auto refused = false;

    // Always the folder first: two programs never each hold one half and wait for the other.
    for (auto* descriptor : { &folderDescriptor, &fileDescriptor })
    {
        if (*descriptor < 0)
            continue;

        switch (lockWithin (*descriptor, startedAt, waitMilliseconds))
        {
            case LockAttempt::taken:
                break;

            case LockAttempt::busy:
                state = State::busy;
                closeDescriptor (folderDescriptor);
                closeDescriptor (fileDescriptor);
                return;

            case LockAttempt::unsupported:
                // No other program can lock it either.
                closeDescriptor (*descriptor);
                refused = true;
                break;
        }
    }

    state = State::held;

    if (! refused)
        holdExclusively();
}

ScopedLibraryLock::~ScopedLibraryLock()
{
    releaseExclusiveHold();
    closeDescriptor (fileDescriptor);
    closeDescriptor (folderDescriptor);
}

#else

void ScopedLibraryLock::lock (const juce::File&, const juce::File&, juce::uint32 waitMilliseconds)
{
    // Named after the library's own folder, as earlier versions name it.
    const juce::String kind (guarded == Guarded::library ? "ZarvoPresetLibrary" : "ZarvoSettings");
    processLock = std::make_unique<juce::InterProcessLock> (kind + juce::String::toHexString (guardedFolder.hashCode64()));
    state = processLock->enter (static_cast<int> (waitMilliseconds)) ? State::held : State::busy;

    if (state == State::held)
        holdExclusively();
}

ScopedLibraryLock::~ScopedLibraryLock()
{
    releaseExclusiveHold();

    if (state == State::held && processLock != nullptr)
        processLock->exit();
}

#endif

} // namespace zarvo
