// The sound switch, the polling timer, the shortcuts, the toast dismissal and the painting on
// a real editor over a real processor. The processor's safety test is steered by its block
// clock: a fresh block start keeps it unsafe, none at all makes it safe.

#include "presets/PresetLibraryTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/EditorWindowFixture.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// Longer than a few of the editor's load retries: once the timers due within it have run, a
// retry that was going to load has loaded.
constexpr int retriesMs = 50;

juce::String factoryPreset (const char* name, const char* category)
{
    return presetXml (juce::String ("name=\"") + name + "\" category=\"" + category + "\" bank=\"Classics\"");
}

// A processor and editor over three factory presets (Bass: A, B; Lead: C), with every load
// counted through the editor's load seam and a hand-stepped millisecond counter.
struct SwitchRig
{
    explicit SwitchRig (bool standalone = false) : rig (standalone)
    {
        setFactoryPresetFolderOverride (factory.folder);
        ScopedPresetLibrary::writeFile (factory.folder, "a.xml", factoryPreset ("A", "Bass"));
        ScopedPresetLibrary::writeFile (factory.folder, "b.xml", factoryPreset ("B", "Bass"));
        ScopedPresetLibrary::writeFile (factory.folder, "c.xml", factoryPreset ("C", "Lead"));
        open();
    }

    ~SwitchRig()
    {
        rig.close();
        setFactoryPresetFolderOverride (std::nullopt);
    }

    SubtractiveEditor& open()
    {
        auto& editor = rig.open();
        editor.presetLoader = [this] (const juce::String& presetId, const juce::String& bankId)
        {
            const auto refusal = rig.processor->loadPresetById (presetId, bankId);
            loads.add (rig.processor->getPresetName());
            return refusal.isNotEmpty() ? refusal : loaderRefusal;
        };
        editor.millisecondCounter = [this] { return now; };
        editor.rebuildPresetBrowser();
        return editor;
    }

    SubtractiveEditor& editor() { return *rig.editor; }
    SubtractiveProcessor& processor() { return *rig.processor; }

    // A block has just started: the processor is not safe for the next 0.1 s.
    void audioRunning() { processor().blockTimestamp.store (juce::Time::getHighResolutionTicks()); }
    // Blocks keep coming for as long as the test needs: the last one, as the clock tells,
    // starts a minute from now, so the processor stays unsafe however slowly the test runs.
    void audioKeepsRunning()
    {
        processor().blockTimestamp.store (juce::Time::getHighResolutionTicks() + 60 * juce::Time::getHighResolutionTicksPerSecond());
    }
    void audioStopped() { processor().blockTimestamp.store (0); }

    PresetListEntry entry (const juce::String& name)
    {
        for (const auto& e : processor().getPresetList())
            if (e.name == name)
                return e;
        ADD_FAILURE() << "no preset " << name;
        return {};
    }

    void request (const juce::String& name)
    {
        auto& e = editor();
        e.loadPreset (entry (name), beginSwitch());
    }

    // What every caller does before a load.
    juce::uint64 beginSwitch()
    {
        auto& e = editor();
        e.presetLoadPending = true;
        processor().outputSilent.exchange (false);
        processor().fadeRequested.exchange (true);
        return ++e.presetLoadGeneration;
    }

    void tick (juce::uint32 atMs)
    {
        now = atMs;
        editor().pollNow();
    }

    TemporaryFolder factory;
    EditorRig rig;
    juce::StringArray loads;
    juce::String loaderRefusal;
    juce::uint32 now = 10000;
};
} // namespace

TEST (SoundSwitch, OnlyTheLatestRequestLoadsOnceTheProcessorIsSafe)
{
    SwitchRig rig;
    auto& editor = rig.editor();
    auto& processor = rig.processor();

    // No audio at all: carried out at once, fade request cleared again.
    rig.audioStopped();
    rig.request ("C");
    EXPECT_EQ (rig.loads.joinIntoString (","), "C");
    EXPECT_FALSE (processor.fadeRequested.load());
    EXPECT_FALSE (editor.presetLoadPending);

    // Ten requests while the audio runs: none loads until the output is silent, then only the last.
    rig.loads.clear();
    rig.audioKeepsRunning();
    for (const auto* name : { "A", "B", "A", "B", "A", "C", "A", "B", "C", "B" })
        rig.request (name);
    runTimersDueWithin (retriesMs);
    EXPECT_TRUE (rig.loads.isEmpty());
    EXPECT_TRUE (processor.fadeRequested.load());
    EXPECT_TRUE (editor.presetLoadPending);

    processor.outputSilent.store (true);
    EXPECT_TRUE (waitFor ([&] { return ! rig.loads.isEmpty(); }, "a load once the output fell silent"));
    runTimersDueWithin (retriesMs);
    EXPECT_EQ (rig.loads.joinIntoString (","), "B");
    EXPECT_FALSE (processor.fadeRequested.load());
    EXPECT_EQ (processor.currentPreset.get().name, "B");
}

TEST (SoundSwitch, AProcessorThatNeverFallsSilentIsSafeAfterItsBlocksStop)
{
    SwitchRig rig;
    rig.audioRunning();  // one block, then the host stops calling
    const auto start = juce::Time::getMillisecondCounterHiRes();
    rig.request ("A");
    EXPECT_TRUE (rig.loads.isEmpty());

    EXPECT_TRUE (waitFor ([&] { return ! rig.loads.isEmpty(); }, "a load once the blocks had stopped"));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 90.0);
    EXPECT_EQ (rig.loads.joinIntoString (","), "A");
    EXPECT_FALSE (rig.processor().fadeRequested.load());
}

TEST (SoundSwitch, ClosingTheEditorWithARetryPendingLeavesTheOutputUnfaded)
{
    SwitchRig rig;
    rig.audioRunning();
    rig.request ("A");
    ASSERT_TRUE (rig.processor().fadeRequested.load());

    rig.rig.close();
    EXPECT_FALSE (rig.processor().fadeRequested.load());

    rig.processor().outputSilent.store (true);
    runTimersDueWithin (retriesMs);
    EXPECT_TRUE (rig.loads.isEmpty());
    EXPECT_EQ (rig.processor().currentPreset.get().name, "Init");
}

TEST (SoundSwitch, ARefusedLoadStillEndsTheSwitchAndSaysWhy)
{
    SwitchRig rig;
    rig.audioStopped();
    rig.loaderRefusal = "The preset file could not be read.";
    rig.request ("B");

    EXPECT_FALSE (rig.processor().fadeRequested.load());
    EXPECT_FALSE (rig.editor().presetLoadPending);
    ASSERT_NE (rig.editor().activeToast, nullptr);
    EXPECT_EQ (rig.editor().activeToast->getTitle(), "Preset not loaded");
    EXPECT_EQ (rig.editor().activeToast->getMessage(), rig.loaderRefusal);
}

TEST (SoundSwitch, CategoryArrowsRandomPresetAndLabels)
{
    SwitchRig rig;
    auto& editor = rig.editor();
    rig.audioStopped();

    juce::Label name, category;
    editor.headerPresetNameLabel = &name;
    editor.headerCategoryLabel = &category;
    MinimalDiceButton dice (juce::Colours::orange);
    editor.headerRandomPresetButton = &dice;

    // Init has no category: the cycle (Bass, Lead) starts at Bass.
    editor.stepPresetCategory (1);
    EXPECT_EQ (rig.loads.joinIntoString (","), "C");
    EXPECT_EQ (name.getText(), "C");
    EXPECT_EQ (category.getText(), "LEAD");
    EXPECT_EQ (name.getJustificationType(), juce::Justification::centredLeft);
    // Back round to Bass: its first preset in list order.
    juce::String firstBass;
    for (const auto& e : rig.processor().getPresetList())
        if (e.category == "Bass" && firstBass.isEmpty())
            firstBass = e.name;
    editor.stepPresetCategory (1);
    EXPECT_EQ (rig.loads.joinIntoString (","), "C," + firstBass);

    // Editable by double-click on the Main page only.
    EXPECT_TRUE (name.isEditableOnDoubleClick());
    EXPECT_FALSE (name.isEditableOnSingleClick());
    editor.currentPage = EditorPage::browse;
    editor.refreshPresetNameLabels();
    EXPECT_FALSE (name.isEditableOnDoubleClick());

    // The face is drawn before the index, from the editor's generator.
    rig.loads.clear();
    for (int seed = 1; seed <= 20; ++seed)
    {
        editor.presetRandom.setSeed (seed);
        juce::Random expected (seed);
        const auto face = 1 + expected.nextInt (6);
        const auto current = rig.processor().currentPreset.get().name;
        editor.loadRandomPreset();
        EXPECT_EQ (dice.getFace(), face);
        EXPECT_NE (rig.processor().currentPreset.get().name, current);
    }
    EXPECT_EQ (rig.loads.size(), 20);
    editor.headerPresetNameLabel = nullptr;
    editor.headerCategoryLabel = nullptr;
    editor.headerRandomPresetButton = nullptr;
}

TEST (EditorTimer, PresetStepsAreSpacedAndStartFromTheFirstWhenTheCurrentIsNotListed)
{
    SwitchRig rig;
    auto& editor = rig.editor();
    rig.audioStopped();

    // The current sound (Init) is not listed: +1 gives the second entry, -1 the last.
    ASSERT_EQ (editor.listedPresets.size(), 3u);
    const auto second = editor.listedPresets[1].name;
    const auto last = editor.listedPresets[2].name;

    editor.pendingPresetStep = 1;
    rig.tick (10000);
    EXPECT_EQ (rig.loads.joinIntoString (","), second);

    // A program change 50 ms later waits until 120 ms after the first step.
    rig.processor().presetStepRequest.store (-1);
    rig.tick (10050);
    EXPECT_EQ (rig.loads.size(), 1);
    EXPECT_EQ (editor.pendingPresetStep, -1);
    rig.tick (10119);
    EXPECT_EQ (rig.loads.size(), 1);
    rig.tick (10120);
    ASSERT_EQ (rig.loads.size(), 2);
    EXPECT_EQ (rig.loads[1], editor.listedPresets[0].name);
    EXPECT_EQ (editor.pendingPresetStep, 0);

    // Left then Right before the step runs: only the last direction.
    rig.loads.clear();
    editor.currentPage = EditorPage::browse;
    rig.editor().keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    rig.editor().keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    rig.tick (10300);
    EXPECT_EQ (rig.loads.joinIntoString (","), second);
    juce::ignoreUnused (last);
}

TEST (EditorTimer, CountdownCpuLabelAndMeter)
{
    SwitchRig rig;
    auto& editor = rig.editor();

    // The count-down: "3" is shown by the start, then one second apart.
    // "GO" installs a real writer: the processor needs its rate, the file a place of its own.
    rig.processor().setRateAndBufferSizeDetails (48000.0, 256);
    const juce::TemporaryFile take (".wav");
    editor.recordFile = take.getFile();
    editor.recordCountdown = 3;
    editor.recordCountdownDeadline = 11000;
    const auto toastAt = [&] (juce::uint32 ms)
    {
        rig.tick (ms);
        return editor.activeToast == nullptr ? juce::String ("-")
                                             : editor.activeToast->getTitle() + "|" + editor.activeToast->getMessage();
    };
    EXPECT_EQ (toastAt (10999), "-");
    EXPECT_EQ (toastAt (11000), "2|Recording will start");
    EXPECT_EQ (toastAt (11500), "2|Recording will start");
    EXPECT_EQ (toastAt (12000), "1|Recording will start");
    EXPECT_EQ (toastAt (13005), "GO|Recording started\n" + editor.recordFile.getFullPathName());
    EXPECT_EQ (editor.recordCountdown, 0);
    EXPECT_TRUE (rig.processor().liveExportRecorder.isRecording());
    EXPECT_TRUE (rig.processor().finishLiveExportTake().has_value());

    juce::Label cpu;
    editor.headerCpuLabel = &cpu;
    for (const auto& [load, text] : { std::pair { 9.94f, "9.9%" }, { 9.96f, "10.0%" }, { 10.4f, "10%" } })
    {
        rig.processor().cpuLoad.store (load);
        rig.tick (20000);
        EXPECT_EQ (cpu.getText(), text);
    }
    editor.headerCpuLabel = nullptr;
}

TEST (EditorTimer, RandomScenesChangeEvery32BeatsAndLongGapsCountAsAQuarterSecond)
{
    SwitchRig rig (true);
    auto& editor = rig.editor();
    ASSERT_NE (editor.oscilloscope, nullptr);

    double frameMs = 1000.0;
    editor.frameClock = [&frameMs] { return frameMs; };
    editor.visualisationFullscreen = true;
    editor.visualisationSettings.scene = 0;
    editor.sceneRandom.setSeed (7);

    // 33 ms frames at 120 bpm: 32 beats take 16 s.
    rig.tick (1);
    int changes = 0;
    int ticksToFirstChange = 0;
    auto scene = editor.currentRandomScene;
    for (int i = 1; i <= 1000 && changes < 2; ++i)
    {
        frameMs += 33.0;
        rig.tick (1);
        if (editor.currentRandomScene != scene)
        {
            EXPECT_NE (editor.currentRandomScene, scene);
            scene = editor.currentRandomScene;
            if (++changes == 1)
                ticksToFirstChange = i;
        }
    }
    EXPECT_NEAR (ticksToFirstChange * 0.033, 16.0, 0.05);

    // Two-second stalls count as 0.25 s: 64 of them make 32 beats.
    editor.sceneBeats = 0.0;
    scene = editor.currentRandomScene;
    for (int i = 1; i <= 63; ++i)
    {
        frameMs += 2000.0;
        rig.tick (1);
    }
    EXPECT_EQ (editor.currentRandomScene, scene);
    frameMs += 2000.0;
    rig.tick (1);
    EXPECT_NE (editor.currentRandomScene, scene);
}

TEST (EditorKeys, ShortcutTable)
{
    SwitchRig rig;
    auto& editor = rig.editor();
    const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

    // Escape only leaves the fullscreen visualisation.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    editor.visualisationFullscreen = true;
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.visualisationFullscreen);

    // The section sign toggles the shortcut list, whatever the key code.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('4', {}, 167)));
    EXPECT_TRUE (editor.shortcutListVisible);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (0, {}, 167)));
    EXPECT_FALSE (editor.shortcutListVisible);

    // In a host "*" and Space are no shortcuts.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('8', juce::ModifierKeys::shiftModifier, '*')));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));

    // Ctrl+Shift+R on a factory preset is refused; on a user preset it asks.
    rig.audioStopped();
    rig.request ("A");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('R', ctrlShift, 0)));
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Delete unavailable");
    EXPECT_EQ (editor.activeToast->getMessage(), "\"A\" is a factory preset and is read-only. Only presets you saved "
                                                 "yourself can be deleted.");
    // In a host Ctrl+R is no shortcut either (on X11 JUCE reports it with the R key's lower-case code).
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('R', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 0x12)));

    // With the live export: "*" and Ctrl+R toggle it; Ctrl+Shift+R stays the delete question's.
    // (Space, which stops a running take only, is the recorder's test.)
    juce::ToggleButton exportButton;
    int clicks = 0;
    exportButton.onClick = [&clicks] { ++clicks; };
    editor.liveExportButton = &exportButton;
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('8', juce::ModifierKeys::shiftModifier, '*')));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 0x12)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('R', ctrlShift, 0)));
    EXPECT_TRUE (waitFor ([&clicks] { return clicks == 2; }, "two clicks of the export button"));
    runPostedMessages();
    EXPECT_EQ (clicks, 2);
    editor.liveExportButton = nullptr;
}

TEST (EditorMouse, APressDismissesTheToastShownOnTheNextTurnOnly)
{
    SwitchRig rig;
    auto& editor = rig.editor();

    editor.showToast ("First", "one");
    editor.mouseDown (makeMouseEvent (editor, { 10.0f, 10.0f }));
    ASSERT_NE (editor.activeToast, nullptr);
    runPostedMessages();
    EXPECT_EQ (editor.activeToast, nullptr);

    // A newer toast shown before the posted call runs stays.
    editor.showToast ("First", "one");
    editor.mouseDown (makeMouseEvent (editor, { 10.0f, 10.0f }));
    editor.showToast ("Second", "two");
    runPostedMessages();
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Second");
}

namespace
{
juce::Image paintEditorOnly (SubtractiveEditor& editor)
{
    return paintWith (editor.getWidth(), editor.getHeight(), [&editor] (juce::Graphics& g) { editor.paint (g); });
}
} // namespace

TEST (EditorPaint, FullscreenIsOneColourAndCardsShowBehindThePage)
{
    SwitchRig rig;
    auto& editor = rig.editor();

    editor.visualisationFullscreen = true;
    const auto fullscreen = paintEditorOnly (editor);
    EXPECT_EQ (fullscreen.getPixelAt (5, 5), juce::Colour (0xff080604));
    EXPECT_EQ (fullscreen.getPixelAt (fullscreen.getWidth() - 3, fullscreen.getHeight() - 3), juce::Colour (0xff080604));
    editor.visualisationFullscreen = false;

    editor.currentPage = EditorPage::main;
    editor.resized();
    ASSERT_TRUE (editor.pageViewport.isVisible());
    const auto viewport = editor.pageViewport.getBounds();
    const juce::Rectangle<int> card (20, 20, 120, 80);
    const auto before = paintEditorOnly (editor);
    editor.pageCards = { card };
    const auto after = paintEditorOnly (editor);

    // The card's middle in editor pixels: layout units scaled, shifted by the layer's place.
    const auto centre = (viewport.getPosition() + card.getCentre()).toFloat()
                            .transformedBy (editor.mainLayer.getTransform())
                        + editor.mainLayer.getPosition().toFloat() * editor.uiScale;
    const auto x = juce::roundToInt (centre.x);
    const auto y = juce::roundToInt (centre.y);
    EXPECT_NE (before.getPixelAt (x, y), after.getPixelAt (x, y));
    editor.pageCards.clear();
}

TEST (EditorWindowTimer, ScopeCaptureFollowsTheKeysStripAndShowing)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    auto& editor = window.editor();
    auto* tap = editor.getSynthProcessor().getScopeTap();
    ASSERT_NE (tap, nullptr);
    ASSERT_NE (editor.performanceKeys, nullptr);

    editor.performanceKeys->setVisible (false);
    editor.pollNow();
    EXPECT_FALSE (tap->isCapturing());

    editor.performanceKeys->setVisible (true);
    editor.pollNow();
    EXPECT_TRUE (tap->isCapturing());

    editor.setVisible (false);
    EXPECT_FALSE (tap->isCapturing());
    editor.setVisible (true);
    EXPECT_TRUE (tap->isCapturing());
}

} // namespace zarvo::test
