#include "ui/editor/EditorTestSupport.h"

#include "support/MessageLoop.h"
#include "support/Polling.h"
#include "support/ScopedFileWriteLimit.h"
#include "support/RenderHelper.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{

// The standalone editor with the save dialog, its questions and the clock in the test's hands,
// and a stand-in encoder (a script that writes its arguments to a file and "encoded" and the
// WAV's path into the file it is to write) so no test needs one installed.
struct RecorderRig
{
    RecorderRig()
    {
        folder.createDirectory();
        auto& e = rig.open();
        e.millisecondCounter = [this] { return clock; };
        e.presetDialogRunner = [this] (const PresetDialog& dialog, PresetDialogAnswer reply)
        {
            question = dialog;
            answerQuestion = std::move (reply);
        };
        recorder().chooserLauncher = [this] (juce::FileChooser& chooser, std::function<void (const juce::File&)> done)
        {
            launchedChooser = &chooser;
            answer = std::move (done);
        };
        writeEncoder (0);
        recorder().encoderCandidates = { folder.getChildFile ("missing-lame").getFullPathName(), encoder.getFullPathName() };
    }

    // The stand-in encoder: after that many seconds, writes its output (or not) and ends with the code.
    void writeEncoder (int exitCode, bool writesOutput = true, int seconds = 0)
    {
        juce::String script ("#!/bin/sh\nprintf '%s' \"$$\" > \"" + encoderPid.getFullPathName() + "\"\n"
                             "printf '%s\\n' \"$0\" \"$@\" > \"" + encoderLog.getFullPathName() + "\"\n");
        if (seconds > 0)
            script << "sleep " << seconds << "\n";
        if (writesOutput)
            script << "printf 'encoded %s' \"$2\" > \"$3\"\n";
        script << "exit " << exitCode << "\n";
        encoder.replaceWithText (script, false, false, "\n");
        encoder.setExecutePermission (true);
    }

    // Record button, the chosen file, and yes to a question about replacing files.
    void chooseDestination (const juce::File& chosen)
    {
        clickRecord();
        answer (chosen);
        if (answerQuestion != nullptr)
            std::exchange (answerQuestion, nullptr) (1, {}, {});
    }

    // The hidden files beside the recordings: a recording's or an encoder's file in the making.
    juce::StringArray hiddenFiles() const
    {
        juce::StringArray names;
        for (const auto& child : folder.findChildFiles (juce::File::findFiles, false, ".*"))
            names.add (child.getFileName());
        return names;
    }

    bool encodersCollected() { return runMessageLoopUntil ([this] { return recorder().encoderProcesses.empty(); }); }

    // No encoder was started: the button keeps every one it starts until its timer, which has
    // not run meanwhile, collects it.
    bool noEncoderStarted() { return recorder().encoderProcesses.empty() && ! encoderLog.exists(); }

    // Whether the encoder that wrote its process number has ended: gone, or ended and waiting
    // for a parent that no longer asks (the process's state follows its name in /proc).
    bool encoderEnded() const
    {
        const auto pid = encoderPid.loadFileAsString().trim();
        const juce::File stat ("/proc/" + pid + "/stat");
        return pid.isNotEmpty() && (! stat.exists() || stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z"));
    }

    // An earlier take and its MP3 where the next recording goes, and the processor at the rate.
    void earlierTakeAndRate (double rate)
    {
        take.replaceWithText ("an earlier take");
        takeMp3.replaceWithText ("its MP3");
        rig.processor->setRateAndBufferSizeDetails (rate, 256);
        rig.processor->prepareToPlay (rate, 256);
    }

    ~RecorderRig()
    {
        rig.close();
        folder.deleteRecursively();
    }

    SubtractiveEditor& editor() { return *rig.editor; }
    LiveExportButton& recorder() { return *rig.editor->liveExport; }

    // A click of the record button, as the editor posts it.
    void clickRecord()
    {
        editor().recordButton->triggerClick();
        deliverPendingMessages();
        deliverPendingMessages();
    }

    void advanceSeconds (int seconds)
    {
        for (int i = 0; i < seconds; ++i)
        {
            clock += 1000;
            editor().pollNow();
        }
    }

    juce::String toastTitle() { return editor().activeToast != nullptr ? editor().activeToast->getTitle() : "-"; }
    juce::String toastMessage() { return editor().activeToast != nullptr ? editor().activeToast->getMessage() : "-"; }

    EditorRig rig { true };
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zarvo-recorder-test-" + juce::Uuid().toString());
    juce::File encoder = folder.getChildFile ("fake-lame");
    juce::File encoderLog = folder.getChildFile ("encoder-arguments.txt");
    juce::File encoderPid = folder.getChildFile ("encoder.pid");
    juce::File take = folder.getChildFile ("take.wav");
    juce::File takeMp3 = folder.getChildFile ("take.mp3");
    juce::uint32 clock = 100000;
    juce::FileChooser* launchedChooser = nullptr;
    std::function<void (const juce::File&)> answer;
    PresetDialog question;
    PresetDialogAnswer answerQuestion;
};

// Plays a note into the processor for that many frames.
juce::AudioBuffer<float> play (SubtractiveProcessor& processor, int frames)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    RenderOptions options;
    options.sampleRate = processor.getSampleRate();
    options.prepare = false;
    options.guardAllocations = false;
    return render (processor, frames, midi, options);
}

TEST (LiveRecorder, CancelledDialogLeavesEverythingOff)
{
    RecorderRig r;
    EXPECT_EQ (r.recorder().getButtonText(), "REC");
    EXPECT_FALSE (r.recorder().isVisible());
    r.clickRecord();
    ASSERT_NE (r.launchedChooser, nullptr);
    EXPECT_EQ (r.launchedChooser->getResult(), juce::File());
    EXPECT_TRUE (r.recorder().getToggleState());

    r.answer ({});
    EXPECT_FALSE (r.recorder().getToggleState());
    EXPECT_EQ (r.recorder().getButtonText(), "REC");
    EXPECT_EQ (r.editor().activeToast, nullptr);
    EXPECT_EQ (r.editor().recordCountdown, 0);
    EXPECT_FALSE (r.rig.processor->liveExportRecorder.isRecording());
    r.editor().pollNow();
    EXPECT_EQ (r.editor().recordButton->getButtonText(), "RECORD (* / SPACE STOP)");
}

// The record button tells the truth: while the save dialog and the question about the earlier
// take are open nothing records, the button keeps its idle caption and Space stops nothing.
TEST (LiveRecorder, TheRecordButtonShowsRecordingOnlyOnceATakeCountsDownOrRecords)
{
    RecorderRig r;
    r.earlierTakeAndRate (48000.0);
    auto& button = *r.editor().recordButton;
    const auto expectIdle = [&]
    {
        r.editor().pollNow();
        EXPECT_EQ (button.getButtonText(), "RECORD (* / SPACE STOP)");
        EXPECT_FALSE (button.on);
    };

    r.clickRecord();
    ASSERT_NE (r.launchedChooser, nullptr);
    expectIdle();

    r.answer (r.take);
    ASSERT_NE (r.answerQuestion, nullptr) << "the question about the earlier take is open";
    expectIdle();
    EXPECT_FALSE (r.editor().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (r.recorder().getToggleState());

    std::exchange (r.answerQuestion, nullptr) (1, {}, {});
    r.editor().pollNow();
    EXPECT_EQ (button.getButtonText(), "STOP RECORDING (* / SPACE)");
    EXPECT_TRUE (button.on);

    // Cancelled at the question: idle again, and nothing was ever shown as recording.
    r.clickRecord();
    r.clickRecord();
    r.answer (r.take);
    expectIdle();
    std::exchange (r.answerQuestion, nullptr) (0, {}, {});
    expectIdle();
    EXPECT_FALSE (r.recorder().getToggleState());
}

TEST (LiveRecorder, StopDuringTheCountdownRecordsNothingAndKeepsAnExistingFile)
{
    RecorderRig r;
    const auto existing = r.folder.getChildFile ("take.wav");
    existing.replaceWithText ("an earlier take");

    r.chooseDestination (r.folder.getChildFile ("take.mp3"));
    EXPECT_EQ (r.recorder().targetFile, existing);
    EXPECT_EQ (r.recorder().getButtonText(), "STOP");
    EXPECT_EQ (r.toastTitle(), "3");
    EXPECT_EQ (r.toastMessage(), "Recording will start");

    r.advanceSeconds (1);
    EXPECT_EQ (r.toastTitle(), "2");
    EXPECT_EQ (r.editor().recordButton->getButtonText(), "STOP RECORDING (* / SPACE)");
    EXPECT_TRUE (r.editor().recordButton->on);

    // Space stops while the recorder is on.
    EXPECT_TRUE (r.editor().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    deliverPendingMessages();
    EXPECT_FALSE (r.recorder().getToggleState());
    EXPECT_EQ (r.recorder().getButtonText(), "REC");
    EXPECT_EQ (r.toastTitle(), "Recording stopped");
    EXPECT_EQ (r.toastMessage(), existing.getFullPathName());
    EXPECT_EQ (r.editor().recordCountdown, 0);

    r.advanceSeconds (3);
    EXPECT_FALSE (r.rig.processor->liveExportRecorder.isRecording());
    EXPECT_EQ (existing.loadFileAsString(), "an earlier take");
    EXPECT_TRUE (r.noEncoderStarted());
}

TEST (LiveRecorder, FailedStartTellsAndTurnsOffWithoutStopping)
{
    RecorderRig r;
    r.rig.processor->setRateAndBufferSizeDetails (48000.0, 256);
    const auto blocker = r.folder.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    const auto target = blocker.getChildFile ("take.wav");

    r.clickRecord();
    r.answer (target);
    r.advanceSeconds (3);

    EXPECT_EQ (r.toastTitle(), "Recording failed");
    EXPECT_EQ (r.toastMessage(), "The file could not be opened.\n" + target.getFullPathName());
    EXPECT_FALSE (r.recorder().getToggleState());
    EXPECT_EQ (r.recorder().getButtonText(), "REC");
    EXPECT_FALSE (r.rig.processor->liveExportRecorder.isRecording());
    EXPECT_EQ (r.editor().recordCountdown, 0);

    // Nothing more comes of it: no stop toast, no encoder.
    r.advanceSeconds (2);
    EXPECT_EQ (r.toastTitle(), "Recording failed");
    EXPECT_TRUE (r.noEncoderStarted());
}

TEST (LiveRecorder, RecordingWritesTheOutputAsSixteenBitStereoAtTheRateAndEncodesIt)
{
    RecorderRig r;
    auto& processor = *r.rig.processor;
    const auto& target = r.take;
    const auto& mp3 = r.takeMp3;
    r.earlierTakeAndRate (44100.0);

    r.chooseDestination (target);
    r.advanceSeconds (3);
    EXPECT_EQ (r.toastTitle(), "GO");
    EXPECT_EQ (r.toastMessage(), "Recording started\n" + target.getFullPathName());
    ASSERT_TRUE (processor.liveExportRecorder.isRecording());

    const auto rendered = play (processor, 8192);
    EXPECT_EQ (target.loadFileAsString(), "an earlier take") << "replaced only when the recording ends";

    r.clickRecord();
    EXPECT_EQ (r.toastTitle(), "Recording stopped");
    EXPECT_EQ (r.toastMessage(), target.getFullPathName());
    EXPECT_FALSE (processor.liveExportRecorder.isRecording());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    ASSERT_EQ (reader->lengthInSamples, 8192);
    EXPECT_TRUE (reader->metadataValues.getAllKeys().isEmpty());

    juce::AudioBuffer<float> recorded (2, 8192);
    reader->read (&recorded, 0, 8192, 0, true, true);
    reader.reset();
    float peak = 0.0f, worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 8192; ++i)
        {
            peak = juce::jmax (peak, std::abs (rendered.getSample (channel, i)));
            worst = juce::jmax (worst, std::abs (rendered.getSample (channel, i) - recorded.getSample (channel, i)));
        }
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (worst, 2.0f / 32768.0f);

    // The encoder: an argument list with the WAV and a hidden file beside the MP3, which takes
    // the MP3's place once the encoder has ended with success.
    ASSERT_TRUE (r.encodersCollected());
    juce::StringArray arguments;
    arguments.addLines (r.encoderLog.loadFileAsString().trimEnd());
    ASSERT_EQ (arguments.size(), 4);
    EXPECT_EQ (arguments[0], r.encoder.getFullPathName());
    EXPECT_EQ (arguments[1], "-V2");
    EXPECT_EQ (arguments[2], target.getFullPathName());
    const juce::File output (arguments[3]);
    EXPECT_EQ (output.getParentDirectory(), r.folder);
    EXPECT_TRUE (output.getFileName().startsWith (".take") && output.hasFileExtension ("mp3")) << arguments[3];
    EXPECT_EQ (mp3.loadFileAsString(), "encoded " + target.getFullPathName());
    EXPECT_TRUE (r.hiddenFiles().isEmpty()) << r.hiddenFiles().joinIntoString (", ");
}

// The disk fills up while recording: the earlier take and its MP3 stay byte for byte, the
// toast names the cause instead of "Recording stopped", and nothing is encoded.
TEST (LiveRecorder, AFullDiskKeepsTheEarlierTakeAndItsMp3AndSaysSo)
{
    RecorderRig r;
    auto& processor = *r.rig.processor;
    const auto& target = r.take;
    const auto& mp3 = r.takeMp3;
    r.earlierTakeAndRate (48000.0);

    r.chooseDestination (target);
    {
        const ScopedFileWriteLimit fullDisk (8192);
        r.advanceSeconds (3);
    }
    EXPECT_EQ (r.toastTitle(), "GO");
    play (processor, 8192);

    r.clickRecord();
    EXPECT_EQ (r.toastTitle(), "Recording failed");
    EXPECT_EQ (r.toastMessage(), "The disk is full. The earlier file was kept.\n" + target.getFullPathName());
    EXPECT_FALSE (r.recorder().getToggleState());
    EXPECT_EQ (r.recorder().getButtonText(), "REC");
    EXPECT_FALSE (processor.liveExportRecorder.isRecording());

    EXPECT_EQ (target.loadFileAsString(), "an earlier take");
    EXPECT_EQ (mp3.loadFileAsString(), "its MP3");
    EXPECT_TRUE (r.hiddenFiles().isEmpty()) << r.hiddenFiles().joinIntoString (", ");
    EXPECT_TRUE (r.noEncoderStarted());
}

// A start while a take still records (no button does it yet) ends that take and tells how it
// went in the start's own toast, as a stop would: a full disk's take keeps the earlier file.
TEST (LiveRecorder, AStartThatEndsARunningTakeTellsHowThatTakeWent)
{
    RecorderRig r;
    auto& processor = *r.rig.processor;
    r.earlierTakeAndRate (48000.0);
    const auto next = r.folder.getChildFile ("next.wav");

    {
        const ScopedFileWriteLimit fullDisk (8192);
        ASSERT_TRUE (r.editor().startLiveExport (r.take));
    }
    play (processor, 8192);
    ASSERT_TRUE (r.editor().startLiveExport (next));
    EXPECT_EQ (r.toastTitle(), "Recording failed");
    EXPECT_EQ (r.toastMessage(), "The disk is full. The earlier file was kept.\n" + r.take.getFullPathName()
                                     + "\n\nRecording started\n" + next.getFullPathName());
    EXPECT_EQ (r.take.loadFileAsString(), "an earlier take");

    play (processor, 4096);
    ASSERT_TRUE (r.editor().startLiveExport (r.take));
    EXPECT_EQ (r.toastTitle(), "GO");
    EXPECT_EQ (r.toastMessage(), "Recording stopped\n" + next.getFullPathName() + "\n\nRecording started\n"
                                     + r.take.getFullPathName());
    EXPECT_TRUE (next.existsAsFile());
    EXPECT_EQ (processor.finishLiveExportTake().value().result, LiveExportResult::ok);
}

// The question before anything is recorded is about the files the recording really writes:
// the typed name with ".wav", and the MP3 beside it when an encoder would write one. A no
// records nothing and leaves the recorder off.
TEST (LiveRecorder, TheOverwriteQuestionCoversTheFilesReallyWritten)
{
    const struct
    {
        const char* typed;
        juce::StringArray existing;
        bool encoderInstalled;
        juce::String asked;  // empty: no question
    } cases[] = {
        { "take", { "take.wav" }, true, "\"take.wav\" already exists" },
        { "take.wav", { "take.mp3" }, true, "\"take.mp3\" already exists" },
        { "take.mp3", { "take.wav", "take.mp3" }, true, "\"take.wav\" and \"take.mp3\" already exist" },
        { "take.wav", { "take.mp3" }, false, {} },
        { "take", { "take" }, true, {} },
    };

    for (const auto& c : cases)
    {
        for (const auto yes : { false, true })
        {
            SCOPED_TRACE (juce::String (c.typed) + " with " + c.existing.joinIntoString (",") + (yes ? ", yes" : ", no"));
            RecorderRig r;
            if (! c.encoderInstalled)
                r.recorder().encoderCandidates = { r.folder.getChildFile ("missing-lame").getFullPathName() };
            for (const auto& name : c.existing)
                r.folder.getChildFile (name).replaceWithText ("kept " + name);

            r.clickRecord();
            r.answer (r.folder.getChildFile (c.typed));
            if (c.asked.isEmpty())
            {
                EXPECT_TRUE (r.answerQuestion == nullptr);
                EXPECT_EQ (r.toastTitle(), "3");
                break;
            }

            ASSERT_NE (r.answerQuestion, nullptr);
            EXPECT_EQ (r.question.title, "Replace Recording?");
            EXPECT_TRUE (r.question.message.startsWith (c.asked)) << r.question.message;
            EXPECT_EQ (r.editor().activeToast, nullptr) << "nothing starts before the answer";
            EXPECT_EQ (r.editor().recordCountdown, 0);

            std::exchange (r.answerQuestion, nullptr) (yes ? 1 : 0, {}, {});
            EXPECT_EQ (r.recorder().getToggleState(), yes);
            EXPECT_EQ (r.recorder().getButtonText(), yes ? "STOP" : "REC");
            EXPECT_EQ (r.editor().recordCountdown, yes ? 3 : 0);
            EXPECT_EQ (r.toastTitle(), yes ? "3" : "-");
            EXPECT_EQ (r.recorder().targetFile, yes ? r.folder.getChildFile ("take.wav") : juce::File());
            for (const auto& name : c.existing)
                EXPECT_EQ (r.folder.getChildFile (name).loadFileAsString(), "kept " + name);
        }
    }
}

// Only an encoder that ends with success replaces the MP3; an encoder still running when the
// editor goes is stopped, and its unfinished file goes with it.
TEST (LiveRecorder, TheEncodersOutputReplacesTheMp3OnlyOnSuccess)
{
    const struct
    {
        const char* what;
        int exitCode;
        bool writesOutput;
        bool replaced;
        const char* cause;  // of the toast that tells of an MP3 left as it was
    } cases[] = {
        { "success", 0, true, true, nullptr },
        { "failure", 2, true, false, "The MP3 encoder failed (exit code 2)." },
        { "success without output", 0, false, false, "The file could not be written." },
    };

    RecorderRig r;
    const auto wav = r.folder.getChildFile ("take.wav");
    const auto mp3 = r.folder.getChildFile ("take.mp3");
    wav.replaceWithText ("a take");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mp3.replaceWithText ("an earlier MP3");
        r.editor().activeToast.reset();
        r.writeEncoder (c.exitCode, c.writesOutput);
        r.recorder().encodeToMp3 (wav);
        ASSERT_EQ (r.recorder().encoderProcesses.size(), 1u);
        ASSERT_TRUE (r.encodersCollected());
        EXPECT_EQ (mp3.loadFileAsString(), c.replaced ? "encoded " + wav.getFullPathName() : "an earlier MP3");
        EXPECT_TRUE (r.hiddenFiles().isEmpty()) << r.hiddenFiles().joinIntoString (", ");
        EXPECT_EQ (r.toastTitle(), c.cause != nullptr ? "MP3 failed" : "-");
        if (c.cause != nullptr)
        {
            EXPECT_EQ (r.toastMessage(), juce::String (c.cause) + " The earlier file was kept.\n" + mp3.getFullPathName());
        }
    }

    // The encoder's output cannot take the MP3's place (a folder stands there): told as well.
    mp3.deleteFile();
    ASSERT_TRUE (mp3.getChildFile ("inside").create().wasOk());
    r.writeEncoder (0, true);
    r.recorder().encodeToMp3 (wav);
    ASSERT_TRUE (r.encodersCollected());
    EXPECT_EQ (r.toastTitle(), "MP3 failed");
    EXPECT_EQ (r.toastMessage(), "The file could not be written.\n" + mp3.getFullPathName());
    ASSERT_TRUE (mp3.deleteRecursively());
    mp3.replaceWithText ("an earlier MP3");

    // The editor closes while the encoder runs (it takes a second), and whatever the encoder
    // still does comes to nothing.
    r.encoderPid.deleteFile();
    r.writeEncoder (0, true, 1);
    r.recorder().encodeToMp3 (wav);
    ASSERT_EQ (r.recorder().encoderProcesses.size(), 1u);
    ASSERT_TRUE (pollUntil ([&r] { return r.encoderPid.loadFileAsString().isNotEmpty(); })) << "the encoder started";
    r.rig.close();
    ASSERT_TRUE (pollUntil ([&r] { return r.encoderEnded(); })) << "the encoder ended";
    EXPECT_EQ (mp3.loadFileAsString(), "an earlier MP3");
    EXPECT_TRUE (r.hiddenFiles().isEmpty()) << r.hiddenFiles().joinIntoString (", ");
}

TEST (LiveRecorder, DestinationFolderAndEncoderLookUp)
{
    EXPECT_TRUE (getLiveExportFolder().isDirectory());
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    EXPECT_EQ (getLiveExportFolder(),
               music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zarvo-encoder-test-" + juce::Uuid().toString());
    folder.getChildFile ("b").create();
    folder.getChildFile ("c").create();
    folder.getChildFile ("dir").createDirectory();
    struct Case
    {
        juce::StringArray candidates;
        juce::String found;
    };
    for (const auto& c : { Case { { "a", "b", "c" }, "b" }, Case { { "dir", "c", "b" }, "c" }, Case { { "a", "dir" }, {} } })
    {
        juce::StringArray paths;
        for (const auto& name : c.candidates)
            paths.add (folder.getChildFile (name).getFullPathName());
        EXPECT_EQ (findMp3Encoder (paths), c.found.isEmpty() ? juce::File() : folder.getChildFile (c.found))
            << c.candidates.joinIntoString (",");
    }
    folder.deleteRecursively();
}

} // namespace
} // namespace zarvo::test
