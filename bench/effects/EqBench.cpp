/*
 * Measures the CPU cost of the EQ algorithms over ten seconds of stereo sine. Static
 * initialisation walks the case table and registers one benchmark per row, and each benchmark
 * later calls renderEq with its row. renderEq prepares a filter state, fills a record from the
 * type's defaults and feeds samples one at a time through processEq. The thread's CPU seconds
 * around all passes then go to reportRealtimeFactor.
 */
#include "effects/catalogue/EffectDefaults.h"
#include "effects/kernels/eq/EqControls.h"
#include "effects/kernels/eq/EqKernels.h"

#include "BenchSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using zarvo::InstrumentEffectType;

constexpr double benchRate = 48000.0;
// Samples go in one by one, so this only sets how often the control can move: 480000 / 256 gives
// 1875 full blocks a pass.
constexpr int benchBlock = 256;
constexpr int benchSamples = 480000; // 10 s

struct EqBenchCase
{
    const char* name;
    InstrumentEffectType type;
    // Picks the algorithm together with type. The defaults depend on type alone, so models 0 and 5
    // of ProgramShelvingEQ run on the same values.
    int model;
    bool moveEveryBlock; // nudges "Low" each block, so the linear-phase taps are redesigned
};

// One row per algorithm at the type's default settings, plus the linear-phase EQ under a
// moving control.
const EqBenchCase eqBenchCases[] {
    { "Eq/Minimum-Phase IIR", InstrumentEffectType::ParametricEQ, 0, false },
    { "Eq/Linear-Phase FIR", InstrumentEffectType::ParametricEQ, 1, false },
    { "Eq/Linear-Phase FIR, control moving", InstrumentEffectType::ParametricEQ, 1, true },
    { "Eq/Graphic EQ", InstrumentEffectType::GraphicEQ, 0, false },
    { "Eq/Dynamic Parametric", InstrumentEffectType::DynamicEQ, 0, false },
    { "Eq/Passive Program EQ", InstrumentEffectType::ProgramShelvingEQ, 0, false },
    { "Eq/Baxandall", InstrumentEffectType::ProgramShelvingEQ, 5, false },
    { "Eq/Tilt EQ", InstrumentEffectType::TiltEQ, 0, false },
    { "Eq/Interactive Tone Stack", InstrumentEffectType::ToneStack, 0, false },
};

void renderEq (benchmark::State& state, const EqBenchCase& c)
{
    juce::ScopedNoDenormals noDenormals;
    auto eq = std::make_unique<zarvo::EqFamilyState>();
    zarvo::prepareEqState (*eq, benchRate);
    eq->algorithm = zarvo::getEqAlgorithm (static_cast<int> (c.type), c.model);

    zarvo::EffectSlotParameters record;
    record.type = c.type;
    record.model = c.model;
    record.mix = 100.0f;
    const auto defaults = zarvo::getEffectParameterDefaults (static_cast<int> (c.type));
    // Default i goes to the member that eqLetterMembers[i] points at, so both tables must keep the
    // same order.
    for (int i = 0; i < 16; ++i)
        record.*zarvo::eqLetterMembers[i] = defaults[static_cast<std::size_t> (i)];

    std::vector<float> sourceLeft (benchSamples), sourceRight (benchSamples);
    for (int i = 0; i < benchSamples; ++i)
    {
        sourceLeft[static_cast<std::size_t> (i)] = 0.5f * std::sin (0.031f * static_cast<float> (i));
        sourceRight[static_cast<std::size_t> (i)] = 0.5f * std::sin (0.017f * static_cast<float> (i));
    }
    std::vector<float> left (benchSamples), right (benchSamples);

    int blockIndex = 0;
    // Every pass starts from the same signal, not from the last pass's output.
    auto render = [&]
    {
        // Only the audio is restored: the filter state and blockIndex carry on from pass to pass.
        // The copies fall inside the timed span.
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        for (int start = 0; start < benchSamples; start += benchBlock)
        {
            // Steps through 40 to 59. After one pass blockIndex is 1875, and 1875 % 20 = 15, so
            // the second pass starts at 55.
            if (c.moveEveryBlock)
                record.a = 40.0f + static_cast<float> (blockIndex++ % 20);
            const int end = std::min (start + benchBlock, benchSamples);
            for (int i = start; i < end; ++i)
                zarvo::processEq (*eq, left[static_cast<std::size_t> (i)], right[static_cast<std::size_t> (i)], record, 1.0f);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    };

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
        render();
    zarvo::bench::reportRealtimeFactor (state, benchSamples, benchRate, zarvo::bench::threadCpuSeconds() - start);
}

const bool registered = []
{
    // The lambda runs long after this loop, so c must refer to the static table's own element; a
    // by-value loop variable would dangle.
    for (const auto& c : eqBenchCases)
        benchmark::RegisterBenchmark (c.name, [&c] (benchmark::State& state) { renderEq (state, c); })
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
