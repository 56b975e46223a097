/*
 * Draws a rotary slider as a ring with a coloured arc, a round body and a pointer, and adds a
 * variant that gives right presses to a callback. The geometry, track and body gradient are worked
 * out in resized(), and paint() combines them with the current value. Track, dots, arc and pointer
 * share one mapping from proportion to angle, which keeps them aligned. The arc covers either the
 * value or a modulation range.
 */
#include "ui/widgets/RangeArcKnob.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Palettes.h"

namespace zarvo
{

namespace
{
// Angles run clockwise from the top. The ring starts at 225 degrees, lower left, and sweeps 270,
// which leaves a quarter open at the bottom and puts proportion 0.5 straight up.
constexpr float ringStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float ringSweep = 1.5f * juce::MathConstants<float>::pi;

juce::Point<float> pointOnRing (juce::Point<float> centre, float angle, float radius)
{
    // The cosine is subtracted because y grows downwards: angle 0 lies above the centre and a
    // quarter turn to its right, as in addCentredArc.
    return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
}
} // namespace

RangeArcKnob::RangeArcKnob() : juce::Slider (RotaryHorizontalVerticalDrag, NoTextBox)
{
    // JUCE then does not clip the drawing to this component, so whatever paint() adds has to stay
    // within the bounds by itself.
    setPaintingIsUnclipped (true);
}

float RangeArcKnob::proportionToAngle (float proportion) noexcept
{
    return ringStart + proportion * ringSweep;
}

void RangeArcKnob::setModulationRange (float minimum, float maximum, bool show)
{
    // Limited before the comparison, so passing 1.3 twice matches the stored 1 the second time and
    // causes no repaint. The minimum may exceed the maximum, since paint() sorts the two ends.
    minimum = juce::jlimit (0.0f, 1.0f, minimum);
    maximum = juce::jlimit (0.0f, 1.0f, maximum);
    if (juce::approximatelyEqual (minimum, minimumFraction) && juce::approximatelyEqual (maximum, maximumFraction)
        && show == rangeShown)
        return;

    minimumFraction = minimum;
    maximumFraction = maximum;
    rangeShown = show;
    repaint();
}

// A fraction is a linear position between the slider's minimum and maximum, while a proportion is
// the distance along the ring. They differ when the slider is skewed, so the fraction goes through
// a value: on a slider from 0 to 200, 0.25 becomes 50, and the slider says where 50 lies.
float RangeArcKnob::fractionToProportion (float fraction)
{
    if (fraction <= 0.0f)
        return 0.0f;

    // Past the end the proportion is 1; the slider's mapping is only asked about values in range.
    const auto value = getMinimum() + (getMaximum() - getMinimum()) * (double) juce::jmin (fraction, 1.0f);
    return juce::jlimit (0.0f, 1.0f, (float) valueToProportionOfLength (value));
}

void RangeArcKnob::resized()
{
    juce::Slider::resized();

    const auto width = (float) getWidth(), height = (float) getHeight();
    // Limited to the full height, so the area left for the knob cannot turn negative.
    const auto textBoxHeight = juce::jmin (height, (float) getTextBoxHeight());
    auto top = 0.0f, areaHeight = height;
    switch (getTextBoxPosition())
    {
        case TextBoxBelow: areaHeight = height - textBoxHeight; break;
        case TextBoxAbove: top = textBoxHeight; areaHeight = height - textBoxHeight; break;
        default: break;
    }

    centre = { width / 2.0f, top + areaHeight / 2.0f };
    // With 60 by 60 left for the knob the diameter is 46.2, the ring 3.9 thick, its radius 21.1
    // and the body's 16.2. The lower limits keep a tiny knob drawable.
    const auto diameter = 0.77f * juce::jmin (areaHeight, width);
    ringThickness = juce::jmax (0.085f * diameter, 2.5f);
    // This is the radius of the stroke's middle line, hence the half thickness taken off.
    ringRadius = juce::jmax (diameter / 2.0f - ringThickness / 2.0f, 1.0f);
    bodyRadius = juce::jmax (ringRadius - 1.25f * ringThickness, 1.0f);

    trackPath.clear();
    trackPath.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, proportionToAngle (0.0f),
                             proportionToAngle (1.0f), true);

    bodyArea = { centre.x - bodyRadius, centre.y - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius };
    bodyGradient = juce::ColourGradient (juce::Colour (0xff454a52), bodyArea.getTopLeft(), juce::Colour (0xff171a1f),
                                         bodyArea.getBottomRight(), false);
    repaint();
}

void RangeArcKnob::paint (juce::Graphics& graphics)
{
    PixelAwareGraphics g (graphics, *this);
    const auto& palette = getSynthPalette();
    const auto t = ringThickness, r = ringRadius;

    const auto proportion = juce::jlimit (0.0f, 1.0f, (float) valueToProportionOfLength (getValue()));
    const auto valueAngle = proportionToAngle (proportion);
    const auto stroke = roundedStroke (t);
    const auto accent = findColour (juce::Slider::thumbColourId);
    const auto shades = makeShadeSet (accent);

    const auto dotDiameter = 2.0f * juce::jmax (0.18f * t, 0.9f);
    // Thirteen dots lie just outside the ring, 22.5 degrees apart, with the first and last at the
    // ends of the track.
    const auto dotRadius = 0.95f * t + r;
    g.setColour (palette.secondaryText.withAlpha ((juce::uint8) 0x47));
    for (int i = 0; i <= 12; ++i)
        g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter)
                           .withCentre (pointOnRing (centre, proportionToAngle ((float) i / 12.0f), dotRadius)));

    g.setColour (palette.knobTrack);
    g.strokePath (trackPath, stroke);

    // While a range is shown the arc runs between its ends, whichever way round they are.
    const auto low = rangeShown ? fractionToProportion (minimumFraction) : 0.0f;
    const auto high = rangeShown ? fractionToProportion (maximumFraction) : proportion;
    const auto arcStart = juce::jmin (low, high), arcEnd = juce::jmax (low, high);
    lastArcExtent = {};
    // An arc of about half a degree or less is left out, and lastArcExtent then stays empty.
    if (arcEnd - arcStart > 0.002f)
    {
        lastArcExtent = { arcStart, arcEnd };
        // addCentredArc appends, so the arc of the previous paint has to go first.
        rangePath.clear();
        rangePath.addCentredArc (centre.x, centre.y, r, r, 0.0f, proportionToAngle (arcStart), proportionToAngle (arcEnd),
                                 true);
        // The same path is stroked twice: a wide translucent pass that shows as a rim, then the
        // gradient at the ring's thickness on top.
        g.setColour (shades.darker.withAlpha ((juce::uint8) 0xb8));
        g.strokePath (rangePath, roundedStroke (2.2f * t));
        g.setGradientFill (juce::ColourGradient (shades.darker, centre.x - r, centre.y + r, shades.light, centre.x + r,
                                                 centre.y - r, false));
        g.strokePath (rangePath, stroke);
    }

    g.setColour (palette.shadow);
    // The shadow reaches 2 pixels past the body on each side and is shifted down, so more of it
    // shows below.
    g.fillEllipse ({ bodyArea.getX() - 2.0f, bodyArea.getY() - 2.0f + juce::jmax (0.09f * bodyRadius, 1.0f),
                     juce::jmax (bodyArea.getWidth() + 4.0f, 0.0f), juce::jmax (bodyArea.getHeight() + 4.0f, 0.0f) });
    g.setGradientFill (bodyGradient);
    g.fillEllipse (bodyArea);
    g.setColour (palette.outline.withAlpha ((juce::uint8) 0x85));
    g.drawEllipse ({ bodyArea.getX() + 0.5f, bodyArea.getY() + 0.5f, juce::jmax (bodyArea.getWidth() - 1.0f, 0.0f),
                     juce::jmax (bodyArea.getHeight() - 1.0f, 0.0f) },
                   1.35f);

    // The pointer sits on the ring at the value, even while a range is shown.
    const auto w = 2.0f * juce::jmax (0.78f * t, 3.0f);
    const auto tip = pointOnRing (centre, valueAngle, r);
    const auto px = tip.x - w / 2.0f, py = tip.y - w / 2.0f;
    g.setColour (palette.shadow.withAlpha ((juce::uint8) 0xb8));
    g.fillEllipse ({ px, py + 1.5f, w, w });
    g.setGradientFill (juce::ColourGradient (accent.darker (0.38f), px, py + w, shades.base, px + w, py, false));
    g.fillEllipse ({ px, py, w, w });
    g.setColour (shades.light.withAlpha ((juce::uint8) 0x59));
    g.drawEllipse ({ px + 0.5f, py + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (w - 1.0f, 0.0f) }, 1.0f);
}

//==============================================================================
void RightClickToggleSlider::mouseDown (const juce::MouseEvent& event)
{
    // Remembered for the whole gesture: the base class does not see a right press, so it must not
    // get the drags and the release that belong to it either.
    rightPressActive = event.mods.isRightButtonDown();
    if (! rightPressActive)
    {
        RangeArcKnob::mouseDown (event);
        return;
    }

    if (onRightClick)
        onRightClick (event);
}

void RightClickToggleSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (! rightPressActive)
        RangeArcKnob::mouseDrag (event);
}

void RightClickToggleSlider::mouseUp (const juce::MouseEvent& event)
{
    if (rightPressActive)
    {
        rightPressActive = false;
        return;
    }

    RangeArcKnob::mouseUp (event);
}

//==============================================================================
juce::String stripTrailingPointZero (const juce::String& text)
{
    // Turns "10.0 dB" into "10 dB". The first ".0" is the one examined.
    const auto position = text.indexOf (".0");
    if (position < 0)
        return text;

    const auto rest = text.substring (position + 2);
    // A digit further on means the zero may be part of a longer fraction, so "1.05" and "2.00"
    // stay as they are.
    if (rest.containsAnyOf ("0123456789"))
        return text;

    return text.substring (0, position) + rest;
}

} // namespace zarvo
