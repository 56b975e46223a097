#include "ui/recorder/LiveExportButton.h"

namespace zarvo
{
namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int writerQueueFrames = 32768;
constexpr int recordingChannels = 2;
constexpr int recordingBits = 16;
} // namespace

LiveExportButton::LiveExportButton (const juce::String& name, std::function<void (const juce::File&)> startCallback,
                                    std::function<void()> stopCallback)
    : juce::TextButton ("REC"), exportName (name), onStart (std::move (startCallback)), onStop (std::move (stopCallback))
{
    setClickingTogglesState (true);
}

LiveExportButton::~LiveExportButton() = default;

void LiveExportButton::clicked()
{
    if (getToggleState())
    {
        chooseDestination();
        return;
    }

    if (onStop != nullptr)
        onStop();
    setButtonText ("REC");
    // A stop before the writer went in (during the count-down) leaves nothing of this
    // recording to encode, whatever file already stands at the path.
    if (std::exchange (writerInstalled, false))
        encodeToMp3 (targetFile);
}

void LiveExportButton::chooseDestination()
{
    writerInstalled = false;
    chooser = createLiveExportChooser (getLiveExportFolder().getChildFile (exportName + ".wav"));

    juce::Component::SafePointer<LiveExportButton> safeThis (this);
    auto done = [safeThis] (const juce::File& result)
    {
        if (auto* button = safeThis.getComponent())
            button->destinationChosen (result);
    };

    if (chooserLauncher != nullptr)
    {
        chooserLauncher (*chooser, std::move (done));
        return;
    }

    const auto dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync (dialogFlags, [done] (const juce::FileChooser& finished) { done (finished.getResult()); });
}

void LiveExportButton::destinationChosen (const juce::File& result)
{
    if (result == juce::File())
    {
        setToggleState (false, juce::dontSendNotification);
        return;
    }

    targetFile = result.withFileExtension ("wav");
    if (onStart != nullptr)
        onStart (targetFile);
    setButtonText ("STOP");
}

void LiveExportButton::cancelWithoutStopping()
{
    writerInstalled = false;
    setToggleState (false, juce::dontSendNotification);
    setButtonText ("REC");
}

void LiveExportButton::encodeToMp3 (const juce::File& wavFile)
{
    if (wavFile == juce::File() || ! wavFile.existsAsFile())
        return;

    const auto encoder = findMp3Encoder (encoderCandidates);
    if (encoder == juce::File())
        return;

    // An argument list, never a shell line, and no pipes: nobody reads the encoder's output,
    // which JUCE then sends to the null device.
    auto process = std::make_shared<juce::ChildProcess>();
    if (process->start (makeMp3EncoderArguments (encoder, wavFile), 0))
        encoderProcesses.push_back (std::move (process));
}

std::unique_ptr<LiveExportButton> makeLiveExportButton (const juce::String& name,
                                                       std::function<void (const juce::File&)> startCallback,
                                                       std::function<void()> stopCallback)
{
    return std::make_unique<LiveExportButton> (name, std::move (startCallback), std::move (stopCallback));
}

std::unique_ptr<juce::FileChooser> createLiveExportChooser (const juce::File& initialFile)
{
    return std::make_unique<juce::FileChooser> ("Live export destination", initialFile, "*.wav", true);
}

juce::File getLiveExportFolder()
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File findMp3Encoder (const juce::StringArray& candidates)
{
    for (const auto& path : candidates)
        if (juce::File::isAbsolutePath (path))
            if (const juce::File candidate (path); candidate.existsAsFile())
                return candidate;
    return {};
}

juce::StringArray makeMp3EncoderArguments (const juce::File& encoder, const juce::File& wavFile)
{
    return { encoder.getFullPathName(), "-V2", wavFile.getFullPathName(),
             wavFile.withFileExtension ("mp3").getFullPathName() };
}

std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> createLiveExportWriter (const juce::File& file,
                                                                                  double sampleRate,
                                                                                  juce::TimeSliceThread& thread)
{
    if (sampleRate <= 0.0 || file == juce::File() || file.isDirectory() || (file.exists() && ! file.deleteFile()))
        return nullptr;

    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (! stream->openedOk())
        return nullptr;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, recordingChannels, recordingBits, {}, 0));
    if (writer == nullptr)
        return nullptr;
    // The writer owns the stream from here on.
    stream.release();

    return std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), thread, writerQueueFrames);
}

} // namespace zarvo
