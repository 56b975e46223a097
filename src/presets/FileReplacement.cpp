/*
 * Replaces files by preparing the new content beside the target and moving it into place only once
 * it has passed its checks, so until that move nothing here has touched the target. Content can
 * come from a callback, from another file, or from a file already written, and the result tells
 * whether writing, checking or moving failed. Temporary names carry a prefix chosen by the lock
 * held at that moment. The name tests accept the same shapes, and the library import uses them to
 * leave temporaries out of its copy.
 */
#include "presets/FileReplacement.h"

#include "presets/LibraryLock.h"

#include <cstdio>
#include <random>

namespace zarvo
{
namespace
{
// Empty means no limit. A set value caps the bytes that each checked stream passes on, counted per
// stream and not in total.
std::optional<juce::int64>& fileWriteLimit()
{
    static std::optional<juce::int64> limit;
    return limit;
}

// Counts what the writer hands over and notices every refusal on the way: JUCE's file stream
// reports a short write of the system only as a false return, which writers such as the ZIP
// builder drop, so the count is compared with the size on the disk afterwards as well.
class CheckedOutputStream final : public juce::OutputStream
{
public:
    explicit CheckedOutputStream (juce::FileOutputStream& destination) : file (destination) {}

    void flush() override { file.flush(); }
    // Refusing to seek keeps the count equal to the file's length: a writer that went back to
    // patch a header would have those bytes counted twice.
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return handedOver; }

    bool write (const void* data, size_t numBytes) override
    {
        auto accepted = static_cast<juce::int64> (numBytes);

        // With a limit of 10 and 8 bytes handed over, a write of 5 passes on 2 and fails. The
        // count is then 13, so the next limit is -3, which the clamp raises to 0.
        if (const auto limit = getFileWriteLimitOverride())
            accepted = juce::jlimit<juce::int64> (0, accepted, *limit - handedOver);

        if ((accepted > 0 && ! file.write (data, static_cast<size_t> (accepted))) || accepted < static_cast<juce::int64> (numBytes))
            failed = true;

        // Counts the whole request even when part was refused, so a short write leaves the file
        // smaller than the count. A failure is never reset: later writes return false too.
        handedOver += static_cast<juce::int64> (numBytes);
        return ! failed;
    }

    bool hasFailed() const noexcept { return failed; }
    juce::int64 bytesHandedOver() const noexcept { return handedOver; }

private:
    juce::FileOutputStream& file;
    juce::int64 handedOver = 0;
    bool failed = false;
};

constexpr std::string_view temporaryPrefix = ".zarvo-";
constexpr std::string_view libraryTemporaryPrefix = ".zarvo-library-";
constexpr std::string_view settingsTemporaryPrefix = ".zarvo-settings-";
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t temporaryDigits = 16;
constexpr std::string_view hexDigits = "0123456789abcdef";

bool endsWith (std::string_view text, std::string_view end) noexcept
{
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}

bool isHexRun (std::string_view text) noexcept
{
    return ! text.empty() && text.find_first_not_of (hexDigits) == std::string_view::npos;
}

bool writeCompletely (const juce::File& file, const FileContentWriter& write)
{
    juce::int64 expectedSize = 0;

    {
        // The inner block closes the stream before the size is read from the disk.
        juce::FileOutputStream output (file);

        // JUCE opens an existing file for appending, so old content has to be cut off from the
        // start.
        if (! output.openedOk() || ! output.setPosition (0) || ! output.truncate().wasOk())
            return false;

        CheckedOutputStream checked (output);
        const auto produced = write (checked);
        // Flushing a file stream also asks the system to put it on the disk.
        output.flush();

        // Checked after the flush, because buffered bytes may only fail when they are flushed.
        if (! produced || checked.hasFailed() || output.getStatus().failed())
            return false;

        expectedSize = checked.bytesHandedOver();
    }

    return file.getSize() == expectedSize;
}
} // namespace

FileReplaceResult replaceFileVerified (const juce::File& target, const FileContentWriter& write, const WrittenFileCheck& check)
{
    // A rename over a folder would take the folder's place, and delete it were it empty.
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return FileReplaceResult::notWritten;

    // Deletes the temporary on every return below, so a failed write or check leaves nothing
    // behind.
    const juce::TemporaryFile temporary (target, makeTemporaryFileBeside (target));

    if (! writeCompletely (temporary.getFile(), write))
        return FileReplaceResult::notWritten;

    if (check && ! check (temporary.getFile()))
        return FileReplaceResult::notVerified;

    return temporary.overwriteTargetFileWithTemporary() ? FileReplaceResult::replaced : FileReplaceResult::notReplaced;
}

juce::File makeTemporaryFileBeside (const juce::File& target)
{
    // The library lock comes first and counts whatever the target is; the settings lock counts
    // only for the target's own folder.
    const auto prefix = holdsLibraryLockExclusively()                                    ? libraryTemporaryPrefix
                        : holdsSettingsLockExclusively (target.getParentDirectory()) ? settingsTemporaryPrefix
                                                                                     : temporaryPrefix;
    // Drawn from the system's entropy: programs started in the same instant pick apart.
    std::random_device entropy;

    for (;;)
    {
        const auto number = (static_cast<juce::uint64> (entropy()) << 32) ^ static_cast<juce::uint64> (entropy());
        // The hexadecimal text has no leading zeros, so 0x1f is padded to 000000000000001f.
        // Without this the name tests, which want exactly sixteen digits, would miss the file.
        const auto digits = juce::String::toHexString (number).paddedLeft ('0', static_cast<int> (temporaryDigits));
        const auto name = juce::String (prefix.data(), prefix.size()) + digits + juce::String (temporarySuffix.data(), temporarySuffix.size());
        const auto file = target.getSiblingFile (name);

        // A link whose target is gone does not count as existing, hence the second test. Only a
        // name is returned; the caller creates the file.
        if (! file.exists() && ! file.isSymbolicLink())
            return file;
    }
}

namespace
{
// The prefix, sixteen hexadecimal digits and the suffix.
bool isTemporaryNameWith (std::string_view name, std::string_view prefix) noexcept
{
    // The length keeps the kinds apart: a plain name has 7 + 16 + 4 = 27 characters, a library
    // name 35, though both begin with the plain prefix. Tested first, it also keeps the substring
    // in range.
    return name.size() == prefix.size() + temporaryDigits + temporarySuffix.size() && name.compare (0, prefix.size(), prefix) == 0
        && endsWith (name, temporarySuffix) && isHexRun (name.substr (prefix.size(), temporaryDigits));
}
} // namespace

bool isLibraryTemporaryFileName (std::string_view name) noexcept
{
    return isTemporaryNameWith (name, libraryTemporaryPrefix);
}

bool isSettingsTemporaryFileName (std::string_view name) noexcept
{
    return isTemporaryNameWith (name, settingsTemporaryPrefix);
}

bool isEarlierPresetTemporaryFileName (std::string_view name) noexcept
{
    // "." + stem + "_temp" + hexadecimal digits + ".xml".
    constexpr std::string_view oldMarker = "_temp", oldSuffix = ".xml";

    if (name.size() < 1 + oldMarker.size() + 1 + oldSuffix.size() || name.front() != '.' || ! endsWith (name, oldSuffix))
        return false;

    const auto stem = name.substr (1, name.size() - 1 - oldSuffix.size());
    // In ".Lead_temp1a2f.xml" the stem is "Lead_temp1a2f" and its last character that is no digit
    // is the "p" at index 8. What follows is the digit run, and what ends there must be the
    // marker. As "p" is no hexadecimal digit, the run cannot eat into the marker.
    const auto lastOther = stem.find_last_not_of (hexDigits);

    return lastOther != std::string_view::npos && lastOther + 1 < stem.size() && endsWith (stem.substr (0, lastOther + 1), oldMarker);
}

bool isOwnTemporaryFileName (std::string_view name) noexcept
{
    return isTemporaryNameWith (name, temporaryPrefix) || isLibraryTemporaryFileName (name) || isSettingsTemporaryFileName (name)
        || isEarlierPresetTemporaryFileName (name);
}

FileReplaceResult replaceFileWithCopyOf (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile())
        return FileReplaceResult::notWritten;

    const auto copy = [&source] (juce::OutputStream& output)
    {
        juce::FileInputStream input (source);
        // -1 copies to the end of the source; comparing the count with its length catches a read
        // that stopped early. An empty source gives 0 on both sides and succeeds.
        return input.openedOk() && output.writeFromInputStream (input, -1) == input.getTotalLength() && ! input.getStatus().failed();
    };

    return replaceFileVerified (target, copy, [&source] (const juce::File& written) { return written.hasIdenticalContentTo (source); });
}

juce::String describeFileNotReplaced (juce::String cause, const juce::File& file)
{
    if (file.existsAsFile())
        cause << " The earlier file was kept.";
    return cause + "\n" + file.getFullPathName();
}

// Returns the new place, or an empty File when there was no file or the move failed.
juce::File keepUnreadableFileAside (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto stem = file.getFileNameWithoutExtension() + " - unreadable";
    auto aside = file.getSiblingFile (stem + file.getFileExtension());

    // "Lead.xml" becomes "Lead - unreadable.xml", then "Lead - unreadable (2).xml", so files put
    // aside earlier keep their names.
    for (int number = 2; aside.exists(); ++number)
        aside = file.getSiblingFile (stem + " (" + juce::String (number) + ")" + file.getFileExtension());

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // JUCE's move falls back to copying, which opens the file: a FIFO would hold it for good.
    const auto moved = std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;
   #else
    const auto moved = file.moveFileTo (aside);
   #endif

    return moved ? aside : juce::File();
}

FileReplaceResult replaceFileWithWritten (const juce::File& written, const juce::File& target, const WrittenFileCheck& check)
{
    // The clean-up below deletes the written file, so it must never be the target itself.
    if (written == juce::File() || written == target)
        return FileReplaceResult::notWritten;

    // From here the written file is deleted on every return, even when the target is refused; only
    // the refusals above leave it alone.
    const juce::TemporaryFile temporary (target, written);

    if (target == juce::File() || target.isDirectory() || ! written.existsAsFile())
        return FileReplaceResult::notWritten;

    if (check && ! check (written))
        return FileReplaceResult::notVerified;

    return temporary.overwriteTargetFileWithTemporary() ? FileReplaceResult::replaced : FileReplaceResult::notReplaced;
}

// Passing an empty optional lifts the limit; 0 makes every write that is not empty fail.
void setFileWriteLimitOverride (std::optional<juce::int64> bytes)
{
    fileWriteLimit() = bytes;
}

std::optional<juce::int64> getFileWriteLimitOverride()
{
    return fileWriteLimit();
}

} // namespace zarvo
