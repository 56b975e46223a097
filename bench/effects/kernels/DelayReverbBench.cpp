/*
 * Measures slot CPU time for the table's delay and reverb settings over ten seconds of stereo
 * sine, with one benchmark per row registered during static initialisation. renderKernel sets up
 * the slot and record once. Its render lambda then refills the buffers, times only the slot's work
 * and returns those seconds, which are summed for reportRealtimeFactor.
 */
#include "effects/engine/EffectSlotProcessor.h"

#include "BenchSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

// The Delay and Reverb kernels through their slot at settings a patch would use: the Delay
// with taps and pitch on, each Reverb kernel with the engine's low cut and blend.
namespace
{
using zarvo::InstrumentEffectType;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;
constexpr int benchSamples = 480000; // 10 s

struct KernelBenchCase
{
    const char* name;
    InstrumentEffectType type;
    int model;
    // Index 0 is a and index 15 is p. A row with fewer values would leave the rest at zero.
    float letters[16]; // A to P
};

// The Reverb rows share the same letters and differ only in model, so their results compare the
// kernels at equal settings.
const KernelBenchCase kernelCases[] {
    { "Kernel/Delay taps and pitch", InstrumentEffectType::Delay, 0,
      { 40, 60, 30, 100, 0, 0, 60, 40, 30, 50, 30, 60, 70, 0, 0, 100 } },
    { "Kernel/Reverb general", InstrumentEffectType::Reverb, 0,
      { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { "Kernel/Reverb Spring", InstrumentEffectType::Reverb, 2,
      { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { "Kernel/Reverb Shimmer", InstrumentEffectType::Reverb, 3,
      { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
};

void renderKernel (benchmark::State& state, const KernelBenchCase& c)
{
    juce::ScopedNoDenormals noDenormals;
    auto slot = std::make_unique<zarvo::EffectSlotProcessor>();
    slot->prepare (benchRate);
    const zarvo::NoteActivityInfo notes;

    zarvo::EffectSlotParameters record;
    record.type = c.type;
    record.model = c.model;
    record.mix = 40.0f;
    // The order must match the letters array, as the loop below pairs the two by index alone.
    float* letters[] = { &record.a, &record.b, &record.c, &record.d, &record.e, &record.f, &record.g, &record.h,
                         &record.i, &record.j, &record.k, &record.l, &record.m, &record.n, &record.o, &record.p };
    for (int k = 0; k < 16; ++k)
        *letters[k] = c.letters[k];

    std::vector<float> left (benchSamples), right (benchSamples);
    auto render = [&]
    {
        for (int i = 0; i < benchSamples; ++i)
        {
            // The phase restarts every 4096 samples. 0.031 * 4096 is about 127 radians, or 20.2
            // cycles, so the sine is cut mid-cycle and the input has a step there.
            left[static_cast<std::size_t> (i)] = 0.5f * std::sin (0.031f * static_cast<float> (i % 4096));
            right[static_cast<std::size_t> (i)] = 0.5f * std::sin (0.017f * static_cast<float> (i % 4096));
        }
        // Read after the fill, so rebuilding the input is not in the returned seconds. Google
        // Benchmark's own time covers the whole call and does include it.
        const double start = zarvo::bench::threadCpuSeconds();
        for (int block = 0; block < benchSamples; block += benchBlock)
            for (int i = block; i < std::min (block + benchBlock, benchSamples); ++i)
                slot->processSample (record, left[static_cast<std::size_t> (i)], right[static_cast<std::size_t> (i)],
                                     benchRate, 120.0f, 440.0f, notes);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        return zarvo::bench::threadCpuSeconds() - start;
    };
    // The result is dropped: this pass lets delayed sound and reverb build up in the slot, which
    // later passes keep using without another prepare.
    render();

    double seconds = 0.0;
    for (auto _ : state)
        seconds += render();
    zarvo::bench::reportRealtimeFactor (state, benchSamples, benchRate, seconds);
}

const bool registered = []
{
    for (const auto& c : kernelCases)
        benchmark::RegisterBenchmark (c.name, [&c] (benchmark::State& state) { renderKernel (state, c); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
