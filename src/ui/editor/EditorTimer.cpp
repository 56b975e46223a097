// The editor's polling timer: the processor never calls the editor, so every read-out,
// a pending preset step, the recording count-down and the random scenes move on its ticks. It
// is the editor's one periodic timer: the widgets' own periodic work (the level meter, changes
// other threads mark, the device page's MIDI list) rides on it, and it ticks only while the
// editor is on screen.

#include "presets/LibraryRecovery.h"
#include "processor/ScopeSnapshotReader.h"
#include "ui/cells/PolledChange.h"
#include "ui/SubtractiveEditor.h"
#include "ui/editor/PresetStepping.h"

namespace zarvo
{
namespace
{
constexpr juce::uint32 presetStepSpacingMs = 120;
constexpr juce::uint32 knobRefreshSpacingMs = 100;
constexpr juce::uint32 countdownStepMs = 1000;
constexpr double longestFrameGapSeconds = 0.25;
constexpr double beatsPerScene = 32.0;
constexpr double defaultSceneTempoBpm = 120.0;
constexpr int randomScene = 0;

// The seven published modulation-source levels in the cells' order: pressure, slide, wheel,
// expression, velocity, swell, LFO. The one place that knows where the processor keeps them.
template <typename Processor>
std::array<float, 7> readSourceLevels (const Processor& processor) noexcept
{
    return { processor.publishedPressure.load (std::memory_order_relaxed),
             processor.publishedSlide.load (std::memory_order_relaxed),
             processor.publishedWheel.load (std::memory_order_relaxed),
             processor.publishedExpression.load (std::memory_order_relaxed),
             processor.publishedVelocity.load (std::memory_order_relaxed),
             processor.getSwellLevel(),
             processor.getLfoLevel() };
}

void refreshCell (KnobCell& cell, SynthProcessorRef processor, const std::array<float, 7>& levels)
{
    cell.refreshModulationDisplay (processor, levels[0], levels[1], levels[2], levels[3], levels[4], levels[5], levels[6]);
}

void setPlayingStep (PatternStepView& view, int step)
{
    if (view.playingStep == step)
        return;
    view.playingStep = step;
    view.repaint();
}
} // namespace

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::timerCallback()
{
    // Parameter changes made by other threads (host automation) reach the
    // widgets here rather than through posted messages, which could allocate on those threads;
    // the attachments' values first, then the listeners and views that follow them.
    deliverPendingParameterValues();
    deliverPolledChanges();

    if (tooltipWindow == nullptr)
        createTooltipWindow();

    // 1. Expression keys overlay.
    if (performanceKeys != nullptr && performanceKeys->isVisible())
        performanceKeys->updateFromProcessor (readPerformanceVoiceSnapshot (processor));

    // 2. Frame clock; a long stall counts as a quarter second.
    const auto frameNow = frameClock();
    auto dt = 0.0;
    if (lastFrameTime > 0.0)
        dt = juce::jlimit (0.0, longestFrameGapSeconds, (frameNow - lastFrameTime) / 1000.0);
    lastFrameTime = frameNow;

    // 3. Random scene clock: a new scene every 32 beats.
    if (oscilloscope != nullptr && visualisationFullscreen && visualisationSettings.scene == randomScene)
    {
        auto bpm = defaultSceneTempoBpm;
        if (auto* tempo = SynthProcessorRef (processor).findHostParameter ("standaloneTempoBpm"))
            bpm = juce::jlimit (30.0, 300.0, static_cast<double> (tempo->convertFrom0to1 (tempo->getValue())));

        sceneBeats += bpm * dt / 60.0;
        if (sceneBeats >= beatsPerScene)
        {
            sceneBeats = 0.0;
            currentRandomScene = drawRandomScene();
            oscilloscope->setScene (currentRandomScene);
        }
    }

    // 4. Record button caption: the recording state only once a take counts down or records,
    // not while the save dialog or the question before it is open.
    if (liveExport != nullptr && recordButton != nullptr)
    {
        const auto recording = liveExport->isTakeRunning();
        recordButton->setButtonText (recording ? "STOP RECORDING (* / SPACE)" : "RECORD (* / SPACE STOP)");
        recordButton->on = recording;
        recordButton->repaint();
    }

    // 5. Preset step intake: a program change replaces a waiting step.
    const auto now = millisecondCounter();
    if (const auto requested = processor.presetStepRequest.exchange (0); requested != 0)
        pendingPresetStep = requested;

    // 6. Recording count-down.
    runRecordCountdown (now);

    // 7. Preset step; a large change of the library, read off this thread, shown once it is in.
    takePresetStep (now);

    if (const auto passes = processor.presetListCache.reader.readThroughs(); passes != shownPresetListPasses)
    {
        shownPresetListPasses = passes;
        refreshPresetBrowser();
    }

    // 7b. What a recovery of the preset library (at a start, a save or a list's read) could not
    // put back, and where it keeps it: told once, by the first editor that ticks.
    if (const auto keptAside = takeLibraryKeptAsideNotice(); keptAside.isNotEmpty())
        showToast ("Presets kept aside", keptAside);

    // 8. CPU label.
    if (headerCpuLabel != nullptr)
    {
        const auto text = formatCpuLoad (processor.cpuLoad.load (std::memory_order_relaxed));
        if (headerCpuLabel->getText() != text)
            headerCpuLabel->setText (text, juce::dontSendNotification);
    }

    // 9. Level meter.
    if (headerLevelMeter != nullptr)
    {
        headerLevelMeter->addLevelSample (processor.outputPeak.load (std::memory_order_relaxed));
        headerLevelMeter->advanceTo (now);
    }

    // 10. Sequencer position.
    if (sequencerPanel != nullptr && currentPage == EditorPage::sequencer)
    {
        sequencerPanel->updateLaneMode();
        setPlayingStep (sequencerPanel->stepGrid, processor.getSequencerStep());
    }

    // 11. Arpeggiator position.
    if (arpPanel != nullptr && currentPage == EditorPage::arp)
        setPlayingStep (arpPanel->patternRow, processor.getArpeggiatorStep());

    // The device page's MIDI input list, while the Settings page shows it (the editor itself is
    // on screen while it ticks).
    if (deviceSettingsPage != nullptr)
        deviceSettingsPage->pollMidiDevices (now, areComponentAndParentsVisible (*deviceSettingsPage));

    // 12. Scope capture.
    updateScopeCapture();

    // 13. Visualisation frame; while fullscreen nothing below runs.
    if (oscilloscope != nullptr && visualisationFullscreen)
    {
        const auto current = processor.currentPreset.get();
        const auto key = current.name + current.presetId;
        if (key != visualisationPresetKey)
        {
            visualisationPresetKey = key;
            updateVisualisationHeader();
        }
        oscilloscope->updateFrame (current.name, visualisationCategoryText);
        return;
    }

    // 14. Knob cells and their MIDI-learn badges.
    refreshKnobCells (now);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::runRecordCountdown (juce::uint32 now)
{
    if (recordCountdown <= 0 || static_cast<juce::int32> (now - recordCountdownDeadline) < 0)
        return;

    --recordCountdown;
    recordCountdownDeadline += countdownStepMs;

    if (recordCountdown > 0)
    {
        showToast (juce::String (recordCountdown), "Recording will start");
        return;
    }

    // Tells the player how it went; a start that failed turns the recorder off.
    startLiveExport (recordFile);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::takePresetStep (juce::uint32 now)
{
    if (pendingPresetStep == 0 || now - lastPresetStepTime < presetStepSpacingMs)
        return;

    lastPresetStepTime = now;

    if (listedPresets.empty())
        rebuildPresetBrowser();

    // Nothing listed yet while the library is being read (a program change right after the
    // start): the step waits for the list, tried again a step's spacing later.
    if (listedPresets.empty() && processor.presetListCache.reader.isReading())
        return;

    const auto step = pendingPresetStep;
    pendingPresetStep = 0;

    // An empty list consumes the step.
    if (const auto target = stepPresetEntry (listedPresets, processor.currentPreset.get(), step))
    {
        const auto entry = *target;
        loadPreset (entry, beginSoundSwitch());
    }
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshKnobCells (juce::uint32 now)
{
    if (now - lastModulationRefresh < knobRefreshSpacingMs)
        return;
    lastModulationRefresh = now;

    // A learn the table could not hold, or a MIDI-learn file kept aside: told once.
    if (const auto notice = takeMidiLearnNotice (processor); notice.isNotEmpty())
        showToast ("MIDI Learn", notice);

    const SynthProcessorRef ref (processor);
    const auto levels = readSourceLevels (processor);
    const auto ownCells = getOwnKnobCells();

    for (auto* cell : ownCells)
        refreshCell (*cell, ref, levels);
    for (auto& group : effectGroups)
        if (group != nullptr)
            for (auto& cell : group->cells)
                refreshCell (cell, ref, levels);

    for (auto* cell : ownCells)
        cell->refreshMidiLearnState (ref);
    for (auto& group : effectGroups)
        if (group != nullptr)
            for (auto& cell : group->cells)
                if (cell.badge != nullptr && cell.parameterId.isNotEmpty() && areComponentAndParentsVisible (*cell.badge))
                    cell.refreshMidiLearnState (ref);
}

template <typename Processor, typename EditorTraits>
std::vector<KnobCell*> CommonPagedSynthEditor<Processor, EditorTraits>::getOwnKnobCells()
{
    return getSoundPageCells();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateScopeCapture()
{
    if (auto* tap = processor.getScopeTap())
    {
        const auto wanted = visualisationFullscreen || (performanceKeys != nullptr && performanceKeys->isVisible());
        // Ticking means on screen: the window system is asked by the timer, not every tick here.
        const auto onScreen = refreshTimer.isTicking() && areComponentAndParentsVisible (*this);
        tap->captureEnabled.store (wanted && onScreen, std::memory_order_relaxed);
    }
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::drawRandomScene()
{
    if (oscilloscope == nullptr)
        return 1;
    return drawSceneFromBag (sceneBag, sceneBagPosition, oscilloscope->getNumScenes(), currentRandomScene, sceneRandom);
}

template void SubtractivePagedEditor::timerCallback();
template void SubtractivePagedEditor::runRecordCountdown (juce::uint32);
template void SubtractivePagedEditor::takePresetStep (juce::uint32);
template void SubtractivePagedEditor::refreshKnobCells (juce::uint32);
template std::vector<KnobCell*> SubtractivePagedEditor::getOwnKnobCells();
template void SubtractivePagedEditor::updateScopeCapture();
template int SubtractivePagedEditor::drawRandomScene();

} // namespace zarvo
