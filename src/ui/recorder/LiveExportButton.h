#pragma once

#include "presets/FileReplacement.h"
#include "processor/LiveExportRecorder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

// The standalone program's recording switch. It is never shown: the record button, "*" and
// Space click it. On: a save dialog asks for the destination; when the WAV file (the chosen
// name ending in ".wav") or the MP3 the encoder would write beside it exists, askToReplace
// asks once whether to replace it; then onStart runs with the WAV file and the text reads
// "STOP". Off: onStop runs, the text reads "REC" and, when this recording stands complete at
// its file, the MP3 encoder is started on it. The encoder writes a hidden file beside the MP3,
// which replaces the MP3 only when the encoder ends with success; its end is polled, never
// awaited, and an MP3 left as it was is told through onMp3Failed. Message thread only.
class LiveExportButton : public juce::TextButton, private juce::Timer
{
public:
    // What opens the save dialog: the chooser, then what runs with the chosen file (empty
    // when cancelled). Null: the system's own dialog. Tests choose the file here.
    using ChooserLauncher = std::function<void (juce::FileChooser&, std::function<void (const juce::File&)>)>;
    // Asks whether to replace the existing files, then gives the answer (true: replace).
    using ReplaceQuestion = std::function<void (const juce::Array<juce::File>&, std::function<void (bool)>)>;

    // The stop callback tells whether a complete recording now stands at the file.
    LiveExportButton (const juce::String& name, std::function<void (const juce::File&)> startCallback,
                      std::function<bool()> stopCallback);
    ~LiveExportButton() override;

    void chooseDestination();
    // The dialog's answer: a file starts the count-down (after the question, when one is
    // asked), nothing turns the switch off again.
    void destinationChosen (const juce::File& result);
    // Starts the encoder on the WAV file when one is installed; nothing is awaited.
    void encodeToMp3 (const juce::File& wavFile);
    // Puts the output of every encoder that ended with success in its MP3's place; drops the
    // others' output and tells onMp3Failed why each of their MP3s was not replaced. The
    // button's timer calls it while encoders run.
    void collectFinishedEncoders();

    // Off again without the stop callback or the encoder (a start that failed).
    void cancelWithoutStopping();

    // A take counts down or records: from the start callback to the stop. The switch is on
    // earlier, while the save dialog and the question about replacing files are open, when
    // nothing records yet.
    bool isTakeRunning() const noexcept { return takeRunning; }

    // An encoder run: the process, the file it writes and the MP3 that file is to replace.
    struct EncoderRun
    {
        std::shared_ptr<juce::ChildProcess> process;
        std::unique_ptr<juce::TemporaryFile> output;
    };

    juce::String exportName;
    std::function<void (const juce::File&)> onStart;
    std::function<bool()> onStop;
    ReplaceQuestion askToReplace;  // null: nothing is asked
    // An encoder run that left its MP3 as it was: the cause, whether an earlier MP3 was kept,
    // and the MP3's path, worded as a failed recording is.
    std::function<void (const juce::String& message)> onMp3Failed;
    juce::File targetFile;
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<EncoderRun> encoderProcesses;  // the encoders not yet collected

    ChooserLauncher chooserLauncher;
    // Where the encoder is looked for, in order; the first existing file is used.
    juce::StringArray encoderCandidates { "/opt/homebrew/bin/lame", "/usr/local/bin/lame", "/usr/bin/lame" };

private:
    void clicked() override;
    void timerCallback() override { collectFinishedEncoders(); }
    void startCountdown (const juce::File& wavFile);

    bool takeRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveExportButton)
};

std::unique_ptr<LiveExportButton> makeLiveExportButton (const juce::String& name,
                                                       std::function<void (const juce::File&)> startCallback,
                                                       std::function<bool()> stopCallback);

// The save dialog of the live export: "Live export destination", "*.wav", the system's own.
std::unique_ptr<juce::FileChooser> createLiveExportChooser (const juce::File& initialFile);

// The user's music folder; the home folder when there is none.
juce::File getLiveExportFolder();

// The first candidate that exists as a file; empty when none does.
juce::File findMp3Encoder (const juce::StringArray& candidates);
// The encoder's command line: encoder, "-V2", the WAV file, the file it is to write.
juce::StringArray makeMp3EncoderArguments (const juce::File& encoder, const juce::File& wavFile, const juce::File& mp3File);

// The files a recording into the WAV file would replace: the WAV file, and the MP3 beside it
// when an encoder would write one. Only those that exist.
juce::Array<juce::File> findFilesARecordingReplaces (const juce::File& wavFile, bool encoderFound);

// What the toast of a failed recording says: the cause, whether the earlier file was kept,
// and the file.
juce::String describeLiveExportFailure (LiveExportResult result, const juce::File& file);

// The same for an MP3 the encoder's output did not replace: the encoder failed (its exit
// code), or its output could not take the MP3's place (the replacement's result).
juce::String describeMp3Failure (int encoderExitCode, FileReplaceResult replacement, const juce::File& mp3File);

} // namespace zarvo
