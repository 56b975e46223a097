/*
 * Pins the catalogue of effect types: names in value order, display names, categories, and the
 * parameter prefix of a slot. Type values run from 0, "None", to 46, and the values around that
 * range are tested for empty answers. The category test also gathers the types it finds and checks
 * them against the full range, so a new type has to be added to exactly one category as well as to
 * the name list.
 */
#include "effects/catalogue/EffectTypes.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace zarvo
{
namespace
{

TEST (EffectTypes, NameListHoldsEveryTypeInValueOrder)
{
    const auto& names = getEffectTypeNames();
    // Stops the test before the indexing below. The list has one entry for "None" and one for each
    // type from 1 to 46.
    ASSERT_EQ (names.size(), 47);
    EXPECT_EQ (names[0], "None");
    EXPECT_EQ (names[7], "Rotary Speaker");
    EXPECT_EQ (names[36], "Codec / Digital Degradation");
    EXPECT_EQ (names[46], "Creative");
    EXPECT_EQ (&names, &getEffectTypeNames()) << "built once, returned by reference";
}

TEST (EffectTypes, DisplayNamesAndCategoriesAnswerEveryValue)
{
    struct Case
    {
        int type;
        const char* displayName;
        const char* category;
    };
    // Type 7 is shown as "Dual Rotary" although the name list calls it "Rotary Speaker", so the
    // two sources are not interchangeable. Type 0 has a name but no category. INT_MIN and INT_MAX
    // catch an index used without a range check.
    const Case cases[] = {
        { 7, "Dual Rotary", "Modulation" },
        { 8, "Tremolo", "Modulation" },
        { 0, "None", "" },
        { 1, "Delay", "Time" },
        { 21, "Scanner", "Modulation" },
        { 22, "Doppler Orbit", "Spatial" },
        { 44, "Panner", "Spatial" },
        { 46, "Creative", "Creative" },
        { -1, "", "" },
        { 47, "", "" },
        { INT_MIN, "", "" },
        { INT_MAX, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EXPECT_EQ (getEffectDisplayName (c.type), c.displayName);
        EXPECT_EQ (getEffectCategory (c.type), c.category);
    }
}

TEST (EffectTypes, CategoriesPartitionTheTypesInAscendingOrder)
{
    using T = InstrumentEffectType;
    struct Case
    {
        const char* category;
        std::vector<T> types;
    };
    // Vector equality depends on order, so each list must stay in ascending type value. Category
    // names match exactly: "eq" and "Modulation " find nothing. The empty name also finds nothing,
    // even though it is the category reported for type 0.
    const std::vector<Case> cases = {
        { "Time", { T::Delay, T::Reverb } },
        { "Modulation", { T::Phaser, T::Flanger, T::Chorus, T::Doubler, T::RotarySpeaker, T::Tremolo, T::RingMod,
                          T::Vibrato, T::FrequencyShifter, T::Scanner, T::PhaseModulator, T::CombModulator } },
        { "Spatial", { T::DopplerOrbit, T::Panner } },
        { "Pitch", { T::PitchShift, T::PitchHarmony, T::Octaver, T::PitchCorrection } },
        { "Creative", { T::Creative } },
        { "Tone / Drive", { T::Distortion, T::Filter, T::Saturation, T::AmpPreamp, T::Exciter } },
        { "EQ", { T::ParametricEQ, T::GraphicEQ, T::DynamicEQ, T::ProgramShelvingEQ, T::TiltEQ, T::ToneStack } },
        { "Dynamics", { T::Compressor, T::NoiseGate, T::Limiter } },
        { "Lo-Fi", { T::Bitcrusher, T::SampleRateReduction, T::CodecDigitalDegradation, T::NoiseMedia, T::DropoutDamage } },
        { "Utility", { T::StereoWidth, T::GainTrim, T::StereoMono, T::PhasePolarity, T::Tuner, T::Metering } },
        { "eq", {} },
        { "", {} },
        { "None", {} },
        { "Modulation ", {} },
    };

    // A multiset keeps repeats, so a type listed in two categories makes it differ from the
    // expected one; a plain set would hide that.
    std::multiset<int> seen;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.category);
        const auto types = getEffectTypesInCategory (c.category);
        EXPECT_EQ (types, c.types);
        for (const auto t : types)
            seen.insert (static_cast<int> (t));
    }

    std::multiset<int> everyType;
    for (int t = 1; t <= 46; ++t)
        everyType.insert (t);
    EXPECT_EQ (seen, everyType) << "each type 1..46 in exactly one category";
}

TEST (EffectTypes, SlotPrefixCountsSlotsFromOne)
{
    struct Case
    {
        int slotIndex;
        const char* prefix;
        const char* expected;
    };
    // The number is the index plus one, with no lower limit: -3 gives -2. The sum must be formed
    // in a type wider than int, since INT_MAX has to yield 2147483648 without overflowing.
    const Case cases[] = {
        { 0, "effectSlot", "effectSlot1" },
        { 7, "effectSlot", "effectSlot8" },
        { 9, "effectSlot", "effectSlot10" },
        { -1, "effectSlot", "effectSlot0" },
        { -3, "effectSlot", "effectSlot-2" },
        { INT_MAX, "effectSlot", "effectSlot2147483648" },
        { 2, "", "3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeSlotParameterPrefix (c.slotIndex, c.prefix), c.expected) << c.slotIndex;
}

} // namespace
} // namespace zarvo
