/*
 * Reads a regular file into memory under a byte limit, whole or only its start, and turns such
 * bytes into text or a guarded XML element. Both public readers share readRegularBytes, which has
 * a POSIX form and a JUCE form and takes the flag that decides whether a larger file is refused or
 * cut. The XML reader builds on the whole-file read, so its limit applies before any parsing. The
 * caller's output is assigned only when the result is read; on missing or refused it keeps what it
 * held.
 */
#include "presets/RegularFileRead.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <cerrno>
#endif

namespace zarvo
{

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

namespace
{
// A larger file is refused when the whole of it is asked for; else its start is read.
RegularFileRead readRegularBytes (const juce::File& file, juce::int64 maximumBytes, bool whole, juce::MemoryBlock& bytes)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return RegularFileRead::missing;

    // Without O_NONBLOCK the open itself of a FIFO waits; a regular file reads the same with it.
    const auto fd = open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    // Only a path that leads nowhere counts as missing; a file that exists but may not be opened,
    // for instance, is refused.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::missing : RegularFileRead::refused;

    struct stat info {};
    auto result = RegularFileRead::refused;

    // The checks ask the open descriptor, not the path, so they describe the very file the loop
    // reads even if the path is replaced meanwhile.
    if (fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (! whole || info.st_size <= maximumBytes))
    {
        // The size may change while it is read: never more than one byte past the limit.
        juce::MemoryBlock content (static_cast<size_t> (juce::jmin<juce::int64> (info.st_size, maximumBytes)) + 1);
        size_t size = 0;

        for (;;)
        {
            // Full before the end was seen, so the file outgrew its reported size. A read into no
            // space would return 0 and pass for the end.
            if (size == content.getSize())
                content.setSize (juce::jmin (size * 2, static_cast<size_t> (maximumBytes) + 1));

            const auto got = read (fd, static_cast<char*> (content.getData()) + size, content.getSize() - size);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
            {
                result = got == 0 ? RegularFileRead::read : RegularFileRead::refused;
                break;
            }

            size += static_cast<size_t> (got);

            // The byte past the limit proves the file is larger, whatever size it reported.
            if (static_cast<juce::int64> (size) > maximumBytes)
            {
                result = whole ? RegularFileRead::refused : RegularFileRead::read;
                size = static_cast<size_t> (maximumBytes);
                break;
            }
        }

        if (result == RegularFileRead::read)
        {
            content.setSize (size);
            bytes = std::move (content);
        }
    }

    close (fd);
    return result;
}
} // namespace

#else

namespace
{
RegularFileRead readRegularBytes (const juce::File& file, juce::int64 maximumBytes, bool whole, juce::MemoryBlock& bytes)
{
    if (file == juce::File() || ! file.exists())
        return RegularFileRead::missing;

    if (! file.existsAsFile() || (whole && file.getSize() > maximumBytes))
        return RegularFileRead::refused;

    juce::FileInputStream input (file);
    juce::MemoryBlock content;

    if (! input.openedOk())
        return RegularFileRead::refused;

    // Asking for one byte more tells a file of exactly the limit from one that grew past it after
    // the size check.
    if (input.readIntoMemoryBlock (content, static_cast<ssize_t> (maximumBytes + 1)) > static_cast<size_t> (maximumBytes))
    {
        if (whole)
            return RegularFileRead::refused;

        content.setSize (static_cast<size_t> (maximumBytes));
    }

    bytes = std::move (content);
    return RegularFileRead::read;
}
} // namespace

#endif

RegularFileRead readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    return readRegularBytes (file, maximumBytes, true, bytes);
}

RegularFileRead readRegularFileStart (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    return readRegularBytes (file, maximumBytes, false, bytes);
}

juce::String textFromFileBytes (const void* data, std::size_t size)
{
    static constexpr char mark[] = "\xef\xbb\xbf";
    constexpr std::size_t markBytes = 3;

    // A lone mark, or just its first one or two bytes, holds no text.
    if (data == nullptr || size == 0 || (size <= markBytes && std::memcmp (data, mark, size) == 0))
        return {};

    // Longer than a mark, or unlike one: JUCE reads nothing past the data.
    return juce::String::createStringFromData (data, static_cast<int> (size));
}

RegularFileRead readGuardedXmlFile (const juce::File& file, const XmlTextLimits& limits, std::unique_ptr<juce::XmlElement>& root)
{
    juce::MemoryBlock bytes;
    const auto result = readRegularFile (file, static_cast<juce::int64> (limits.maximumBytes), bytes);

    if (result != RegularFileRead::read)
        return result;

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // The mark is dropped before parsing but has already counted towards maximumBytes.
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }

    auto element = parseGuardedXml (data, size, limits);

    if (element == nullptr)
        return RegularFileRead::refused;

    root = std::move (element);
    return RegularFileRead::read;
}

} // namespace zarvo
