#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace zarvo
{

// The hand-over point between block processing and a live WAV export. Under exportLock
// the writer is either null or a live writer. Declared after the thread the writer feeds,
// so the writer is always destroyed first.
//
// The audio thread only ever tries the lock: a block that finds it taken is not handed
// over and counts as dropped, like frames the writer's full queue refuses.
struct LiveExportRecorder
{
    using Writer = juce::AudioFormatWriter::ThreadedWriter;

    juce::CriticalSection exportLock;
    std::unique_ptr<Writer> writer;

    // Message thread: installs newWriter (null stops the export) and deletes the previous
    // writer once the lock is released, since deleting a threaded writer flushes to disk.
    // Installing a writer starts a new count of dropped frames.
    void replaceWriter (std::unique_ptr<Writer> newWriter);

    // Audio thread: hands the block's channels 0 and 1 to the writer (channel 0 twice for a
    // one-channel buffer). Never waits and never allocates.
    void handOver (const juce::AudioBuffer<float>& buffer) noexcept;

    // Frames lost from the current (or last) recording.
    juce::int64 getDroppedFrames() const noexcept { return droppedFrames.load(); }
    bool isRecording() const noexcept { return recording.load(); }

private:
    std::atomic<juce::int64> droppedFrames { 0 };
    std::atomic<bool> recording { false };  // mirrors writer != nullptr for readers without the lock
};

} // namespace zarvo
