#include "BenchSupport.h"

#include "processor/SubtractiveProcessor.h"
#include "processor/SynthEngineAccess.h"
#include "processor/engine/SubtractiveSynthTraits.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace outputStageBench
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerIteration = 1875;  // 10 s of audio

// Everything after the voices with the chain idle: eight empty slots, built-ins off, the
// limiter on and the fade at rest. The per-sample floor every block pays.
void OutputStageIdleChain (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    auto& synth = zarvo::SynthEngineAccess::of (processor);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    synth.limiterEnabled = true;
    synth.effectsEnabled = true;

    juce::AudioBuffer<float> voices (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const auto x = 0.7f * std::sin (0.031f * static_cast<float> (i));
        voices.setSample (0, i, x);
        voices.setSample (1, i, -x);
    }
    juce::AudioBuffer<float> buffer (2, blockSize);

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerIteration; ++block)
        {
            buffer.makeCopyOf (voices, true);
            synth.processOutputStage (buffer, 120.0);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
    zarvo::bench::reportRealtimeFactor (state, static_cast<double> (blocksPerIteration * blockSize), sampleRate,
                                        zarvo::bench::threadCpuSeconds() - start);
}

} // namespace

BENCHMARK (OutputStageIdleChain)->Unit (benchmark::kMillisecond);
} // namespace outputStageBench
