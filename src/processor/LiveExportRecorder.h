#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zarvo
{

// The hand-over point between block processing and a live WAV export. Under exportLock
// the writer is either null or a live writer; the editor installs and removes it.
// Declared after the thread the writer feeds, so the writer is always destroyed first.
struct LiveExportRecorder
{
    juce::CriticalSection exportLock;
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;
};

} // namespace zarvo
