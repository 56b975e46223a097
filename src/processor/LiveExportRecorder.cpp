#include "processor/LiveExportRecorder.h"

#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetLibrary.h"
#include "presets/StreamedFileReplacement.h"

#include <optional>

namespace zarvo
{
namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int writerQueueFrames = 32768;
constexpr int recordingChannels = 2;
constexpr int recordingBits = 16;
// How many of the library lock's usual waits a take's end waits at most.
constexpr int libraryLockWaitsOfATake = 4;
} // namespace

// One recording: its file beside the target until it ends, and the WAV it must read back as.
class LiveExportRecorder::Take
{
public:
    explicit Take (const juce::File& targetFile) : target (targetFile), file (targetFile) {}

    const juce::File target;

    std::unique_ptr<Writer> createWriter (double sampleRate, juce::TimeSliceThread& thread, LiveExportResult& result)
    {
        auto stream = file.createStream (streamBufferBytes);
        if (stream == nullptr)
        {
            result = LiveExportResult::notOpened;
            return nullptr;
        }

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> wav (
            format.createWriterFor (stream.get(), sampleRate, recordingChannels, recordingBits, {}, 0));
        if (wav == nullptr)
        {
            result = LiveExportResult::writerNotMade;
            return nullptr;
        }
        // The writer owns the stream from here on.
        stream.release();

        // The header did not fit.
        if (file.hasFailed())
        {
            wav.reset();
            result = failureCause();
            return nullptr;
        }

        if (! thread.isThreadRunning())
            thread.startThread();
        result = LiveExportResult::ok;
        return std::make_unique<Writer> (wav.release(), thread, writerQueueFrames);
    }

    // Once the writer is deleted (its queue written out and the file closed).
    LiveExportTakeEnd finish (juce::int64 framesWritten, juce::int64 framesDropped)
    {
        const auto complete = [framesWritten] (const juce::File& written)
        {
            juce::WavAudioFormat format;
            const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (written.createInputStream().release(), true));
            return reader != nullptr && reader->numChannels == recordingChannels && reader->bitsPerSample == recordingBits
                && reader->lengthInSamples == framesWritten;
        };

        LiveExportTakeEnd ended { LiveExportResult::ok, target, framesDropped, false };

        // A take recording into the preset library moves with it when an import in any program
        // commits: the library goes aside, the new one comes in, and the take's file is carried
        // into it under its own name. So the final rename happens only under the library lock,
        // once an interrupted commit is settled, as a save does: never while a commit moves the
        // folders, which the rename could meet away. A commit's moves are over in a moment, but
        // its import holds the lock while it copies a large library, so the take waits longer
        // than a save; should it still not be had, the take goes beside the library, visibly.
        std::optional<ScopedLibraryLock> libraryLock;

        if (const auto library = userPresetFolderLocation(); library != juce::File() && target.isAChildOf (library))
        {
            for (int wait = 0; wait < libraryLockWaitsOfATake && (! libraryLock.has_value() || libraryLock->isBusy()); ++wait)
            {
                libraryLock.reset();
                libraryLock.emplace (library);
            }

            if (! libraryLock->isHeld() || ! settleLibraryCommit (library, *libraryLock))
            {
                ended.result = keepAside (library, complete, ended.file);
                ended.keptAside = ended.result == LiveExportResult::ok;
                return ended;
            }
        }

        switch (file.install (complete))
        {
            case FileReplaceResult::replaced: return ended;
            case FileReplaceResult::notVerified: ended.result = LiveExportResult::notVerified; return ended;
            case FileReplaceResult::notReplaced: ended.result = LiveExportResult::notReplaced; return ended;
            case FileReplaceResult::notWritten: break;
        }

        ended.result = failureCause();
        return ended;
    }

private:
    // The take's file, wherever the library's commit left it, goes to the folder kept aside beside
    // the library under the target's name (or a free one beside it); none of the library's
    // writers ever moves or deletes what is there. Where it went is `placed`.
    LiveExportResult keepAside (const juce::File& library, const WrittenFileCheck& complete, juce::File& placed)
    {
        if (file.hasFailed())
            return failureCause();

        const auto written = locateLibraryFile (library, file.getTemporaryFile());

        if (written == juce::File())
            return LiveExportResult::notWritten;

        if (! complete (written))
            return LiveExportResult::notVerified;

        const auto folder = keptAsideFolderFor (library);
        const auto moved = folder.createDirectory().wasOk() ? moveFileUnderFreeName (written, folder.getChildFile (target.getFileName())) : juce::File();

        if (moved == juce::File())
            return LiveExportResult::notReplaced;

        placed = moved;
        return LiveExportResult::ok;
    }

    LiveExportResult failureCause() const
    {
        return file.ranOutOfSpace() ? LiveExportResult::diskFull : LiveExportResult::notWritten;
    }

    StreamedFileReplacement file;
};

LiveExportRecorder::LiveExportRecorder() = default;

// A take still recording ends complete with its recorder; nobody is left to be told.
LiveExportRecorder::~LiveExportRecorder()
{
    [[maybe_unused]] const auto ended = finishTake();
}

LiveExportStart LiveExportRecorder::startTake (const juce::File& target, double sampleRate, juce::TimeSliceThread& thread)
{
    if (sampleRate <= 0.0)
        return { LiveExportResult::writerNotMade, std::nullopt };

    auto newTake = std::make_unique<Take> (target);
    auto result = LiveExportResult::notOpened;
    auto newWriter = newTake->createWriter (sampleRate, thread, result);
    if (newWriter == nullptr)
        return { result, std::nullopt };

    return { LiveExportResult::ok, install (std::move (newWriter), std::move (newTake)) };
}

std::optional<LiveExportTakeEnd> LiveExportRecorder::replaceWriter (std::unique_ptr<Writer> newWriter)
{
    return install (std::move (newWriter), nullptr);
}

std::optional<LiveExportTakeEnd> LiveExportRecorder::install (std::unique_ptr<Writer> newWriter, std::unique_ptr<Take> newTake)
{
    std::unique_ptr<Writer> previous;
    juce::int64 previousFrames = 0;
    juce::int64 previousDropped = 0;
    {
        const juce::ScopedLock lock (exportLock);
        previous = std::move (writer);
        writer = std::move (newWriter);
        previousFrames = writtenFrames.exchange (0);
        previousDropped = droppedFrames.load();
        if (writer != nullptr)
            droppedFrames.store (0);
        recording.store (writer != nullptr);
    }
    previous.reset();

    auto ended = std::exchange (take, std::move (newTake));
    if (ended == nullptr)
        return std::nullopt;
    return ended->finish (previousFrames, previousDropped);
}

void LiveExportRecorder::handOver (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || numSamples <= 0)
        return;

    const juce::ScopedTryLock lock (exportLock);
    if (! lock.isLocked())
    {
        if (recording.load())
            droppedFrames.fetch_add (numSamples);
        return;
    }

    if (writer == nullptr)
        return;

    const float* const channels[] { buffer.getReadPointer (0),
                                    buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0) };
    if (writer->write (channels, numSamples))
        writtenFrames.fetch_add (numSamples);
    else
        droppedFrames.fetch_add (numSamples);
}

} // namespace zarvo
