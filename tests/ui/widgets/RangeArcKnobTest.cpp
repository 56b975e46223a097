/*
 * Checks a rotary knob from its geometry to its pixels. Sizes and angles are compared as numbers
 * first; the drawing test then uses the same geometry to find points on the ring and looks for the
 * accent colour there after each change of value, range or colour. The other tests cover the
 * mapping from a fraction of the value range to a place on the knob, the clamping and repainting
 * of the range, a text helper, and a slider that hands right-button presses to its owner.
 */
#include "ui/widgets/RangeArcKnob.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{
namespace rangeArcKnobTest
{

const juce::Colour accent (0xffff9a2f);

// Tells the accent from greys by red against blue, with slack for blended edges: the accent has
// red 255 and blue 47, while a grey has nearly equal parts and fails the last condition however
// bright it is.
bool isAccentLike (juce::Colour colour)
{
    return colour.getAlpha() > 200 && colour.getRed() > 140 && colour.getRed() > colour.getBlue() + 60;
}

TEST (RangeArcKnob, GeometryFromTheKnobArea)
{
    struct Row
    {
        int width, height;
        juce::Slider::TextEntryBoxPosition textBox;
        float thickness, radius, body, centreY;
    };
    // The values fit the shorter side left by the text box: thickness 0.06545 * side, radius 0.385
    // * side - thickness / 2, body radius - 1.25 * thickness. For 100 that is 6.545, 38.5 - 3.2725
    // = 35.2275 and 35.2275 - 8.18125 = 27.04625. A box of 16 above moves the centre to 16 + 50 =
    // 66. In the last row the body would be 2.6 - 3.125, below zero, so its floor of 1 applies.
    const Row rows[] {
        { 100, 100, juce::Slider::NoTextBox, 6.545f, 35.2275f, 27.04625f, 50.0f },
        { 100, 116, juce::Slider::TextBoxBelow, 6.545f, 35.2275f, 27.04625f, 50.0f },
        { 100, 116, juce::Slider::TextBoxAbove, 6.545f, 35.2275f, 27.04625f, 66.0f },
        { 40, 100, juce::Slider::NoTextBox, 2.618f, 14.091f, 10.8185f, 50.0f },
        { 10, 10, juce::Slider::NoTextBox, 2.5f, 2.6f, 1.0f, 5.0f },   // floors of thickness and body
    };

    for (const auto& row : rows)
    {
        RangeArcKnob knob;
        knob.setTextBoxStyle (row.textBox, false, 60, 16);
        knob.setSize (row.width, row.height);
        EXPECT_NEAR (knob.getRingThickness(), row.thickness, 1.0e-4f) << row.width << "x" << row.height;
        EXPECT_NEAR (knob.getRingRadius(), row.radius, 1.0e-4f);
        EXPECT_NEAR (knob.getBodyRadius(), row.body, 1.0e-4f);
        EXPECT_EQ (knob.getKnobCentre(), juce::Point<float> ((float) row.width / 2.0f, row.centreY));
    }

    const auto pi = juce::MathConstants<float>::pi;
    // Angles count clockwise from the top, so the sweep of 1.5 pi goes from lower left to lower
    // right and its middle, 2 pi, points straight up.
    EXPECT_FLOAT_EQ (RangeArcKnob::proportionToAngle (0.0f), 1.25f * pi);
    EXPECT_FLOAT_EQ (RangeArcKnob::proportionToAngle (1.0f), 2.75f * pi);
    EXPECT_FLOAT_EQ (RangeArcKnob::proportionToAngle (0.5f), 2.0f * pi);
}

TEST (RangeArcKnob, ArcAndPointer)
{
    RangeArcKnob knob;
    knob.setRange (0.0, 100.0, 1.0);
    knob.setColour (juce::Slider::thumbColourId, accent);
    knob.setSize (100, 100);
    const auto pointerAt = [&knob] (float proportion)
    {
        // A pixel on the middle of the ring's stroke, where both the arc and the pointer can be
        // seen; at 0.5 it lies at y = 50 - 35.2275, cut to 14.
        const auto angle = RangeArcKnob::proportionToAngle (proportion);
        return knob.getKnobCentre().getPointOnCircumference (knob.getRingRadius(), angle).toInt();
    };

    // At the minimum without a range: no value arc, the pointer at the ring's start.
    knob.setValue (0.0);
    auto image = test::paintComponentImage (knob);
    test::keepSnapshot (image, "knob-minimum");
    EXPECT_TRUE (knob.getLastArcExtent().isEmpty());
    EXPECT_TRUE (isAccentLike (image.getPixelAt (pointerAt (0.0f).x, pointerAt (0.0f).y)));
    EXPECT_FALSE (isAccentLike (image.getPixelAt (pointerAt (0.5f).x, pointerAt (0.5f).y))) << "only the track there";

    knob.setValue (50.0);
    image = test::paintComponentImage (knob);
    // Without a range the arc runs from the minimum to the value: 50 of 100 gives 0 to 0.5.
    EXPECT_EQ (knob.getLastArcExtent(), juce::Range<float> (0.0f, 0.5f));
    EXPECT_TRUE (isAccentLike (image.getPixelAt (pointerAt (0.5f).x, pointerAt (0.5f).y)));

    // A range with its minimum above its maximum still draws between the two; the pointer stays at the value.
    knob.setModulationRange (0.8f, 0.2f, true);
    image = test::paintComponentImage (knob);
    test::keepSnapshot (image, "knob-range");
    EXPECT_NEAR (knob.getLastArcExtent().getStart(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (knob.getLastArcExtent().getEnd(), 0.8f, 1.0e-6f);
    EXPECT_TRUE (isAccentLike (image.getPixelAt (pointerAt (0.5f).x, pointerAt (0.5f).y)));

    // A disabled look: grey thumb colour, no accent anywhere.
    knob.setColour (juce::Slider::thumbColourId, getGreyPalette()[1]);
    image = test::paintComponentImage (knob);
    // Proves that something was drawn, as a blank image would pass the search below.
    EXPECT_TRUE (test::paintedBounds (image).getWidth() > 80);
    // The assertion stops at the first accent pixel instead of reporting up to 10000 of them.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_FALSE (isAccentLike (image.getPixelAt (x, y))) << x << ", " << y;
}

TEST (RangeArcKnob, FractionToProportionHonoursTheSkew)
{
    RangeArcKnob knob;
    knob.setRange (20.0, 20000.0);
    // Without a skew a fraction of the range is also the place on the knob; input outside 0 to 1
    // is clamped.
    EXPECT_EQ (knob.fractionToProportion (-0.5f), 0.0f);
    EXPECT_EQ (knob.fractionToProportion (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (knob.fractionToProportion (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (knob.fractionToProportion (0.5f), 0.5f);

    knob.setSkewFactorFromMidPoint (1000.0);
    // The fraction counts linearly in value, so 0.5 is 10010; with 1000 at the middle of the knob,
    // that value sits at about 0.85.
    const auto half = knob.fractionToProportion (0.5f);
    EXPECT_FLOAT_EQ (half, (float) knob.valueToProportionOfLength (20.0 + 19980.0 * 0.5));
    EXPECT_GT (half, 0.8f);
    EXPECT_FLOAT_EQ (knob.fractionToProportion (2.0f), 1.0f);
}

TEST (RangeArcKnob, ModulationRangeIsClampedAndRepaintsOnlyOnChange)
{
    RangeArcKnob knob;
    knob.setSize (60, 60);
    // Attached after setSize(), so repaints caused by sizing are not counted.
    auto& repaints = test::RepaintCounter::attachTo (knob);

    knob.setModulationRange (-0.5f, 1.5f, true);
    EXPECT_EQ (knob.getMinimumFraction(), 0.0f);
    EXPECT_EQ (knob.getMaximumFraction(), 1.0f);
    EXPECT_TRUE (knob.isRangeShown());
    EXPECT_EQ (repaints.count, 1);

    knob.setModulationRange (0.0f, 1.0f, true);
    // Clamping has to come before the comparison: -0.1 becomes 0 and a maximum just above 1
    // becomes 1, so nothing has changed.
    knob.setModulationRange (-0.1f, 1.0f + 1.0e-7f, true);
    EXPECT_EQ (repaints.count, 1) << "the same range again";

    knob.setModulationRange (0.0f, 1.0f, false);
    EXPECT_EQ (repaints.count, 2);
    // New numbers repaint even while the range is hidden.
    knob.setModulationRange (0.25f, 1.0f, false);
    EXPECT_EQ (repaints.count, 3);
}

TEST (RangeArcKnob, StripTrailingPointZero)
{
    // A zero right after the point goes when no digit follows it: "12.0 dB" loses it, while "1.05"
    // and "2.00" have another digit behind that zero and stay.
    const std::pair<const char*, const char*> rows[] {
        { "12.0 dB", "12 dB" }, { "1.05", "1.05" }, { "2.00", "2.00" }, { "0.5", "0.5" },
        { "-3.0", "-3" },       { "100.0 %", "100 %" }, { "1/4", "1/4" }, { "", "" },
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ (stripTrailingPointZero (text), expected) << text;
}

TEST (RangeArcKnob, RightButtonPressGoesToTheOwner)
{
    RightClickToggleSlider knob;
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setSize (80, 80);
    knob.setVisible (true);

    int rightClicks = 0;
    knob.onRightClick = [&rightClicks] (const juce::MouseEvent& event)
    {
        // The count shows that the callback ran at all; without it, a callback that is not called
        // would skip the check below unnoticed.
        ++rightClicks;
        EXPECT_TRUE (event.mods.isRightButtonDown());
    };

    // The same upward move of 40 px serves both buttons, so an unchanged value after the right one
    // is due to the button and not to the gesture.
    const auto drag = [&knob] (juce::ModifierKeys mods)
    {
        const juce::Point<float> start (40.0f, 40.0f), end (40.0f, 0.0f);
        knob.mouseDown (test::makeMouseEvent (knob, start, { mods }));
        knob.mouseDrag (test::makeMouseEvent (knob, end, { mods, 1, start, true }));
        knob.mouseUp (test::makeMouseEvent (knob, end, { mods, 1, start, true }));
    };

    drag (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (knob.getValue(), 0.5);
    EXPECT_EQ (rightClicks, 1);

    drag (juce::ModifierKeys::leftButtonModifier);
    EXPECT_GT (knob.getValue(), 0.6);
    EXPECT_EQ (rightClicks, 1);
}

} // namespace rangeArcKnobTest
} // namespace
} // namespace zarvo
