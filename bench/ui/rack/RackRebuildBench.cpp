#include "ui/rack/FullRackFixture.h"

#include <benchmark/benchmark.h>

namespace
{

using zarvo::bench::deliverPendingMessages;
using zarvo::bench::FullRack;

// The rebuild alone (arg 0) and the rebuild followed by the caller's layout (arg 1); the
// posted deletion of the old cards runs outside the timing.
void RackRebuild (benchmark::State& state)
{
    FullRack rack;
    const auto withLayout = state.range (0) != 0;

    for (auto _ : state)
    {
        rack.editor->rebuildEffectRack();
        if (withLayout)
            rack.editor->resized();

        state.PauseTiming();
        deliverPendingMessages();
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double> (rack.editor->effectGroups.size());
}
BENCHMARK (RackRebuild)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The posted task that deletes the eight old cards.
void RackPostedDeletion (benchmark::State& state)
{
    FullRack rack;

    for (auto _ : state)
    {
        state.PauseTiming();
        rack.editor->rebuildEffectRack();
        // Also runs the scroll restore posted after it, a single call.
        state.ResumeTiming();
        deliverPendingMessages();
    }
}
BENCHMARK (RackPostedDeletion)->Unit (benchmark::kMillisecond);

} // namespace
