#include "presets/StreamedFileReplacement.h"

#include <atomic>

namespace zarvo
{

struct StreamedFileReplacement::Status
{
    // Less room than this left on the volume after a failed write means the disk is full.
    static constexpr juce::int64 almostNoRoom = 1 << 20;

    std::atomic<bool> streamMade { false };
    std::atomic<bool> streamOpen { false };
    std::atomic<bool> failed { false };
    std::atomic<bool> outOfSpace { false };
    // The end of the furthest byte the stream took.
    std::atomic<juce::int64> extent { 0 };

    void fail (const juce::File& file, bool limitReached)
    {
        if (limitReached || file.getBytesFreeOnVolume() < almostNoRoom)
            outOfSpace = true;
        failed = true;
    }
};

namespace
{
// JUCE's file stream reports a short write of the system only through the return of the
// write it happened in, and a buffer written out by a seek not at all; so every refusal is
// noted here, and install() compares the furthest byte taken with the size on the disk.
class ReplacementStream final : public juce::OutputStream
{
public:
    using Status = StreamedFileReplacement::Status;

    ReplacementStream (const juce::File& destination, int bufferBytes, std::shared_ptr<Status> sharedStatus)
        : path (destination),
          file (std::make_unique<juce::FileOutputStream> (destination, static_cast<size_t> (juce::jmax (16, bufferBytes)))),
          status (std::move (sharedStatus)),
          limit (getFileWriteLimitOverride())
    {
        status->streamOpen = true;
    }

    ~ReplacementStream() override
    {
        // Flushing a file stream also asks the system to put it on the disk.
        file->flush();
        if (file->getStatus().failed())
            status->fail (path, false);
        file.reset();
        status->streamOpen = false;
    }

    bool open() { return file->openedOk() && file->setPosition (0) && file->truncate().wasOk(); }

    void flush() override
    {
        file->flush();
        if (file->getStatus().failed())
            status->fail (path, false);
    }

    juce::int64 getPosition() override { return file->getPosition(); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (file->setPosition (newPosition))
            return true;
        status->fail (path, false);
        return false;
    }

    bool write (const void* data, size_t numBytes) override
    {
        const auto position = file->getPosition();
        const auto wanted = static_cast<juce::int64> (numBytes);
        const auto accepted = limit ? juce::jlimit<juce::int64> (0, wanted, *limit - position) : wanted;

        auto ok = accepted == 0 || file->write (data, static_cast<size_t> (accepted));
        if (! ok || accepted < wanted)
        {
            status->fail (path, accepted < wanted);
            ok = false;
        }

        if (const auto end = position + wanted; end > status->extent.load())
            status->extent = end;
        return ok;
    }

private:
    juce::File path;
    std::unique_ptr<juce::FileOutputStream> file;
    std::shared_ptr<Status> status;
    std::optional<juce::int64> limit;
};

// The hidden temporary file beside the target; none for no target (JUCE's would assert).
juce::TemporaryFile makeTemporaryBeside (const juce::File& target)
{
    return target == juce::File() ? juce::TemporaryFile (juce::File(), juce::File())
                                  : juce::TemporaryFile (target, makeTemporaryFileBeside (target));
}
} // namespace

StreamedFileReplacement::StreamedFileReplacement (const juce::File& file)
    : target (file), temporary (makeTemporaryBeside (file)), status (std::make_shared<Status>())
{
}

StreamedFileReplacement::~StreamedFileReplacement() = default;

std::unique_ptr<juce::OutputStream> StreamedFileReplacement::createStream (int bufferBytes)
{
    // A rename over a folder would take the folder's place.
    if (status->streamMade.exchange (true) || target == juce::File() || target.isDirectory()
        || ! target.getParentDirectory().isDirectory())
        return nullptr;

    auto stream = std::make_unique<ReplacementStream> (temporary.getFile(), bufferBytes, status);
    if (! stream->open())
        return nullptr;
    return stream;
}

bool StreamedFileReplacement::hasFailed() const noexcept
{
    return status->failed.load();
}

bool StreamedFileReplacement::ranOutOfSpace() const noexcept
{
    return status->outOfSpace.load();
}

FileReplaceResult StreamedFileReplacement::install (const WrittenFileCheck& check)
{
    // The stream must be gone: until then its last bytes may not be on the disk.
    jassert (! status->streamOpen.load());
    if (! status->streamMade.load() || status->streamOpen.load() || status->failed.load())
        return FileReplaceResult::notWritten;

    const auto& written = temporary.getFile();
    if (written.getSize() != status->extent.load())
    {
        status->fail (written, false);
        return FileReplaceResult::notWritten;
    }

    return replaceFileWithWritten (written, target, check);
}

} // namespace zarvo
