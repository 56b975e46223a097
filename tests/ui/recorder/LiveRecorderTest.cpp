#include "ui/editor/EditorTestSupport.h"

#include "support/MessageLoop.h"
#include "support/RenderHelper.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{

// The standalone editor with the save dialog and the clock in the test's hands, and a stand-in
// encoder (a script that writes its arguments to a file) so no test needs one installed.
struct RecorderRig
{
    RecorderRig()
    {
        folder.createDirectory();
        auto& e = rig.open();
        e.millisecondCounter = [this] { return clock; };
        recorder().chooserLauncher = [this] (juce::FileChooser& chooser, std::function<void (const juce::File&)> done)
        {
            launchedChooser = &chooser;
            answer = std::move (done);
        };
        encoder.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + encoderLog.getFullPathName() + "\"\n",
                                 false, false, "\n");
        encoder.setExecutePermission (true);
        recorder().encoderCandidates = { folder.getChildFile ("missing-lame").getFullPathName(), encoder.getFullPathName() };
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
    juce::uint32 clock = 100000;
    juce::FileChooser* launchedChooser = nullptr;
    std::function<void (const juce::File&)> answer;
};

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

TEST (LiveRecorder, StopDuringTheCountdownRecordsNothingAndKeepsAnExistingFile)
{
    RecorderRig r;
    const auto existing = r.folder.getChildFile ("take.wav");
    existing.replaceWithText ("an earlier take");

    r.clickRecord();
    r.answer (r.folder.getChildFile ("take.mp3"));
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
    juce::Thread::sleep (200);
    EXPECT_FALSE (r.encoderLog.exists());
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
    EXPECT_EQ (r.toastMessage(), "Could not open " + target.getFullPathName());
    EXPECT_FALSE (r.recorder().getToggleState());
    EXPECT_EQ (r.recorder().getButtonText(), "REC");
    EXPECT_FALSE (r.rig.processor->liveExportRecorder.isRecording());
    EXPECT_EQ (r.editor().recordCountdown, 0);

    // Nothing more comes of it: no stop toast, no encoder.
    r.advanceSeconds (2);
    EXPECT_EQ (r.toastTitle(), "Recording failed");
    juce::Thread::sleep (200);
    EXPECT_FALSE (r.encoderLog.exists());
}

TEST (LiveRecorder, RecordingWritesTheOutputAsSixteenBitStereoAtTheRateAndEncodesIt)
{
    RecorderRig r;
    auto& processor = *r.rig.processor;
    const auto target = r.folder.getChildFile ("take.wav");
    target.replaceWithText ("replaced at GO");
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    r.clickRecord();
    r.answer (target);
    r.advanceSeconds (2);
    EXPECT_EQ (target.loadFileAsString(), "replaced at GO");
    r.advanceSeconds (1);
    EXPECT_EQ (r.toastTitle(), "GO");
    EXPECT_EQ (r.toastMessage(), "Recording started\n" + target.getFullPathName());
    ASSERT_TRUE (processor.liveExportRecorder.isRecording());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    RenderOptions options;
    options.sampleRate = 44100.0;
    options.prepare = false;
    options.guardAllocations = false;
    const auto rendered = render (processor, 8192, midi, options);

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
    float peak = 0.0f, worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 8192; ++i)
        {
            peak = juce::jmax (peak, std::abs (rendered.getSample (channel, i)));
            worst = juce::jmax (worst, std::abs (rendered.getSample (channel, i) - recorded.getSample (channel, i)));
        }
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (worst, 2.0f / 32768.0f);

    // The encoder: an argument list with the WAV and the MP3 beside it.
    ASSERT_TRUE (runMessageLoopUntil ([&r] { return r.encoderLog.existsAsFile() && r.encoderLog.getSize() > 0; }, 5000));
    juce::StringArray arguments;
    arguments.addLines (r.encoderLog.loadFileAsString().trimEnd());
    const juce::StringArray expected { r.encoder.getFullPathName(), "-V2", target.getFullPathName(),
                                       r.folder.getChildFile ("take.mp3").getFullPathName() };
    EXPECT_EQ (arguments, expected);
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
