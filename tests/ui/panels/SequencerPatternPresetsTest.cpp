/*
 * Checks the factory pattern table against a second listing written as readable text, then checks
 * what loading a pattern writes to the parameters. parseSteps turns each text into the same 32
 * step records the table holds, so the two can be compared field by field. Loading is tested in
 * two ways: through a menu choice with a log of every write, and by applying each pattern directly
 * and reading the parameters back. A deliberate change to a pattern therefore has to be made in
 * the table and in the text here.
 */
#include "ui/panels/SequencerTestSupport.h"

#include "parameters/SequencerParameters.h"

namespace zarvo
{
namespace
{

// The factory patterns as a musician reads them: offset/octave/velocity/length per step from
// step 0, "-" a disabled step; the rate by its division name.
struct PatternText
{
    const char* name;
    // Number of steps in use, counting disabled ones. It has to equal the number of tokens in the
    // step text.
    int length;
    const char* rate;
    // Tokens are separated by exactly one space. A double space would produce an empty token, and
    // std::stod throws on its missing length field.
    const char* steps;
};

// The order matters, because entries are matched to the table by index. Adjacent string literals
// are joined with nothing between them, so each line of steps except the last needs its trailing
// space. Without it, the "0.4" that ends the first line of "Octave Pulse" would run into the
// "7/1/92/0.4" after it, giving a length of 0.47 and one step too few.
const PatternText patternTexts[] {
    { "Init", 8, "1/16",
      "0/0/100/0.5 - - - - - - -" },
    { "Root Fifth", 4, "1/16",
      "0/0/112/0.6 7/0/96/0.4 0/0/112/0.6 7/0/96/0.4" },
    { "Minor Motion", 4, "1/16",
      "0/0/110/0.5 3/0/100/0.5 7/0/105/0.5 10/0/95/0.5" },
    { "Major Motion", 4, "1/16",
      "0/0/110/0.5 4/0/100/0.5 7/0/105/0.5 11/0/95/0.5" },
    { "Octave Pulse", 16, "1/16",
      "0/0/110/0.4 0/1/90/0.4 0/0/110/0.4 0/1/90/0.4 7/0/112/0.4 7/1/92/0.4 7/0/112/0.4 "
      "7/1/92/0.4 0/0/110/0.4 0/1/90/0.4 0/0/110/0.4 0/1/90/0.4 10/0/108/0.4 10/1/88/0.4 "
      "0/0/120/0.6 -" },
    { "Ascending", 16, "1/16",
      "0/0/100/0.4 2/0/102/0.4 4/0/104/0.4 7/0/106/0.4 9/0/108/0.4 11/0/110/0.4 0/1/112/0.4 "
      "2/1/114/0.4 4/1/116/0.4 7/1/118/0.4 9/1/120/0.4 11/1/122/0.4 0/2/124/0.5 - - 0/2/127/0.8" },
    { "Descending", 16, "1/16",
      "0/2/124/0.4 11/1/120/0.4 9/1/116/0.4 7/1/112/0.4 4/1/108/0.4 2/1/104/0.4 0/1/100/0.4 "
      "11/0/98/0.4 9/0/96/0.4 7/0/98/0.4 4/0/100/0.4 2/0/104/0.4 0/0/110/0.6 - - 0/-1/118/0.8" },
    { "Wide Octaves", 16, "1/16",
      "0/-1/110/0.5 0/1/90/0.4 7/-1/108/0.5 7/1/92/0.4 0/-1/112/0.5 0/2/86/0.4 4/-1/106/0.5 "
      "4/1/94/0.4 0/-1/110/0.5 0/1/90/0.4 7/-1/108/0.5 7/1/92/0.4 0/-2/116/0.6 - 0/2/120/0.6 -" },
    { "Chromatic", 16, "1/16",
      "0/0/100/0.35 1/0/100/0.35 2/0/102/0.35 3/0/104/0.35 4/0/106/0.35 5/0/108/0.35 6/0/110/0.35 "
      "7/0/112/0.35 8/0/114/0.35 9/0/116/0.35 10/0/118/0.35 11/0/120/0.35 0/1/124/0.5 - - "
      "0/1/127/0.8" },
    { "Broken Chord", 16, "1/16",
      "0/0/108/0.4 4/0/96/0.4 7/0/100/0.4 11/0/98/0.4 7/0/100/0.4 4/0/96/0.4 0/1/110/0.5 - "
      "2/0/106/0.4 5/0/94/0.4 9/0/102/0.4 0/1/100/0.4 9/0/102/0.4 5/0/94/0.4 2/1/112/0.5 -" },
    { "Bassline", 32, "1/4",
      "0/-1/118/0.5 - 0/-1/90/0.3 7/-1/100/0.3 0/-1/118/0.5 - 10/-1/95/0.3 7/-1/100/0.4 "
      "0/-1/118/0.5 - 0/-1/90/0.3 7/-1/100/0.3 0/-1/118/0.5 - 10/-1/95/0.3 7/-1/100/0.4 "
      "0/-1/118/0.5 - 3/-1/90/0.3 7/-1/100/0.3 0/-1/118/0.6 - 10/-1/98/0.3 8/-1/100/0.4 "
      "0/-1/120/0.5 - 0/-1/90/0.3 7/-1/100/0.3 0/0/110/0.4 - 10/-1/95/0.3 0/-2/127/0.8" },
    { "Syncopated", 32, "1/8T",
      "0/0/115/0.3 - 7/0/90/0.3 3/0/100/0.2 - 10/0/105/0.3 - 0/1/112/0.2 0/0/115/0.3 - 7/0/90/0.3 "
      "3/0/100/0.2 - 10/0/105/0.3 - 0/1/112/0.2 2/0/110/0.3 - 9/0/92/0.3 5/0/100/0.2 - "
      "0/1/108/0.3 - 2/1/114/0.2 0/0/118/0.3 - 7/0/95/0.3 3/0/102/0.2 - 10/0/108/0.3 - "
      "0/2/120/0.4" },
    { "Pulse Lead", 32, "1/8.",
      "0/0/120/0.25 0/0/90/0.2 0/0/90/0.2 3/0/100/0.2 0/0/120/0.25 0/0/90/0.2 0/0/90/0.2 "
      "7/0/105/0.3 0/0/120/0.25 0/0/90/0.2 0/0/90/0.2 3/0/100/0.2 0/0/120/0.25 0/0/90/0.2 "
      "0/0/90/0.2 7/0/105/0.3 2/0/120/0.25 2/0/90/0.2 2/0/90/0.2 5/0/100/0.2 2/0/120/0.25 "
      "2/0/90/0.2 2/0/90/0.2 9/0/105/0.3 0/0/124/0.25 0/0/95/0.2 0/0/95/0.2 3/0/105/0.2 "
      "0/0/124/0.25 0/0/95/0.2 7/0/110/0.2 0/1/127/0.5" },
    { "Dark Sequence", 32, "1/16.",
      "0/-1/100/0.6 1/-1/85/0.3 - 6/-1/95/0.4 0/0/105/0.5 - 1/0/90/0.3 6/0/92/0.4 0/-1/100/0.6 "
      "1/-1/85/0.3 - 6/-1/95/0.4 0/0/105/0.5 - 1/0/90/0.3 6/0/92/0.4 0/-1/102/0.6 3/-1/88/0.3 - "
      "8/-1/98/0.4 0/0/108/0.5 - 3/0/92/0.3 8/0/95/0.4 0/-1/110/0.6 1/-1/95/0.3 6/-1/100/0.4 - "
      "0/0/115/0.5 1/0/98/0.3 6/0/100/0.4 0/1/120/0.7" },
    { "Random Motion", 32, "1/8T",
      "0/0/112/0.3 10/0/88/0.2 3/1/104/0.4 - 7/-1/96/0.3 2/0/118/0.25 - 9/0/92/0.5 5/0/108/0.3 - "
      "11/0/90/0.2 4/1/100/0.4 8/-1/94/0.3 - 1/0/120/0.25 6/0/88/0.3 0/1/110/0.3 9/0/86/0.2 - "
      "2/-1/104/0.4 7/0/98/0.3 - 10/1/116/0.25 3/0/90/0.4 0/0/114/0.3 - 7/0/100/0.3 4/-1/92/0.2 - "
      "11/0/120/0.3 0/1/124/0.4 -" },
};

// Gives back 32 steps however many the text lists: "Root Fifth" yields its four notes and then 28
// default steps.
std::vector<SequencerPatternPresetStep> parseSteps (const char* text)
{
    std::vector<SequencerPatternPresetStep> steps;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
    {
        // A "-" keeps the default-constructed step, so a disabled step inside a pattern equals the
        // padding after its end.
        SequencerPatternPresetStep step;
        if (token != "-")
        {
            const auto fields = juce::StringArray::fromTokens (token, "/", {});
            // For example, "7/0/96/0.4" becomes offset 7, octave 0, velocity 96, length 0.4 and
            // enabled. The length is read as a double and then narrowed to float, so it can be
            // compared exactly with the float in the table.
            step = { fields[0].getIntValue(), fields[1].getIntValue(), fields[2].getIntValue(),
                     (float) std::stod (fields[3].toStdString()), true };
        }
        steps.push_back (step);
    }
    while (steps.size() < 32)
        steps.push_back ({});
    return steps;
}

TEST (SequencerPatternPresets, TableHoldsTheFifteenPatterns)
{
    // The loop indexes both arrays with the same counter, so the test has to stop here if their
    // sizes differ.
    ASSERT_EQ (sequencerPatternPresets.size(), std::size (patternTexts));
    for (std::size_t i = 0; i < sequencerPatternPresets.size(); ++i)
    {
        const auto& pattern = sequencerPatternPresets[i];
        const auto& text = patternTexts[i];
        SCOPED_TRACE (text.name);
        // Compares the characters; a plain equality check on two C strings would compare their
        // addresses.
        EXPECT_STREQ (pattern.name, text.name);
        EXPECT_EQ (pattern.length, text.length);
        EXPECT_EQ (juce::StringArray::fromTokens (text.steps, " ", {}).size(), pattern.length) << "one listed step per step in use";
        // The table stores the rate as an index, so it is turned into a name before the
        // comparison. Index 2, for example, is "1/16".
        EXPECT_EQ (getSequencerRateNames()[pattern.rateDivisionIndex], juce::String (text.rate));

        const auto expected = parseSteps (text.steps);
        // Runs over all 32 steps and not just the pattern's length, so a stray value after the
        // last used step is found as well.
        for (std::size_t s = 0; s < 32; ++s)
        {
            const auto& step = pattern.steps[s];
            EXPECT_EQ (step.offset, expected[s].offset) << "step " << s;
            EXPECT_EQ (step.octave, expected[s].octave) << "step " << s;
            EXPECT_EQ (step.velocity, expected[s].velocity) << "step " << s;
            EXPECT_EQ (step.length, expected[s].length) << "step " << s << ": the float nearest the decimal";
            EXPECT_EQ (step.enabled, expected[s].enabled) << "step " << s;
        }
    }
}

struct ApplySequencerPattern : test::SequencerFixture
{
};

// "Root Fifth" writes 162 values in order, without gestures, and leaves the switch and the
// tempo alone; a step past the pattern that held a note is reset and disabled.
TEST_F (ApplySequencerPattern, RootFifthWritesEveryValue)
{
    auto watched = allStepParameters();
    // Only the first two of these are expected in the log. The other four are watched so that an
    // unwanted write to them would appear as an extra entry.
    for (auto* id : { "seqLength", "seqRateDivisionIndex", "seqOn", "standaloneTempoBpm", "arpOn", "arpMode" })
        watched.push_back (&parameter (id));

    // Step 20 lies beyond the four steps of the pattern and is given values that differ from the
    // defaults, so the checks at the end can tell a reset step from an untouched one.
    setNote (20, 9, -2, 12, 1.7f);
    setPlain ("seqRateDivisionIndex", 11.0f);

    juce::StringArray expected { "seqLength=4.00", "seqRateDivisionIndex=2.00" };
    const char* steps[4] { "0.00 0.00 112.00 0.60 1.00", "7.00 0.00 96.00 0.40 1.00", "0.00 0.00 112.00 0.60 1.00",
                           "7.00 0.00 96.00 0.40 1.00" };
    for (int s = 0; s < 32; ++s)
    {
        // The first four steps hold notes; the other 28 must be written with the default values
        // and disabled. Each step contributes its five fields in the order of stepFields.
        const auto values = juce::StringArray::fromTokens (s < 4 ? steps[s] : "0.00 0.00 100.00 0.50 0.00", " ", {});
        for (int f = 0; f < 5; ++f)
            expected.add (stepId (s, test::SequencerFixture::stepFields[f]) + "=" + values[f]);
    }

    // Created after the setup above, so that the log holds only the writes made by the load.
    test::GestureLog log (watched);
    // Menu numbers start at 1, so 2 selects the table entry with index 1.
    choose (2);
    // Two pattern-wide values plus 32 steps of five fields: 2 + 160 = 162.
    EXPECT_EQ (log.entries.size(), 162);
    EXPECT_EQ (log.entries.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_EQ (caption(), "Root Fifth");

    EXPECT_EQ (plain ("seqLength"), 4.0f);
    EXPECT_EQ (plain ("seqRateDivisionIndex"), 2.0f);
    EXPECT_FLOAT_EQ (stepValue (1, "Length"), 0.4f);
    EXPECT_EQ (stepValue (20, "Enabled"), 0.0f);
    EXPECT_EQ (stepValue (20, "Offset"), 0.0f);
    EXPECT_EQ (stepValue (20, "Octave"), 0.0f);
    EXPECT_EQ (stepValue (20, "Velocity"), 100.0f);
    EXPECT_FLOAT_EQ (stepValue (20, "Length"), 0.5f);
    EXPECT_EQ (plain ("seqOn"), 0.0f) << "a load does not switch the sequencer on";
}

// Every pattern lands in the parameters as listed (after the parameters' own snapping).
TEST_F (ApplySequencerPattern, EveryPatternLandsInTheParameters)
{
    // The patterns are loaded one after another into the same processor, so a field that was
    // skipped would keep the value of the pattern before. Step 1 has offset 4 in "Broken Chord",
    // for example, and must be back at 0 after "Bassline", where that step is disabled.
    for (const auto& pattern : sequencerPatternPresets)
    {
        SCOPED_TRACE (pattern.name);
        applySequencerPattern (*processor, pattern);
        EXPECT_EQ (plain ("seqLength"), (float) pattern.length);
        EXPECT_EQ (plain ("seqRateDivisionIndex"), (float) pattern.rateDivisionIndex);
        for (int s = 0; s < 32; ++s)
        {
            const auto& step = pattern.steps[(size_t) s];
            EXPECT_EQ (stepValue (s, "Offset"), (float) step.offset) << s;
            EXPECT_EQ (stepValue (s, "Octave"), (float) step.octave) << s;
            EXPECT_EQ (stepValue (s, "Velocity"), (float) step.velocity) << s;
            // The other fields are whole numbers or switches and are compared exactly. The length
            // is a fraction, so it is allowed a tiny rounding difference after passing through its
            // parameter.
            EXPECT_NEAR (stepValue (s, "Length"), step.length, 1.0e-6f) << s;
            EXPECT_EQ (stepValue (s, "Enabled"), step.enabled ? 1.0f : 0.0f) << s;
        }
    }
}

} // namespace
} // namespace zarvo
