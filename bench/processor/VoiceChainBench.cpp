/*
 * Measures complete processBlock calls while sixteen notes are held, once with the default patch
 * and once with every route in use. Both benchmarks share one function, which gets a processor
 * that has already played its first block and then renders block after block on it.
 */
#include "BenchSupport.h"
#include "HeldVoices.h"

#include <benchmark/benchmark.h>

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
    auto processor = zarvo::bench::processorHoldingSixteenVoices (sampleRate, blockSize, worstCase);
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Stays empty: the note-ons went in with the helper's first block, and no note-off follows to
    // release them.
    juce::MidiBuffer midi;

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

// One iteration already renders 1875 * 256 = 480000 samples, so the count is fixed at one instead
// of letting the library choose it.
BENCHMARK (SixteenVoicesDefaultPatch)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (SixteenVoicesWorstPatch)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace voiceChainBench
