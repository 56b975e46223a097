// The random sound on a real processor: the ranges of every category, the classes' special
// rows, whole numbers, the name, and one "Pads" sound replayed draw by draw from the tables.

#include "parameters/RandomSound.h"
#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
// The processor is declared before the writer because members initialise in declaration order and
// the writer is built from the processor's two parameter trees. One fixture serves many generate
// calls, so a value left behind by an earlier sound can show up in the checks of a later one.
struct RandomSoundFixture
{
    SubtractiveProcessor processor;
    PatchParameterWriter writer { processor.getParameterTree(), &processor.getInternalParameterTree() };

    // Each call starts a new Random from the seed, so a test can build a second Random from the
    // same seed and repeat the draws in step with the generator.
    RandomSoundResult generate (juce::int64 seed, const juce::String& category)
    {
        juce::Random random (seed);
        return generateRandomSubtractiveSound (processor.getParameterTree(), &processor.getInternalParameterTree(),
                                               random, category);
    }

    // Converts the stored 0 to 1 value back to the parameter's own units. A missing id is recorded
    // with EXPECT, since ASSERT cannot be used in a function that returns a value; the 0 returned
    // then only lets the test carry on, already marked as failed.
    float plain (const juce::String& id) const
    {
        auto* parameter = writer.find (id);
        EXPECT_NE (parameter, nullptr) << id;
        if (parameter == nullptr)
            return 0.0f;
        return parameter->getNormalisableRange().convertFrom0to1 (parameter->getValue());
    }

    void expectWithin (const juce::String& id, float low, float high, const juce::String& category) const
    {
        const auto value = plain (id);
        // Whole-number rounding may carry a value half a step past its table's range.
        EXPECT_GE (value, std::floor (low) - 0.001f) << id << " of " << category;
        // The bounds widen outwards to whole numbers: a range of 4 to 7.5 accepts values from
        // 3.999 to 8.001.
        EXPECT_LE (value, std::ceil (high) + 0.001f) << id << " of " << category;
    }
};

// The order of the entries matters as well as the words: the replay tests index this list with
// nextInt (20) and the nouns with nextInt (15), so both lists must keep their length and order in
// step with the generator's.
const juce::StringArray adjectives { "Bright", "Burnished", "Cold",   "Dark",  "Deep",  "Electric", "Glass",
                                     "Golden", "Hollow",    "Liquid", "Lunar", "Muted", "Neon",     "Opal",
                                     "Soft",   "Solar",     "Velvet", "Warm",  "Wide",  "Wooden" };
const juce::StringArray nouns { "Air",   "Arc",   "Bloom",  "Copper", "Delta", "Drift", "Echo", "Glow",
                                "Motion", "Pulse", "Ribbon", "Shadow", "Spark", "Tide",  "Wire" };

TEST (RandomSound, EveryCategoryStaysInItsTablesAndNamesItself)
{
    RandomSoundFixture f;
    for (const auto& category : getRandomSoundCategories())
    {
        for (juce::int64 seed : { 1, 77, 4242 })
        {
            const auto result = f.generate (seed, category);
            EXPECT_EQ (result.category, category);

            // Categories in neither class, such as Bass or FX, take the last branch of the attack
            // and sustain checks.
            const auto sustained = category == "Pads" || category == "Strings" || category == "Drone" || category == "Texture";
            const auto percussive = category == "Keys" || category == "Plucked";
            const auto pads = category == "Pads";

            // Pads are also in the sustained class, so their narrower attack range has to be
            // tested first or the wider 150 to 1500 would be applied to them.
            if (pads)
                f.expectWithin ("attackMs", 450.0f, 1000.0f, category);
            else if (sustained)
                f.expectWithin ("attackMs", 150.0f, 1500.0f, category);
            else
                f.expectWithin ("attackMs", 2.0f, 15.0f, category);

            if (percussive)
                EXPECT_EQ (f.plain ("sustainLevel"), 0.0f) << category;
            else if (sustained)
                f.expectWithin ("sustainLevel", 60.0f, 90.0f, category);
            else
                f.expectWithin ("sustainLevel", 25.0f, 65.0f, category);

            f.expectWithin ("filterCutoff", 55.0f, 95.0f, category);
            f.expectWithin ("filterResonance", 0.0f, 15.0f, category);
            f.expectWithin ("vibrato", 30.0f, 45.0f, category);
            f.expectWithin ("vibratoRateHz", 4.0f, 7.5f, category);
            f.expectWithin ("filterEnvelope", 5.0f, 30.0f, category);
            f.expectWithin ("subtractiveDrift", 0.0f, 15.0f, category);
            EXPECT_EQ (f.plain ("arpOn"), category == "Arp" ? 1.0f : 0.0f) << category;
            EXPECT_EQ (f.plain ("seqOn"), category == "Sequence" ? 1.0f : 0.0f) << category;

            if (category == "Bass")
                f.expectWithin ("subtractiveSubLevel", 10.0f, 35.0f, category);
            else
                EXPECT_EQ (f.plain ("subtractiveSubLevel"), 0.0f) << category;
            if (category == "FX" || category == "Texture")
                f.expectWithin ("subtractiveNoiseLevel", 0.0f, 8.0f, category);
            else
                EXPECT_EQ (f.plain ("subtractiveNoiseLevel"), 0.0f) << category;

            // Cutoff and vibrato keep a route of at least 30 % of their range.
            for (auto id : { "filterCutoff", "vibrato" })
            {
                // Subtracting the minimum must not give more than the value itself, which comes
                // down to the minimum not being below zero.
                EXPECT_LE (f.plain (id) - f.plain (juce::String (id) + "ModeMin"), f.plain (id)) << id;
                // The extra 1 allows for the value and its minimum each being rounded to a whole
                // number. With a cutoff of 55 the minimum may be at most 26.
                EXPECT_LE (f.plain (juce::String (id) + "ModeMin"), f.plain (id) - 30.0f + 1.0f) << id << " of " << category;
                EXPECT_EQ (f.plain (juce::String (id) + "ModeSlide"), 1.0f) << id;
            }

            // Pads fill the first four slots and leave the rest at 0; for the other categories all
            // eight slots must read 0, which also catches effects left over from an earlier pad
            // sound.
            const int expectedTypes[] = { 5, 1, 2, 16, 0, 0, 0, 0 };
            for (int slot = 0; slot < 8; ++slot)
                EXPECT_EQ (f.processor.getEffectSlotType (slot), pads ? expectedTypes[slot] : 0)
                    << category << " slot " << slot;

            // Every 0 to 100 parameter holds a whole number.
            for (auto* processor : { static_cast<juce::AudioProcessor*> (&f.processor),
                                     static_cast<juce::AudioProcessor*> (&f.processor.getInternalParameterProcessor()) })
                for (auto* base : processor->getParameters())
                    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
                    {
                        const auto& range = parameter->getNormalisableRange();
                        // Parameters with other units or limits are skipped, since only the 0 to
                        // 100 ones are held to whole numbers.
                        if (range.start != 0.0f || range.end != 100.0f)
                            continue;
                        const auto value = range.convertFrom0to1 (parameter->getValue());
                        // The tolerance absorbs float error from storing the value as a 0 to 1
                        // fraction and converting it back.
                        EXPECT_NEAR (value, std::round (value), 0.01f) << parameter->getParameterID() << " of " << category;
                    }

            // Splitting at spaces gives exactly three parts only while every adjective, noun and
            // category word is a single word.
            const auto words = juce::StringArray::fromTokens (result.name, " ", {});
            ASSERT_EQ (words.size(), 3) << result.name;
            EXPECT_TRUE (adjectives.contains (words[0])) << result.name;
            EXPECT_TRUE (nouns.contains (words[1])) << result.name;
            // Three categories use a different last word in the name; the others use the category
            // itself, so "Bass" ends in "Bass".
            const auto word = category == "Pads" ? "Pad" : category == "Plucked" ? "Pluck" : category == "FX" ? "Effect" : category;
            EXPECT_EQ (words[2], juce::String (word));
        }
    }
}

TEST (RandomSound, AnyCategoryIsDrawnFromTheTwelve)
{
    RandomSoundFixture f;
    juce::StringArray seen;
    // Neighbouring small seeds start alike: the seeds are drawn themselves.
    juce::Random seeds (1);
    // With 200 even draws over twelve categories, the chance of missing one is about three in ten
    // million, and the fixed outer seed makes the outcome the same on every run.
    for (int i = 0; i < 200; ++i)
    {
        const auto seed = seeds.nextInt64();
        const auto result = f.generate (seed, {});
        ASSERT_TRUE (getRandomSoundCategories().contains (result.category)) << result.category;
        seen.addIfNotAlreadyThere (result.category);

        // Only one draw has to be repeated here: if anything were drawn before the category, the
        // two would soon disagree.
        juce::Random replay (seed);
        EXPECT_EQ (result.category, getRandomSoundCategories()[replay.nextInt (12)]) << "the category is the first draw";
    }
    EXPECT_EQ (seen.size(), 12);
}

TEST (RandomSound, NameDrawsTheNounBeforeTheAdjective)
{
    juce::Random random (99);
    juce::Random replay (99);
    // The two draws stand in separate statements to fix their order, because the operands of a
    // single + expression may be evaluated in either order.
    const auto noun = nouns[replay.nextInt (15)];
    const auto adjective = adjectives[replay.nextInt (20)];
    EXPECT_EQ (randomPresetName (random, "Plucked"), adjective + " " + noun + " Pluck");
}

// One "Pads" sound, each value taken from the tables with the draws made in their order.
TEST (RandomSound, PadsSoundFollowsTheDrawOrder)
{
    RandomSoundFixture f;
    std::vector<int> variants;
    // One seed for each of the four variants, in variant order.
    for (juce::int64 seed : { 7919, 15838, 23757, 55433 })
    {
        const auto result = f.generate (seed, "Pads");

        juce::Random r (seed);
        auto next = [&r] { return r.nextFloat(); };
        std::vector<std::pair<juce::String, float>> expected;
        // Entries are appended, never replaced, and each one is checked at the end. An id may
        // therefore be put only once its value is final; a draw that is later overwritten is made
        // with next() and dropped, which keeps the stream in step.
        auto put = [&expected] (const juce::String& id, float value) { expected.emplace_back (id, value); };

        // Generic part; no category draw for a listed category, no sustain of... Pads are sustained.
        next(); // attack, overwritten by the pad attack below
        next(); // decay, overwritten below
        put ("sustainLevel", 60.0f + 30.0f * next());
        next(); // release, overwritten below
        const auto c = 55.0f + 40.0f * next();
        put ("filterResonance", 15.0f * next());
        // This can land below 30, and is raised only when it is put: a draw of 0.2 gives 21, which
        // becomes 30.
        const auto vibrato = 15.0f + 30.0f * next();
        put ("vibratoRateHz", 4.0f + 3.5f * next());
        next(); // cutoff minimum, lowered by the expression range
        // Engine part.
        auto osc1 = static_cast<float> (r.nextInt (5));
        // Both waves are drawn even though some variants replace them; leaving out a draw would
        // shift every later value.
        auto osc2 = static_cast<float> (r.nextInt (5));
        auto mix = 20.0f + 50.0f * next();
        auto detune = 16.0f * next() - 8.0f;
        put ("subtractiveDrift", 15.0f * next());
        put ("filterEnvelope", 5.0f + 25.0f * next());
        auto pwm = 35.0f * next();
        put ("attackMs", 450.0f + 550.0f * next());
        put ("decayMs", 1800.0f + 1800.0f * next());
        put ("releaseSec", 3.0f + 3.0f * next());
        put ("subtractiveUnisonVoices", static_cast<float> (1 + r.nextInt (2)));
        put ("subtractiveUnisonDetune", 4.0f + 8.0f * next());
        put ("subtractiveUnisonWidth", 50.0f + 35.0f * next());
        // Gives 110, 120 or 130.
        put ("lfoRatePercent", static_cast<float> (10 * (11 + r.nextInt (3))));
        put ("swellBars", static_cast<float> (7 + r.nextInt (9)));
        auto cutoff = c;
        // The variant decides how many draws follow before the effects: none for 0, three for 1,
        // four for 2 and seven for 3.
        variants.push_back (r.nextInt (4));
        switch (variants.back())
        {
            case 1:
                osc1 = 4.0f;
                mix = 15.0f + 20.0f * next();
                pwm = 65.0f + 15.0f * next();
                next(); // its minimum
                put ("subtractivePwmModeLfo", 1.0f);
                break;
            case 2:
                osc1 = 2.0f;
                osc2 = r.nextBool() ? 2.0f : 4.0f;
                mix = 75.0f + 15.0f * next();
                detune = 0.0f;
                put ("sync", 55.0f + 35.0f * next());
                put ("subtractiveInterval", 12.0f);
                // The draw chooses which of the two routes is expected to be on; the other one is
                // not checked.
                put (r.nextBool() ? "subtractiveIntervalModeLfo" : "subtractiveIntervalModeSwell", 1.0f);
                break;
            case 3:
                osc1 = r.nextBool() ? 4.0f : 2.0f;
                osc2 = r.nextBool() ? 0.0f : 1.0f;
                put ("filterEnvelopeAttack", 3.0f + 2.0f * next());
                put ("filterEnvelopeDecay", 5.0f + 3.0f * next());
                put ("filterEnvelopeRelease", 4.0f + 3.0f * next());
                // Replaces the cutoff drawn in the generic part, which the other three variants
                // keep.
                cutoff = 60.0f + 20.0f * next();
                mix = 55.0f + 15.0f * next();
                put ("filterCutoffModeSwell", 1.0f);
                put ("subtractiveMixModeLfo", 1.0f);
                break;
            default:
                break;
        }
        // These wait until after the switch because a variant may have changed them.
        put ("subtractiveOsc1Wave", osc1);
        put ("subtractiveOsc2Wave", osc2);
        put ("subtractiveMix", mix);
        put ("subtractiveDetune", detune);
        put ("subtractivePwm", pwm);
        put ("filterCutoff", cutoff);
        put ("vibrato", juce::jmax (vibrato, 30.0f)); // raised to its expression range
        put ("effectSlot1Device", static_cast<float> (r.nextInt (5)));
        put ("effectSlot1Mix", 12.0f + 12.0f * next());
        put ("effectSlot2Mix", 7.0f + 5.0f * next());
        put ("effectSlot3Device", static_cast<float> (r.nextInt (2)));
        put ("effectSlot3Mix", 16.0f + 12.0f * next());
        // Fixed settings that use no draws, so their place among the other puts does not affect
        // the replay.
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "effectSlot1A", 25 }, { "effectSlot1B", 34 }, { "effectSlot1E", 100 }, { "effectSlot2A", 60 },
                 { "effectSlot2B", 20 }, { "effectSlot2E", 100 }, { "effectSlot3A", 55 }, { "effectSlot3B", 45 },
                 { "effectSlot4Device", 1 }, { "effectSlot4Mix", 100 }, { "effectSlot4A", 75 }, { "effectSlot4B", 0 },
                 { "instrumentLevelDb", -10 }, { "lfoWaveform", 1 } })
            put (id, value);

        // The name comes last from the same stream, so one draw too many or too few earlier would
        // normally show up here as a wrong word.
        const auto noun = nouns[r.nextInt (15)];
        const auto adjective = adjectives[r.nextInt (20)];
        EXPECT_EQ (result.name, adjective + " " + noun + " Pad") << "seed " << seed;

        for (const auto& [id, value] : expected)
        {
            auto* parameter = f.writer.find (id);
            ASSERT_NE (parameter, nullptr) << id;
            const auto& range = parameter->getNormalisableRange();
            // The raw table value goes through the parameter's own limits and steps, then
            // whole-number rounding, before comparison. On a 0 to 100 parameter 75.36 becomes 75,
            // and the tolerance is 0.2.
            auto want = range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
            if (range.start == 0.0f && range.end == 100.0f)
                want = std::round (want);
            EXPECT_NEAR (f.plain (id), want, 0.002f * (range.end - range.start)) << id << ", seed " << seed;
        }
    }
    // Proves that the seeds reached all four branches of the switch. A change to the draws made
    // before the variant can alter which one a seed gives, and new seeds would then be needed.
    EXPECT_EQ (variants, (std::vector<int> { 0, 1, 2, 3 }));
}
} // namespace
} // namespace zarvo
