// The standalone program's live recorder: the hidden recording switch, the record button and
// the writer the count-down installs in the processor.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{
namespace
{
constexpr int countdownSteps = 3;
constexpr juce::uint32 countdownStepMs = 1000;
} // namespace

// Standalone only: the hidden live-export switch and the record button that clicks it.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createLiveExportControls()
{
    liveExport = makeLiveExportButton (
        processor.getName() + " Live Export", [this] (const juce::File& file) { beginRecordCountdown (file); },
        [this] { stopLiveExport(); });
    this->addChildComponent (*liveExport);
    liveExportButton = liveExport.get();

    recordButton = makeRecordButton (accent.accent);
    recordButton->onClick = [target = juce::Component::SafePointer<LiveExportButton> (liveExport.get())]
    {
        if (auto* button = target.getComponent())
            button->triggerClick();
    };
    settingsContent.addAndMakeVisible (*recordButton);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::beginRecordCountdown (const juce::File& file)
{
    recordFile = file;
    recordCountdown = countdownSteps;
    recordCountdownDeadline = millisecondCounter() + countdownStepMs;
    showToast (juce::String (countdownSteps), "Recording will start");
}

// The count-down's end: the file at the path is replaced by a new recording.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::startLiveExport (const juce::File& file)
{
    auto writer = createLiveExportWriter (file, processor.getSampleRate(), processor.liveExportThread);
    if (writer == nullptr)
    {
        showToast ("Recording failed", "Could not open " + file.getFullPathName());
        if (liveExport != nullptr)
            liveExport->cancelWithoutStopping();
        return false;
    }

    processor.setLiveExportWriter (std::move (writer));
    if (liveExport != nullptr)
        liveExport->markWriterInstalled();
    return true;
}

// A count-down in progress ends without starting; a running recording is closed (the writer
// flushes its queue as it goes, outside the lock the audio thread tries).
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::stopLiveExport()
{
    recordCountdown = 0;
    const auto wasRecording = processor.liveExportRecorder.isRecording();
    processor.setLiveExportWriter (nullptr);

    auto message = recordFile.getFullPathName();
    if (wasRecording)
        if (const auto lost = processor.liveExportRecorder.getDroppedFrames(); lost > 0)
            message << "\n" << juce::String (lost) << " sample frames were lost (the recording could not keep up).";
    showToast ("Recording stopped", message);
}

template void SubtractivePagedEditor::createLiveExportControls();
template void SubtractivePagedEditor::beginRecordCountdown (const juce::File&);
template bool SubtractivePagedEditor::startLiveExport (const juce::File&);
template void SubtractivePagedEditor::stopLiveExport();

} // namespace zarvo
