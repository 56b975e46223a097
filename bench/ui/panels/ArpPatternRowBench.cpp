#include "processor/SubtractiveProcessor.h"
#include "ui/panels/ArpPanel.h"

#include <benchmark/benchmark.h>

namespace juce
{
// JUCE's own message pump step (declared inside juce_events' sources only).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace arpPatternRowBench
{
namespace
{

// A row that counts its repaints from parameter changes.
struct CountingRow : zarvo::ArpPatternRow<zarvo::SubtractiveProcessor>
{
    using ArpPatternRow::ArpPatternRow;
    void handleAsyncUpdate() override
    {
        ++asyncRepaints;
        ArpPatternRow::handleAsyncUpdate();
    }
    int asyncRepaints = 0;
};

void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// One paint of the 16 visible steps at the page's width, every step a note with its texts
// and gate bar and one step playing; "repaintsPerLoad" is the number of repaints that a
// pattern load (130 parameter changes) causes.
void ArpPatternRowPaint (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    CountingRow row (processor, zarvo::AccentColours {});
    row.setBounds (0, 0, 1000, 42);
    row.playingStep = 5;

    deliverPendingMessages();
    zarvo::applyArpPattern (processor, zarvo::arpPatternPresets[4]);  // "Pedal Tone": 16 notes
    deliverPendingMessages();
    const auto repaintsPerLoad = row.asyncRepaints;

    juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        row.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    state.counters["repaintsPerLoad"] = repaintsPerLoad;
}

} // namespace

BENCHMARK (ArpPatternRowPaint)->Unit (benchmark::kMicrosecond);
} // namespace arpPatternRowBench
