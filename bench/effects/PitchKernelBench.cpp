/*
 * Times the pitch harmony and octaver models through a complete effect slot. Static initialisation
 * registers one benchmark per table row, and renderPitchSlot copies that row's settings into a
 * record, prepares a slot and runs ten seconds of stereo audio through it, sample by sample. One
 * untimed pass comes first; the thread's CPU seconds over the later passes go to
 * reportRealtimeFactor.
 */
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

struct PitchBenchCase
{
    const char* name;
    InstrumentEffectType type;
    int model;
    // There is no f here, so a row's last three values are e, g and h: in the first row 50, 100
    // and 50. The record's f keeps its own default.
    float a, b, c, d, e, g, h; // typical settings: both voices sounding, windows near 60 ms
};

const PitchBenchCase pitchBenchCases[] {
    { "PitchHarmony/Classic", InstrumentEffectType::PitchHarmony, 0, 75, 30, 80, 40, 50, 100, 50 },
    { "PitchHarmony/Diatonic", InstrumentEffectType::PitchHarmony, 1, 0, 0, 50, 50, 80, 40, 50 },
    { "PitchHarmony/Chord Aware", InstrumentEffectType::PitchHarmony, 2, 0, 0, 67, 100, 80, 40, 50 },
    { "PitchHarmony/Adaptive", InstrumentEffectType::PitchHarmony, 3, 0, 0, 100, 50, 80, 40, 50 },
    { "Octaver/Classic Divider", InstrumentEffectType::Octaver, 0, 80, 50, 50, 50, 30, 20, 50 },
    { "Octaver/Polyphonic", InstrumentEffectType::Octaver, 1, 80, 40, 30, 15, 50, 30, 70 },
    { "Octaver/Synth Octaver", InstrumentEffectType::Octaver, 2, 80, 50, 30, 0, 30, 30, 60 },
    { "Octaver/Vintage Tracker", InstrumentEffectType::Octaver, 3, 80, 50, 40, 30, 40, 30, 20 },
};

void renderPitchSlot (benchmark::State& state, const PitchBenchCase& c)
{
    juce::ScopedNoDenormals noDenormals;
    auto slot = std::make_unique<zarvo::EffectSlotProcessor>();
    slot->prepare (benchRate);
    const zarvo::NoteActivityInfo notes;

    std::vector<float> left (benchSamples), right (benchSamples);
    for (int i = 0; i < benchSamples; ++i)
    {
        left[static_cast<std::size_t> (i)] = 0.5f * std::sin (0.031f * static_cast<float> (i));
        right[static_cast<std::size_t> (i)] = 0.5f * std::sin (0.017f * static_cast<float> (i));
    }

    zarvo::EffectSlotParameters record;
    record.type = c.type;
    record.model = c.model;
    record.mix = 50.0f;
    record.a = c.a;
    record.b = c.b;
    record.c = c.c;
    record.d = c.d;
    record.e = c.e;
    record.g = c.g;
    record.h = c.h;
    // The same for each row, like mix, so it is set here and not in the table.
    record.i = 50.0f;

    auto render = [&]
    {
        for (int start = 0; start < benchSamples; start += benchBlock)
        {
            // Runs once per block, 1875 times a pass, and inside the timed span, so its cost is
            // spread over 256 samples. The slot is given this result, not record.
            const auto blockRecord = zarvo::normaliseEffectSlotParameters (record);
            const int end = std::min (start + benchBlock, benchSamples);
            for (int i = start; i < end; ++i)
                slot->processSample (blockRecord, left[static_cast<std::size_t> (i)], right[static_cast<std::size_t> (i)],
                                     benchRate, 120.0f, 261.6256f, notes);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    };
    // Runs before the clock is read, which keeps first-use costs and the slot's start-up out of
    // the figure.
    render();

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        render();
    zarvo::bench::reportRealtimeFactor (state, benchSamples, benchRate, zarvo::bench::threadCpuSeconds() - start);
}

const bool registered = []
{
    // Captures a reference to the table element, which has static storage and so still exists when
    // the benchmark runs.
    for (const auto& c : pitchBenchCases)
        benchmark::RegisterBenchmark (c.name, [&c] (benchmark::State& state) { renderPitchSlot (state, c); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
