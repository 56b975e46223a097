#include "presets/LibraryLock.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <sys/file.h>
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

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

ScopedLibraryLock::ScopedLibraryLock (const juce::File& userFolder)
{
    if (userFolder == juce::File())
    {
        held = true;
        return;
    }

    // flock, not fcntl: its lock belongs to this open file, so two instances in one process
    // keep each other out as two programs do, and closing another descriptor of the file
    // elsewhere never drops it.
    descriptor = open (libraryLockFile (userFolder).getFullPathName().toRawUTF8(),
                       O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (descriptor < 0)
    {
        held = true;
        return;
    }

    const auto giveUpAt = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (lockWaitMilliseconds());

    for (;;)
    {
        if (flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            return;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            // A file system without locks: as without a lock file.
            held = true;
            return;
        }

        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return;

        juce::Thread::sleep (10);
    }
}

ScopedLibraryLock::~ScopedLibraryLock()
{
    // Closing the descriptor releases the lock.
    if (descriptor >= 0)
        close (descriptor);
}

#else

ScopedLibraryLock::ScopedLibraryLock (const juce::File& userFolder)
{
    if (userFolder == juce::File())
    {
        held = true;
        return;
    }

    processLock = std::make_unique<juce::InterProcessLock> ("ZarvoPresetLibrary" + juce::String::toHexString (userFolder.getFullPathName().hashCode64()));
    held = processLock->enter (lockWaitMilliseconds());
}

ScopedLibraryLock::~ScopedLibraryLock()
{
    if (held && processLock != nullptr)
        processLock->exit();
}

#endif

} // namespace zarvo
