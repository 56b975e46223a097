/*
 * Draws two small previews, an LFO waveform and a response curve, as stroked paths. The path
 * builders work from the component's current size and its public index, and paint asks for a fresh
 * path, so nothing is cached and a changed index needs just a repaint. Screen y grows downwards,
 * which is why larger values are subtracted.
 */
#include "ui/widgets/ShapeIcons.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Palettes.h"

#include <cmath>

namespace zarvo
{

LfoWaveformIcon::LfoWaveformIcon()
{
    setInterceptsMouseClicks (false, false);
}

// The size stops at zero when the component is tiny. At 100 by 100 the box starts at (44, 40) and
// is 12 by 12; at a width of 10 the raw width of -0.6 becomes 0.
juce::Rectangle<float> LfoWaveformIcon::getShapeBox (float width, float height)
{
    return { 0.43f * width + 1.0f, 0.33f * height + 7.0f, juce::jmax (0.14f * width - 2.0f, 0.0f),
             juce::jmax (0.14f * height - 2.0f, 0.0f) };
}

juce::Path LfoWaveformIcon::createWaveformPath() const
{
    const auto box = getShapeBox ((float) getWidth(), (float) getHeight());
    const auto x0 = box.getX(), y0 = box.getY(), w = box.getWidth(), h = box.getHeight();
    const auto ym = y0 + h / 2.0f, yb = y0 + h;

    switch (waveformIndex)
    {
        case 1:
        {
            // Thirteen points, the last at 0.96 of the period: the sine stops short of the box's edge.
            juce::Path sine;
            sine.startNewSubPath (x0, ym);
            for (int i = 0; i <= 12; ++i)
            {
                const auto p = 0.08f * (float) i;
                sine.lineTo (x0 + w * p, ym - std::sin (juce::MathConstants<float>::twoPi * p) * h / 2.0f);
            }
            return sine;
        }
        case 2: return makePolyline ({ { x0, yb }, { x0 + w / 2.0f, y0 }, { x0 + w / 2.0f, yb }, { x0 + w, y0 } });
        case 3: return makePolyline ({ { x0, yb }, { x0 + w, y0 }, { x0 + w, yb } });
        case 4:
        case 5:
        {
            // In a box 12 wide the square falls after 6 and the pulse after 3.
            const auto edge = x0 + (waveformIndex == 4 ? w / 2.0f : w / 4.0f);
            return makePolyline ({ { x0, yb }, { x0, y0 }, { edge, y0 }, { edge, yb }, { x0 + w, yb }, { x0 + w, y0 } });
        }
        default: return {};
    }
}

void LfoWaveformIcon::paint (juce::Graphics& graphics)
{
    const auto path = createWaveformPath();
    if (path.isEmpty())
        return;

    PixelAwareGraphics g (graphics, *this);
    g.setColour (juce::Colours::white);
    g.strokePath (path, roundedStroke (2.0f));
}

//==============================================================================
CurvePreview::CurvePreview (juce::Colour curveColour) : colour (curveColour) {}

float CurvePreview::curveValue (int type, float x) noexcept
{
    switch (type)
    {
        case 1: return x * x;
        case 2: return 1.0f - (1.0f - x) * (1.0f - x);
        case 3: return (3.0f - 2.0f * x) * x * x;
        default: return x;
    }
}

juce::Path CurvePreview::createCurvePath() const
{
    // Leaves 4 pixels above and below and 6 at either side. At 52 by 28 the middle point of type 1
    // is (26, 19): 6 + 40 * 0.5 and 24 - 20 * 0.25.
    const auto h = juce::jmax ((float) getHeight() - 8.0f, 0.0f);
    const auto w = juce::jmax ((float) getWidth() - 12.0f, 0.0f);
    const auto bottom = h + 4.0f;

    juce::Path curve;
    for (int i = 0; i <= 20; ++i)
    {
        const auto x = (float) i / 20.0f;
        const juce::Point<float> point (6.0f + w * x, bottom - h * curveValue (curveType, x));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    return curve;
}

void CurvePreview::paint (juce::Graphics& graphics)
{
    PixelAwareGraphics g (graphics, *this);
    g.setColour (getSynthPalette().insetBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    // Too small for a curve: it would collapse into a dot.
    if (getWidth() <= 12 && getHeight() <= 8)
        return;

    g.setColour (colour);
    g.strokePath (createCurvePath(), roundedStroke (2.0f));
}

} // namespace zarvo
