#include "BenchSupport.h"

#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

namespace blockProcessingBench
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerIteration = 1875;  // 10 s of audio

// The fixed cost of a block with no voices and no MIDI: lock, parameter checks, queue,
// MIDI walk, scope feed and output stage around an empty render.
void IdleProcessBlock (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerIteration; ++block)
        {
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
    zarvo::bench::reportRealtimeFactor (state, static_cast<double> (blocksPerIteration * blockSize), sampleRate,
                                        zarvo::bench::threadCpuSeconds() - start);
}

} // namespace

BENCHMARK (IdleProcessBlock)->Unit (benchmark::kMillisecond);
} // namespace blockProcessingBench
