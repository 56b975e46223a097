#include "processor/LiveExportRecorder.h"

namespace zarvo
{

void LiveExportRecorder::replaceWriter (std::unique_ptr<Writer> newWriter)
{
    std::unique_ptr<Writer> previous;
    {
        const juce::ScopedLock lock (exportLock);
        previous = std::move (writer);
        writer = std::move (newWriter);
        if (writer != nullptr)
            droppedFrames.store (0);
        recording.store (writer != nullptr);
    }
    previous.reset();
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
    if (! writer->write (channels, numSamples))
        droppedFrames.fetch_add (numSamples);
}

} // namespace zarvo
