/*
 * Checks the preset type, the builders for its key and value pairs, and copyEffectFactoryPreset.
 * Construction must move the given name and list in, a copy must share nothing with its source,
 * and the builders must pass floats through unchanged. The tests build their own presets, and
 * bitsOf lets the builder test compare stored bit patterns.
 */
#include "effects/presets/EffectFactoryPreset.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zarvo
{
namespace
{

// Uses memcpy because reading a float through an integer pointer would break the aliasing rules.
// Unlike ==, comparing the patterns also tells 0.0f from -0.0f.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

TEST (EffectFactoryPreset, ConstructorTakesOverNameAndListAndKeepsTheModel)
{
    juce::String name ("Chorale");
    std::vector<EffectPresetValue> values { makeMixPresetValue (55), makePresetValueFromInt ("A", 18) };

    const EffectFactoryPreset preset (std::move (name), 3, std::move (values));

    // The moved-from arguments are read deliberately: both being empty shows that the constructor
    // took their contents over instead of copying them.
    EXPECT_TRUE (name.isEmpty());
    EXPECT_TRUE (values.empty());
    EXPECT_EQ (preset.name, "Chorale");
    EXPECT_EQ (preset.model, 3);
    ASSERT_EQ (preset.values.size(), 2u);
    EXPECT_EQ (preset.values[1], (EffectPresetValue { "A", 18.0f }));

    const auto any = makeAnyModelFactoryPreset ("Gentle", { makePresetValue ("B", 7.5f) });
    EXPECT_EQ (any.model, -1);
    EXPECT_EQ (any.name, "Gentle");
    EXPECT_EQ (any.values, (std::vector<EffectPresetValue> { { "B", 7.5f } }));
}

TEST (EffectFactoryPreset, CopyEqualsItsSourceAndOwnsItsList)
{
    // A occurs twice with different values, so a copy that merged equal keys or reordered the
    // pairs would not match.
    const EffectFactoryPreset source ("Wide", 2, { { "Mix", 40.0f }, { "A", 10.0f }, { "A", 20.0f }, { "P", 100.0f } });

    auto copy = copyEffectFactoryPreset (source);
    EXPECT_EQ (copy, source);
    EXPECT_EQ (copy.name, source.name);
    EXPECT_EQ (copy.values, source.values);
    EXPECT_EQ (copy.model, source.model);

    copy.values.push_back ({ "B", 1.0f });
    copy.values[0].value = 99.0f;
    copy.name = "Changed";
    // A list shared with the copy would hold five pairs after the push_back above. Stopping here
    // also protects the indexed read that follows.
    ASSERT_EQ (source.values.size(), 4u);
    EXPECT_EQ (source.values[0], (EffectPresetValue { "Mix", 40.0f }));
    EXPECT_EQ (source.name, "Wide");
}

TEST (EffectFactoryPreset, PairBuildersConvertWholePercentsAndKeepFloatsBitForBit)
{
    struct Case
    {
        EffectPresetValue built;
        const char* key;
        float value;
    };
    const Case cases[] = {
        { makeMixPresetValue (42), "Mix", 42.0f },
        { makeMixPresetValue (0), "Mix", 0.0f },
        { makePresetValueFromInt ("A", 0), "A", 0.0f },
        { makePresetValueFromInt ("P", 100), "P", 100.0f },
        { makePresetValue ("F", 16.6667f), "F", 16.6667f },
        { makePresetValue ("I", 33.3333f), "I", 33.3333f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.built.key, c.key);
        EXPECT_EQ (bitsOf (c.built.value), bitsOf (c.value)) << c.key << " " << c.value;
    }

    // The three ways of writing a third are three different floats; the builder keeps each.
    EXPECT_NE (bitsOf (makePresetValue ("F", 16.6667f).value), bitsOf (makePresetValue ("F", 50.0f / 3.0f).value));
    EXPECT_NE (bitsOf (makePresetValue ("F", 16.6667f).value), bitsOf (makePresetValue ("F", 16.667f).value));
}

} // namespace
} // namespace zarvo
