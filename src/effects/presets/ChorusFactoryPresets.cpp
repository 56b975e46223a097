#include "effects/presets/ChorusFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"

namespace zarvo
{
namespace
{

// The rack reads a Chorus model back from I by rounding I x 6 / 100, so every preset holds its
// model's "Algorithm" position p as the float nearest p x 100 / 6.
constexpr float algorithm (int position) noexcept
{
    // Multiplying before dividing leaves a single rounding: position x 100 is a whole number that
    // a float holds exactly, so only the division by 6 can round. Position 2 gives 200 / 6 =
    // 33.33333, and reading it back, 33.33333 x 6 / 100 is 2 to within float error, which rounds
    // to 2. Position 3 gives exactly 50 and position 5 gives 83.33333. The 6 has to match the
    // factor used for reading back, or presets would land on a neighbouring algorithm. Nothing
    // clamps here: position 6 gives 100, and 7 would give 116.67, beyond the percent range.
    return static_cast<float> (position) * 100.0f / 6.0f;
}

// Each row's model is the list that holds it.
// clang-format off
constexpr EffectPresetRow chorusPresetRows[] = {
    { "Subtle", 0, { { "Mix", 25.0f }, { "A", 18.0f }, { "B", 20.0f }, { "C", 35.0f }, { "D", 55.0f }, { "E", 85.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Warm", 0, { { "Mix", 35.0f }, { "A", 20.0f }, { "B", 35.0f }, { "C", 48.0f }, { "D", 70.0f }, { "E", 15.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Wide", 0, { { "Mix", 45.0f }, { "A", 25.0f }, { "B", 40.0f }, { "C", 45.0f }, { "D", 100.0f }, { "E", 75.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Slow", 0, { { "Mix", 40.0f }, { "A", 8.0f }, { "B", 45.0f }, { "C", 50.0f }, { "D", 80.0f }, { "E", 70.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Fast", 0, { { "Mix", 38.0f }, { "A", 68.0f }, { "B", 30.0f }, { "C", 38.0f }, { "D", 75.0f }, { "E", 80.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Deep", 0, { { "Mix", 50.0f }, { "A", 22.0f }, { "B", 85.0f }, { "C", 62.0f }, { "D", 85.0f }, { "E", 65.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Triangle", 0, { { "Mix", 42.0f }, { "A", 30.0f }, { "B", 48.0f }, { "C", 45.0f }, { "D", 100.0f }, { "E", 82.0f }, { "H", 100.0f }, { "I", algorithm (0) } } },
    { "Dark", 0, { { "Mix", 40.0f }, { "A", 20.0f }, { "B", 45.0f }, { "C", 50.0f }, { "D", 75.0f }, { "E", 20.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Air", 0, { { "Mix", 35.0f }, { "A", 28.0f }, { "B", 30.0f }, { "C", 40.0f }, { "D", 90.0f }, { "E", 100.0f }, { "H", 0.0f }, { "I", algorithm (0) } } },
    { "Extreme", 0, { { "Mix", 60.0f }, { "A", 55.0f }, { "B", 100.0f }, { "C", 72.0f }, { "D", 100.0f }, { "E", 92.0f }, { "H", 100.0f }, { "I", algorithm (0) } } },
    { "Gentle Warble", 1, { { "Mix", 25.0f }, { "A", 15.0f }, { "B", 25.0f }, { "I", algorithm (2) } } },
    { "Subtle Shimmer", 1, { { "Mix", 30.0f }, { "A", 22.0f }, { "B", 32.0f }, { "I", algorithm (2) } } },
    { "Vintage Rack", 1, { { "Mix", 40.0f }, { "A", 28.0f }, { "B", 50.0f }, { "I", algorithm (2) } } },
    { "Slow Detune", 1, { { "Mix", 38.0f }, { "A", 10.0f }, { "B", 45.0f }, { "I", algorithm (2) } } },
    { "Bright Sparkle", 1, { { "Mix", 35.0f }, { "A", 50.0f }, { "B", 40.0f }, { "I", algorithm (2) } } },
    { "Wide Stereo", 1, { { "Mix", 45.0f }, { "A", 30.0f }, { "B", 50.0f }, { "E", 100.0f }, { "I", algorithm (2) } } },
    { "80s Chorus", 1, { { "Mix", 55.0f }, { "A", 45.0f }, { "B", 70.0f }, { "C", 65.0f }, { "I", algorithm (2) } } },
    { "Thick Doubling", 1, { { "Mix", 52.0f }, { "A", 25.0f }, { "B", 62.0f }, { "C", 85.0f }, { "I", algorithm (2) } } },
    { "Lush Ensemble", 1, { { "Mix", 50.0f }, { "A", 35.0f }, { "B", 60.0f }, { "C", 80.0f }, { "E", 90.0f }, { "I", algorithm (2) } } },
    { "Deep Ensemble", 1, { { "Mix", 60.0f }, { "A", 20.0f }, { "B", 85.0f }, { "C", 100.0f }, { "E", 95.0f }, { "I", algorithm (2) } } },
    { "Gentle", 2, { { "Mix", 28.0f }, { "A", 20.0f }, { "B", 28.0f }, { "C", 42.0f }, { "D", 100.0f }, { "E", 38.0f }, { "F", 14.0f }, { "G", 50.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Warm Poly", 2, { { "Mix", 38.0f }, { "A", 24.0f }, { "B", 40.0f }, { "C", 45.0f }, { "D", 95.0f }, { "E", 30.0f }, { "F", 28.0f }, { "G", 48.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Dark Vintage", 2, { { "Mix", 40.0f }, { "A", 18.0f }, { "B", 45.0f }, { "C", 50.0f }, { "D", 90.0f }, { "E", 18.0f }, { "F", 35.0f }, { "G", 52.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Bright 80s", 2, { { "Mix", 42.0f }, { "A", 32.0f }, { "B", 48.0f }, { "C", 38.0f }, { "D", 100.0f }, { "E", 88.0f }, { "F", 22.0f }, { "G", 46.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Slow Deep", 2, { { "Mix", 45.0f }, { "A", 8.0f }, { "B", 75.0f }, { "C", 58.0f }, { "D", 92.0f }, { "E", 35.0f }, { "F", 30.0f }, { "G", 50.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Driven", 2, { { "Mix", 48.0f }, { "A", 28.0f }, { "B", 50.0f }, { "C", 46.0f }, { "D", 88.0f }, { "E", 58.0f }, { "F", 72.0f }, { "G", 56.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Asymmetric", 2, { { "Mix", 45.0f }, { "A", 26.0f }, { "B", 52.0f }, { "C", 44.0f }, { "D", 90.0f }, { "E", 45.0f }, { "F", 40.0f }, { "G", 82.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Triangle", 2, { { "Mix", 44.0f }, { "A", 30.0f }, { "B", 55.0f }, { "C", 42.0f }, { "D", 95.0f }, { "E", 50.0f }, { "F", 25.0f }, { "G", 48.0f }, { "H", 100.0f }, { "I", algorithm (3) } } },
    { "Fast Vibrato", 2, { { "Mix", 60.0f }, { "A", 70.0f }, { "B", 40.0f }, { "C", 32.0f }, { "D", 80.0f }, { "E", 50.0f }, { "F", 20.0f }, { "G", 44.0f }, { "H", 0.0f }, { "I", algorithm (3) } } },
    { "Thick Analog", 2, { { "Mix", 55.0f }, { "A", 22.0f }, { "B", 88.0f }, { "C", 62.0f }, { "D", 100.0f }, { "E", 40.0f }, { "F", 55.0f }, { "G", 60.0f }, { "H", 100.0f }, { "I", algorithm (3) } } },
    { "Subtle", 3, { { "Mix", 22.0f }, { "A", 24.0f }, { "B", 12.0f }, { "C", 42.0f }, { "D", 54.0f }, { "E", 30.0f }, { "F", 82.0f }, { "I", algorithm (4) } } },
    { "Wide", 3, { { "Mix", 40.0f }, { "A", 28.0f }, { "B", 30.0f }, { "C", 45.0f }, { "D", 90.0f }, { "E", 45.0f }, { "F", 75.0f }, { "I", algorithm (4) } } },
    { "Ultra Wide", 3, { { "Mix", 48.0f }, { "A", 30.0f }, { "B", 38.0f }, { "C", 50.0f }, { "D", 100.0f }, { "E", 55.0f }, { "F", 72.0f }, { "I", algorithm (4) } } },
    { "Clean Keys", 3, { { "Mix", 30.0f }, { "A", 22.0f }, { "B", 20.0f }, { "C", 38.0f }, { "D", 70.0f }, { "E", 35.0f }, { "F", 88.0f }, { "I", algorithm (4) } } },
    { "Warm Pad", 3, { { "Mix", 45.0f }, { "A", 18.0f }, { "B", 45.0f }, { "C", 52.0f }, { "D", 80.0f }, { "E", 50.0f }, { "F", 22.0f }, { "I", algorithm (4) } } },
    { "Tight", 3, { { "Mix", 28.0f }, { "A", 40.0f }, { "B", 10.0f }, { "C", 15.0f }, { "D", 60.0f }, { "E", 32.0f }, { "F", 80.0f }, { "I", algorithm (4) } } },
    { "Crossfeed", 3, { { "Mix", 38.0f }, { "A", 26.0f }, { "B", 32.0f }, { "C", 44.0f }, { "D", 75.0f }, { "E", 100.0f }, { "F", 70.0f }, { "I", algorithm (4) } } },
    { "Dark Width", 3, { { "Mix", 42.0f }, { "A", 22.0f }, { "B", 36.0f }, { "C", 48.0f }, { "D", 85.0f }, { "E", 48.0f }, { "F", 25.0f }, { "I", algorithm (4) } } },
    { "Motion", 3, { { "Mix", 46.0f }, { "A", 72.0f }, { "B", 50.0f }, { "C", 40.0f }, { "D", 88.0f }, { "E", 42.0f }, { "F", 68.0f }, { "I", algorithm (4) } } },
    { "Maximum", 3, { { "Mix", 58.0f }, { "A", 60.0f }, { "B", 72.0f }, { "C", 58.0f }, { "D", 100.0f }, { "E", 80.0f }, { "F", 100.0f }, { "I", algorithm (4) } } },
    { "Gentle", 4, { { "Mix", 30.0f }, { "A", 24.0f }, { "B", 34.0f }, { "C", 42.0f }, { "D", 82.0f }, { "E", 30.0f }, { "F", 36.0f }, { "I", algorithm (5) } } },
    { "Classic", 4, { { "Mix", 42.0f }, { "A", 32.0f }, { "B", 55.0f }, { "C", 48.0f }, { "D", 90.0f }, { "E", 45.0f }, { "F", 55.0f }, { "I", algorithm (5) } } },
    { "Silky", 4, { { "Mix", 40.0f }, { "A", 20.0f }, { "B", 48.0f }, { "C", 52.0f }, { "D", 92.0f }, { "E", 38.0f }, { "F", 62.0f }, { "I", algorithm (5) } } },
    { "Slow Swarm", 4, { { "Mix", 48.0f }, { "A", 10.0f }, { "B", 65.0f }, { "C", 58.0f }, { "D", 95.0f }, { "E", 55.0f }, { "F", 70.0f }, { "I", algorithm (5) } } },
    { "Bright", 4, { { "Mix", 44.0f }, { "A", 40.0f }, { "B", 50.0f }, { "C", 36.0f }, { "D", 88.0f }, { "E", 50.0f }, { "F", 58.0f }, { "I", algorithm (5) } } },
    { "Wide", 4, { { "Mix", 50.0f }, { "A", 30.0f }, { "B", 58.0f }, { "C", 50.0f }, { "D", 100.0f }, { "E", 52.0f }, { "F", 72.0f }, { "I", algorithm (5) } } },
    { "Dense Clocks", 4, { { "Mix", 52.0f }, { "A", 35.0f }, { "B", 70.0f }, { "C", 55.0f }, { "D", 94.0f }, { "E", 92.0f }, { "F", 80.0f }, { "I", algorithm (5) } } },
    { "Soft Pad", 4, { { "Mix", 45.0f }, { "A", 16.0f }, { "B", 52.0f }, { "C", 60.0f }, { "D", 90.0f }, { "E", 40.0f }, { "F", 48.0f }, { "I", algorithm (5) } } },
    { "Fast Swirl", 4, { { "Mix", 50.0f }, { "A", 78.0f }, { "B", 60.0f }, { "C", 45.0f }, { "D", 96.0f }, { "E", 60.0f }, { "F", 66.0f }, { "I", algorithm (5) } } },
    { "Deep Machine", 4, { { "Mix", 62.0f }, { "A", 28.0f }, { "B", 92.0f }, { "C", 72.0f }, { "D", 100.0f }, { "E", 75.0f }, { "F", 100.0f }, { "I", algorithm (5) } } },
};
// clang-format on

} // namespace

std::vector<EffectFactoryPreset> getChorusFactoryPresets (int model)
{
    // The lambda captures nothing, so it depends only on the constant table and can run whenever
    // the storage first needs the rows. Names are unique only within a model: "Wide" stands in
    // lists 0, 3 and 4, "Subtle" in 0 and 3, "Gentle" in 2 and 4, "Triangle" in 0 and 2, so a
    // lookup by name also needs the model. Rows differ in what they set, too: list 1 leaves out D,
    // F, G and H, list 0 leaves out F and G, and lists 3 and 4 leave out G and H, so those presets
    // state no value there.
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (chorusPresetRows); });
}

} // namespace zarvo
