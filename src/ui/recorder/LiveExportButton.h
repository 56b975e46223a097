#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

// The standalone program's recording switch. It is never shown: the record button, "*" and
// Space click it. On: a save dialog asks for the destination, then onStart runs with the WAV
// file and the text reads "STOP". Off: onStop runs, the text reads "REC" and, when this
// recording really wrote its file, the MP3 encoder is started on it. Message thread only.
class LiveExportButton : public juce::TextButton
{
public:
    // What opens the save dialog: the chooser, then what runs with the chosen file (empty
    // when cancelled). Null: the system's own dialog. Tests choose the file here.
    using ChooserLauncher = std::function<void (juce::FileChooser&, std::function<void (const juce::File&)>)>;

    LiveExportButton (const juce::String& name, std::function<void (const juce::File&)> startCallback,
                      std::function<void()> stopCallback);
    ~LiveExportButton() override;

    void chooseDestination();
    // The dialog's answer: a file starts the count-down, nothing turns the switch off again.
    void destinationChosen (const juce::File& result);
    // Starts the encoder on the WAV file when one is installed; nothing is awaited.
    void encodeToMp3 (const juce::File& wavFile);

    // The editor's report that the writer for targetFile is in place, so stopping encodes it.
    void markWriterInstalled() noexcept { writerInstalled = true; }
    // Off again without the stop callback or the encoder (a start that failed).
    void cancelWithoutStopping();

    juce::String exportName;
    std::function<void (const juce::File&)> onStart;
    std::function<void()> onStop;
    juce::File targetFile;
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<std::shared_ptr<juce::ChildProcess>> encoderProcesses;

    ChooserLauncher chooserLauncher;
    // Where the encoder is looked for, in order; the first existing file is used.
    juce::StringArray encoderCandidates { "/opt/homebrew/bin/lame", "/usr/local/bin/lame", "/usr/bin/lame" };

private:
    void clicked() override;

    bool writerInstalled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveExportButton)
};

std::unique_ptr<LiveExportButton> makeLiveExportButton (const juce::String& name,
                                                       std::function<void (const juce::File&)> startCallback,
                                                       std::function<void()> stopCallback);

// The save dialog of the live export: "Live export destination", "*.wav", the system's own.
std::unique_ptr<juce::FileChooser> createLiveExportChooser (const juce::File& initialFile);

// The user's music folder; the home folder when there is none.
juce::File getLiveExportFolder();

// The first candidate that exists as a file; empty when none does.
juce::File findMp3Encoder (const juce::StringArray& candidates);
// The encoder's command line: encoder, "-V2", the WAV file, the same path ending in ".mp3".
juce::StringArray makeMp3EncoderArguments (const juce::File& encoder, const juce::File& wavFile);

// The writer of a live export: the file at the path deleted first, then a 16-bit stereo WAV
// at the rate, no metadata, through a 32,768-byte buffered stream, wrapped in a threaded
// writer with a 32,768-frame queue that the thread empties. Null when the file cannot be
// replaced or written.
std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> createLiveExportWriter (const juce::File& file,
                                                                                  double sampleRate,
                                                                                  juce::TimeSliceThread& thread);

} // namespace zarvo
