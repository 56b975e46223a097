#include "BenchSupport.h"

#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace zarvo;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerIteration = 1875;  // 10 s of audio

// Everything on and every route per voice: seven-voice unison, pink noise, 24 dB filter
// with drive and resonance, low cut, pan spread.
void routeEverything (EngineParameters& engine)
{
    for (auto& target : engine.targets)
    {
        target.pressure = target.slide = target.velocity = true;
        target.level = 0.5f;
    }
    engine.targets[targetUnisonVoices].value = 3.0f;
    engine.targets[targetUnisonDetune].value = 30.0f;
    engine.targets[targetNoiseLevel].value = 30.0f;
    engine.targets[targetNoiseColour].value = 1.0f;
    engine.targets[targetFilterSlope].value = 1.0f;
    engine.targets[targetDrive].value = 60.0f;
    engine.targets[targetEdge].value = 50.0f;
    for (auto& slot : engine.routeSlots)
    {
        slot.pressure = slot.slide = slot.velocity = true;
        slot.baseValue = 50.0f;
    }
    engine.filterCutoff = 40.0f;
    engine.filterResonance = 50.0f;
    engine.highPass = 20.0f;
    engine.sync = 50.0f;
    engine.crossMod = 30.0f;
}

void renderSixteenVoices (benchmark::State& state, bool worstCase)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    if (worstCase)
        routeEverything (processor->engine);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * i, static_cast<juce::uint8> (100)), i);
    buffer.clear();
    processor->processBlock (buffer, midi);
    midi.clear();

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
    const double cpu = zarvo::bench::threadCpuSeconds() - start;
    zarvo::bench::reportRealtimeFactor (state, blocksPerIteration * blockSize, sampleRate, cpu);
}

void SixteenVoicesDefaultPatch (benchmark::State& state) { renderSixteenVoices (state, false); }
void SixteenVoicesWorstPatch (benchmark::State& state) { renderSixteenVoices (state, true); }

} // namespace

BENCHMARK (SixteenVoicesDefaultPatch)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (SixteenVoicesWorstPatch)->Unit (benchmark::kMillisecond)->Iterations (1);
