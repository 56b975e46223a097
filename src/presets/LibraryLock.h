#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace zarvo
{

// The standalone program and every plug-in instance, in one process or several, share the
// user's preset library. An import replaces the whole folder by a copy made at its start, so a
// preset written meanwhile by another program would be lost: every write into the library, the
// import and the favourites included, holds this lock. It is an advisory lock, which the
// system releases when its process ends, so a program that died never blocks the next one.
// Message thread only.

inline constexpr const char* libraryBusyMessage = "The preset library is busy in another program. Nothing was changed.";
inline constexpr const char* libraryNotLockableMessage =
    "The preset library could not be locked against other programs: its folder cannot be opened. Nothing was changed.";

// How long a writer waits for another program's write or import before it gives up.
inline constexpr int libraryLockWaitMilliseconds = 3000;

class ScopedLibraryLock
{
public:
    // Waits until the lock is taken or the wait is over; the tests' override, else
    // libraryLockWaitMilliseconds, unless a wait is given. An empty folder (no application-data
    // folder) has no library to share and counts as held.
    explicit ScopedLibraryLock (const juce::File& userFolder, std::optional<int> waitMilliseconds = std::nullopt);
    ~ScopedLibraryLock();

    // False: write nothing, and tell the user refusal().
    bool isHeld() const noexcept { return state == State::held; }
    // Not held because another program held it; otherwise nothing could be opened to lock.
    bool isBusy() const noexcept { return state == State::busy; }

    // Held, and every lock the system was asked for was really taken. A file system that
    // refuses locks (a network mount without lock support) still lets the holder write, as no
    // program there can lock; but then another program may be writing at the same time, so
    // nothing that deletes or moves what a writer may still be working on (leftovers of
    // programs taken for dead, a library put aside) runs unless this is true.
    bool isExclusive() const noexcept { return isHeld() && exclusive; }

    // Empty while held; libraryBusyMessage when another program held the library for the whole
    // wait; libraryNotLockableMessage when nothing could be opened to lock.
    juce::String refusal() const;

    ScopedLibraryLock (const ScopedLibraryLock&) = delete;
    ScopedLibraryLock& operator= (const ScopedLibraryLock&) = delete;

private:
    friend class ScopedSettingsLock;

    enum class State
    {
        held,
        busy,
        notLockable
    };

    // What the lock keeps to one writer at a time, which decides the names its holder's
    // temporaries take (presets/FileReplacement.h).
    enum class Guarded
    {
        library,
        settingsFolder
    };

    // The settings folder's lock: the folder itself, as the library's lock takes the folder
    // holding the library.
    ScopedLibraryLock (Guarded kind, const juce::File& folder, std::optional<int> waitMilliseconds);

    // Takes the folder's lock and then, where given, the lock file's, both within the wait.
    void lock (const juce::File& folder, const juce::File& lockFile, juce::uint32 waitMilliseconds);
    void holdExclusively();
    void releaseExclusiveHold();

    Guarded guarded = Guarded::library;
    juce::String guardedFolder;  // the library's folder, or the settings folder
    State state = State::busy;
    bool exclusive = false;
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    int folderDescriptor = -1;
    int fileDescriptor = -1;
   #else
    std::unique_ptr<juce::InterProcessLock> processLock;
   #endif
};

// The per-user settings folder's files are shared as the library is: an instance that reads a
// file, changes it and writes it back (the MIDI-learn map) holds this lock from the read to the
// write, so that another program's change in between is never written over. It is a lock of the
// same kind as the library's, on the settings folder itself, which must exist; nothing is made
// for it. The settings files' writes are short: the wait is settingsLockWaitMilliseconds unless
// one is given (or the tests' override of the library's wait is set). Message thread only.
inline constexpr int settingsLockWaitMilliseconds = 1000;

class ScopedSettingsLock
{
public:
    explicit ScopedSettingsLock (const juce::File& settingsFolder, std::optional<int> waitMilliseconds = std::nullopt);

    bool isHeld() const noexcept { return lock.isHeld(); }
    // As ScopedLibraryLock::isExclusive: only then may what a writer that died left be removed.
    bool isExclusive() const noexcept { return lock.isExclusive(); }

private:
    ScopedLibraryLock lock;
};

// True while the calling thread holds the settings lock of this folder exclusively: a temporary
// written into it then takes a name that only such a holder gives (presets/FileReplacement.h).
bool holdsSettingsLockExclusively (const juce::File& settingsFolder);

// True while the calling thread holds a library lock exclusively. What it writes then is the
// library's own work, which no other program can be doing at the same time: its temporaries
// take names that only such a holder gives (presets/FileReplacement.h).
bool holdsLibraryLockExclusively() noexcept;

// The hidden file beside the folder that earlier versions lock, and this one too where it can
// be opened, so that both keep out of each other; neither the import's copy nor its move of
// the folder takes it along.
juce::File libraryLockFile (const juce::File& userFolder);

// Tests shorten the wait, the settings lock's as well; nothing goes back to the defaults.
void setLibraryLockWaitOverride (std::optional<int> milliseconds);

// Tests stand in for a file system that refuses locks: every lock asked for from then on is
// refused as such a system refuses it, until false is given.
void setLibraryLockRefusedOverride (bool refused);

// Tests move the millisecond counter the wait is timed with, as the system's wraps around
// every 49.7 days; 0 for the counter as it is.
void setLibraryLockClockOffset (juce::uint32 milliseconds);

} // namespace zarvo
