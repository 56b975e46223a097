#include "parameters/SettingsFiles.h"
#include "ui/SubtractiveEditor.h"
#include "ui/rack/SlotNaming.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace juce
{
// JUCE's own message pump step (declared inside juce_events' sources only).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

using zarvo::InstrumentEffectType;

void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// A headless editor on a processor whose eight slots are all used; its settings files live
// in a folder of its own.
struct FullRack
{
    FullRack()
    {
        settingsFolder.createDirectory();
        zarvo::setApplicationDataFolderOverride (settingsFolder);
        zarvo::writeHelpSeenMarker();

        int slot = 0;
        for (auto type : { InstrumentEffectType::Delay, InstrumentEffectType::Reverb, InstrumentEffectType::Chorus,
                           InstrumentEffectType::Tremolo, InstrumentEffectType::Filter,
                           InstrumentEffectType::ParametricEQ, InstrumentEffectType::GraphicEQ,
                           InstrumentEffectType::Compressor })
            processor->setEffectType (slot++, static_cast<int> (type));

        editor.reset (dynamic_cast<zarvo::SubtractiveEditor*> (processor->createEditor()));
        deliverPendingMessages();
    }

    ~FullRack()
    {
        editor.reset();
        processor.reset();
        deliverPendingMessages();
        zarvo::setApplicationDataFolderOverride (std::nullopt);
        settingsFolder.deleteRecursively();
    }

    juce::File settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("ZarvoRackBench", {}, false);
    std::unique_ptr<zarvo::SubtractiveProcessor> processor = std::make_unique<zarvo::SubtractiveProcessor>();
    std::unique_ptr<zarvo::SubtractiveEditor> editor;
};

// The rebuild alone (arg 0) and the rebuild followed by the caller's layout (arg 1); the
// posted deletion of the old cards runs outside the timing.
void RackRebuild (benchmark::State& state)
{
    FullRack rack;
    const auto withLayout = state.range (0) != 0;

    for (auto _ : state)
    {
        rack.editor->rebuildEffectRack();
        if (withLayout)
            rack.editor->resized();

        state.PauseTiming();
        deliverPendingMessages();
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double> (rack.editor->effectGroups.size());
}
BENCHMARK (RackRebuild)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The posted task that deletes the eight old cards.
void RackPostedDeletion (benchmark::State& state)
{
    FullRack rack;

    for (auto _ : state)
    {
        state.PauseTiming();
        rack.editor->rebuildEffectRack();
        // Also runs the scroll restore posted after it, a single call.
        state.ResumeTiming();
        deliverPendingMessages();
    }
}
BENCHMARK (RackPostedDeletion)->Unit (benchmark::kMillisecond);

} // namespace
