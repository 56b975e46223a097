#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

// Construction grows with the parameter count; later work watches this figure.
static void ProcessorConstructAndDestroy (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<zarvo::SubtractiveProcessor>();
        benchmark::DoNotOptimize (processor.get());
        processor.reset();
    }
}
BENCHMARK (ProcessorConstructAndDestroy)->Unit (benchmark::kMillisecond);
