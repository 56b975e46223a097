/*
 * Builds a random sound by writing parameter values into one or two parameter trees. The shared
 * pass resets the trees, settles the category, writes envelope, filter, vibrato and switches, then
 * hands the same writer and generator to an engine callback and draws the name last. The
 * subtractive callback writes its voice, layers the pad extras over it and rounds the result.
 * Later writes replace earlier ones for the same id, so the order of the passes decides the sound.
 * One generator runs through everything: adding, dropping or moving a draw shifts the results
 * after it for a given seed.
 */
#include "parameters/RandomSound.h"

#include "parameters/GlobalSettings.h"

namespace zarvo
{
namespace
{
constexpr float expressionRangeFraction = 0.3f;

// The match is exact, letter case included. These categories get the slow shared envelope: attack
// 150 to 1500, sustain 60 to 90 and release 0.8 to 2.5.
bool isSustainedCategory (const juce::String& category)
{
    return category == "Pads" || category == "Strings" || category == "Drone" || category == "Texture";
}

// Only the sustain level depends on this: it is set to 0, so a held note ends with its decay.
// Attack and release use the short ranges of the other non-sustained categories.
bool isPercussiveCategory (const juce::String& category)
{
    return category == "Keys" || category == "Plucked";
}

// r of the tables: uniform in [0, 1), drawn anew for every use.
float draw (juce::Random& random)
{
    return random.nextFloat();
}

// Categories not listed pass through unchanged, so "Strings" and "Keys" keep their plural in a
// name.
juce::String categoryWord (const juce::String& category)
{
    if (category == "Pads")
        return "Pad";
    if (category == "Plucked")
        return "Pluck";
    if (category == "FX")
        return "Effect";
    return category;
}

struct SlotWrite
{
    juce::String letter;
    float value;
};

// Joins slot and letter into the parameter id: slot 3 with "B" writes "effectSlot3B".
void writeSlotLetters (PatchParameterWriter& writer, int slot, std::initializer_list<SlotWrite> letters)
{
    for (const auto& entry : letters)
        writer.setValue ("effectSlot" + juce::String (slot) + entry.letter, entry.value);
}

// Runs after the generic subtractive voice is written and replaces parts of it; what a case does
// not mention keeps its earlier value.
void writePadVariant (PatchParameterWriter& writer, juce::Random& random, int variant)
{
    switch (variant)
    {
        case 1:
        {
            writer.setValue ("subtractiveOsc1Wave", 4.0f);
            writer.setValue ("subtractiveMix", 15.0f + 20.0f * draw (random));
            // Drawn into locals, value first: C++ leaves the order of argument evaluation open, so
            // draws inside the call could swap between compilers and break seeded repeats.
            const auto value = 65.0f + 15.0f * draw (random);
            const auto minimum = 20.0f + 10.0f * draw (random);
            setParameterWithSourceRoute (writer, "subtractivePwm", minimum, value, "Lfo");
            break;
        }
        case 2:
        {
            writer.setValue ("subtractiveOsc1Wave", 2.0f);
            writer.setValue ("subtractiveOsc2Wave", random.nextBool() ? 2.0f : 4.0f);
            writer.setValue ("subtractiveMix", 75.0f + 15.0f * draw (random));
            writer.setValue ("subtractiveDetune", 0.0f);
            writer.setValue ("sync", 55.0f + 35.0f * draw (random));
            const auto source = random.nextBool() ? "Lfo" : "Swell";
            setParameterWithSourceRoute (writer, "subtractiveInterval", 25.0f, 12.0f, source);
            break;
        }
        case 3:
        {
            writer.setValue ("subtractiveOsc1Wave", random.nextBool() ? 4.0f : 2.0f);
            writer.setValue ("subtractiveOsc2Wave", random.nextBool() ? 0.0f : 1.0f);
            writer.setValue ("filterEnvelopeAttack", 3.0f + 2.0f * draw (random));
            writer.setValue ("filterEnvelopeDecay", 5.0f + 3.0f * draw (random));
            writer.setValue ("filterEnvelopeRelease", 4.0f + 3.0f * draw (random));
            // Replaces the shared cutoff of 55 to 95 and its minimum: the cutoff now lies between
            // 60 and 80, with a minimum of 25.
            const auto cutoff = 60.0f + 20.0f * draw (random);
            setParameterWithSourceRoute (writer, "filterCutoff", 25.0f, cutoff, "Swell");
            const auto mix = 55.0f + 15.0f * draw (random);
            setParameterWithSourceRoute (writer, "subtractiveMix", 20.0f, mix, "Lfo");
            break;
        }
        // Variant 0 lands here: about one pad in four keeps the generic oscillator settings.
        default:
            break;
    }
}

// Chorus, Delay, Reverb and Limiter in slots 1 to 4, then the instrument level.
void writePadEffectChain (PatchParameterWriter& writer, juce::Random& random)
{
    writer.setValue ("effectSlot1Type", 5.0f);
    writer.setValue ("effectSlot1Device", static_cast<float> (random.nextInt (5)));
    writer.setValue ("effectSlot1Mix", 12.0f + 12.0f * draw (random));
    writeSlotLetters (writer, 1, { { "A", 25.0f }, { "B", 34.0f }, { "E", 100.0f } });

    // No device is drawn or written for this slot, unlike the other three, so it stays as the
    // reset left it.
    writer.setValue ("effectSlot2Type", 1.0f);
    writer.setValue ("effectSlot2Mix", 7.0f + 5.0f * draw (random));
    writeSlotLetters (writer, 2, { { "A", 60.0f }, { "B", 20.0f }, { "E", 100.0f } });

    writer.setValue ("effectSlot3Type", 2.0f);
    writer.setValue ("effectSlot3Device", static_cast<float> (random.nextInt (2)));
    writer.setValue ("effectSlot3Mix", 16.0f + 12.0f * draw (random));
    writeSlotLetters (writer, 3, { { "A", 55.0f }, { "B", 45.0f } });

    writer.setValue ("effectSlot4Type", 16.0f);
    writer.setValue ("effectSlot4Device", 1.0f);
    writer.setValue ("effectSlot4Mix", 100.0f);
    writeSlotLetters (writer, 4, { { "A", 75.0f }, { "B", 0.0f } });

    writer.setValue ("instrumentLevelDb", -10.0f);
}

// Attack, decay and release here replace those of the shared pass, while the shared sustain of 60
// to 90 stays.
void writePadExtras (PatchParameterWriter& writer, juce::Random& random)
{
    writer.setValue ("attackMs", 450.0f + 550.0f * draw (random));
    writer.setValue ("decayMs", 1800.0f + 1800.0f * draw (random));
    writer.setValue ("releaseSec", 3.0f + 3.0f * draw (random));
    writer.setValue ("subtractiveUnisonVoices", static_cast<float> (1 + random.nextInt (2)));
    writer.setValue ("subtractiveUnisonDetune", 4.0f + 8.0f * draw (random));
    writer.setValue ("subtractiveUnisonWidth", 50.0f + 35.0f * draw (random));
    writer.setValue ("lfoWaveform", 1.0f);
    // nextInt (3) gives 0 to 2, so the rate is 110, 120 or 130.
    writer.setValue ("lfoRatePercent", static_cast<float> (10 * (11 + random.nextInt (3))));
    writer.setValue ("swellBars", static_cast<float> (7 + random.nextInt (9)));

    // The variant number is drawn before the variant's own draws. Variants take different numbers
    // of draws, so a seed's effect chain values depend on the variant too.
    writePadVariant (writer, random, random.nextInt (4));
    writePadEffectChain (writer, random);
}
} // namespace

const juce::StringArray& getRandomSoundCategories()
{
    // A drawn category is an index into this list, so reordering or extending it changes the
    // category a seed gives.
    static const juce::StringArray categories { "Arp",   "Bass", "Brass", "Drone",    "FX",      "Keys",
                                                "Lead",  "Pads", "Plucked", "Sequence", "Strings", "Texture" };
    return categories;
}

juce::String randomPresetName (juce::Random& random, const juce::String& category)
{
    static const juce::StringArray adjectives { "Bright", "Burnished", "Cold",   "Dark",  "Deep",  "Electric", "Glass",
                                                "Golden", "Hollow",    "Liquid", "Lunar", "Muted", "Neon",     "Opal",
                                                "Soft",   "Solar",     "Velvet", "Warm",  "Wide",  "Wooden" };
    static const juce::StringArray nouns { "Air",   "Arc",   "Bloom",  "Copper", "Delta", "Drift", "Echo", "Glow",
                                           "Motion", "Pulse", "Ribbon", "Shadow", "Spark", "Tide",  "Wire" };

    // Two statements, because the operands of a + chain have no fixed order of evaluation. 15
    // nouns and 20 adjectives give 300 pairs, so names can repeat.
    const auto noun = nouns[random.nextInt (nouns.size())];
    const auto adjective = adjectives[random.nextInt (adjectives.size())];
    return adjective + " " + noun + " " + categoryWord (category);
}

// With "subtractivePwm" and "Lfo" this writes "subtractivePwm", "subtractivePwmModeMin" and
// "subtractivePwmModeLfo". Only the named source is touched: a route switched on earlier for
// another source stays on.
void setParameterWithSourceRoute (PatchParameterWriter& writer, const juce::String& parameterId, float minimum,
                                  float value, const juce::String& source)
{
    writer.setValue (parameterId, value);
    writer.setValue (parameterId + "ModeMin", minimum);
    writer.setWithExpressionRange (parameterId, expressionRangeFraction);
    writer.setValue (parameterId + "Mode" + source, 1.0f);
}

RandomSoundResult generateRandomSound (juce::AudioProcessorValueTreeState& mainTree,
                                       juce::AudioProcessorValueTreeState* internalTree, juce::Random& random,
                                       const juce::String& requestedCategory, const juce::StringArray& categories,
                                       const RandomSoundEnginePart& enginePart)
{
    // Without the reset, parameters that this sound does not write would carry over from the
    // previous one.
    resetSoundToDefaults (mainTree);
    if (internalTree != nullptr)
        resetSoundToDefaults (*internalTree);

    // A listed request is used without a draw; with the subtractive list, "" or "bass" (letter
    // case counts) draws one instead. With an empty list the request is taken as it stands, which
    // also keeps nextInt from being called with 0.
    const auto category = categories.contains (requestedCategory) || categories.isEmpty()
                              ? requestedCategory
                              : categories[random.nextInt (categories.size())];
    const auto sustained = isSustainedCategory (category);
    const auto percussive = isPercussiveCategory (category);

    PatchParameterWriter writer (mainTree, internalTree);
    // Only the chosen branch of a conditional is evaluated, so this takes one draw either way.
    writer.setValue ("attackMs", sustained ? 150.0f + 1350.0f * draw (random) : 2.0f + 13.0f * draw (random));
    writer.setValue ("decayMs", 180.0f + 1020.0f * draw (random));
    // Percussive categories take no draw here, so their later values come from an earlier point in
    // the seed's sequence.
    if (percussive)
        writer.setValue ("sustainLevel", 0.0f);
    else
        writer.setValue ("sustainLevel", sustained ? 60.0f + 30.0f * draw (random) : 25.0f + 40.0f * draw (random));
    writer.setValue ("releaseSec", sustained ? 0.8f + 1.7f * draw (random) : 0.1f + 0.3f * draw (random));

    const auto cutoff = 55.0f + 40.0f * draw (random);
    writer.setValue ("filterCutoff", cutoff);
    writer.setValue ("filterResonance", 15.0f * draw (random));
    writer.setValue ("vibrato", 15.0f + 30.0f * draw (random));
    writer.setValue ("vibratoRateHz", 4.0f + 3.5f * draw (random));
    writer.setValue ("vibratoModeOn", 1.0f);
    writer.setValue ("vibratoModeAt", 1.0f);
    writer.setValue ("vibratoModeMin", 0.0f);
    writer.setValue ("filterCutoffModeOn", 1.0f);
    writer.setValue ("filterCutoffModeAt", 1.0f);
    // The minimum sits 15 to 35 below the cutoff: cutoff 75 with span 25 gives 50. The lowest
    // possible result is 55 - 35 = 20, so the floor of 0 acts only if these ranges are widened.
    const auto cutoffSpan = 15.0f + 20.0f * draw (random);
    writer.setValue ("filterCutoffModeMin", juce::jmax (0.0f, cutoff - cutoffSpan));
    // Both switches are written whatever the category, and at most one of them is on.
    writer.setValue ("arpOn", category == "Arp" ? 1.0f : 0.0f);
    writer.setValue ("seqOn", category == "Sequence" ? 1.0f : 0.0f);
    // Cleared before the engine part, which may fill slots again: the pad chain sets slots 1 to 4,
    // and 5 to 8 stay at type 0.
    for (int slot = 1; slot <= 8; ++slot)
        writer.setValue ("effectSlot" + juce::String (slot) + "Type", 0.0f);

    // An empty function is allowed and leaves the sound with the shared parameters alone.
    if (enginePart != nullptr)
        enginePart (writer, random, category);

    // Drawn last, so the name depends on how many draws the engine part took, while the shared
    // parameters do not.
    return { randomPresetName (random, category), category };
}

RandomSoundResult generateRandomSubtractiveSound (juce::AudioProcessorValueTreeState& mainTree,
                                                  juce::AudioProcessorValueTreeState* internalTree,
                                                  juce::Random& random, const juce::String& requestedCategory)
{
    // The lambda holds mainTree by reference, which works because generateRandomSound calls it
    // before returning and does not keep it.
    return generateRandomSound (mainTree, internalTree, random, requestedCategory, getRandomSoundCategories(),
                                [&mainTree, internalTree] (PatchParameterWriter& writer, juce::Random& r,
                                                           const juce::String& category)
                                {
                                    randomizeSubtractiveSound (writer, r, category);
                                    // Comes after the voice is written, so the shared values are
                                    // rounded along with it. Rounding gets no generator and so
                                    // leaves the name draw unaffected.
                                    roundPercentParameters (writer, mainTree.processor);
                                    if (internalTree != nullptr)
                                        roundPercentParameters (writer, internalTree->processor);
                                });
}

void randomizeSubtractiveSound (PatchParameterWriter& writer, juce::Random& random, const juce::String& category)
{
    writer.setValue ("subtractiveOsc1Wave", static_cast<float> (random.nextInt (5)));
    writer.setValue ("subtractiveOsc2Wave", static_cast<float> (random.nextInt (5)));
    writer.setValue ("subtractiveMix", 20.0f + 50.0f * draw (random));
    // Centred on 0: a draw of 0 gives -8, 0.5 gives 0, and 8 is never reached.
    writer.setValue ("subtractiveDetune", 16.0f * draw (random) - 8.0f);
    writer.setValue ("subtractiveDrift", 15.0f * draw (random));
    // Only "Bass" takes a draw here; the noise level below likewise draws only for "FX" and
    // "Texture".
    writer.setValue ("subtractiveSubLevel", category == "Bass" ? 10.0f + 25.0f * draw (random) : 0.0f);
    const auto noisy = category == "FX" || category == "Texture";
    writer.setValue ("subtractiveNoiseLevel", noisy ? 8.0f * draw (random) : 0.0f);
    writer.setValue ("filterEnvelope", 5.0f + 25.0f * draw (random));
    writer.setValue ("subtractivePwm", 35.0f * draw (random));

    // Must follow the generic voice, whose oscillator, mix and subtractivePwm values a pad variant
    // may replace.
    if (category == "Pads")
        writePadExtras (writer, random);

    // Set once cutoff and vibrato have their final values, since a pad's third variant replaces
    // the cutoff and its minimum.
    writer.setWithExpressionRange ("filterCutoff", expressionRangeFraction);
    writer.setWithExpressionRange ("vibrato", expressionRangeFraction);
}

} // namespace zarvo
