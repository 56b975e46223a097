#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <optional>

namespace zarvo
{

// How a live export went: ok, or why nothing (more) came of it.
enum class LiveExportResult
{
    ok,
    notOpened,      // no file could be opened beside the target
    writerNotMade,  // no WAV writer for the stream at the rate
    diskFull,       // the disk filled up before the recording was complete
    notWritten,     // a write or the final flush failed
    notVerified,    // the closed file did not read back with the frames written
    notReplaced     // the complete file could not take the target's place
};

// How a take ended: its result, its file and the frames it lost.
struct LiveExportTakeEnd
{
    LiveExportResult result = LiveExportResult::ok;
    juce::File file;  // the target; for a take kept aside, where it was put instead
    juce::int64 droppedFrames = 0;
    // A take into the preset library that ended while the library was being replaced and could
    // not be put right: it stands, whole and visible, in the folder kept aside beside the library.
    bool keptAside = false;
};

// What a start did: the new take's result, and how the take it ended went, when one was
// recording. Both must reach the user, so neither can be dropped unread.
struct [[nodiscard]] LiveExportStart
{
    LiveExportResult result = LiveExportResult::ok;
    std::optional<LiveExportTakeEnd> ended;
};

// The hand-over point between block processing and a live WAV export. Under exportLock
// the writer is either null or a live writer. Declared after the thread the writer feeds,
// so the writer is always destroyed first.
//
// The audio thread only ever tries the lock: a block that finds it taken is not handed
// over and counts as dropped, like frames the writer's full queue refuses.
//
// A take records into a hidden temporary file beside its target and replaces the target only
// when it ends complete (every write and the flush went through, and the file reads back with
// every frame written); any earlier file at the target stays as it was until then, and for
// good when the take failed. A take ends when its writer is replaced or removed, whoever does
// it, so a recording outlives the editor that started it.
struct LiveExportRecorder
{
    using Writer = juce::AudioFormatWriter::ThreadedWriter;

    LiveExportRecorder();
    ~LiveExportRecorder();

    juce::CriticalSection exportLock;
    std::unique_ptr<Writer> writer;

    // Message thread: a new take of target, 16-bit stereo at the rate, through a writer that
    // the thread empties (started here when it is not running). A take still recording ends
    // first, and its end comes back with the start. Anything but ok leaves nothing
    // installed, the target untouched and the take before it recording.
    LiveExportStart startTake (const juce::File& target, double sampleRate, juce::TimeSliceThread& thread);

    // Message thread: ends the take that is recording; none when no take was.
    [[nodiscard]] std::optional<LiveExportTakeEnd> finishTake() { return replaceWriter (nullptr); }

    // Message thread: installs newWriter (null stops the export) and deletes the previous
    // writer once the lock is released, since deleting a threaded writer flushes to disk.
    // Installing a writer starts a new count of dropped frames. The result is the end of the
    // take it ended, none when no take was recording.
    [[nodiscard]] std::optional<LiveExportTakeEnd> replaceWriter (std::unique_ptr<Writer> newWriter);

    // Audio thread: hands the block's channels 0 and 1 to the writer (channel 0 twice for a
    // one-channel buffer). Never waits and never allocates.
    void handOver (const juce::AudioBuffer<float>& buffer) noexcept;

    // Frames lost from the current (or last) recording.
    juce::int64 getDroppedFrames() const noexcept { return droppedFrames.load(); }
    bool isRecording() const noexcept { return recording.load(); }

private:
    class Take;
    std::unique_ptr<Take> take;  // message thread only; the one the installed writer feeds

    std::optional<LiveExportTakeEnd> install (std::unique_ptr<Writer> newWriter, std::unique_ptr<Take> newTake);

    std::atomic<juce::int64> droppedFrames { 0 };
    std::atomic<juce::int64> writtenFrames { 0 };  // frames the installed writer took
    std::atomic<bool> recording { false };  // mirrors writer != nullptr for readers without the lock
};

} // namespace zarvo
