#pragma once

#include "presets/FileReplacement.h"

#include <memory>

namespace zarvo
{

// A replacement whose content arrives over time, as a recording's does: a seekable stream
// writes a hidden temporary file beside the target from whichever one thread feeds it, and
// once that stream is deleted, install() puts the file in the target's place if every byte
// the stream took is on the disk and the check accepts it. The target is touched by nothing
// else; a replacement that is not installed removes its temporary file. The stream's own
// failures (a short write, the tests' write limit, a failed flush) are seen from any thread.
// Made, installed and destroyed on one thread (the message thread).
class StreamedFileReplacement
{
public:
    explicit StreamedFileReplacement (const juce::File& target);
    ~StreamedFileReplacement();

    // The one stream to the temporary file, buffered by that many bytes; null when it cannot
    // be opened (no such folder, a folder at the target, a second call).
    std::unique_ptr<juce::OutputStream> createStream (int bufferBytes);

    bool hasFailed() const noexcept;
    // The failure came from a disk without room (or from the tests' write limit).
    bool ranOutOfSpace() const noexcept;

    // Only once the stream is gone. notWritten when anything the stream took is missing.
    FileReplaceResult install (const WrittenFileCheck& check = {});

    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getTemporaryFile() const noexcept { return temporary.getFile(); }

    struct Status;

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::shared_ptr<Status> status;

    JUCE_DECLARE_NON_COPYABLE (StreamedFileReplacement)
};

} // namespace zarvo
