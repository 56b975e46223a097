#include "BenchSupport.h"

#include "processor/SubtractiveProcessor.h"
#include "processor/SynthEngineAccess.h"
#include "processor/engine/SubtractiveSynthTraits.h"

#include <benchmark/benchmark.h>

namespace blockParameterUpdateBench
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double blockSeconds = blockSize / sampleRate;

void setPlain (zarvo::SubtractiveProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.findParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A prepared processor with all eight effect slots active (one route each) and a few engine
// routes on, run until nothing ramps any more.
void prepareSteadyProcessor (zarvo::SubtractiveProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    for (int slot = 1; slot <= 8; ++slot)
    {
        const auto prefix = "effectSlot" + juce::String (slot);
        setPlain (processor, prefix + "Type", static_cast<float> (slot * 5));
        setPlain (processor, prefix + "MixModeOn", 1.0f);
        setPlain (processor, prefix + "AModeOn", 1.0f);
        setPlain (processor, prefix + "AModeWheel", 1.0f);
    }
    setPlain (processor, "filterCutoffModeWheel", 1.0f);
    setPlain (processor, "subtractivePwmModeAt", 1.0f);
    setPlain (processor, "echoMixModeOn", 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
        processor.processBlock (buffer, midi);
}

void reportBlockShare (benchmark::State& state, double cpuSeconds)
{
    const auto perUpdate = cpuSeconds / static_cast<double> (state.iterations());
    state.counters["blockSharePercent"] = 100.0 * perUpdate / blockSeconds;
}

// The update as every block runs it when nothing moved: the snapshot is skipped, the built-in
// effects and all eight slot records are rebuilt. Must stay well under 2 % of a block.
void BlockUpdateWithoutChange (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    auto& synth = zarvo::SynthEngineAccess::of (processor);
    prepareSteadyProcessor (processor);
    const auto snapshotsBefore = synth.engineSnapshotRuns;

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        synth.updateBlockParameters();
        benchmark::DoNotOptimize (synth.effectSlotParameters.data());
    }
    reportBlockShare (state, zarvo::bench::threadCpuSeconds() - start);
    state.counters["snapshots"] = static_cast<double> (synth.engineSnapshotRuns - snapshotsBefore);
}

// The same update with the engine snapshot forced, for reference.
void BlockUpdateWithSnapshot (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    auto& synth = zarvo::SynthEngineAccess::of (processor);
    prepareSteadyProcessor (processor);

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        synth.parametersChanged = true;
        synth.updateBlockParameters();
        benchmark::DoNotOptimize (synth.engine.targets.data());
    }
    reportBlockShare (state, zarvo::bench::threadCpuSeconds() - start);
}

// The engine snapshot alone: 26 targets and the routed fields, every read logged.
void EngineSnapshotOnly (benchmark::State& state)
{
    zarvo::SubtractiveProcessor processor;
    auto& synth = zarvo::SynthEngineAccess::of (processor);
    prepareSteadyProcessor (processor);
    const zarvo::ModulationSourceLevels levels;

    const double start = zarvo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        synth.engineReadLog.clear();
        zarvo::ModulationEvaluator evaluator (synth.engine.routeSlots, levels, &synth.engineReadLog, &synth.smoothers);
        synth.updateEngineParameters (evaluator);
        benchmark::DoNotOptimize (synth.engine.targets.data());
    }
    reportBlockShare (state, zarvo::bench::threadCpuSeconds() - start);
    state.counters["loggedReads"] = static_cast<double> (synth.engineReadLog.count);
}

} // namespace

BENCHMARK (BlockUpdateWithoutChange)->Unit (benchmark::kMicrosecond);
BENCHMARK (BlockUpdateWithSnapshot)->Unit (benchmark::kMicrosecond);
BENCHMARK (EngineSnapshotOnly)->Unit (benchmark::kMicrosecond);
} // namespace blockParameterUpdateBench
