// The preset list's reader on its own thread while the message thread lists, saves and ends
// the processor. Run by the ThreadSanitizer stage too.

#include "processor/SubtractiveProcessor.h"

#include "presets/PresetFolderIndex.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetScanClockTestSupport.h"
#include "presets/UserPresetLibrary.h"
#include "support/Polling.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zarvo
{
namespace
{
namespace presetListReaderThreadsTest
{
using test::presetXml;
using test::ScopedPresetLibrary;
using test::ScopedSettledScanClock;

constexpr const char* bankId = "44444444-4444-4444-8444-444444444444";

void writePresets (const juce::File& folder, const juce::String& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        ScopedPresetLibrary::writeFile (folder, prefix + juce::String (i) + ".xml", presetXml ("name=\"" + prefix + juce::String (i) + "\""));
}

bool waitForPass (const PresetListReader& reader, std::uint32_t before)
{
    return test::pollUntil ([&] { return reader.finishedPasses() != before; }, std::chrono::seconds (60));
}

TEST (PresetListReader, LargeChangeIsReadAheadWhileTheListStaysAsItWas)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    writePresets (library.userFolder(), "Old", 2);
    auto processor = std::make_unique<SubtractiveProcessor>();
    ASSERT_EQ (processor->getPresetList().size(), 2u);

    processor->presetListCache.inlineReadBytes = 8 * 4096;
    writePresets (library.userFolder(), "New", 40);
    const auto passes = processor->presetListCache.reader.finishedPasses();
    EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 2u) << "the list as it was until the change is read";

    // The message thread's own scans go on beside the reader, and a list it waits for is whole.
    ASSERT_EQ (processor->saveCurrentStateAsUserPreset ("Saved", "Pads", false, "", "Mine", bankId, ""), userPresetSaved);
    EXPECT_EQ (processor->getPresetList().size(), 43u);
    ASSERT_TRUE (waitForPass (processor->presetListCache.reader, passes));

    const auto reads = presetListEntryReadCount();
    const auto list = processor->getPresetListWithoutWaiting();
    EXPECT_EQ (list.size(), 43u);
    EXPECT_EQ (presetListEntryReadCount(), reads);

    auto fromScratch = 0u;
    forgetPresetFolderScans();
    for (const auto& entry : scanPresetFolder (library.userFolder(), false))
        fromScratch += std::any_of (list.begin(), list.end(), [&entry] (const PresetListEntry& listed) { return listed.file == entry.file && listed.name == entry.name; });
    EXPECT_EQ (fromScratch, 43u);
}

// The threads that parsed a preset file for the test below, and how many of them have ended:
// a thread's own copy of the record ends with it.
std::atomic<int> readingThreads { 0 };
std::atomic<int> endedReadingThreads { 0 };

struct ReadingThreadRecord
{
    bool counted = false;

    ~ReadingThreadRecord()
    {
        if (counted)
            ++endedReadingThreads;
    }
};

thread_local ReadingThreadRecord readingThreadRecord;

TEST (PresetListReader, ProcessorEndsWhileAPassIsUnderWay)
{
    ScopedPresetLibrary library;
    writePresets (library.userFolder(), "P", 300);
    forgetPresetFolderScans();

    const auto messageThread = std::this_thread::get_id();
    const PresetReadObserver countReadingThreads = [messageThread] (const juce::File&)
    {
        if (std::this_thread::get_id() == messageThread || readingThreadRecord.counted)
            return;
        readingThreadRecord.counted = true;
        ++readingThreads;
    };
    setPresetReadObserver (&countReadingThreads);

    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->presetListCache.inlineReadBytes = 0;
    EXPECT_TRUE (processor->getPresetListWithoutWaiting().empty());
    ASSERT_TRUE (test::pollUntil ([] { return readingThreads.load() > 0; }, std::chrono::seconds (60)))
        << "the reader's pass started";
    processor.reset();
    const auto reads = presetListEntryReadCount();

    // Nothing of the ended processor's pass is left running against the folder: every thread
    // that read for it ends, and by then it has read nothing more since the processor ended.
    EXPECT_TRUE (test::pollUntil ([] { return endedReadingThreads.load() == readingThreads.load(); }, std::chrono::seconds (60)))
        << readingThreads.load() - endedReadingThreads.load() << " reading thread(s) still running";
    EXPECT_EQ (presetListEntryReadCount(), reads);
    setPresetReadObserver (nullptr);
}

// Preset files dated ahead of the clock (a clock set back, a share whose server runs ahead)
// are read once and listed; nothing is left to wait for, and no further pass starts.
TEST (PresetListReader, FilesDatedAheadOfTheClockAreListedAfterOnePass)
{
    ScopedPresetLibrary library;
    writePresets (library.userFolder(), "Ahead", 20);
    forgetPresetFolderScans();
    const ScopedSettledScanClock clockSetBack (-3600 * 1000);

    auto processor = std::make_unique<SubtractiveProcessor>();
    auto& reader = processor->presetListCache.reader;
    processor->presetListCache.inlineReadBytes = 0;
    const auto passes = reader.finishedPasses();
    EXPECT_TRUE (processor->getPresetListWithoutWaiting().empty());
    ASSERT_TRUE (waitForPass (reader, passes));

    const auto reads = presetListEntryReadCount();
    EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 20u);
    EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 20u);
    EXPECT_EQ (presetListEntryReadCount(), reads) << "read once, not waited for";
    EXPECT_EQ (reader.finishedPasses(), passes + 1);
}

// While the reader parses, the message thread's list, its look at the list for the Browse page,
// its save and its load of a preset by the ids never wait for it: here the reader stops inside its first parse until they are
// done. A list or a save that waited would never end, and the watchdog would end the test.
TEST (PresetListReader, MessageThreadNeverWaitsForTheReadersParse)
{
    ScopedPresetLibrary library;
    ScopedSettledScanClock settled;
    writePresets (library.userFolder(), "Old", 2);
    auto processor = std::make_unique<SubtractiveProcessor>();
    const auto old = processor->getPresetList();
    ASSERT_EQ (old.size(), 2u);
    processor->presetListCache.inlineReadBytes = 0;
    writePresets (library.userFolder(), "New", 10);

    std::mutex lock;
    std::condition_variable changed;
    auto holding = false, released = false;
    const auto messageThread = std::this_thread::get_id();
    const PresetReadObserver holdFirstParseOfTheReader = [&] (const juce::File&)
    {
        if (std::this_thread::get_id() == messageThread)
            return;

        std::unique_lock<std::mutex> guard (lock);
        if (released || holding)
            return;
        holding = true;
        changed.notify_all();
        changed.wait (guard, [&released] { return released; });
    };
    setPresetReadObserver (&holdFirstParseOfTheReader);

    const auto passes = processor->presetListCache.reader.finishedPasses();
    EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 2u);

    {
        std::unique_lock<std::mutex> guard (lock);
        ASSERT_TRUE (changed.wait_for (guard, std::chrono::seconds (60), [&holding] { return holding; }));
    }

    {
        const test::Watchdog watchdog ("the message thread beside a parse of the reader", std::chrono::seconds (60));
        EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 2u);
        EXPECT_EQ (processor->saveCurrentStateAsUserPreset ("Saved", "Pads", false, "", "Mine", bankId, ""), userPresetSaved);
        // The preset saved is listed at once beside what was listed before.
        EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 3u);
        EXPECT_EQ (processor->loadPresetById (old.back().presetId, old.back().bankId), juce::String());
        EXPECT_EQ (processor->currentPreset.get().name, old.back().name);
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE (waitForPass (processor->presetListCache.reader, passes));
    setPresetReadObserver (nullptr);
    // The save came after the reader's walk: read here.
    processor->presetListCache.inlineReadBytes = presetListInlineReadBytes;
    EXPECT_EQ (processor->getPresetListWithoutWaiting().size(), 13u);
}

} // namespace presetListReaderThreadsTest
} // namespace
} // namespace zarvo
