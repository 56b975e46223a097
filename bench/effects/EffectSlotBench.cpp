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
    float letters = 0.0f;  // A to P, for kernels whose typical settings are not all zero
    float letterC = -1.0f; // when not negative, C instead (voices, kernel choices)
};

// One row per type and model; kernel work adds its rows.
const SlotBenchCase benchCases[] {
    { "EffectSlot/mix 0", InstrumentEffectType::Distortion, 0, 0.0f, 0.5f },
    { "EffectSlot/asleep", InstrumentEffectType::Distortion, 0, 50.0f, 0.0f },
    { "EffectSlot/awake Distortion 0", InstrumentEffectType::Distortion, 0, 50.0f, 0.5f },
    { "EffectSlot/Phaser", InstrumentEffectType::Phaser, 0, 50.0f, 0.5f, 50.0f, 100.0f },
    { "EffectSlot/Flanger", InstrumentEffectType::Flanger, 0, 50.0f, 0.5f, 50.0f, 70.0f },
    // The Chorus rows hold I at the current layout's position so the normaliser keeps C.
    { "EffectSlot/Chorus 4 voices", InstrumentEffectType::Chorus, 0, 50.0f, 0.5f, 100.0f / 3.0f, 50.0f },
    { "EffectSlot/Chorus 6 voices", InstrumentEffectType::Chorus, 0, 50.0f, 0.5f, 100.0f / 3.0f, 100.0f },
    { "EffectSlot/Doubler Classic ADT", InstrumentEffectType::Doubler, 0, 50.0f, 0.5f, 50.0f, 0.0f },
    { "EffectSlot/Doubler Tape ADT", InstrumentEffectType::Doubler, 0, 50.0f, 0.5f, 50.0f, 100.0f / 3.0f },
    { "EffectSlot/Doubler Detune", InstrumentEffectType::Doubler, 0, 50.0f, 0.5f, 50.0f, 50.0f },
    { "EffectSlot/Rotary Speaker", InstrumentEffectType::RotarySpeaker, 0, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Tremolo", InstrumentEffectType::Tremolo, 0, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Parametric EQ 0", InstrumentEffectType::ParametricEQ, 0, 100.0f, 0.5f, 50.0f },
    { "EffectSlot/Parametric EQ 1", InstrumentEffectType::ParametricEQ, 1, 100.0f, 0.5f, 50.0f },
    { "EffectSlot/Graphic EQ 0", InstrumentEffectType::GraphicEQ, 0, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Dynamic EQ 0", InstrumentEffectType::DynamicEQ, 0, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Program / Shelving EQ 0", InstrumentEffectType::ProgramShelvingEQ, 0, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Program / Shelving EQ 5", InstrumentEffectType::ProgramShelvingEQ, 5, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Tilt EQ 0", InstrumentEffectType::TiltEQ, 0, 50.0f, 0.5f, 50.0f },
    { "EffectSlot/Tone Stack 0", InstrumentEffectType::ToneStack, 0, 50.0f, 0.5f, 50.0f },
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
    for (float* letter : { &record.a, &record.b, &record.c, &record.d, &record.e, &record.f, &record.g, &record.h,
                           &record.i, &record.j, &record.k, &record.l, &record.m, &record.n, &record.o })
        *letter = c.letters;
    if (c.letterC >= 0.0f)
        record.c = c.letterC;
    record.p = 100.0f;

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
