// Takes of the live export started and ended on the message thread while the audio thread
// hands every block over and the writer thread fills the file: each take that ends is
// complete (the file reads back with every frame the writer took) or, on a full disk, leaves
// the earlier file. Run by the ThreadSanitizer stage, which reports any unguarded hand-over.

#include "processor/SubtractiveProcessor.h"

#include "presets/PresetTestSupport.h"
#include "support/Polling.h"
#include "support/ScopedFileWriteLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zarvo
{
namespace
{
namespace liveExportThreadsTest
{

// What JUCE's WAV writer puts before the samples of a 16-bit stereo file without metadata.
constexpr juce::int64 wavHeaderBytes = 104;

TEST (LiveExportThreads, TakesEndCompleteWhileTheAudioThreadPlays)
{
    test::TemporaryFolder temp;
    SubtractiveProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 128);
    processor.prepareToPlay (48000.0, 128);

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        while (playing.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            blocks.fetch_add (1);
            // Pacing only, as a device asks for blocks: the blocks counted are what the test waits for.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });
    // Each take records a good many blocks (far more than the full disk's 4096 bytes hold).
    const auto recordSomeBlocks = [&blocks]
    {
        const auto from = blocks.load();
        ASSERT_TRUE (test::pollUntil ([&] { return blocks.load() >= from + 32; })) << "the audio thread played on";
    };

    const auto first = temp.folder.getChildFile ("first.wav");
    const auto second = temp.folder.getChildFile ("second.wav");
    const auto full = temp.folder.getChildFile ("full.wav");
    ASSERT_TRUE (full.replaceWithText ("kept"));

    EXPECT_EQ (processor.startLiveExportTake (first).result, LiveExportResult::ok);
    recordSomeBlocks();
    const auto secondStart = processor.startLiveExportTake (second);  // ends the first
    EXPECT_EQ (secondStart.result, LiveExportResult::ok);
    EXPECT_EQ (secondStart.ended.value().result, LiveExportResult::ok);
    recordSomeBlocks();
    {
        const test::ScopedFileWriteLimit fullDisk (4096);
        const auto fullStart = processor.startLiveExportTake (full);  // ends the second
        EXPECT_EQ (fullStart.result, LiveExportResult::ok);
        EXPECT_EQ (fullStart.ended.value().result, LiveExportResult::ok);
    }
    recordSomeBlocks();
    EXPECT_EQ (processor.finishLiveExportTake().value().result, LiveExportResult::diskFull);

    playing = false;
    audio.join();

    for (const auto& file : { first, second })
    {
        juce::WavAudioFormat wav;
        const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << file.getFileName();
        EXPECT_GT (reader->lengthInSamples, 0) << file.getFileName();
        EXPECT_EQ (file.getSize(), wavHeaderBytes + reader->lengthInSamples * 4) << file.getFileName();
    }
    EXPECT_EQ (full.loadFileAsString(), "kept");
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 3) << "no temporary file left";
}

} // namespace liveExportThreadsTest
} // namespace
} // namespace zarvo
