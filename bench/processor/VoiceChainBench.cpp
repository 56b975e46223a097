#include "BenchSupport.h"

#include "processor/SubtractiveProcessor.h"
#include "support/WorstPatch.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace voiceChainBench
{
namespace
{

using namespace zarvo;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerIteration = 1875;  // 10 s of audio

void renderSixteenVoices (benchmark::State& state, bool worstCase)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    if (worstCase)
        test::routeEverything (*processor);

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
} // namespace voiceChainBench
