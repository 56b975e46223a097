#include "BenchSupport.h"
#include "support/AllocationCounting.h"

#include "ui/assets/EditorAssets.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#if JUCE_LINUX
 #include <sched.h>
#endif

namespace
{
using zarvo::ScopeTap;
using zarvo::SynthOscilloscope;

constexpr double sampleRate = 48000.0;
constexpr int framesPerVideoFrame = 1600;  // 48 kHz at 30 frames per second
constexpr int numVoices = 8;
constexpr int frameCount = 1000;

// Keeps this thread on the core it runs on, so a frame's cost is one core's.
void pinToOneCore()
{
   #if JUCE_LINUX
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (sched_getcpu(), &set);
    sched_setaffinity (0, sizeof (set), &set);
   #endif
}

// Eight sounding voices, a chord spread over three octaves, as the audio thread leaves them.
struct ChordFeed
{
    ChordFeed()
    {
        const float notes[numVoices] { 36.0f, 43.0f, 48.0f, 52.0f, 55.0f, 60.0f, 64.0f, 67.0f };
        for (int v = 0; v < numVoices; ++v)
        {
            frequencies[v] = 440.0 * std::pow (2.0, (notes[v] - 69.0f) / 12.0);
            tap.voices[static_cast<size_t> (v)].store (notes[v], 0.1f * static_cast<float> (v % 3), 0.3f + 0.08f * static_cast<float> (v),
                                                        0.5f, 0.8f, 0.6f);
        }
        tap.sampleRate = sampleRate;
        tap.captureEnabled = true;
    }

    void writeBlock()
    {
        for (int i = 0; i < framesPerVideoFrame; ++i, ++position)
        {
            double sum = 0.0;
            for (int v = 0; v < numVoices; ++v)
                sum += std::sin (juce::MathConstants<double>::twoPi * frequencies[v] * static_cast<double> (position) / sampleRate);
            block.setSample (0, i, static_cast<float> (0.1 * sum));
            block.setSample (1, i, static_cast<float> (0.09 * sum));
        }
        appendBlockToScopeRing (tap, block);
    }

    ScopeTap tap;
    juce::AudioBuffer<float> block { 2, framesPerVideoFrame };
    double frequencies[numVoices] {};
    long long position = 0;
};

// One scene at 1280 x 800 under the software renderer with the default 720-line cap (a
// 1152 x 720 frame drawn scaled): per frame the tap's block, the paced update, then the
// paint of what the frame repainted, header included. Reports the mean and the worst frame
// (thread CPU time) and the allocations per frame over the first and the last hundred of
// 1000 frames.
void VisualisationFrame1280x800 (benchmark::State& state)
{
    pinToOneCore();
    zarvo::installEditorTypeface();

    ChordFeed feed;
    SynthOscilloscope oscilloscope (&feed.tap, juce::Colour (0xffff9a2f), "Zarvo Kestan");
    double now = 1000.0;
    oscilloscope.clock = { [&now] { return now; }, [&now] { return static_cast<juce::uint32> (now); } };
    oscilloscope.setSize (1280, 800);
    oscilloscope.setScene (static_cast<int> (state.range (0)));
    oscilloscope.resetCapture();
    juce::Image screen (juce::Image::RGB, 1280, 800, true, juce::SoftwareImageType());

    std::vector<double> costs;
    std::vector<std::size_t> allocations;
    costs.reserve (frameCount);
    allocations.reserve (frameCount);

    auto firstFrame = true;
    for (auto _ : state)
    {
        feed.writeBlock();
        now += 1000.0 / 30.0;

        const auto start = zarvo::bench::threadCpuSeconds();
        const auto allocatedBefore = zarvo::test::countedAllocations();
        zarvo::test::beginAllocationCounting();
        oscilloscope.runPacedFrame ("Glass Pad", "Pads 3/17");
        {
            // What the window paints after the frame's repaint: the scene band, and the
            // header on the first frame (the only one whose header text changed).
            const auto area = oscilloscope.sceneArea().toNearestInt();
            juce::RectangleList<int> repainted ({ 0, area.getY(), oscilloscope.getWidth(), area.getHeight() });
            if (firstFrame)
                repainted.add ({ 0, 0, oscilloscope.getWidth(), oscilloscope.headerHeight() });
            firstFrame = false;

            juce::Graphics g (screen);
            g.reduceClipRegion (repainted);
            oscilloscope.paint (g);
        }
        zarvo::test::endAllocationCounting();
        allocations.push_back (zarvo::test::countedAllocations() - allocatedBefore);
        costs.push_back (zarvo::bench::threadCpuSeconds() - start);
        benchmark::DoNotOptimize (screen.getPixelAt (640, 400));
    }

    const auto mean = [] (auto begin, auto end)
    {
        return static_cast<double> (std::accumulate (begin, end, 0.0)) / static_cast<double> (std::distance (begin, end));
    };
    state.counters["mean_ms"] = 1000.0 * mean (costs.begin(), costs.end());
    state.counters["worst_ms"] = 1000.0 * *std::max_element (costs.begin(), costs.end());
    // The first frame also makes the reduced-height image and the header's glyphs.
    state.counters["worst_after_first_ms"] = 1000.0 * *std::max_element (costs.begin() + 1, costs.end());
    state.counters["allocs_first100"] = mean (allocations.begin(), allocations.begin() + 100);
    state.counters["allocs_last100"] = mean (allocations.end() - 100, allocations.end());
}

} // namespace

BENCHMARK (VisualisationFrame1280x800)->DenseRange (1, SynthOscilloscope::numScenes)->Iterations (frameCount)
    ->Unit (benchmark::kMillisecond);
