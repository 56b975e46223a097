#include "processor/SubtractiveProcessor.h"

#include "presets/BankArchiveTestSupport.h"
#include "presets/FileReplacement.h"
#include "presets/LibraryLock.h"
#include "presets/PresetTestSupport.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "support/RenderHelper.h"
#include "support/ScopedFileWriteLimit.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include "support/ForkedChild.h"

 #include <sys/mount.h>
 #include <unistd.h>
#endif

namespace zarvo
{
namespace
{
namespace take_test
{
constexpr double rate = 48000.0;
constexpr int block = 256;
const juce::String earlier ("an earlier take the player kept");

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (child.getFileName());
    names.sort (false);
    return names;
}

// The frames a WAV file declares, -1 when JUCE's reader refuses it; 16-bit stereo only.
juce::int64 framesIn (const juce::File& file)
{
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2 || reader->bitsPerSample != 16 || reader->sampleRate != rate)
        return -1;
    return reader->lengthInSamples;
}

std::unique_ptr<SubtractiveProcessor> preparedProcessor()
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    return processor;
}

// Plays a note for that many frames; every block under the allocation guard.
void play (SubtractiveProcessor& processor, int frames)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    test::RenderOptions options;
    options.prepare = false;
    test::render (processor, frames, midi, options);
}

TEST (LiveExportTake, ATakeReplacesTheEarlierFileOnlyOnceItEndsComplete)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("take.wav");
    ASSERT_TRUE (target.replaceWithText (earlier));
    auto processor = preparedProcessor();
    auto& recorder = processor->liveExportRecorder;

    ASSERT_EQ (processor->startLiveExportTake (target).result, LiveExportResult::ok);
    EXPECT_TRUE (recorder.isRecording());
    EXPECT_TRUE (processor->liveExportThread.isThreadRunning());
    play (*processor, 40 * block);

    // While it records, the take is a hidden file beside the earlier one.
    EXPECT_EQ (target.loadFileAsString(), earlier);
    const auto whileRecording = namesIn (temp.folder);
    ASSERT_EQ (whileRecording.size(), 2);
    EXPECT_TRUE (isOwnTemporaryFileName (whileRecording[0].toStdString())) << whileRecording[0];

    // Recording again to the same name ends the first take, which takes the file's place.
    ASSERT_EQ (recorder.getDroppedFrames(), 0);
    const auto again = processor->startLiveExportTake (target);
    ASSERT_EQ (again.result, LiveExportResult::ok);
    ASSERT_TRUE (again.ended.has_value());
    EXPECT_EQ (again.ended->result, LiveExportResult::ok);
    EXPECT_EQ (again.ended->file, target);
    EXPECT_EQ (again.ended->droppedFrames, 0);
    EXPECT_EQ (framesIn (target), 40 * block);
    play (*processor, 10 * block);
    EXPECT_EQ (processor->finishLiveExportTake().value().result, LiveExportResult::ok);
    EXPECT_EQ (framesIn (target), 10 * block);
    EXPECT_EQ (recorder.getDroppedFrames(), 0);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("take.wav"));

    // Nothing recording: nothing to tell.
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_EQ (processor->finishLiveExportTake(), std::nullopt);
}

// The disk fills up (the tests' write limit, as the preset writers meet it): in the header,
// before the recording starts, or part way through it. Either way the earlier file stays
// byte for byte, the cause is told, and nothing is left beside it.
TEST (LiveExportTake, AFullDiskKeepsTheEarlierFileAndSaysSo)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("take.wav");
    auto processor = preparedProcessor();

    for (const auto& [limit, startResult] : { std::pair<juce::int64, LiveExportResult> { 20, LiveExportResult::diskFull },
                                             { 20000, LiveExportResult::ok } })
    {
        SCOPED_TRACE (limit);
        ASSERT_TRUE (target.replaceWithText (earlier));
        {
            const test::ScopedFileWriteLimit fullDisk (limit);
            EXPECT_EQ (processor->startLiveExportTake (target).result, startResult);
        }
        EXPECT_EQ (processor->liveExportRecorder.isRecording(), startResult == LiveExportResult::ok);
        play (*processor, 40 * block);
        const auto ended = processor->finishLiveExportTake();
        EXPECT_EQ (ended.has_value(), startResult == LiveExportResult::ok);
        if (ended.has_value())
        {
            EXPECT_EQ (ended->result, LiveExportResult::diskFull);
        }
        EXPECT_EQ (target.loadFileAsString(), earlier);
        EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("take.wav"));
    }

    // Places no file can be opened, and a rate no writer takes: nothing starts.
    ASSERT_TRUE (temp.folder.getChildFile ("folder.wav").createDirectory().wasOk());
    EXPECT_EQ (processor->startLiveExportTake (temp.folder.getChildFile ("missing/take.wav")).result, LiveExportResult::notOpened);
    EXPECT_EQ (processor->startLiveExportTake (temp.folder.getChildFile ("folder.wav")).result, LiveExportResult::notOpened);
    EXPECT_EQ (processor->liveExportRecorder.startTake (target, 0.0, processor->liveExportThread).result,
               LiveExportResult::writerNotMade);
    EXPECT_FALSE (processor->liveExportRecorder.isRecording());
    EXPECT_EQ (target.loadFileAsString(), earlier);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "folder.wav", "take.wav" }));
}

// A take that fills the disk, ended by the next start rather than a stop: the start answers
// with that take's failure as a stop would, the earlier file stays byte for byte, and the
// new take records.
TEST (LiveExportTake, ATakeEndedByANewStartReportsItsFailure)
{
    test::TemporaryFolder temp;
    const auto full = temp.folder.getChildFile ("full.wav");
    const auto next = temp.folder.getChildFile ("next.wav");
    const juce::MemoryBlock earlierBytes (earlier.toRawUTF8(), earlier.getNumBytesAsUTF8());
    ASSERT_TRUE (full.replaceWithData (earlierBytes.getData(), earlierBytes.getSize()));
    auto processor = preparedProcessor();

    {
        const test::ScopedFileWriteLimit fullDisk (20000);
        ASSERT_EQ (processor->startLiveExportTake (full).result, LiveExportResult::ok);
        play (*processor, 40 * block);
    }

    const auto start = processor->startLiveExportTake (next);
    EXPECT_EQ (start.result, LiveExportResult::ok);
    ASSERT_TRUE (start.ended.has_value());
    EXPECT_EQ (start.ended->result, LiveExportResult::diskFull);
    EXPECT_EQ (start.ended->file, full);

    juce::MemoryBlock kept;
    ASSERT_TRUE (full.loadFileAsData (kept));
    EXPECT_EQ (kept, earlierBytes);

    play (*processor, 10 * block);
    EXPECT_EQ (processor->finishLiveExportTake().value().result, LiveExportResult::ok);
    EXPECT_EQ (framesIn (next), 10 * block);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ({ "full.wav", "next.wav" }));
}

// The editor that started a recording may go first; the processor still ends the take.
TEST (LiveExportTake, ATakeStillRecordingEndsCompleteWithTheProcessor)
{
    test::TemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("take.wav");
    ASSERT_TRUE (target.replaceWithText (earlier));
    {
        auto processor = preparedProcessor();
        ASSERT_EQ (processor->startLiveExportTake (target).result, LiveExportResult::ok);
        play (*processor, 8 * block);
        ASSERT_EQ (processor->liveExportRecorder.getDroppedFrames(), 0);
    }
    EXPECT_EQ (framesIn (target), 8 * block);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("take.wav"));
}

#if JUCE_LINUX
// A take recording into the preset library while an import commits, in this program or in
// another: the library goes aside and its new copy comes in, the take's file carried over into
// it. The take goes on recording meanwhile, and ends whole where it was put, beside the imported
// preset; also where locks are refused, and when it ends while the commit is between its moves.
TEST (LiveExportTake, ATakeRecordingIntoTheLibraryOutlastsAnImport)
{
    const test::Watchdog watchdog ("takes beside imports", std::chrono::seconds (120));
    const struct
    {
        const char* what;
        bool locksRefused;
        bool endsWhileAnotherProgramCommits;
    } cases[] = {
        { "locks taken", false, false },
        { "locks refused", true, false },
        { "the take ends while another program's commit is between its moves", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const test::ScopedPresetLibrary library;
        const auto user = userPresetFolder();
        ASSERT_TRUE (user.isDirectory());
        test::ScopedPresetLibrary::writeFile (user, presetFileFor (test::archiveBankId, test::numberedPresetId (1)),
                                              test::importablePreset (test::numberedPresetId (1), "One"));

        std::vector<ImportedPreset> presets;
        auto element = juce::parseXML (test::importablePreset (test::numberedPresetId (2), "Two"));
        presets.push_back ({ "Two", "Pads", std::move (element) });
        const auto import = [&] (const PresetWriteOperation& write)
        { return importPresetsIntoLibrary (presets, user, library.factoryFolder(), false, write, commitStagedLibrary); };

        // The other program is started before this one records: forked while the take's thread
        // runs, it could inherit a lock of the allocator that thread held at that moment.
        test::ChildSignal startImport, between, go;
        std::unique_ptr<test::ForkedChild> importer;

        if (c.endsWhileAnotherProgramCommits)
        {
            importer = std::make_unique<test::ForkedChild> ([&]
                                                            {
                                                                setLibraryCommitStepObserver ([&] (LibraryCommitStep step)
                                                                                              {
                                                                                                  if (step == LibraryCommitStep::libraryMovedAside)
                                                                                                  {
                                                                                                      between.send();
                                                                                                      go.receive();
                                                                                                  }
                                                                                              });
                                                                if (! startImport.receive())
                                                                    return 2;
                                                                return import (writePresetXmlVerified).isEmpty() ? 0 : 1;
                                                            });
            between.closeSending();
        }

        const auto target = user.getChildFile ("take.wav");
        auto processor = preparedProcessor();
        ASSERT_EQ (processor->startLiveExportTake (target).result, LiveExportResult::ok);
        play (*processor, 20 * block);
        std::optional<LiveExportTakeEnd> ended;

        if (! c.endsWhileAnotherProgramCommits)
        {
            setLibraryLockRefusedOverride (c.locksRefused);
            // Between the copy and the commit, the take records on.
            const PresetWriteOperation write = [&processor] (const juce::File& file, juce::XmlElement& preset)
            {
                play (*processor, 20 * block);
                return writePresetXmlVerified (file, preset);
            };
            const auto imported = import (write);
            setLibraryLockRefusedOverride (false);
            ASSERT_EQ (imported, "");

            play (*processor, 20 * block);
            ended = processor->finishLiveExportTake();
        }
        else
        {
            startImport.send();
            ASSERT_TRUE (between.receive());

            // The library is aside: the take's file with it.
            EXPECT_FALSE (user.exists());
            play (*processor, 40 * block);
            go.send();
            ended = processor->finishLiveExportTake();
            EXPECT_EQ (importer->wait(), 0);
        }

        ASSERT_TRUE (ended.has_value());
        EXPECT_EQ (ended->result, LiveExportResult::ok);
        EXPECT_EQ (ended->droppedFrames, 0);
        EXPECT_EQ (framesIn (target), 60 * block);
        EXPECT_EQ (namesIn (user), juce::StringArray ({ test::archiveBankId, "take.wav" }));
        EXPECT_EQ (scanPresetFolder (user, false).size(), 2u);
    }
}

// A take recording into the preset library ends at each step of another program's commit:
// killed there, the take's end puts the library right first, as a save does, and the take is
// whole and listed where it was put; held there for longer than the take waits for the library,
// the take is never installed into a library on the move, but whole and visible in the folder
// kept aside beside it, and the commit leaves nothing of it hidden in the library.
TEST (LiveExportTake, ATakeEndingAtEachStepOfACommitIsWholeAndListed)
{
    const test::Watchdog watchdog ("takes ending inside commits", std::chrono::seconds (120));
    const struct
    {
        const char* what;
        LibraryCommitStep step;
        bool held;
        std::size_t presetsAfter;
    } cases[] = {
        { "killed once the library was aside", LibraryCommitStep::libraryMovedAside, false, 1 },
        { "killed once the copy was in", LibraryCommitStep::copyMovedIn, false, 2 },
        { "held once the library was aside", LibraryCommitStep::libraryMovedAside, true, 2 },
        { "held once the copy was in", LibraryCommitStep::copyMovedIn, true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const test::ScopedPresetLibrary library;
        const auto user = userPresetFolder();
        ASSERT_TRUE (user.isDirectory());
        test::ScopedPresetLibrary::writeFile (user, presetFileFor (test::archiveBankId, test::numberedPresetId (1)),
                                              test::importablePreset (test::numberedPresetId (1), "One"));

        // Started before this program records, as above.
        test::ChildSignal startImport, atStep, go;
        test::ForkedChild importer ([&]
                                    {
                                        setLibraryCommitStepObserver ([&] (LibraryCommitStep step)
                                                                      {
                                                                          if (step != c.step)
                                                                              return;
                                                                          if (! c.held)
                                                                              _exit (0);
                                                                          atStep.send();
                                                                          go.receive();
                                                                      });
                                        if (! startImport.receive())
                                            return 2;
                                        std::vector<ImportedPreset> presets;
                                        auto element = juce::parseXML (test::importablePreset (test::numberedPresetId (2), "Two"));
                                        presets.push_back ({ "Two", "Pads", std::move (element) });
                                        return importPresetsIntoLibrary (presets, user, library.factoryFolder(), false, writePresetXmlVerified,
                                                                         commitStagedLibrary)
                                                       .isEmpty()
                                                   ? 0
                                                   : 1;
                                    });
        atStep.closeSending();

        const auto target = user.getChildFile ("take.wav");
        auto processor = preparedProcessor();
        ASSERT_EQ (processor->startLiveExportTake (target).result, LiveExportResult::ok);
        play (*processor, 20 * block);
        startImport.send();

        if (c.held)
            ASSERT_TRUE (atStep.receive());
        else
            ASSERT_EQ (importer.wait(), 0);

        // The take records on wherever its file went.
        play (*processor, 20 * block);

        setLibraryLockWaitOverride (c.held ? std::optional<int> (100) : std::nullopt);
        const auto ended = processor->finishLiveExportTake();
        setLibraryLockWaitOverride (std::nullopt);

        if (c.held)
        {
            go.send();
            EXPECT_EQ (importer.wait(), 0);
        }

        ASSERT_TRUE (ended.has_value());
        EXPECT_EQ (ended->result, LiveExportResult::ok);
        EXPECT_EQ (ended->droppedFrames, 0);
        EXPECT_EQ (ended->keptAside, c.held);
        EXPECT_EQ (ended->file, c.held ? user.getSiblingFile ("Presets kept aside").getChildFile ("take.wav") : target);
        EXPECT_EQ (framesIn (ended->file), 40 * block);

        // The next start, and what it lists.
        ASSERT_EQ (userPresetFolder(), user);
        EXPECT_EQ (namesIn (user), c.held ? juce::StringArray (test::archiveBankId) : juce::StringArray ({ test::archiveBankId, "take.wav" }))
            << "nothing of the take hidden in the library";
        EXPECT_EQ (scanPresetFolder (user, false).size(), c.presetsAfter);
    }
}

// A small tmpfs of the test's own, unmounted again whatever happens; only root can mount it.
struct SmallFileSystem
{
    explicit SmallFileSystem (const juce::File& folder) : mountPoint (folder)
    {
        mounted = mountPoint.createDirectory().wasOk()
               && ::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") == 0;
    }

    ~SmallFileSystem()
    {
        if (mounted)
            ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    juce::File mountPoint;
    bool mounted = false;
};

// A real file system that fills up. Elsewhere (and without root) the write limit above
// stands in for it.
TEST (LiveExportTake, ARealFullFileSystemKeepsTheEarlierFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";

    test::TemporaryFolder temp;
    const SmallFileSystem small (temp.folder.getChildFile ("small"));
    if (! small.mounted)
        GTEST_SKIP() << "tmpfs could not be mounted here";

    const auto target = small.mountPoint.getChildFile ("take.wav");
    ASSERT_TRUE (target.replaceWithText (earlier));
    {
        auto processor = preparedProcessor();
        ASSERT_EQ (processor->startLiveExportTake (target).result, LiveExportResult::ok);
        // Paced a little, so the writer thread keeps up and reaches the end of the room. A fixed
        // pause is enough: however little the writer manages meanwhile, its queue alone holds
        // more than the file system's room, which the end of the take writes out.
        for (int i = 0; i < 20; ++i)
        {
            play (*processor, 16 * block);
            juce::Thread::sleep (5);
        }
        EXPECT_EQ (processor->finishLiveExportTake().value().result, LiveExportResult::diskFull);
    }
    EXPECT_EQ (target.loadFileAsString(), earlier);
    EXPECT_EQ (namesIn (small.mountPoint), juce::StringArray ("take.wav"));
}
#endif

} // namespace take_test
} // namespace
} // namespace zarvo
