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
        [this] { return stopLiveExport(); });
    liveExport->askToReplace = [this] (const juce::Array<juce::File>& existing, std::function<void (bool)> answer)
    { askToReplaceRecording (existing, std::move (answer)); };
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
void CommonPagedSynthEditor<Processor, EditorTraits>::askToReplaceRecording (const juce::Array<juce::File>& existing,
                                                                            std::function<void (bool)> answer)
{
    juce::StringArray names;
    for (const auto& file : existing)
        names.add ("\"" + file.getFileName() + "\"");
    const auto one = names.size() == 1;
    const auto message = names.joinIntoString (" and ") + (one ? " already exists" : " already exist") + " in "
                       + existing.getFirst().getParentDirectory().getFullPathName() + ". The new recording will replace "
                       + (one ? "it." : "them.");

    runPresetDialog (makePresetQuestion ("Replace Recording?", message, juce::MessageBoxIconType::QuestionIcon,
                                         { { "Replace", 1, juce::KeyPress (juce::KeyPress::returnKey) },
                                           { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) } }),
                     [answer = std::move (answer)] (int result, const juce::String&, const juce::String&) { answer (result == 1); });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::beginRecordCountdown (const juce::File& file)
{
    recordFile = file;
    recordCountdown = countdownSteps;
    recordCountdownDeadline = millisecondCounter() + countdownStepMs;
    showToast (juce::String (countdownSteps), "Recording will start");
}

// The count-down's end: a new recording of the file, which replaces it once it ends complete.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::startLiveExport (const juce::File& file)
{
    if (const auto result = processor.startLiveExportTake (file); result != LiveExportResult::ok)
    {
        showToast ("Recording failed", describeLiveExportFailure (result, file));
        if (liveExport != nullptr)
            liveExport->cancelWithoutStopping();
        return false;
    }
    return true;
}

// A count-down in progress ends without starting; a running recording is closed (the writer
// flushes its queue as it goes, outside the lock the audio thread tries) and, when complete,
// takes the file's place.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::stopLiveExport()
{
    recordCountdown = 0;
    const auto result = processor.finishLiveExportTake();
    if (result.has_value() && *result != LiveExportResult::ok)
    {
        showToast ("Recording failed", describeLiveExportFailure (*result, recordFile));
        return false;
    }

    auto message = recordFile.getFullPathName();
    if (result.has_value())
        if (const auto lost = processor.liveExportRecorder.getDroppedFrames(); lost > 0)
            message << "\n" << juce::String (lost) << " sample frames were lost (the recording could not keep up).";
    showToast ("Recording stopped", message);
    return result.has_value();
}

template void SubtractivePagedEditor::createLiveExportControls();
template void SubtractivePagedEditor::askToReplaceRecording (const juce::Array<juce::File>&, std::function<void (bool)>);
template void SubtractivePagedEditor::beginRecordCountdown (const juce::File&);
template bool SubtractivePagedEditor::startLiveExport (const juce::File&);
template bool SubtractivePagedEditor::stopLiveExport();

} // namespace zarvo
