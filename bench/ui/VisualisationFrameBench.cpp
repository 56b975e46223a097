#include "BenchSupport.h"
#include "support/AllocationCounting.h"

#include "ui/assets/EditorAssets.h"
#include "ui/visualisation/LavaDropsScene.h"
#include "ui/visualisation/RipplesScene.h"
#include "ui/visualisation/SceneTable.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
// 1000 frames; ZARVO_VISUALISATION_FRAMES asks for fewer (at least 10), so a run under an
// instruction counter stays short.
int framesToRun()
{
    if (const auto* text = std::getenv ("ZARVO_VISUALISATION_FRAMES"))
        return std::clamp (std::atoi (text), 10, 1000);
    return 1000;
}

const int frameCount = framesToRun();

// ZARVO_VISUALISATION_CHECKSUM=1 adds a checksum of every frame's window pixels (worked out
// between frames, outside the timing): two builds that draw the same pictures give the same one.
const bool checksumFrames = std::getenv ("ZARVO_VISUALISATION_CHECKSUM") != nullptr;

std::uint64_t addToChecksum (std::uint64_t sum, const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = pixels.getLinePointer (y);
        for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
            sum = (sum ^ line[i]) * 0x100000001b3ull;
    }
    return sum;
}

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

// Eight sounding voices, a chord spread over three octaves, as the audio thread leaves them;
// a full pressure puts every voice at 1 instead of 0.3 to 0.86.
struct ChordFeed
{
    explicit ChordFeed (bool fullPressure = false)
    {
        const float notes[numVoices] { 36.0f, 43.0f, 48.0f, 52.0f, 55.0f, 60.0f, 64.0f, 67.0f };
        for (int v = 0; v < numVoices; ++v)
        {
            frequencies[v] = 440.0 * std::pow (2.0, (notes[v] - 69.0f) / 12.0);
            const auto pressure = fullPressure ? 1.0f : 0.3f + 0.08f * static_cast<float> (v);
            tap.voices[static_cast<size_t> (v)].store (notes[v], 0.1f * static_cast<float> (v % 3), pressure, 0.5f, 0.8f, 0.6f);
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

    // A running audio device in silence still hands over its blocks.
    void writeSilence()
    {
        block.clear();
        appendBlockToScopeRing (tap, block);
    }

    ScopeTap tap;
    juce::AudioBuffer<float> block { 2, framesPerVideoFrame };
    double frequencies[numVoices] {};
    long long position = 0;
};

// Every band lit, 0.6 to 1, for the scenes that read the spectrum. Where the spectrum
// analysis runs for a scene it replaces these with the chord's own bands, which are filled too.
void fillSpectrum (SynthOscilloscope& oscilloscope)
{
    for (size_t b = 0; b < oscilloscope.bandLevels.size(); ++b)
        oscilloscope.bandLevels[b] = 0.8f + 0.2f * std::sin (0.3f * static_cast<float> (b));
}

// The frame pipeline with nothing in the scene area: background, caption and header only.
struct EmptySceneOscilloscope : SynthOscilloscope
{
    using SynthOscilloscope::SynthOscilloscope;

    void renderScene (zarvo::SceneCanvas& frameCanvas) override
    {
        drawSceneUnderlay (frameCanvas);
    }
};

enum class SceneLoad
{
    chord,                   // the chord's voices and their own spectrum
    fullPressureAndSpectrum, // every voice at full pressure, every band lit
    emptyScene,              // the pipeline alone
    silence                  // no voice sounding, and blocks of zeros from the audio thread
};

// What the component asks the window to repaint, gathered as the window's repaint manager
// gathers it (without a heap allocation of its own).
struct RepaintGatherer : juce::CachedComponentImage
{
    explicit RepaintGatherer (juce::Component& c) : component (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        pending = pending.getUnion (area);
        return false;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::Rectangle<int> pending;
};

// The window's context for one repaint. The copy of the finished frame into the window is
// JUCE's own work for every repaint of an image (its renderer allocates for any image it
// draws), so its allocations are counted apart from the frame's.
struct WindowContext : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        const auto before = zarvo::test::countedAllocations();
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
        copyAllocations += zarvo::test::countedAllocations() - before;
    }

    std::size_t copyAllocations = 0;
};

// One scene at 1280 x 800 under the software renderer with the default 720-line cap (a
// 1152 x 720 frame drawn scaled): per frame the tap's block, the paced update, then the
// paint of what the frame asked to repaint (header included when its text changed).
// Reports the mean and the worst frame (thread CPU time, without the window's own making
// of its context for the repaint) and the frame's allocations over the first hundred, frames
// 500 to 600 and the last hundred of 1000 frames; the window's copy of the frame apart.
void runVisualisationFrames (benchmark::State& state, SceneLoad load)
{
    pinToOneCore();
    zarvo::installEditorTypeface();

    const auto fullPressureAndSpectrum = load == SceneLoad::fullPressureAndSpectrum;
    const auto silence = load == SceneLoad::silence;
    ChordFeed feed (fullPressureAndSpectrum);
    if (silence)
        for (auto& voice : feed.tap.voices)
            voice.store (60.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f);
    std::unique_ptr<SynthOscilloscope> component;
    if (load == SceneLoad::emptyScene)
        component = std::make_unique<EmptySceneOscilloscope> (&feed.tap, juce::Colour (0xffff9a2f), "Zarvo Kestan");
    else
        component = std::make_unique<SynthOscilloscope> (&feed.tap, juce::Colour (0xffff9a2f), "Zarvo Kestan");
    auto& oscilloscope = *component;
    double now = 1000.0;
    oscilloscope.clock = { [&now] { return now; }, [&now] { return static_cast<juce::uint32> (now); } };
    // The scenes' shared generator from a fixed seed: runs of one build draw the same frames.
    oscilloscope.sceneRandom.setSeed (20261216);
    oscilloscope.setSize (1280, 800);
    oscilloscope.setScene (static_cast<int> (state.range (0)));
    oscilloscope.resetCapture();
    auto* gatherer = new RepaintGatherer (oscilloscope);
    oscilloscope.setCachedComponentImage (gatherer);
    oscilloscope.setVisible (true);
    gatherer->pending = oscilloscope.getLocalBounds();
    // The window's backing image, kept from frame to frame and from scene to scene: written
    // once here, as the editor's window is when it first shows, so that the first frame does
    // not pay the system's first mapping of its pages.
    juce::Image screen (juce::Image::RGB, 1280, 800, false, juce::SoftwareImageType());
    screen.clear (screen.getBounds(), juce::Colours::black);
    const juce::String presetName ("Glass Pad"), category ("Pads 3/17");

    std::vector<double> costs;
    std::vector<std::size_t> allocations, copyAllocations;
    std::uint64_t checksum = 0xcbf29ce484222325ull;
    costs.reserve (frameCount);
    allocations.reserve (frameCount);
    copyAllocations.reserve (frameCount);

    for (auto _ : state)
    {
        if (silence)
            feed.writeSilence();
        else
            feed.writeBlock();
        now += 1000.0 / 30.0;

        auto start = zarvo::bench::threadCpuSeconds();
        const auto allocatedBefore = zarvo::test::countedAllocations();
        zarvo::test::beginAllocationCounting();
        if (fullPressureAndSpectrum)
            fillSpectrum (oscilloscope);
        oscilloscope.runPacedFrame (presetName, category);
        zarvo::test::endAllocationCounting();
        auto cost = zarvo::bench::threadCpuSeconds() - start;

        std::size_t copied = 0;
        if (! gatherer->pending.isEmpty())
        {
            WindowContext window (screen, {}, juce::RectangleList<int> (gatherer->pending));
            gatherer->pending = {};
            juce::Graphics g (window);

            start = zarvo::bench::threadCpuSeconds();
            zarvo::test::beginAllocationCounting();
            oscilloscope.paint (g);
            zarvo::test::endAllocationCounting();
            cost += zarvo::bench::threadCpuSeconds() - start;
            copied = window.copyAllocations;
        }
        allocations.push_back (zarvo::test::countedAllocations() - allocatedBefore - copied);
        copyAllocations.push_back (copied);
        costs.push_back (cost);
        benchmark::DoNotOptimize (screen.getPixelAt (640, 400));
        if (checksumFrames)
            checksum = addToChecksum (checksum, screen);
    }

    const auto mean = [] (auto begin, auto end)
    {
        return static_cast<double> (std::accumulate (begin, end, 0.0)) / static_cast<double> (std::distance (begin, end));
    };
    const auto hundred = std::min<std::ptrdiff_t> (100, static_cast<std::ptrdiff_t> (allocations.size()));
    state.counters["mean_ms"] = 1000.0 * mean (costs.begin(), costs.end());
    state.counters["mean_last100_ms"] = 1000.0 * mean (costs.end() - hundred, costs.end());
    state.counters["first_ms"] = 1000.0 * costs.front();
    state.counters["worst_ms"] = 1000.0 * *std::max_element (costs.begin(), costs.end());
    state.counters["worst_after_first_ms"] = 1000.0 * *std::max_element (costs.begin() + 1, costs.end());
    state.counters["allocs_first100"] = mean (allocations.begin(), allocations.begin() + hundred);
    // Scenes whose content builds up (the volcano's particles, the agate's 15 s of rings)
    // draw more at first; from half-way on they draw about the same per frame.
    if (allocations.size() >= 600)
    {
        state.counters["allocs_frames500to600"] = mean (allocations.begin() + 500, allocations.begin() + 600);
        state.counters["allocs_window_copy_frames500to600"] = mean (copyAllocations.begin() + 500, copyAllocations.begin() + 600);
    }
    state.counters["allocs_last100"] = mean (allocations.end() - hundred, allocations.end());
    if (checksumFrames)
        state.counters["frame_checksum"] = static_cast<double> (checksum % 1000000007ull);
}

void VisualisationFrame1280x800 (benchmark::State& state)
{
    runVisualisationFrames (state, SceneLoad::chord);
}

// Intake, pacing, the filament's small step, background, caption, header and the scaled
// copy of the reduced-height frame, with nothing drawn in the scene area.
void VisualisationPipeline1280x800 (benchmark::State& state)
{
    runVisualisationFrames (state, SceneLoad::emptyScene);
}

// Every scene with nothing playing: a scene whose picture has come to rest repaints nothing
// (mean_last100_ms is its frame then); one that moves by itself (the volcano's smoke, the
// dunes' caravan, the filament's wave, the drifting lava, the aurora, the agate's rings)
// still draws each frame.
void SilentSceneFrame1280x800 (benchmark::State& state)
{
    runVisualisationFrames (state, SceneLoad::silence);
}

// The animated scenes under their heaviest ordinary load: eight voices at full pressure and
// a filled spectrum.
void AnimatedSceneFrame1280x800 (benchmark::State& state)
{
    runVisualisationFrames (state, SceneLoad::fullPressureAndSpectrum);
}

// The per-pixel fields alone, at their largest: the lava field with all 88 lanes lit (91
// drops) and the ripple field with its 24 rings, for a 1280 x 800 scene area's aspect.
void LavaField160x90 (benchmark::State& state)
{
    pinToOneCore();
    zarvo::LavaDropsScene lava ({ juce::Colour (0xffff9a2f) });
    for (int note = 21; note <= 108; ++note)
    {
        lava.laneIntensity[static_cast<size_t> (note)] = 1.0f;
        lava.lanePressure[static_cast<size_t> (note)] = 1.0f;
    }
    for (auto _ : state)
    {
        lava.time += 1.0f / 30.0f;
        lava.computeField (1240.0f / 698.0f);
        benchmark::DoNotOptimize (lava.image.getPixelAt (80, 45));
    }
}

void RippleField128x72 (benchmark::State& state)
{
    pinToOneCore();
    zarvo::RipplesScene ripples ({ juce::Colour (0xffff9a2f) });
    ripples.rippleCount = zarvo::RipplesScene::maxRipples;
    for (int i = 0; i < zarvo::RipplesScene::maxRipples; ++i)
        ripples.ripples[static_cast<size_t> (i)] = { 0.04f * static_cast<float> (i), 0.5f, 1.0f, -0.1f * static_cast<float> (i % 20) };
    for (auto _ : state)
    {
        ripples.computeField (1240.0f / 698.0f);
        benchmark::DoNotOptimize (ripples.image.getPixelAt (64, 36));
    }
}

} // namespace

BENCHMARK (VisualisationFrame1280x800)->DenseRange (1, zarvo::numVisualisationScenes())->Iterations (frameCount)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (SilentSceneFrame1280x800)->DenseRange (1, zarvo::numVisualisationScenes())->Iterations (frameCount)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (VisualisationPipeline1280x800)->Arg (7)->Iterations (frameCount)->Unit (benchmark::kMillisecond);
BENCHMARK (AnimatedSceneFrame1280x800)->DenseRange (5, zarvo::numVisualisationScenes())->Iterations (frameCount)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (LavaField160x90)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (RippleField128x72)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
