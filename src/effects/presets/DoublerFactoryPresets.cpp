/*
 * Holds the Doubler presets as one compile-time table, ten rows for each of three models, and
 * returns the list of the model asked for. A row's model number only sorts it into a list; what
 * selects the algorithm after loading is its C value, so the two have to be kept in step whenever
 * a row is added or moved.
 */
#include "effects/presets/DoublerFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"

namespace zarvo
{
namespace
{

// Each row's model is the list that holds it.
// clang-format off
constexpr EffectPresetRow doublerPresetRows[] = {
    { "Subtle", 0, { { "Mix", 22.0f }, { "A", 8.0f }, { "B", 6.0f }, { "C", 0.0f } } },
    { "Tight", 0, { { "Mix", 30.0f }, { "A", 15.0f }, { "B", 10.0f }, { "C", 0.0f } } },
    { "Vocal", 0, { { "Mix", 35.0f }, { "A", 25.0f }, { "B", 20.0f }, { "C", 0.0f } } },
    { "Wide", 0, { { "Mix", 45.0f }, { "A", 60.0f }, { "B", 30.0f }, { "C", 0.0f } } },
    { "Soft Drift", 0, { { "Mix", 38.0f }, { "A", 35.0f }, { "B", 45.0f }, { "C", 0.0f } } },
    { "Slow Thick", 0, { { "Mix", 50.0f }, { "A", 50.0f }, { "B", 60.0f }, { "C", 0.0f } } },
    { "Centered", 0, { { "Mix", 40.0f }, { "A", 12.0f }, { "B", 25.0f }, { "C", 0.0f } } },
    { "Stereo", 0, { { "Mix", 45.0f }, { "A", 80.0f }, { "B", 35.0f }, { "C", 0.0f } } },
    { "Deep", 0, { { "Mix", 55.0f }, { "A", 70.0f }, { "B", 75.0f }, { "C", 0.0f } } },
    { "Maximum", 0, { { "Mix", 65.0f }, { "A", 100.0f }, { "B", 100.0f }, { "C", 0.0f } } },
    { "Tight", 1, { { "A", 18.0f }, { "B", 12.0f }, { "C", 33.3333f }, { "D", 25.0f }, { "E", 18.0f } } },
    { "Vocal", 1, { { "A", 30.0f }, { "B", 20.0f }, { "C", 33.3333f }, { "D", 35.0f }, { "E", 25.0f } } },
    { "Warm", 1, { { "A", 35.0f }, { "B", 25.0f }, { "C", 33.3333f }, { "D", 45.0f }, { "E", 30.0f } } },
    { "Old", 1, { { "A", 40.0f }, { "B", 40.0f }, { "C", 33.3333f }, { "D", 75.0f }, { "E", 45.0f } } },
    { "Wow", 1, { { "A", 45.0f }, { "B", 70.0f }, { "C", 33.3333f }, { "D", 50.0f }, { "E", 80.0f } } },
    { "Flutter", 1, { { "A", 40.0f }, { "B", 55.0f }, { "C", 33.3333f }, { "D", 55.0f }, { "E", 90.0f } } },
    { "Wide", 1, { { "A", 80.0f }, { "B", 30.0f }, { "C", 33.3333f }, { "D", 40.0f }, { "E", 35.0f } } },
    { "Dream", 1, { { "A", 70.0f }, { "B", 60.0f }, { "C", 33.3333f }, { "D", 60.0f }, { "E", 65.0f } } },
    { "Worn", 1, { { "A", 55.0f }, { "B", 65.0f }, { "C", 33.3333f }, { "D", 90.0f }, { "E", 70.0f } } },
    { "Broken", 1, { { "A", 95.0f }, { "B", 95.0f }, { "C", 33.3333f }, { "D", 100.0f }, { "E", 100.0f } } },
    { "Subtle", 2, { { "A", 20.0f }, { "B", 8.0f }, { "C", 50.0f }, { "D", 50.0f }, { "E", 55.0f } } },
    { "Vocal", 2, { { "A", 35.0f }, { "B", 12.0f }, { "C", 50.0f }, { "D", 45.0f }, { "E", 60.0f } } },
    { "Wide", 2, { { "A", 70.0f }, { "B", 15.0f }, { "C", 50.0f }, { "D", 55.0f }, { "E", 65.0f } } },
    { "Detune", 2, { { "A", 50.0f }, { "B", 20.0f }, { "C", 50.0f }, { "D", 75.0f }, { "E", 70.0f } } },
    { "Stable", 2, { { "A", 65.0f }, { "B", 0.0f }, { "C", 50.0f }, { "D", 50.0f }, { "E", 82.0f } } },
    { "Moving", 2, { { "A", 55.0f }, { "B", 60.0f }, { "C", 50.0f }, { "D", 55.0f }, { "E", 100.0f } } },
    { "Asym", 2, { { "A", 60.0f }, { "B", 25.0f }, { "C", 50.0f }, { "D", 35.0f }, { "E", 50.0f } } },
    { "Silk", 2, { { "A", 45.0f }, { "B", 30.0f }, { "C", 50.0f }, { "D", 40.0f }, { "E", 75.0f } } },
    { "Huge", 2, { { "A", 90.0f }, { "B", 45.0f }, { "C", 50.0f }, { "D", 85.0f }, { "E", 80.0f } } },
    { "Warp", 2, { { "A", 100.0f }, { "B", 100.0f }, { "C", 50.0f }, { "D", 100.0f }, { "E", 35.0f } } },
};
// clang-format on

} // namespace

// C is 0 in list 0, 33.3333 in list 1 and 50 in list 2. The steps are uneven, so C cannot be
// computed from the model index by equal spacing; copy it from another row of the same list. Model
// 2, for example, returns "Subtle" to "Warp", all with C = 50.
std::vector<EffectFactoryPreset> getDoublerFactoryPresets (int model)
{
    // Only the rows of list 0 set Mix; those of lists 1 and 2 set D and E instead and state no Mix
    // value. Names repeat between lists, as "Vocal" and "Wide" stand in all three, so a name
    // identifies a preset only together with its model.
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (doublerPresetRows); });
}

} // namespace zarvo
