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

RegularFileRead readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return RegularFileRead::missing;

    // Without O_NONBLOCK the open itself of a FIFO waits; a regular file reads the same with it.
    const auto fd = open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::missing : RegularFileRead::refused;

    struct stat info {};
    auto result = RegularFileRead::refused;

    if (fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maximumBytes)
    {
        // The size may change while it is read: never more than one byte past the limit.
        juce::MemoryOutputStream output (static_cast<size_t> (info.st_size) + 1);
        char buffer[65536];

        for (;;)
        {
            const auto room = maximumBytes + 1 - static_cast<juce::int64> (output.getDataSize());
            const auto got = read (fd, buffer, static_cast<size_t> (juce::jmin<juce::int64> (sizeof (buffer), room)));

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
            {
                result = got == 0 ? RegularFileRead::read : RegularFileRead::refused;
                break;
            }

            output.write (buffer, static_cast<size_t> (got));

            if (static_cast<juce::int64> (output.getDataSize()) > maximumBytes)
                break;
        }

        if (result == RegularFileRead::read)
            bytes = output.getMemoryBlock();
    }

    close (fd);
    return result;
}

#else

RegularFileRead readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    if (file == juce::File() || ! file.exists())
        return RegularFileRead::missing;

    if (! file.existsAsFile() || file.getSize() > maximumBytes)
        return RegularFileRead::refused;

    juce::FileInputStream input (file);
    juce::MemoryBlock content;

    if (! input.openedOk() || input.readIntoMemoryBlock (content, static_cast<ssize_t> (maximumBytes + 1)) > static_cast<size_t> (maximumBytes))
        return RegularFileRead::refused;

    bytes = std::move (content);
    return RegularFileRead::read;
}

#endif

juce::String textFromFileBytes (const void* data, std::size_t size)
{
    static constexpr char mark[] = "\xef\xbb\xbf";
    constexpr std::size_t markBytes = 3;

    if (data == nullptr || size == 0 || (size <= markBytes && std::memcmp (data, mark, size) == 0))
        return {};

    // Longer than a mark, or unlike one: JUCE reads nothing past the data.
    return juce::String::createStringFromData (data, static_cast<int> (size));
}

RegularFileRead readGuardedXmlFile (const juce::File& file, const XmlTextLimits& limits, juce::String& text)
{
    juce::MemoryBlock bytes;
    const auto result = readRegularFile (file, static_cast<juce::int64> (limits.maximumBytes), bytes);

    if (result != RegularFileRead::read)
        return result;

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }

    if (! passesXmlTextGuard (data, size, limits))
        return RegularFileRead::refused;

    text = juce::String::fromUTF8 (data, static_cast<int> (size));
    return RegularFileRead::read;
}

} // namespace zarvo
