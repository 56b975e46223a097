/*
 * Keeps a readable text copy of the factory arpeggio patterns and holds the program's table
 * against it, step by step. The same text then foretells the exact list of parameter writes that
 * loading a pattern makes. parseSteps turns a text into 32 steps whatever the pattern's length, so
 * both tests compare the whole grid, including the steps a short pattern leaves unused.
 */
#include "ui/panels/ArpTestSupport.h"

namespace zarvo
{
namespace
{
namespace arpPatternPresetsTest
{

// The factory patterns as a musician reads them: note/velocity/length/octave per step from
// step 0, "-" a rest.
struct PatternText
{
    const char* name;
    int length;
    const char* steps;
};

// The order has to be that of arpPatternPresets, since the tests pair the two by index. For
// example, "1/118/0.5/0" is note 1 at velocity 118, half a step long, with no octave shift.
const PatternText patternTexts[] {
    { "Stutter Climb", 8, "1/118/0.5/0 1/86/0.5/0 2/108/0.5/0 1/92/0.5/0 2/114/0.5/0 2/88/0.5/0 3/106/0.5/0 2/94/0.5/0" },
    { "Octave Pulse", 8, "1/118/0.35/0 1/92/0.35/1 2/108/0.35/0 2/88/0.35/1 3/112/0.35/0 3/90/0.35/1 4/106/0.35/0 4/86/0.35/1" },
    { "Syncopated", 16, "1/122/0.3/0 - 2/92/0.25/0 1/104/0.3/0 - 3/110/0.4/0 - 2/96/0.25/0 1/120/0.3/0 - 4/94/0.25/0 "
                        "2/106/0.3/0 - 3/112/0.4/0 2/98/0.25/0 -" },
    { "Low High", 8, "1/120/0.4/-1 4/88/0.35/1 2/108/0.4/-1 3/92/0.35/1 1/116/0.4/-1 3/90/0.35/1 2/106/0.4/-1 4/94/0.35/1" },
    { "Pedal Tone", 16, "1/122/0.5/0 2/88/0.5/0 1/108/0.5/0 3/94/0.5/0 1/118/0.5/0 4/90/0.5/0 1/106/0.5/0 2/96/0.5/0 "
                        "1/122/0.5/0 3/88/0.5/0 1/108/0.5/0 4/94/0.5/0 1/118/0.5/0 2/90/0.5/0 1/106/0.5/0 3/96/0.5/0" },
    { "Long Short", 8, "1/118/1.4/0 2/92/0.25/0 3/106/0.25/0 4/94/0.25/0 3/114/1.2/0 2/90/0.25/0 1/104/0.25/0 4/96/0.5/0" },
    { "Sparse Climb", 16, "1/120/0.5/0 - 2/96/0.5/0 - - 3/108/0.5/0 - 4/92/0.5/0 - 1/116/0.6/1 - 3/98/0.5/0 - - "
                          "2/110/0.5/0 4/100/0.8/1" },
    { "Long Wander", 32, "1/120/0.5/0 2/88/0.5/0 1/102/0.5/0 3/94/0.5/0 2/112/0.5/0 4/90/0.5/0 3/106/0.5/0 2/96/0.5/0 "
                         "1/118/0.5/0 - 3/104/0.5/0 4/92/0.5/0 2/110/0.5/0 1/88/0.5/0 4/108/0.5/0 3/98/0.5/0 "
                         "1/122/0.4/1 2/90/0.3/1 3/106/0.3/1 4/94/0.3/1 3/114/0.5/0 2/92/0.5/0 1/108/0.5/0 - "
                         "4/116/0.5/0 2/88/0.5/0 3/104/0.5/0 1/96/0.5/0 2/112/0.5/0 4/90/0.5/0 3/108/0.5/0 1/124/0.8/1" },
};

// Splits the text at spaces and each token at slashes. A "-" leaves the step at its default
// values, and the same default fills the list up to 32; the load test below shows these as note 0,
// velocity 100, length 0.5 and octave 0.
std::vector<ArpPatternPresetStep> parseSteps (const char* text)
{
    std::vector<ArpPatternPresetStep> steps;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
    {
        ArpPatternPresetStep step;
        if (token != "-")
        {
            const auto fields = juce::StringArray::fromTokens (token, "/", {});
            // Reading the length as a double and then narrowing it gives the float nearest to
            // these short decimals, so the table can be compared for exact equality.
            step = { fields[0].getIntValue(), fields[1].getIntValue(), (float) std::stod (fields[2].toStdString()),
                     fields[3].getIntValue() };
        }
        steps.push_back (step);
    }
    while (steps.size() < 32)
        steps.push_back ({});
    return steps;
}

// Listed steps per pattern: as many as its length.
std::size_t listedSteps (const char* text) { return (std::size_t) juce::StringArray::fromTokens (text, " ", {}).size(); }

TEST (ArpPatternPresets, TableHoldsTheEightPatterns)
{
    // Has to stop the test on a mismatch: the loop runs to the table's size and would otherwise
    // read past the end of patternTexts.
    ASSERT_EQ (arpPatternPresets.size(), std::size (patternTexts));
    for (std::size_t i = 0; i < arpPatternPresets.size(); ++i)
    {
        const auto& pattern = arpPatternPresets[i];
        const auto& text = patternTexts[i];
        SCOPED_TRACE (text.name);
        EXPECT_STREQ (pattern.name, text.name);
        EXPECT_EQ (pattern.length, text.length);
        // Counted on the text itself, because parseSteps pads to 32 and would hide a token too
        // few.
        EXPECT_EQ (listedSteps (text.steps), (std::size_t) pattern.length);

        const auto expected = parseSteps (text.steps);
        // Goes past the pattern's length on purpose: the unused steps of the table have to hold
        // the defaults, as a load writes them too.
        for (std::size_t s = 0; s < 32; ++s)
        {
            const auto& step = pattern.steps[s];
            EXPECT_EQ (step.note, expected[s].note) << "step " << s;
            EXPECT_EQ (step.velocity, expected[s].velocity) << "step " << s;
            EXPECT_EQ (step.length, expected[s].length) << "step " << s << ": the float nearest the decimal";
            EXPECT_EQ (step.octave, expected[s].octave) << "step " << s;
        }
    }
}

struct ApplyArpPattern : test::ArpFixture
{
};

// A pattern load writes 130 values in order, without gestures, and leaves the switch, the
// rate and the tempo alone; steps past a short pattern become rests.
TEST_F (ApplyArpPattern, WritesModeLengthAndEveryStep)
{
    // The order in which a load writes the four values of a step; each name is also the end of a
    // parameter id.
    const char* fields[] { "Note", "Velocity", "Length", "Octave" };
    // "arpOn", "arpRatePercent", "standaloneTempoBpm" and "seqOn" are watched only to catch a
    // write that should not happen: they have no entry in the expected list.
    std::vector<juce::RangedAudioParameter*> watched { &parameter ("arpMode"), &parameter ("arpPatternLength"),
                                                       &parameter ("arpOn"), &parameter ("arpRatePercent"),
                                                       &parameter ("standaloneTempoBpm"), &parameter ("seqOn") };
    for (int s = 0; s < 32; ++s)
        for (auto* field : fields)
            watched.push_back (&parameter (stepId (s, field)));

    setStep (20, "Note", 7.0f);
    setStep (20, "Velocity", 12.0f);
    setStep (20, "Length", 1.7f);
    setStep (20, "Octave", -2.0f);

    // The pattern of 32 steps comes first and one of 8 second, so the second load finds steps 8 to
    // 31 filled by the first and has to reset them.
    for (const auto index : { 7, 0 })
    {
        const auto& text = patternTexts[index];
        SCOPED_TRACE (text.name);

        juce::StringArray expected { "arpMode=8.00", "arpPatternLength=" + juce::String (text.length) + ".00" };
        const auto steps = parseSteps (text.steps);
        for (int s = 0; s < 32; ++s)
        {
            const auto& step = steps[(std::size_t) s];
            const float values[] { (float) step.note, (float) step.velocity, step.length, (float) step.octave };
            for (int f = 0; f < 4; ++f)
                expected.add (stepId (s, fields[f]) + "=" + juce::String (values[f], 2));
        }

        test::GestureLog log (watched);
        applyArpPattern (*processor, arpPatternPresets[(std::size_t) index]);
        // 2 + 32 x 4 = 130 for both loads, so unchanged values are sent too: "arpMode" is already
        // 8 when the second pattern is loaded.
        EXPECT_EQ (log.entries.size(), 130);
        EXPECT_EQ (log.entries.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    }

    // Step 20 lies beyond the eight steps of the pattern loaded last, so it has to read the
    // defaults and neither the values set by hand above nor those of "Long Wander".
    EXPECT_EQ (stepValue (20, "Note"), 0.0f);
    EXPECT_EQ (stepValue (20, "Velocity"), 100.0f);
    EXPECT_FLOAT_EQ (stepValue (20, "Length"), 0.5f);
    EXPECT_EQ (stepValue (20, "Octave"), 0.0f);
    EXPECT_EQ (plain ("arpOn"), 0.0f) << "a load does not switch the arpeggiator on";
}

} // namespace arpPatternPresetsTest
} // namespace
} // namespace zarvo
