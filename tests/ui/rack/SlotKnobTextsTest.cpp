/*
 * Checks the conversions between a knob's value and its text, for knobs that pick from a list of
 * names and for pitch-shift intervals. A choice knob keeps its 0 to 100 range, and the names are
 * spread evenly over it, the first at 0 and the last at 100. The fixture binds a list to a fresh
 * cell, then drives the knob by value, by typed text or by a click on its badge. The interval
 * functions are called directly, with no cell.
 */
#include "ui/rack/SlotKnobTexts.h"

#include "ui/cells/CellTestSupport.h"

namespace zarvo
{
namespace
{
TEST (TypedNumber, NonNumbersKeepTheFallback)
{
    // The fallback of 7 is returned only when the result is not finite, and "1e999" counts because
    // it overflows to infinity. Text without a number, empty text included, reads as 0.
    const struct
    {
        const char* text;
        double expected;
    } rows[] { { "12.5", 12.5 }, { " -3 ", -3.0 }, { "40 %", 40.0 }, { "word", 0.0 },   { "", 0.0 },
               { "nan", 7.0 },   { "NaN", 7.0 },   { "inf", 7.0 },   { "-inf", 7.0 },   { "1e999", 7.0 } };
    for (const auto& row : rows)
        EXPECT_EQ (readTypedNumber (row.text, 7.0), row.expected) << row.text;
}

//==============================================================================
struct ChoiceKnobs : test::CellFixture
{
    static inline const juce::String id = "effectSlot1C";

    // A fresh cell each time. Never move-assign over a bound cell: its knob would go before
    // the attachment that still listens to it.
    void makeFreshCell()
    {
        cell.releaseAttachments();
        cell = makeCell (id, id + "Mode");
    }

    // Starts from a fresh cell so that nothing an earlier list hooked into the knob or badge is
    // left.
    void bind (const std::vector<juce::String>& names)
    {
        makeFreshCell();
        bindChoiceKnob (cell, names);
    }

    // The synchronous notification runs the knob's listeners before this returns, so a check may
    // follow at once.
    void setKnob (double value) { cell.knob->setValue (value, juce::sendNotificationSync); }
    double typed (const juce::String& text) const { return cell.knob->getValueFromText (text); }
    void stepOnBadge() { clickBadge (cell, knobFaceCentre (cell)); }

    KnobCell cell;
};

const std::vector<juce::String> fourNames { "Classic", "Tri", "Ensemble", "Drift" };
const std::vector<juce::String> sevenNames { "Classic ADT", "Dual Drift", "Tape ADT", "Detune",
                                             "Triple",      "Ensemble",   "Random Drift" };

struct TextRow
{
    // Points at one of the lists above, which live as long as the program.
    const std::vector<juce::String>* names;
    double value;
    const char* text;
};

// Nearest choice, halves to even (25 of seven choices is 1.5: the third name).
const TextRow textRows[] {
    { &fourNames, 0.0, "Classic" },       { &fourNames, 33.3, "Tri" },       { &fourNames, 66.7, "Ensemble" },
    { &fourNames, 100.0, "Drift" },       { &fourNames, 16.0, "Classic" },   { &fourNames, 17.0, "Tri" },
    { &sevenNames, 25.0, "Tape ADT" },    { &sevenNames, 75.0, "Triple" },   { &sevenNames, 100.0, "Random Drift" },
    { &sevenNames, 8.0, "Classic ADT" },
};

// The choice is value / 100 * (count - 1), rounded. With four names 16 gives 0.48, the first, and
// 17 gives 0.51, the second. With seven names 75 gives 4.5, which goes to the even 4, "Triple".
TEST_F (ChoiceKnobs, ValueShowsTheNearestName)
{
    for (const auto& row : textRows)
    {
        bind (*row.names);
        EXPECT_EQ (cell.knob->getTextFromValue (row.value), row.text) << row.value;
    }

    bind (fourNames);
    setKnob (66.7);
    EXPECT_EQ (cell.knob->getTextFromValue (cell.knob->getValue()), "Ensemble");
}

struct TypedRow
{
    const char* text;
    double expected; // negative: the knob's current value
};

const TypedRow typedRows[] {
    { "Ensemble", 200.0 / 3.0 }, { "tri", 100.0 / 3.0 }, { "  DRIFT ", 100.0 }, { "classic", 0.0 },
    { "42", 42.0 },              { "word", 0.0 },        { "", 0.0 },          { "nan", -1.0 },
    { "inf", -1.0 },             { "-inf", -1.0 },
};

// A name stands for 100 * index / (count - 1), so "Ensemble", index 2 of four, gives 200 / 3. Case
// and outer spaces do not matter. Unknown words and empty text give 0, while text that is not
// finite leaves the knob where it is.
TEST_F (ChoiceKnobs, TypedNamesAndNumbers)
{
    bind (fourNames);
    setKnob (33.3);
    // Read back from the knob instead of assuming 33.3, in case the knob rounds what it is given.
    const auto current = cell.knob->getValue();
    for (const auto& row : typedRows)
        EXPECT_NEAR (typed (row.text), row.expected < 0.0 ? current : row.expected, 1.0e-4) << row.text;

    bind (sevenNames);
    EXPECT_NEAR (typed ("random drift"), 100.0, 1.0e-4);
    EXPECT_NEAR (typed ("TAPE adt"), 100.0 / 3.0, 1.0e-4);
}

TEST_F (ChoiceKnobs, BadgeStepsThroughTheChoicesAndWraps)
{
    bind (fourNames);
    setKnob (0.0);
    const auto modulationOn = cell.badge->modulationOn;
    // One full round and one step more: the fourth click wraps from 100 to 0.
    for (const auto expected : { 100.0 / 3.0, 200.0 / 3.0, 100.0, 0.0, 100.0 / 3.0 })
    {
        stepOnBadge();
        EXPECT_NEAR (cell.knob->getValue(), expected, 0.01);
        EXPECT_NEAR (plain (id), expected, 0.01); // at once, through the attachment
    }
    // A step replaces the face click's modulation toggle.
    EXPECT_EQ (cell.badge->modulationOn, modulationOn);

    bind (sevenNames);
    // 95 of 100 over six gaps is 5.7, which rounds to index 6. The step counts from that choice,
    // not from the raw value, and so wraps to 0.
    setKnob (95.0); // nearest choice: the last
    stepOnBadge();
    EXPECT_NEAR (cell.knob->getValue(), 0.0, 0.01);
}

// With a single name, count - 1 is 0 and there is no gap to divide by. Every value shows the name,
// and typing it gives 0.
TEST_F (ChoiceKnobs, OneNameShowsItEverywhereAndDoesNotStep)
{
    bind ({ "Scanner" });
    for (const auto value : { 0.0, 37.0, 100.0 })
        EXPECT_EQ (cell.knob->getTextFromValue (value), "Scanner");
    EXPECT_EQ (typed ("scanner"), 0.0);

    setKnob (37.0);
    const auto modulationOn = cell.badge->modulationOn;
    // The click is still taken by the choice knob: the value stays and modulation is not toggled
    // either.
    stepOnBadge();
    EXPECT_EQ (cell.knob->getValue(), 37.0);
    EXPECT_EQ (cell.badge->modulationOn, modulationOn);
}

TEST_F (ChoiceKnobs, NoNamesOrNoKnobChangeNothing)
{
    makeFreshCell();
    // Taken before the bind, to show that an empty list leaves the knob's own text conversion in
    // place.
    const auto text = cell.knob->getTextFromValue (50.0);
    bindChoiceKnob (cell, {});
    EXPECT_EQ (cell.knob->getTextFromValue (50.0), text);
    EXPECT_EQ (cell.badge->onKnobClicked, nullptr);

    KnobCell empty;
    bindChoiceKnob (empty, fourNames); // no knob, no badge: nothing to do
    EXPECT_EQ (empty.knob, nullptr);
}

//==============================================================================
TEST (PitchShiftTexts, UpAndDownIntervals)
{
    // 0 to 100 maps to 0 to 12, so 25 shows 3.0, and values outside are held at the ends. 0.1
    // gives 0.012, which must show as "0.0" downwards too, without a minus sign.
    const struct
    {
        double value;
        const char* up;
        const char* down;
    } shown[] { { 50.0, "6.0", "-6.0" }, { 0.0, "0.0", "0.0" }, { 100.0, "12.0", "-12.0" }, { 150.0, "12.0", "-12.0" },
                { -5.0, "0.0", "0.0" },  { 0.1, "0.0", "0.0" }, { 25.0, "3.0", "-3.0" } };
    for (const auto& row : shown)
    {
        EXPECT_EQ (scaledPercentTextFromValue (row.value), row.up) << row.value;
        EXPECT_EQ (negatedScaledPercentTextFromValue (row.value), row.down) << row.value;
    }

    // The way back is number / 12 * 100, so 3 gives 25 and 15 is held at 100. Each direction takes
    // only its own sign: "-6" is 50 downwards but 0 upwards. Text after the number is ignored.
    const struct
    {
        const char* text;
        double up, down;
    } typed[] { { "6", 50.0, 0.0 },        { "-6", 0.0, 50.0 },   { "6.0 st", 50.0, 0.0 }, { "-12", 0.0, 100.0 },
                { "15", 100.0, 0.0 },      { "-15", 0.0, 100.0 }, { "abc", 0.0, 0.0 },     { "", 0.0, 0.0 },
                { "3", 25.0, 0.0 },        { "-3 semitones", 0.0, 25.0 } };
    for (const auto& row : typed)
    {
        EXPECT_NEAR (scaledPercentValueFromText (row.text), row.up, 1.0e-9) << row.text;
        EXPECT_NEAR (negatedScaledPercentValueFromText (row.text), row.down, 1.0e-9) << row.text;
    }
}

} // namespace
} // namespace zarvo
