// The standalone program's live recorder: the hidden recording switch, the record button and
// the writer the count-down installs in the processor.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{
namespace
{
constexpr int countdownSteps = 3;
constexpr juce::uint32 countdownStepMs = 1000;

struct RecorderNotice
{
    juce::String title;
    juce::String message;
};

// What the player is told of a take that ended: why it failed, or where it now stands and
// what it lost.
RecorderNotice describeEndedTake (const LiveExportTakeEnd& ended)
{
    if (ended.result != LiveExportResult::ok)
        return { "Recording failed", describeLiveExportFailure (ended.result, ended.file) };

    auto message = ended.file.getFullPathName();
    if (ended.keptAside)
        message << "\nThe preset library was being replaced when the recording ended, so it was kept in this folder beside the library.";
    if (ended.droppedFrames > 0)
        message << "\n" << juce::String (ended.droppedFrames) << " sample frames were lost (the recording could not keep up).";
    return { "Recording stopped", message };
}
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
    liveExport->onMp3Failed = [this] (const juce::String& message) { showToast ("MP3 failed", message); };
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
// A recording still running ends first and is told of in the same toast, as a stop tells it.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::startLiveExport (const juce::File& file)
{
    const auto start = processor.startLiveExportTake (file);
    const auto started = start.result == LiveExportResult::ok;
    RecorderNotice notice { started ? "GO" : "Recording failed",
                            started ? "Recording started\n" + file.getFullPathName()
                                    : describeLiveExportFailure (start.result, file) };

    if (start.ended.has_value())
    {
        const auto ended = describeEndedTake (*start.ended);
        if (start.ended->result != LiveExportResult::ok)
            notice.title = ended.title;
        notice.message = (ended.title != notice.title ? ended.title + "\n" : juce::String()) + ended.message + "\n\n"
                       + notice.message;
    }

    showToast (notice.title, notice.message);
    if (! started && liveExport != nullptr)
        liveExport->cancelWithoutStopping();
    return started;
}

// A count-down in progress ends without starting; a running recording is closed (the writer
// flushes its queue as it goes, outside the lock the audio thread tries) and, when complete,
// takes the file's place.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::stopLiveExport()
{
    recordCountdown = 0;
    const auto ended = processor.finishLiveExportTake();
    if (! ended.has_value())
    {
        showToast ("Recording stopped", recordFile.getFullPathName());
        return false;
    }

    const auto notice = describeEndedTake (*ended);
    showToast (notice.title, notice.message);
    return ended->result == LiveExportResult::ok;
}

template void SubtractivePagedEditor::createLiveExportControls();
template void SubtractivePagedEditor::askToReplaceRecording (const juce::Array<juce::File>&, std::function<void (bool)>);
template void SubtractivePagedEditor::beginRecordCountdown (const juce::File&);
template bool SubtractivePagedEditor::startLiveExport (const juce::File&);
template bool SubtractivePagedEditor::stopLiveExport();

} // namespace zarvo
