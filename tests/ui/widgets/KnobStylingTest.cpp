/*
 * Applies the knob styling helpers to new widgets and reads the colours, text box and font
 * settings back through their getters, so nothing has to be painted. The first test takes a knob
 * and its caption through the enabled and the disabled look; the other two each check the result
 * of one helper call.
 */
#include "ui/widgets/KnobStyling.h"

#include "ui/widgets/RangeArcKnob.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

TEST (KnobStyling, KnobColoursFromAccentsOrGreys)
{
    AccentColours accents;
    accents.knobBase = juce::Colour (0xff112233);
    accents.knobDim = juce::Colour (0xff445566);
    accents.knobDark = juce::Colour (0xff778899);

    struct Row
    {
        bool enabled;
        juce::uint32 thumb, fill, outline;
    };
    // Enabled gives back the three accents set above; disabled expects fixed greys, so the accents
    // passed in must not show through.
    const Row rows[] { { true, 0xff112233, 0xff445566, 0xff778899 }, { false, 0xff6a6e76, 0xff45484d, 0xff2f3136 } };

    for (const auto& row : rows)
    {
        // A new knob and caption per row, so that a colour left from the enabled row cannot pass
        // for one set by the disabled row.
        RangeArcKnob knob;
        juce::Label caption;
        applyKnobColours (knob, caption, accents, row.enabled);
        EXPECT_EQ (knob.findColour (juce::Slider::thumbColourId).getARGB(), row.thumb) << row.enabled;
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), row.fill);
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId).getARGB(), row.outline);
        EXPECT_EQ (caption.findColour (juce::Label::textColourId).getARGB(), row.thumb);
    }
}

TEST (KnobStyling, TextBoxBelowInTheAccent)
{
    const AccentColours accents;
    juce::Slider slider;
    styleKnobTextBox (slider, accents);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTextBoxWidth(), 60);
    EXPECT_EQ (slider.getTextBoxHeight(), 16);
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), accents.accent);
    EXPECT_EQ (slider.findColour (juce::Slider::rotarySliderFillColourId), accents.accentDim);
    EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), accents.knobLight);
}

TEST (KnobStyling, ValueLabel)
{
    const auto label = createValueLabel ("Cutoff");
    EXPECT_EQ (label->getText(), "CUTOFF");
    EXPECT_TRUE (label->getName().isEmpty());
    EXPECT_TRUE (label->getFont().isBold());
    // Turning bold must not change the height, which stays that of a plain label.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), juce::Label().getFont().getHeight());
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.72f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
    // The label comes back without a parent; placing it is left to the caller.
    EXPECT_EQ (label->getParentComponent(), nullptr);
}

} // namespace
} // namespace zarvo
