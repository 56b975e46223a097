#include "presets/LibraryLock.h"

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

int lockWaitMilliseconds()
{
    return lockWaitOverride().value_or (libraryLockWaitMilliseconds);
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

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

namespace
{
enum class LockAttempt
{
    taken,
    busy,
    unsupported  // a file system without locks
};

LockAttempt lockBefore (int descriptor, juce::uint32 giveUpAt)
{
    for (;;)
    {
        if (flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return LockAttempt::taken;

        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockAttempt::unsupported;

        if (juce::Time::getMillisecondCounter() >= giveUpAt)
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
} // namespace

ScopedLibraryLock::ScopedLibraryLock (const juce::File& userFolder, std::optional<int> waitMilliseconds)
{
    if (userFolder == juce::File())
    {
        state = State::held;
        return;
    }

    // flock, not fcntl: its lock belongs to the open file, so two instances in one process keep
    // each other out as two programs do, and closing another descriptor of the file elsewhere
    // never drops it. It takes a read-only descriptor and a folder alike, so the folder holding
    // the library is the lock: it opens whatever stands at the lock file's path (a folder, a
    // link, a file of another user) and whether or not that folder may be written.
    const auto parent = userFolder.getParentDirectory();
    parent.createDirectory();
    folderDescriptor = open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // Earlier versions lock the lock file alone: it is taken as well wherever it opens, and is
    // all there is when the folder cannot be opened. A folder, a link's target or another
    // user's file opens for reading only, which locks all the same; a device or a FIFO is
    // never opened.
    const auto lockPath = libraryLockFile (userFolder).getFullPathName();
    fileDescriptor = open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (struct stat info {}; fileDescriptor < 0 && stat (lockPath.toRawUTF8(), &info) == 0 && (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode)))
        fileDescriptor = open (lockPath.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    // Nothing to lock: writing unlocked could lose another program's save.
    if (folderDescriptor < 0 && fileDescriptor < 0)
    {
        state = State::notLockable;
        return;
    }

    const auto giveUpAt = juce::Time::getMillisecondCounter()
                          + static_cast<juce::uint32> (juce::jmax (0, waitMilliseconds.value_or (lockWaitMilliseconds())));

    // Always the folder first: two programs never each hold one half and wait for the other.
    for (auto* descriptor : { &folderDescriptor, &fileDescriptor })
    {
        if (*descriptor < 0)
            continue;

        switch (lockBefore (*descriptor, giveUpAt))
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
                break;
        }
    }

    state = State::held;
}

ScopedLibraryLock::~ScopedLibraryLock()
{
    closeDescriptor (fileDescriptor);
    closeDescriptor (folderDescriptor);
}

#else

ScopedLibraryLock::ScopedLibraryLock (const juce::File& userFolder, std::optional<int> waitMilliseconds)
{
    if (userFolder == juce::File())
    {
        state = State::held;
        return;
    }

    processLock = std::make_unique<juce::InterProcessLock> ("ZarvoPresetLibrary" + juce::String::toHexString (userFolder.getFullPathName().hashCode64()));
    state = processLock->enter (waitMilliseconds.value_or (lockWaitMilliseconds())) ? State::held : State::busy;
}

ScopedLibraryLock::~ScopedLibraryLock()
{
    if (state == State::held && processLock != nullptr)
        processLock->exit();
}

#endif

} // namespace zarvo
