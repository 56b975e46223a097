#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/engine/EffectSlotProcessor.h"

#include "BenchSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
namespace effectChainSleepBench
{
using zarvo::InstrumentEffectType;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;
constexpr int soundingBlocks = 188;      // about 1 s of input, then silence
constexpr int maximumBlocks = 60 * 188;  // a chain that never sleeps ends the run here
constexpr int blocksAfterSleep = 94;     // the clearing left after the last slot falls asleep
constexpr int timedRuns = 5;

struct ChainSlot
{
    InstrumentEffectType type;
    int model;
    float mix;
    std::array<float, 16> letters; // A to P
};

constexpr std::array<float, 16> creativeLetters { 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 0 };

// Eight long-tail slots, as a patch that ends on a long release would hold them: a Delay, a
// Spring Reverb, the Comb Modulator's tuned resonator and five Creative slots, the last three
// of which fall asleep in the same block.
const ChainSlot chainSlots[] {
    { InstrumentEffectType::Delay, 0, 40.0f, { 40, 45, 30, 100, 0, 0, 60, 40, 30, 50, 30, 60, 70, 0, 0, 100 } },
    { InstrumentEffectType::Reverb, 2, 40.0f, { 60, 40, 40, 20, 80, 0, 50, 35, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { InstrumentEffectType::CombModulator, 0, 50.0f, { 27.27f, 80, 30, 60, 0, 200.0f / 3.0f, 50, 20, 20, 0, 0, 0, 0, 0, 0, 0 } },
    { InstrumentEffectType::Creative, 0, 50.0f, creativeLetters },
    { InstrumentEffectType::Creative, 2, 50.0f, creativeLetters },
    { InstrumentEffectType::Creative, 5, 50.0f, creativeLetters },
    { InstrumentEffectType::Creative, 2, 50.0f, creativeLetters },
    { InstrumentEffectType::Creative, 4, 50.0f, creativeLetters },
};

zarvo::EffectSlotParameters makeRecord (const ChainSlot& slot)
{
    zarvo::EffectSlotParameters record;
    record.type = slot.type;
    record.model = slot.model;
    record.mix = slot.mix;
    for (std::size_t k = 0; k < slot.letters.size(); ++k)
        record.*zarvo::effectSlotLetterFields[k] = slot.letters[k];
    record.tempoSync = record.e >= 50.0f ? 1 : 0;
    return zarvo::normaliseEffectSlotParameters (record);
}

using Chain = std::array<zarvo::EffectSlotProcessor, 8>;

// One run through the chain as the output stage drives it: a second of input, then silence.
// With `blocks` 0 it runs until every slot has fallen asleep and a while after, and returns
// the blocks it took; else it runs that many blocks, timing each on the thread's CPU clock
// into `costs` (as the least of the runs so far), where time the machine gives to other work
// stays out.
int renderChain (Chain& slots, const std::array<zarvo::EffectSlotParameters, 8>& records, int blocks,
                 std::vector<double>& costs)
{
    const zarvo::NoteActivityInfo notes;
    std::array<float, benchBlock> left {}, right {};
    int blocksAsleep = 0;
    int block = 0;
    for (; blocks > 0 ? block < blocks : block < maximumBlocks && blocksAsleep < blocksAfterSleep; ++block)
    {
        const float level = block < soundingBlocks ? 0.5f : 0.0f;
        for (int i = 0; i < benchBlock; ++i)
        {
            const auto t = static_cast<float> (block * benchBlock + i);
            left[static_cast<std::size_t> (i)] = level * std::sin (0.031f * t);
            right[static_cast<std::size_t> (i)] = level * std::sin (0.017f * t);
        }

        const double start = zarvo::bench::threadCpuSeconds();
        bool finite = false;
        for (std::size_t s = 0; s < slots.size(); ++s)
            finite = slots[s].processBlock (records[s], left.data(), right.data(), benchBlock, benchRate, 120.0f,
                                            440.0f, notes, notes, finite);
        const double seconds = zarvo::bench::threadCpuSeconds() - start;
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());

        if (blocks > 0)
            costs[static_cast<std::size_t> (block)] = std::min (costs[static_cast<std::size_t> (block)], seconds);
        const bool allAsleep = std::all_of (slots.begin(), slots.end(), [] (const auto& slot) { return slot.isAsleep(); });
        blocksAsleep = allAsleep ? blocksAsleep + 1 : 0;
    }
    return block;
}

// The worst block while eight long-tail slots ring out and fall asleep, beside the mean block
// of the same chain at work: the block in which slots fall asleep should cost no more than
// an ordinary one. The runs are alike to the sample, so each block counts with the least of
// its five costs, which leaves out the moments the machine was busy elsewhere.
void chainFallingAsleep (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    auto slots = std::make_unique<Chain>();
    std::array<zarvo::EffectSlotParameters, 8> records;
    for (std::size_t s = 0; s < records.size(); ++s)
    {
        (*slots)[s].prepare (benchRate);
        records[s] = makeRecord (chainSlots[s]);
    }
    std::vector<double> costs;
    const int blocks = renderChain (*slots, records, 0, costs); // every slot has run and slept once

    double worst = 0.0, active = 0.0;
    for (auto _ : state)
    {
        costs.assign (static_cast<std::size_t> (blocks), std::numeric_limits<double>::infinity());
        for (int run = 0; run < timedRuns; ++run)
            renderChain (*slots, records, blocks, costs);
        worst += *std::max_element (costs.begin() + soundingBlocks, costs.end());
        double activeTotal = 0.0;
        for (int block = soundingBlocks / 2; block < soundingBlocks; ++block) // settled, every slot at work
            activeTotal += costs[static_cast<std::size_t> (block)];
        active += activeTotal / (soundingBlocks - soundingBlocks / 2);
    }
    const auto iterations = static_cast<double> (state.iterations());
    state.counters["worstBlockUs"] = worst / iterations * 1.0e6;
    state.counters["meanActiveBlockUs"] = active / iterations * 1.0e6;
    state.counters["worstOverActive"] = active > 0.0 ? worst / active : 0.0;
}

BENCHMARK (chainFallingAsleep)->Name ("EffectSlot/chain of eight falling asleep")->Unit (benchmark::kMillisecond)->Iterations (1);

// The chain's Delay woken in the very block after the one in which it fell asleep: the one
// case in which a block still zeroes more than a slice, the rest of the lines of the kernel
// that is about to run, beside the slot's mean block at work.
void delayWokenAsItFallsAsleep (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    auto slot = std::make_unique<zarvo::EffectSlotProcessor>();
    slot->prepare (benchRate);
    const auto record = makeRecord (chainSlots[0]);
    const zarvo::NoteActivityInfo notes;
    std::array<float, benchBlock> left {}, right {};
    int sample = 0;
    const auto renderBlock = [&] (float level)
    {
        for (std::size_t i = 0; i < left.size(); ++i, ++sample)
        {
            left[i] = level * std::sin (0.031f * static_cast<float> (sample));
            right[i] = level * std::sin (0.017f * static_cast<float> (sample));
        }
        const double start = zarvo::bench::threadCpuSeconds();
        slot->processBlock (record, left.data(), right.data(), benchBlock, benchRate, 120.0f, 440.0f, notes, notes);
        const double seconds = zarvo::bench::threadCpuSeconds() - start;
        benchmark::DoNotOptimize (left.data());
        return seconds;
    };

    double wake = std::numeric_limits<double>::infinity(), active = wake;
    for (auto _ : state)
        for (int run = 0; run < timedRuns; ++run)
        {
            double activeTotal = 0.0;
            for (int block = 0; block < soundingBlocks; ++block)
            {
                const double seconds = renderBlock (0.5f);
                if (block >= soundingBlocks / 2) // settled
                    activeTotal += seconds;
            }
            active = std::min (active, activeTotal / (soundingBlocks - soundingBlocks / 2));
            for (int block = 0; block < maximumBlocks && ! slot->isAsleep(); ++block)
                renderBlock (0.0f);
            wake = std::min (wake, renderBlock (0.5f));
        }
    state.counters["wakeBlockUs"] = wake * 1.0e6;
    state.counters["meanActiveBlockUs"] = active * 1.0e6;
}

BENCHMARK (delayWokenAsItFallsAsleep)->Name ("EffectSlot/Delay woken as it falls asleep")->Unit (benchmark::kMillisecond)->Iterations (1);

// One or eight slots of one effect side by side (each on its own copy of the input, so all fall
// asleep in the same block) at 96 kHz with 32-sample blocks, woken in the block after their
// sleep: long buffers still hold their sound then, and the wake block should cost about an
// active one.
// Both sides take the same statistic: every block counts with the least of its costs over the
// runs, and the active figure is the median settled block (a mean would count the moments
// the machine was busy elsewhere against the active side only).
void slotsWokenAfterTheirSleep (benchmark::State& state, const ChainSlot& slot)
{
    constexpr double rate = 96000.0;
    constexpr int block = 32;
    constexpr int activeBlocks = 3000; // about 1 s
    const auto slots = static_cast<std::size_t> (state.range (0));
    juce::ScopedNoDenormals noDenormals;
    std::vector<std::unique_ptr<zarvo::EffectSlotProcessor>> processors;
    for (std::size_t s = 0; s < slots; ++s)
    {
        processors.push_back (std::make_unique<zarvo::EffectSlotProcessor>());
        processors.back()->prepare (rate);
    }
    const auto record = makeRecord (slot);
    const zarvo::NoteActivityInfo notes;
    std::vector<std::array<float, block>> left (slots), right (slots);
    int sample = 0;
    const auto renderBlock = [&] (float level)
    {
        for (std::size_t i = 0; i < block; ++i, ++sample)
            for (std::size_t s = 0; s < slots; ++s)
            {
                left[s][i] = level * std::sin (0.031f * static_cast<float> (sample));
                right[s][i] = level * std::sin (0.017f * static_cast<float> (sample));
            }
        const double start = zarvo::bench::threadCpuSeconds();
        for (std::size_t s = 0; s < slots; ++s)
            processors[s]->processBlock (record, left[s].data(), right[s].data(), block, rate, 120.0f, 440.0f, notes, notes);
        const double seconds = zarvo::bench::threadCpuSeconds() - start;
        benchmark::DoNotOptimize (left.data());
        return seconds;
    };
    const auto allAsleep = [&processors]
    {
        return std::all_of (processors.begin(), processors.end(), [] (const auto& p) { return p->isAsleep(); });
    };

    const auto clearing = [&processors, &slot]
    {
        return std::any_of (processors.begin(), processors.end(), [&slot] (const auto& p) { return p->hasLongBuffersToZero (slot.type); });
    };

    // Each run: a second of sound, silence until asleep, the wake block; then again, this time
    // woken only once the clear has ended, which shows what waking costs without any clearing
    // (the kernels' first block on lines gone cold).
    double wake = std::numeric_limits<double>::infinity(), wakeCleared = wake;
    std::vector<double> active (activeBlocks / 2, wake); // the settled blocks, as the wake's runs count them
    for (auto _ : state)
        for (int run = 0; run < timedRuns; ++run)
            for (const bool waitForTheClear : { false, true })
            {
                for (int b = 0; b < activeBlocks; ++b)
                {
                    const double seconds = renderBlock (0.5f);
                    if (b >= activeBlocks / 2 && ! waitForTheClear)
                    {
                        auto& cost = active[static_cast<std::size_t> (b - activeBlocks / 2)];
                        cost = std::min (cost, seconds);
                    }
                }
                for (int b = 0; b < 100 * activeBlocks && (! allAsleep() || (waitForTheClear && clearing())); ++b)
                    renderBlock (0.0f);
                auto& cost = waitForTheClear ? wakeCleared : wake;
                cost = std::min (cost, renderBlock (0.5f));
            }
    std::nth_element (active.begin(), active.begin() + static_cast<std::ptrdiff_t> (active.size() / 2), active.end());
    const double medianActive = active[active.size() / 2];
    state.counters["wakeBlockUs"] = wake * 1.0e6;
    state.counters["wakeOnceClearedUs"] = wakeCleared * 1.0e6;
    state.counters["medianActiveBlockUs"] = medianActive * 1.0e6;
    state.counters["wakeOverActive"] = medianActive > 0.0 ? wake / medianActive : 0.0;
}

BENCHMARK_CAPTURE (slotsWokenAfterTheirSleep, delay, chainSlots[0])
    ->Name ("EffectSlot/Delays woken after their sleep at 96 kHz, 32 samples")
    ->Arg (1)->Arg (8)->ArgName ("slots")->Unit (benchmark::kMillisecond)->Iterations (1);

// The linear-phase EQ designs its 257 taps from the letters, several active blocks' work that
// a wake must not bring back.
const ChainSlot linearPhaseEq { InstrumentEffectType::ParametricEQ, 3, 100.0f, { 70, 60, 40, 60, 35, 55, 30, 70, 50, 50, 50, 50, 10, 0, 90, 0 } };

BENCHMARK_CAPTURE (slotsWokenAfterTheirSleep, linearPhaseEq, linearPhaseEq)
    ->Name ("EffectSlot/linear-phase EQs woken after their sleep at 96 kHz, 32 samples")
    ->Arg (1)->Arg (8)->ArgName ("slots")->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace effectChainSleepBench
} // namespace
