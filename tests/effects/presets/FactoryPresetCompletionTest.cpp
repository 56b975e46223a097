/*
 * Checks completeFactoryPreset, which turns a preset with a few pairs into one that holds all
 * seventeen slots in a fixed order. The expected results show defaults that depend on the effect
 * type, then the preset's own pairs on top, and for some types a conversion of values or model
 * number. The first test compares complete results, while the later ones single out the default of
 * E, the default of Mix and the overload that takes the enumeration. Types are mostly given as
 * plain numbers, which allows values outside the enumeration.
 */
#include "effects/presets/FactoryPresetCompletion.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace zarvo
{
namespace
{

using SlotValues = std::array<float, 17>; // "Mix", then "A" to "P"

// Runs parallel to SlotValues: slot 0 is Mix, slot 5 is E and slot 16 is P. Both must keep the
// same order, since one index reads both.
const char* const slotKeys[17] = { "Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" };

struct CompletionCase
{
    const char* what;
    // A plain int, so that cases can pass values such as 47, -1 and INT_MIN, for which completion
    // must still return all slots.
    int type;
    std::int32_t model;
    std::vector<EffectPresetValue> pairs;
    std::int32_t expectedModel;
    SlotValues expected; // Mix, A ... P
    // Zero makes EXPECT_NEAR demand exact equality. Only the converted compressor case sets a
    // tolerance, as its expected values are written with at most four decimals.
    float tolerance = 0.0f;
};

TEST (FactoryPresetCompletion, FillsDefaultsAppliesPairsInOrderAndNormalises)
{
    const CompletionCase cases[] = {
        { "Doubler without pairs", 6, 2, {}, 2,
          { 50, 50, 50, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "Dual Rotor", 7, -1, { { "Mix", 55 }, { "A", 18 }, { "B", 58 }, { "C", 0 } }, 0,
          { 55, 18, 58, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "Single Rotor algorithm is cleared", 7, -1, { { "A", 22 }, { "B", 35 }, { "C", 16.6667f }, { "D", 25 }, { "E", 35 } }, 0,
          { 50, 22, 35, 0, 25, 35, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "foreign keys ignored, last pair wins, model kept", 6, 5,
          { { "mix", 10 }, { "AB", 10 }, { "Q", 10 }, { "", 10 }, { "a", 10 }, { "A", 10 }, { "A", 20 } }, 5,
          { 50, 20, 50, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "values are not clamped", 6, 0, { { "Mix", 140 }, { "B", -20 } }, 0,
          { 140, 50, -20, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "Delay multi-tap preset moves to the tap letters", 1, 3,
          { { "Mix", 38 }, { "A", 52 }, { "B", 36 }, { "C", 30 }, { "D", 0 }, { "E", 0 }, { "G", 0 }, { "H", 55 }, { "I", 70 } }, 0,
          { 38, 52, 36, 30, 0, 0, 0, 50, 0, 0, 100, 0, 55, 70, 50, 50, 100 } },
        { "Delay tape preset without E is synced", 1, 1, { { "Mix", 28 }, { "A", 8 }, { "G", 30 } }, 0,
          { 28, 8, 50, 50, 0, 100, 0, 50, 0, 0, 0, 0, 50, 50, 50, 50, 100 } },
        { "Delay in the current layout passes", 1, 0,
          { { "Mix", 35 }, { "A", 70 }, { "B", 35 }, { "C", 35 }, { "D", 0 }, { "E", 100 }, { "G", 50 }, { "H", 0 }, { "I", 0 },
            { "J", 100 }, { "K", 0 }, { "L", 80 }, { "M", 100 }, { "P", 100 } }, 0,
          { 35, 70, 35, 35, 0, 100, 0, 50, 0, 0, 100, 0, 80, 100, 50, 50, 100 } },
        { "Reverb model 4 becomes 3", 2, 4, { { "Mix", 30 }, { "A", 60 }, { "G", 70 }, { "H", 80 } }, 3,
          { 30, 60, 50, 35, 0, 100, 0, 50, 35, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "Reverb model 1 becomes 0", 2, 1, { { "G", 10 }, { "H", 90 } }, 0,
          { 50, 50, 50, 35, 0, 100, 0, 50, 35, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "Compressor of the first block keeps A to E", 11, -1,
          { { "Mix", 100 }, { "A", 30 }, { "B", 40 }, { "C", 20 }, { "D", 10 }, { "E", 60 }, { "F", 0 }, { "G", 50 }, { "H", 50 }, { "I", 50 } }, 0,
          { 100, 30, 40, 20, 10, 60, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        // Second block (F 25): threshold -26 dB and knee term 3 re-expressed in first-block terms.
        { "Compressor of the second block is converted", 11, -1,
          { { "Mix", 100 }, { "A", 50 }, { "B", 10 }, { "C", 50 }, { "D", 50 }, { "E", 40 }, { "F", 25 }, { "G", 50 }, { "H", 50 }, { "I", 50 } }, 0,
          { 100, 46.6667f, 46.9444f, 39.4949f, 80.7292f, 30, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 }, 1.0e-3f },
        { "Bitcrusher model is always 0", 17, 3, { { "Mix", 100 } }, 0,
          { 100, 0, 0, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "a family type keeps its algorithm as model", 18, 3, { { "Mix", 100 } }, 3,
          { 100, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "type past the enumeration", 47, 4, { { "Mix", 20 }, { "P", 70 } }, 4,
          { 20, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 70 } },
        { "negative type", -1, -1, {}, 0,
          { 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { "lowest type value", INT_MIN, 7, { { "C", 1 } }, 7,
          { 50, 50, 50, 1, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The pairs are copied explicitly, because the case is const and the constructor takes
        // over the list it is given.
        const EffectFactoryPreset preset ("Name", c.model, std::vector<EffectPresetValue> (c.pairs));
        // Kept for comparison after the call, to show that completion returns a new preset and
        // leaves its argument as it was.
        const auto before = preset;

        const auto completed = completeFactoryPreset (c.type, preset);

        EXPECT_EQ (preset, before);
        EXPECT_EQ (completed.name, "Name");
        EXPECT_EQ (completed.model, c.expectedModel);
        // Stops the test before the loop, which would read past the end of a shorter list.
        ASSERT_EQ (completed.values.size(), 17u);
        for (size_t i = 0; i < 17; ++i)
        {
            EXPECT_EQ (completed.values[i].key, slotKeys[i]);
            EXPECT_NEAR (completed.values[i].value, c.expected[i], c.tolerance) << slotKeys[i];
        }
    }
}

TEST (FactoryPresetCompletion, SyncsOnlyPresetsThatLeaveTheRateModeOpen)
{
    // Delay and the six types with a tempo-sync switch, then types whose E is something else.
    const struct
    {
        int type;
        float eWithoutPair;
    } cases[] = {
        { 1, 100 }, { 8, 100 }, { 19, 100 }, { 21, 100 }, { 22, 100 }, { 23, 100 }, { 44, 100 },
        { 12, 0 },  { 6, 50 },  { 20, 50 },
    };

    for (const auto& c : cases)
    {
        const auto withoutE = completeFactoryPreset (c.type, EffectFactoryPreset ("Slow", -1, { { "A", 10 } }));
        // Slot 5 is E, after Mix and A to D. With no pair for it, the slot shows the default of
        // the type: 100 for the seven types of the first row, 0 for type 12 and 50 for types 6 and
        // 20.
        EXPECT_EQ (withoutE.values[5].value, c.eWithoutPair) << c.type;

        // An explicit E must come through unchanged for each of these types. The 0 matters most,
        // because it must not be taken for a missing pair and replaced by 100.
        for (const float e : { 0.0f, 30.0f, 100.0f })
        {
            const auto withE = completeFactoryPreset (c.type, EffectFactoryPreset ("Slow", -1, { { "E", e }, { "A", 10 } }));
            EXPECT_EQ (withE.values[5].value, e) << c.type;
        }
    }
}

TEST (FactoryPresetCompletion, PresetsWithoutMixStartFullyWetOnlyWhereHalfWetIsWrong)
{
    // The first row lists types whose Mix defaults to 100, the second types that stay at 50. The
    // second row includes 47, which lies past the enumeration, so an unknown type must get the
    // half-wet default.
    const struct
    {
        int type;
        float mixWithoutPair;
    } cases[] = {
        { 15, 100 }, { 16, 100 }, { 18, 100 }, { 19, 100 }, { 39, 100 }, { 40, 100 }, { 45, 100 },
        { 6, 50 },   { 1, 50 },   { 8, 50 },   { 41, 50 },  { 17, 50 },  { 0, 50 },   { 47, 50 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (completeFactoryPreset (c.type, EffectFactoryPreset ("Wet", 0, { { "A", 10 } })).values[0].value,
                   c.mixWithoutPair)
            << c.type;
        // A Mix of 30 equals neither default, so this can pass only if the preset's own value
        // wins.
        EXPECT_EQ (completeFactoryPreset (c.type, EffectFactoryPreset ("Own", 0, { { "Mix", 30 } })).values[0].value, 30.0f)
            << c.type;
    }
}

TEST (FactoryPresetCompletion, EnumerationOverloadMatchesTheIntOne)
{
    const EffectFactoryPreset preset ("Chorale", -1, { { "Mix", 55 }, { "C", 16.6667f } });
    // Ties the enumerator to the plain 7 used by the rotor cases above. The preset has a model of
    // -1 and a fractional C, so both overloads must also agree on how these are converted.
    EXPECT_EQ (completeFactoryPreset (InstrumentEffectType::RotarySpeaker, preset), completeFactoryPreset (7, preset));
}

} // namespace
} // namespace zarvo
