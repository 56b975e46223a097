/*
 * Takes a live recording from the click to the finished MP3. Switching on passes through
 * chooseDestination, destinationChosen and startCountdown; switching off passes through onStop and
 * encodeToMp3, after which a timer collects the encoders that have ended. targetFile carries the
 * path from the start to the stop, while encoderProcesses outlives a single take, so several
 * encoders can run at once. The dialog and the question answer later, when the button may be gone,
 * so their callbacks hold a SafePointer.
 */
#include "ui/recorder/LiveExportButton.h"

#include "presets/ApplicationDataFolder.h"

namespace zarvo
{
namespace
{
constexpr int encoderPollMs = 200;
} // namespace

LiveExportButton::LiveExportButton (const juce::String& name, std::function<void (const juce::File&)> startCallback,
                                    std::function<bool()> stopCallback)
    : juce::TextButton ("REC"), exportName (name), onStart (std::move (startCallback)), onStop (std::move (stopCallback))
{
    // The toggle state has already flipped when clicked() runs, so clicked() reads the new state:
    // on asks for a start.
    setClickingTogglesState (true);
}

// An encoder still running goes with the button: stopped, its unfinished output removed,
// the MP3 it was to replace left as it was.
LiveExportButton::~LiveExportButton()
{
    stopTimer();
    // Whoever would be told goes with the button.
    onMp3Failed = nullptr;
    // Runs that ended since the last poll still get their MP3 put in place; only those left in the
    // list afterwards are killed.
    collectFinishedEncoders();
    for (auto& run : encoderProcesses)
        run.process->kill();
}

void LiveExportButton::clicked()
{
    if (getToggleState())
    {
        // The text stays "REC" until a destination is settled; startCountdown changes it.
        chooseDestination();
        return;
    }

    // A stop before the writer went in (during the count-down), or a recording that failed,
    // leaves nothing of this recording to encode, whatever file already stands at the path.
    takeRunning = false;
    // Runs at each click that switches off, whether or not onStart ran before it, so the callback
    // must cope with nothing being recorded.
    const auto complete = onStop != nullptr && onStop();
    setButtonText ("REC");
    if (complete)
        encodeToMp3 (targetFile);
}

void LiveExportButton::chooseDestination()
{
    // Held as a member because a FileChooser must outlive its asynchronous dialog; a local one
    // would be destroyed when this method returns.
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

    // No overwrite warning of the dialog's own: it would ask about the name as typed, while the
    // question after it asks about the files really written.
    const auto dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    // A cancelled dialog yields an empty File, which destinationChosen takes as no choice.
    chooser->launchAsync (dialogFlags, [done] (const juce::FileChooser& finished) { done (finished.getResult()); });
}

void LiveExportButton::destinationChosen (const juce::File& result)
{
    if (result == juce::File())
    {
        // Without notification: a notifying change would call clicked(), which would take it for a
        // stop and run onStop.
        setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The extension is replaced, not appended: "Set.aif" and "Set" both give "Set.wav".
    const auto wavFile = result.withFileExtension ("wav");
    const auto existing = findFilesARecordingReplaces (wavFile, findMp3Encoder (encoderCandidates) != juce::File());
    if (existing.isEmpty() || askToReplace == nullptr)
    {
        startCountdown (wavFile);
        return;
    }

    juce::Component::SafePointer<LiveExportButton> safeThis (this);
    askToReplace (existing, [safeThis, wavFile] (bool replace)
    {
        auto* button = safeThis.getComponent();
        // Switched off while the question was open: that answer has nothing left to start.
        if (button == nullptr || ! button->getToggleState())
            return;
        if (replace)
            button->startCountdown (wavFile);
        else
            button->cancelWithoutStopping();
    });
}

void LiveExportButton::startCountdown (const juce::File& wavFile)
{
    // Kept for the stop, where clicked() encodes this same file.
    targetFile = wavFile;
    takeRunning = true;
    if (onStart != nullptr)
        onStart (targetFile);
    setButtonText ("STOP");
}

void LiveExportButton::cancelWithoutStopping()
{
    takeRunning = false;
    setToggleState (false, juce::dontSendNotification);
    setButtonText ("REC");
}

void LiveExportButton::encodeToMp3 (const juce::File& wavFile)
{
    if (wavFile == juce::File() || ! wavFile.existsAsFile())
        return;

    const auto encoder = findMp3Encoder (encoderCandidates);
    // A missing encoder is no failure: the WAV file stands alone and onMp3Failed is not called.
    if (encoder == juce::File())
        return;

    // The run owns its hidden file from here on. Leaving this function without storing the run
    // destroys the TemporaryFile, which deletes that file.
    EncoderRun run { std::make_shared<juce::ChildProcess>(),
                     std::make_unique<juce::TemporaryFile> (wavFile.withFileExtension ("mp3"), juce::TemporaryFile::useHiddenFile) };

    // An argument list, never a shell line, and no pipes: nobody reads the encoder's output,
    // which JUCE then sends to the null device.
    if (! run.process->start (makeMp3EncoderArguments (encoder, wavFile, run.output->getFile()), 0))
        return;

    encoderProcesses.push_back (std::move (run));
    // One timer serves all the runs; collectFinishedEncoders stops it once the list is empty.
    startTimer (encoderPollMs);
}

void LiveExportButton::collectFinishedEncoders()
{
    // Told once the list is settled: whoever hears of it may start another encoder.
    juce::StringArray failures;
    // erase returns the run after the removed one, so the iterator is advanced by hand only past a
    // run that is still going.
    for (auto run = encoderProcesses.begin(); run != encoderProcesses.end();)
    {
        if (run->process->isRunning())
        {
            ++run;
            continue;
        }

        const auto exitCode = static_cast<int> (run->process->getExitCode());
        // Copied now, because the erase below destroys the TemporaryFile that knows the target.
        const auto mp3File = run->output->getTargetFile();
        // Keeps this value when the exit code is not 0, so such a run counts as a failure without
        // its output being touched.
        auto replacement = FileReplaceResult::notWritten;
        // Exit code 0 alone is not enough: an output of 0 bytes is refused as well, and the
        // earlier MP3 is not given up for it.
        if (exitCode == 0)
            replacement = replaceFileWithWritten (run->output->getFile(), mp3File,
                                                  [] (const juce::File& written) { return written.getSize() > 0; });
        // Destroying the run also deletes its hidden file if that is still there, so this must
        // come after the replacement.
        run = encoderProcesses.erase (run);

        if (replacement != FileReplaceResult::replaced)
            failures.add (describeMp3Failure (exitCode, replacement, mp3File));
    }

    if (encoderProcesses.empty())
        stopTimer();

    if (onMp3Failed != nullptr)
        for (const auto& failure : failures)
            onMp3Failed (failure);
}

std::unique_ptr<LiveExportButton> makeLiveExportButton (const juce::String& name,
                                                       std::function<void (const juce::File&)> startCallback,
                                                       std::function<bool()> stopCallback)
{
    return std::make_unique<LiveExportButton> (name, std::move (startCallback), std::move (stopCallback));
}

std::unique_ptr<juce::FileChooser> createLiveExportChooser (const juce::File& initialFile)
{
    return std::make_unique<juce::FileChooser> ("Live export destination", initialFile, "*.wav", true);
}

juce::File getLiveExportFolder()
{
    return getUserFolderOrHome (juce::File::userMusicDirectory);
}

juce::File findMp3Encoder (const juce::StringArray& candidates)
{
    // Relative and empty entries are passed over before a File is made from them, since juce::File
    // expects an absolute path.
    for (const auto& path : candidates)
        if (juce::File::isAbsolutePath (path))
            if (const juce::File candidate (path); candidate.existsAsFile())
                return candidate;
    return {};
}

juce::StringArray makeMp3EncoderArguments (const juce::File& encoder, const juce::File& wavFile, const juce::File& mp3File)
{
    // Each path is an argument of its own, so a space in a file name needs no quoting here.
    return { encoder.getFullPathName(), "-V2", wavFile.getFullPathName(), mp3File.getFullPathName() };
}

juce::Array<juce::File> findFilesARecordingReplaces (const juce::File& wavFile, bool encoderFound)
{
    juce::Array<juce::File> existing;
    // With "Set.wav" and "Set.mp3" both present, the list holds both when an encoder was found and
    // only "Set.wav" otherwise. exists() is also true for a folder of that name.
    for (const auto& file : { wavFile, wavFile.withFileExtension ("mp3") })
        if (file.exists() && (encoderFound || file == wavFile))
            existing.add (file);
    return existing;
}

juce::String describeLiveExportFailure (LiveExportResult result, const juce::File& file)
{
    juce::String cause;
    switch (result)
    {
        case LiveExportResult::ok: return {};
        case LiveExportResult::notOpened: cause = "The file could not be opened."; break;
        case LiveExportResult::writerNotMade: cause = "No WAV file can be written at this sample rate."; break;
        case LiveExportResult::diskFull: cause = "The disk is full."; break;
        case LiveExportResult::notWritten: cause = "The file could not be written."; break;
        case LiveExportResult::notVerified: cause = "The file did not read back complete."; break;
        case LiveExportResult::notReplaced: cause = "The file could not take the earlier file's place."; break;
    }
    return describeFileNotReplaced (cause, file);
}

juce::String describeMp3Failure (int encoderExitCode, FileReplaceResult replacement, const juce::File& mp3File)
{
    // The exit code is looked at first: after a failed encoder the replacement still reads
    // notWritten, which would name the wrong cause.
    if (encoderExitCode != 0)
        return describeFileNotReplaced ("The MP3 encoder failed (exit code " + juce::String (encoderExitCode) + ").", mp3File);

    switch (replacement)
    {
        case FileReplaceResult::replaced: return {};
        case FileReplaceResult::notWritten: return describeLiveExportFailure (LiveExportResult::notWritten, mp3File);
        case FileReplaceResult::notVerified: return describeLiveExportFailure (LiveExportResult::notVerified, mp3File);
        case FileReplaceResult::notReplaced: return describeLiveExportFailure (LiveExportResult::notReplaced, mp3File);
    }
    return {};
}

} // namespace zarvo
