#include "effects/engine/EffectSlotNormaliser.h"
#include "effects/engine/EffectSlotProcessor.h"

#include "BenchSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using zarvo::InstrumentEffectType;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;
constexpr int benchSamples = 480000; // 10 s

struct SlotBenchCase
{
    const char* name;
    InstrumentEffectType type;
    int model;
    float mix;
    float inputLevel; // 0 renders silence, which puts the slot to sleep
    // Letters A to H without F (0 when left out): typical settings where a kernel needs them.
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, g = 0.0f, h = 0.0f;
};

// One row per type and model; kernel work adds its rows.
const SlotBenchCase benchCases[] {
    { "EffectSlot/mix 0", InstrumentEffectType::Distortion, 0, 0.0f, 0.5f },
    { "EffectSlot/asleep", InstrumentEffectType::Distortion, 0, 50.0f, 0.0f },
    { "EffectSlot/awake Distortion 0", InstrumentEffectType::Distortion, 0, 50.0f, 0.5f },
    // Pitch: both voices sounding, windows near 60 ms.
    { "PitchHarmony/Classic", InstrumentEffectType::PitchHarmony, 0, 50.0f, 0.5f, 75, 30, 80, 40, 50, 100, 50 },
    { "PitchHarmony/Diatonic", InstrumentEffectType::PitchHarmony, 1, 50.0f, 0.5f, 0, 0, 50, 50, 80, 40, 50 },
    { "PitchHarmony/Chord Aware", InstrumentEffectType::PitchHarmony, 2, 50.0f, 0.5f, 0, 0, 67, 100, 80, 40, 50 },
    { "PitchHarmony/Adaptive", InstrumentEffectType::PitchHarmony, 3, 50.0f, 0.5f, 0, 0, 100, 50, 80, 40, 50 },
    { "Octaver/Classic Divider", InstrumentEffectType::Octaver, 0, 50.0f, 0.5f, 80, 50, 50, 50, 30, 20, 50 },
    { "Octaver/Polyphonic", InstrumentEffectType::Octaver, 1, 50.0f, 0.5f, 80, 40, 30, 15, 50, 30, 70 },
    { "Octaver/Synth Octaver", InstrumentEffectType::Octaver, 2, 50.0f, 0.5f, 80, 50, 30, 0, 30, 30, 60 },
    { "Octaver/Vintage Tracker", InstrumentEffectType::Octaver, 3, 50.0f, 0.5f, 80, 50, 40, 30, 40, 30, 20 },
};

void renderSlot (benchmark::State& state, const SlotBenchCase& c)
{
    juce::ScopedNoDenormals noDenormals;
    auto slot = std::make_unique<zarvo::EffectSlotProcessor>();
    slot->prepare (benchRate);
    const zarvo::NoteActivityInfo notes;

    std::vector<float> left (benchSamples), right (benchSamples);
    for (int i = 0; i < benchSamples; ++i)
    {
        left[static_cast<std::size_t> (i)] = c.inputLevel * std::sin (0.031f * static_cast<float> (i));
        right[static_cast<std::size_t> (i)] = c.inputLevel * std::sin (0.017f * static_cast<float> (i));
    }

    zarvo::EffectSlotParameters record;
    record.type = c.type;
    record.model = c.model;
    record.mix = c.mix;
    record.p = 100.0f;
    record.a = c.a;
    record.b = c.b;
    record.c = c.c;
    record.d = c.d;
    record.e = c.e;
    record.g = c.g;
    record.h = c.h;

    auto render = [&]
    {
        for (int start = 0; start < benchSamples; start += benchBlock)
        {
            const auto blockRecord = zarvo::normaliseEffectSlotParameters (record); // once per block
            const int end = std::min (start + benchBlock, benchSamples);
            for (int i = start; i < end; ++i)
                slot->processSample (blockRecord, left[static_cast<std::size_t> (i)], right[static_cast<std::size_t> (i)],
                                     benchRate, 120.0f, 440.0f, notes);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    };
    render(); // settles the mix and, on silence, puts the slot to sleep

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        render();
    zarvo::bench::reportRealtimeFactor (state, benchSamples, benchRate, zarvo::bench::threadCpuSeconds() - start);
}

const bool registered = []
{
    for (const auto& c : benchCases)
        benchmark::RegisterBenchmark (c.name, [&c] (benchmark::State& state) { renderSlot (state, c); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
