/*
 * Pins down the mapping between slider values and division names, which lie 10 apart from 0 to
 * 100, in both directions and as installed on a real slider.
 */
#include "ui/widgets/DivisionSlider.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

TEST (DivisionSlider, ValuesShowDivisionNames)
{
    // Values snap to the nearest ten, 14 to 10 and 16 to 20, and are held within 0 to 100.
    const std::pair<double, const char*> rows[] {
        { 0.0, "1/16T" }, { 10.0, "1/16" }, { 80.0, "1/4." }, { 100.0, "1 bar" },
        { -25.0, "1/16T" }, { 140.0, "1 bar" }, { 14.0, "1/16" }, { 16.0, "1/16." },
    };
    for (const auto& [value, name] : rows)
        EXPECT_EQ (divisionSliderTextFromValue (value), name) << value;
}

TEST (DivisionSlider, TypedTextMatchesExactly)
{
    // Text without an exact match gives 0, the same value as 1/16T.
    const std::pair<const char*, double> rows[] {
        { "1/16T", 0.0 }, { "1/8T", 30.0 }, { "1/4.", 80.0 }, { "1 bar", 100.0 },
        { "1/8t", 0.0 },  { "Free", 0.0 },  { "2 bars", 0.0 }, { " 1/8T", 0.0 },
    };
    for (const auto& [text, value] : rows)
        EXPECT_NEAR (divisionSliderValueFromText (text), value, 1.0e-5) << text;
}

TEST (DivisionSlider, StoredNamesTrimmedAndCaseless)
{
    // The fallback -7 lies outside the slider's range, so a miss can't be mistaken for the 0 of
    // 1/16T.
    const std::pair<const char*, float> rows[] {
        { " 1/8t ", 30.0f }, { "1 BAR", 100.0f }, { "1/16t", 0.0f }, { "Free", -7.0f }, { "free", -7.0f }, { "", -7.0f },
        { "1/3", -7.0f },
    };
    for (const auto& [name, value] : rows)
        EXPECT_NEAR (divisionNameToValue (name, -7.0f), value, 1.0e-5f) << name;
}

TEST (DivisionSlider, ConfiguredSliderStepsOneDivision)
{
    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    // Set before the interval of 10 exists, so the check for 40 shows that configuring snaps the
    // value already there.
    slider.setValue (43.0);
    configureDivisionSlider (slider);

    EXPECT_EQ (slider.getInterval(), 10.0);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 100.0);
    EXPECT_EQ (slider.getValue(), 40.0);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "1/8");
    EXPECT_NEAR (slider.getValueFromText ("1/2"), 90.0, 1.0e-5);
}

} // namespace
} // namespace zarvo
