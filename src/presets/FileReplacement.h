#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string_view>

namespace zarvo
{

// The one way a file the user keeps (a preset, the favourites, a settings file, an export) is
// replaced: the new content goes to a hidden temporary file beside the target (below), every byte of
// it must have reached the disk (the stream's status, the count of bytes handed over, a flush
// to the disk, and the size read back), an optional check reads it back, and only then does a
// rename put it in the target's place. A full disk, a short write or a failed check leaves
// the target as it was, byte for byte, and the temporary file is removed. The target's
// folder must exist. Message thread only.

enum class FileReplaceResult
{
    replaced,
    notWritten,   // the temporary file could not be written completely
    notVerified,  // the check refused what was written
    notReplaced   // the rename over the target failed
};

// Writes the new content; false when it could not be produced.
using FileContentWriter = std::function<bool (juce::OutputStream&)>;
// Reads the written temporary file back; false refuses it.
using WrittenFileCheck = std::function<bool (const juce::File&)>;

// A fresh hidden name beside the target for a file that will take the target's place:
// ".zarvo-", sixteen random hexadecimal digits, ".tmp"; or, while the calling thread holds the
// library lock exclusively (presets/LibraryLock.h), ".zarvo-library-" and the digits; or, while
// it holds the settings lock of the target's folder exclusively, ".zarvo-settings-" and the digits. It is as
// short whatever the target is called, so a file whose name takes all the room the file system
// allows can still be replaced, and it never ends in ".xml", so no walk of the presets meets it
// as a preset.
juce::File makeTemporaryFileBeside (const juce::File& target);

// True for every name makeTemporaryFileBeside gives, and for the hidden temporary an earlier
// version wrote beside a preset: "." + the preset's name without ".xml" + "_temp" + hexadecimal
// digits + ".xml". Such a file was never put in place: a walk of the library passes it over.
bool isOwnTemporaryFileName (std::string_view name) noexcept;

// True only for the names makeTemporaryFileBeside gives an exclusive holder of the library
// lock. Recordings, exports and settings files write without that lock, beside targets the user
// may put anywhere, the library's folders included; their temporaries never take such a name.
// So one found by a holder of the lock was left by a writer that is gone, and only one of these
// may be removed for that reason.
bool isLibraryTemporaryFileName (std::string_view name) noexcept;

// The same for the names makeTemporaryFileBeside gives an exclusive holder of a settings
// folder's lock, in that folder: one found there by a holder of that lock is a dead writer's.
bool isSettingsTemporaryFileName (std::string_view name) noexcept;

// The earlier version's name above alone, which it gave only the presets it wrote into the
// library under its lock.
bool isEarlierPresetTemporaryFileName (std::string_view name) noexcept;

FileReplaceResult replaceFileVerified (const juce::File& target, const FileContentWriter& write, const WrittenFileCheck& check = {});

// Replaces the target with a copy of the source, checked byte for byte before the rename. A
// source that cannot be read counts as not written.
FileReplaceResult replaceFileWithCopyOf (const juce::File& source, const juce::File& target);

// What the user is told of a file that was not replaced: the cause, that the earlier file was
// kept when one stands at the path, and the path on a line of its own.
juce::String describeFileNotReplaced (juce::String cause, const juce::File& file);

// Moves a file the program will not read to a new name beside it, "<name> - unreadable<ext>",
// or "<name> - unreadable (2)<ext>", (3), ... when that is taken: what the user had is never
// replaced, neither by a fresh file at its path nor by a later one kept aside. It only renames,
// so what stands at the path (a FIFO, a socket) is never opened. A folder stays where it is.
// The new name, or nothing when nothing was moved.
juce::File keepUnreadableFileAside (const juce::File& file);

// Puts a file that was written completely beside the target by other means (a recording, an
// encoder's output) in the target's place: the check, then the rename. The written file is
// gone afterwards whatever the outcome; the target changes only when the result is replaced.
FileReplaceResult replaceFileWithWritten (const juce::File& written, const juce::File& target, const WrittenFileCheck& check = {});

// Tests stand in for a disk that fills up: from then on every file written through here
// (and every file of a copied preset library) takes only this many bytes, as a full disk
// takes a short write; no value goes back to the real disk.
void setFileWriteLimitOverride (std::optional<juce::int64> bytes);
std::optional<juce::int64> getFileWriteLimitOverride();

} // namespace zarvo
