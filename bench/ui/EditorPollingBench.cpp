// The editor's polling tick and a whole preset switch on a headless editor over the default
// patch, and the idle editor in a window; the settings and the preset library live in
// temporary folders of their own.

#include "BenchSupport.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetTestSupport.h"
#include "support/DisplayCheck.h"
#include "support/MessageLoop.h"
#include "ui/editor/EditorTestSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{

using namespace zarvo;

// One tick with the knob-cell refresh due every time (the millisecond counter moves on 100 ms
// per tick); the budget is 2 ms on the message thread.
void timerTickWithKnobRefresh (benchmark::State& state)
{
    test::EditorRig rig;
    auto& editor = rig.open();
    juce::uint32 now = 100000;
    editor.millisecondCounter = [&now] { return now; };

    for (auto _ : state)
    {
        now += 100;
        editor.pollNow();
    }
    state.SetLabel ("budget 2 ms");
}
BENCHMARK (timerTickWithKnobRefresh)->Unit (benchmark::kMicrosecond);

// Request to refreshed views while a second thread renders 256-sample blocks at 48 kHz in real
// time: the fade, the wait for silence, the load and the refresh. The budget is 100 ms plus
// one block.
void presetSwitchWhileRendering (benchmark::State& state)
{
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0;

    test::TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    for (const auto* name : { "One", "Two" })
        factory.folder.getChildFile (juce::String (name) + ".xml")
            .replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS name=\"") + name
                              + "\" category=\"Bass\" bank=\"Classics\">\n<PARAM id=\"filterCutoff\" value=\"40\"/>\n"
                                "</PARAMETERS>\n");

    {
        test::EditorRig rig;
        auto& processor = *rig.processor;
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        auto& editor = rig.open();
        editor.rebuildPresetBrowser();
        const auto list = processor.getPresetList();

        std::atomic<bool> running { true };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto blockMs = blockSize * 1000.0 / sampleRate;
            auto next = juce::Time::getMillisecondCounterHiRes();
            while (running.load())
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();
                if (wait > 0.0)
                    juce::Thread::sleep (static_cast<int> (wait));
            }
        });

        size_t index = 0;
        for (auto _ : state)
        {
            const auto& entry = list[index++ % list.size()];
            editor.presetLoadPending = true;
            processor.outputSilent.exchange (false);
            processor.fadeRequested.exchange (true);
            editor.loadPreset (entry, ++editor.presetLoadGeneration);
            test::runMessageLoopUntil ([&editor] { return ! editor.presetLoadPending; }, 2000);
        }

        running.store (false);
        audio.join();
        processor.releaseResources();
    }
    setFactoryPresetFolderOverride (std::nullopt);
    state.SetLabel ("budget 100 ms + 5.3 ms block");
}
BENCHMARK (presetSwitchWhileRendering)->Unit (benchmark::kMillisecond)->UseRealTime();

// The editor in a window on the display, on the Main page, nothing sounding, every effect slot
// used (each card follows its slot's switch and model): what the message thread spends per
// second of idling. Each iteration idles a second in each of three states of one window, the
// loop blocking between messages as the application's own loop does:
//   windowMsPerSecond  an empty component of the editor's size, no editor made yet: what JUCE's
//                      window costs by itself (its frame timer at the display's rate, the
//                      desktop's mouse poll, the processor's parameter-tree timers);
//   msPerSecond        a new editor shown (processMsPerSecond: every thread of the process);
//   editorMsPerSecond  the difference, what the editor adds: budget 10 ms per second;
//   hiddenMsPerSecond  the window hidden with the editor in it.
// Needs a display (xvfb-run).
void idleEditorMainPage (benchmark::State& state, bool standalone)
{
    if (! test::isDisplayAvailable())
    {
        state.SkipWithError ("needs a display (xvfb-run)");
        return;
    }

    test::EditorRig rig (standalone);
    test::useEveryEffectSlot (*rig.processor);
    juce::Component empty;
    empty.setBounds (rig.open().getLocalBounds());

    juce::DocumentWindow window ("Zarvo Kestan", juce::Colours::black, juce::DocumentWindow::allButtons, true);
    window.setUsingNativeTitleBar (false);
    window.setTopLeftPosition (40, 40);

    const auto idleFor = [] (int milliseconds)
    {
        auto done = false;
        juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
        while (! done)
            juce::dispatchNextMessageOnSystemQueue (false);
    };

    struct Seconds
    {
        double thread = 0.0, process = 0.0, wall = 0.0;
        double threadMsPerSecond() const { return thread * 1000.0 / wall; }
    };
    // A state's first paints and window events go before its measured second.
    const auto measure = [&idleFor] (Seconds& total)
    {
        idleFor (300);
        const auto thread0 = bench::threadCpuSeconds();
        const auto process0 = bench::processCpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        idleFor (1000);
        total.thread += bench::threadCpuSeconds() - thread0;
        total.process += bench::processCpuSeconds() - process0;
        total.wall += (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
    };

    Seconds emptyWindow, shown, hidden;
    for (auto _ : state)
    {
        rig.close();
        window.setContentNonOwned (&empty, true);
        window.setVisible (true);
        measure (emptyWindow);

        window.setContentNonOwned (&rig.open(), true);
        measure (shown);

        window.setVisible (false);
        measure (hidden);
        window.clearContentComponent();
    }

    state.counters["windowMsPerSecond"] = emptyWindow.threadMsPerSecond();
    state.counters["msPerSecond"] = shown.threadMsPerSecond();
    state.counters["processMsPerSecond"] = shown.process * 1000.0 / shown.wall;
    state.counters["editorMsPerSecond"] = shown.threadMsPerSecond() - emptyWindow.threadMsPerSecond();
    state.counters["hiddenMsPerSecond"] = hidden.threadMsPerSecond();
    state.SetLabel ("budget 10 ms per second (editorMsPerSecond)");
}
BENCHMARK_CAPTURE (idleEditorMainPage, plugin, false)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (idleEditorMainPage, standalone, true)->Unit (benchmark::kMillisecond)->Iterations (5);

} // namespace
