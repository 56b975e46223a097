#include "ui/rack/FullRackFixture.h"

#include <benchmark/benchmark.h>

namespace
{

using zarvo::bench::deliverPendingMessages;
using zarvo::bench::FullRack;

constexpr int reverbSlot = 1;

// One ">" on the Reverb card of a rack of eight: the slot's list built, the preset written,
// the rack rebuilt and the editor laid out. Thirty steps walk all the Reverb presets once;
// the old cards' posted deletion runs outside the timing.
void SlotPresetStep (benchmark::State& state)
{
    FullRack rack;
    auto& editor = *rack.editor;
    const auto type = static_cast<int> (zarvo::InstrumentEffectType::Reverb);
    const auto presets = static_cast<double> (editor.getSlotFactoryPresets (reverbSlot, type).size());

    for (auto _ : state)
    {
        // The card is new after every step, so its arrow is looked up each time.
        auto* group = editor.findEffectGroup (reverbSlot);
        if (group == nullptr || ! group->presetSelector->onNextClicked)
        {
            state.SkipWithError ("no Reverb card");
            break;
        }
        const auto next = group->presetSelector->onNextClicked;
        next();

        state.PauseTiming();
        deliverPendingMessages();
        state.ResumeTiming();
    }
    state.counters["presets"] = presets;
    state.counters["cards"] = static_cast<double> (editor.effectGroups.size());
}
BENCHMARK (SlotPresetStep)->Iterations (300)->Unit (benchmark::kMillisecond);

} // namespace
