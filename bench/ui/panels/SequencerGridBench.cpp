#include "processor/SubtractiveProcessor.h"
#include "ui/panels/SequencerPanel.h"

#include <benchmark/benchmark.h>

namespace juce
{
// JUCE's own message pump step (declared inside juce_events' sources only).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

// A grid that counts its repaints from parameter changes.
struct CountingGrid : zarvo::SequencerGrid<zarvo::SubtractiveProcessor>
{
    using SequencerGrid::SequencerGrid;
    void handleAsyncUpdate() override
    {
        ++asyncRepaints;
        SequencerGrid::handleAsyncUpdate();
    }
    int asyncRepaints = 0;
};

void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// One paint of the 16 x 12 visible cells at the page's width with a note on every step (some
// with octave labels) and one step playing; "repaintsPerLoad" is the number of repaints that
// a pattern load (162 parameter changes) causes.
void SequencerGridPaint (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    CountingGrid grid (processor, zarvo::AccentColours {});
    grid.setBounds (0, 0, 1000, 192);
    grid.playingStep = 5;

    deliverPendingMessages();
    zarvo::applySequencerPattern (processor, zarvo::sequencerPatternPresets[4]);  // "Octave Pulse": 15 notes
    deliverPendingMessages();
    const auto repaintsPerLoad = grid.asyncRepaints;
    zarvo::setPatternParameter (processor, "seqStep15Enabled", 1.0f);  // the sixteenth

    juce::Image image (juce::Image::ARGB, grid.getWidth(), grid.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        grid.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    state.counters["repaintsPerLoad"] = repaintsPerLoad;
}

} // namespace

BENCHMARK (SequencerGridPaint)->Unit (benchmark::kMicrosecond);
