/*
 * Draws a four-band parametric equaliser with a high-pass and a low-pass filter, and lets the
 * mouse edit it. Settings are held as positions from 0 to 100 and turned into hertz, decibels and
 * Q for drawing. A press picks the nearest marker, drags turn pixels back into positions, and each
 * edit leaves through a callback. The plus box opens a window holding a second display, whose
 * edits are forwarded to the callbacks of the first. The first display owns that window, and the
 * forwarding relies on this.
 */
#include "ui/rack/GraphicEqDisplay.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

#include <cmath>

namespace zarvo
{

namespace
{
constexpr double log10Of20 = 1.30103;
constexpr int plotLeft = 42;
constexpr int plotTop = 30;
constexpr float handleDiameter = 22.0f;
constexpr float faceDiameter = 18.0f;
const juce::Colour gridColour { 0xff454a52 };
const juce::Colour plusBoxColour { 0xff252930 };
const juce::Colour windowColour { 0xff16191d };

constexpr std::array<double, 6> gridFrequencies { 50.0, 100.0, 500.0, 1000.0, 5000.0, 10000.0 };
constexpr std::array<int, 5> gridLevels { -12, -6, 0, 6, 12 };
constexpr std::array<double, 4> initialBandHz { 120.0, 600.0, 2400.0, 8000.0 };

double clampPosition (double position)
{
    return juce::jlimit (0.0, 100.0, position);
}

// A filter slope as the curve shows it: -10 log10 (1 + ratio^order).
double passResponse (double ratio, bool steep)
{
    // At the cutoff the ratio is 1 and the result about -3 dB. One octave past it, at ratio 2,
    // order 4 gives about -12.3 dB and order 8 about -24.1 dB.
    return -10.0 * std::log10 (1.0 + std::pow (ratio, steep ? 8.0 : 4.0));
}

// Calls a copy, so a callback that replaces itself (or its owner's callbacks) stays alive.
template <typename Function, typename... Args>
void callCopy (const Function& function, Args... args)
{
    if (function == nullptr)
        return;
    auto copy = function;
    copy (args...);
}
} // namespace

GraphicEqDisplay::GraphicEqDisplay (juce::Colour accent) : accentColour (accent)
{
    for (size_t k = 0; k < bandFrequency.size(); ++k)
        bandFrequency[k] = static_cast<float> (positionOfFrequency (initialBandHz[k]));
}

GraphicEqDisplay::~GraphicEqDisplay()
{
    // The window's display calls back into this one: it goes before the callbacks do.
    popupWindow.reset();
}

//==============================================================================
double GraphicEqDisplay::frequencyOfPosition (double position)
{
    // Three decades spread evenly over the 100 positions: 0 is 20 Hz, 50 about 632 Hz and 100 is
    // 20 kHz.
    return std::pow (10.0, 0.03 * clampPosition (position) + log10Of20);
}

double GraphicEqDisplay::positionOfFrequency (double hz)
{
    // Inverse of frequencyOfPosition, but without a clamp: hz must be above zero, and only 20 to
    // 20000 gives 0 to 100.
    return (std::log10 (hz) - log10Of20) / 3.0 * 100.0;
}

double GraphicEqDisplay::gainOfPosition (double position)
{
    // Position 50 is flat, 0 is -12 dB, 75 is +6 dB and 100 is +12 dB. The position is not clamped
    // here.
    return (position - 50.0) * 0.24;
}

double GraphicEqDisplay::qOfPosition (double position)
{
    return 0.25 + 0.0475 * clampPosition (position);
}

juce::Rectangle<int> GraphicEqDisplay::getPanelArea() const
{
    return { 8, 10, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 20) };
}

juce::Rectangle<int> GraphicEqDisplay::getPlotArea() const
{
    const auto h = getHeight();
    // From a height of 160 up, 28 pixels rather than 12 are held back at the bottom, which makes
    // room for the band readouts. paint draws those from the same height, so the two thresholds
    // must stay equal. A 700 by 340 display gets a plot of 608 by 258.
    return { plotLeft, plotTop, juce::jmax (0, getWidth() - 92), juce::jmax (0, h - 54 - (h >= 160 ? 28 : 12)) };
}

juce::Rectangle<int> GraphicEqDisplay::getPillArea() const
{
    const auto aw = juce::jmax (0, getWidth() - 28);
    const auto bh = juce::jmin (20, juce::jmax (0, getHeight() - 28));
    const auto w = juce::jmin (42, aw);
    return { aw - w + 14, 14, w, bh };
}

juce::Rectangle<int> GraphicEqDisplay::getPlusBoxArea() const
{
    const auto aw = juce::jmax (0, getWidth() - 28);
    const auto bh = juce::jmin (20, juce::jmax (0, getHeight() - 28));
    // The 88 pixels are the 42 of the pill, a gap of 14 and the box's own 32, so a new pill width
    // has to be carried over to here.
    const auto m = juce::jmin (88, aw);
    return { aw - m + 14, 14, juce::jmin (32, m), bh };
}

float GraphicEqDisplay::xOfFrequency (double hz) const
{
    static const double lowest = std::log10 (20.0), span = std::log10 (20000.0) - lowest;
    // Clamping comes before the logarithm, so zero or negative input lands on the left edge
    // instead of giving an invalid number.
    const auto share = (std::log10 (juce::jlimit (20.0, 20000.0, hz)) - lowest) / span;
    return static_cast<float> (plotLeft + share * getPlotArea().getWidth());
}

float GraphicEqDisplay::yOfLevel (double db) const
{
    const auto plot = getPlotArea();
    // Levels beyond 12 dB either way are held at the plot's edge. With the plot from y 30 to 288,
    // 0 dB lies at 159 and +6 dB at 94.5.
    return static_cast<float> (plot.getBottom() - (juce::jlimit (-12.0, 12.0, db) + 12.0) / 24.0 * plot.getHeight());
}

// Adds up the bands and both filters in decibels. bypassed plays no part, so the curve keeps its
// shape while the slot is off. hz must be above zero for the logarithm.
double GraphicEqDisplay::responseAt (double hz) const
{
    double response = 0.0;
    for (size_t k = 0; k < bandGain.size(); ++k)
    {
        const auto octaves = std::log2 (hz / frequencyOfPosition (bandFrequency[k]));
        // Each band is a bell over the distance in octaves, narrower for a higher Q. At Q 2.625
        // the weight one octave out is exp (-2.3625), about 0.094, so a +6 dB band adds about 0.57
        // dB there.
        const auto weight = std::exp (-0.9 * qOfPosition (bandQ[k]) * octaves * octaves);
        response += gainOfPosition (bandGain[k]) * weight;
    }
    // The ratio is turned round between the two filters, so that it grows on the side each one
    // cuts. The jmax calls keep the divisors away from zero.
    response += passResponse (frequencyOfPosition (highPassFrequency) / juce::jmax (hz, 1.0), highPassSteep);
    response += passResponse (hz / juce::jmax (frequencyOfPosition (lowPassFrequency), 1.0), lowPassSteep);
    return response;
}

juce::Path GraphicEqDisplay::makeCurvePath() const
{
    const auto plotW = static_cast<float> (getPlotArea().getWidth());
    juce::Path curve;
    curve.preallocateSpace (3 * curvePoints + 3);
    for (int i = 0; i < curvePoints; ++i)
    {
        // Points are evenly spaced in pixels, hence in log frequency, and the last one lands on
        // the right edge. The jmax below covers a plot of zero width.
        const auto x = plotLeft + static_cast<float> (i) / static_cast<float> (curvePoints - 1) * plotW;
        const auto share = juce::jlimit (0.0f, 1.0f, (x - plotLeft) / juce::jmax (plotW, 1.0f));
        const juce::Point<float> point { x, yOfLevel (responseAt (frequencyOfPosition (share * 100.0))) };
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    return curve;
}

juce::String GraphicEqDisplay::frequencyLabel (double hz, bool alwaysOneDecimal)
{
    // Under 1 kHz whole hertz are shown. Above that, 5000 gives "5.0k", while 10000 gives "10k" on
    // the grid but "10.0k" where one decimal is asked for.
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz));
    const auto khz = hz / 1000.0;
    if (khz < 10.0 || alwaysOneDecimal)
        return juce::String (khz, 1) + "k";
    return juce::String (juce::roundToInt (khz)) + "k";
}

juce::String GraphicEqDisplay::bandReadoutText (int band) const
{
    // band indexes the arrays unchecked, so it must be 0 to 3. Positions 50 for frequency, 75 for
    // gain and 50 for Q read "632Hz  +6.0dB  Q2.6"; negative gains bring their own sign.
    const auto k = static_cast<size_t> (band);
    const auto gain = gainOfPosition (bandGain[k]);
    return frequencyLabel (frequencyOfPosition (bandFrequency[k]), true) + "Hz  " + (gain >= 0.0 ? "+" : "")
           + juce::String (gain, 1) + "dB  Q" + juce::String (qOfPosition (bandQ[k]), 1);
}

bool GraphicEqDisplay::hasPlot() const
{
    return ! getPlotArea().isEmpty();
}

// Only horizontal distance counts, so a press takes a marker however far above or below it lands.
// The filter targets double as array indices here, behind bands 0 to 3.
int GraphicEqDisplay::markerNearest (float x) const
{
    if (! hasPlot())
        return -1;

    std::array<double, 6> markerHz {};
    for (size_t k = 0; k < 4; ++k)
        markerHz[k] = frequencyOfPosition (bandFrequency[k]);
    markerHz[highPassTarget] = frequencyOfPosition (highPassFrequency);
    markerHz[lowPassTarget] = frequencyOfPosition (lowPassFrequency);

    int nearest = 0;
    float nearestDistance = std::abs (x - xOfFrequency (markerHz[0]));
    for (int target = 1; target < static_cast<int> (markerHz.size()); ++target)
    {
        const auto distance = std::abs (x - xOfFrequency (markerHz[static_cast<size_t> (target)]));
        // Strictly less, so on a tie the lower index wins.
        if (distance < nearestDistance)
        {
            nearest = target;
            nearestDistance = distance;
        }
    }
    return nearest;
}

//==============================================================================
void GraphicEqDisplay::paint (juce::Graphics& g)
{
    const auto& palette = getSynthPalette();
    const auto shades = makeShadeSet (accentColour);
    const auto panel = getPanelArea();
    const auto plot = getPlotArea();
    const auto bottom = plot.getBottom();

    g.setColour (palette.controlBackground);
    g.fillRoundedRectangle (panel.toFloat(), 5.0f);
    g.setFont (makeFont (9.5f));

    for (const auto hz : gridFrequencies)
    {
        const auto x = juce::roundToInt (xOfFrequency (hz));
        g.setColour (gridColour);
        g.drawVerticalLine (x, static_cast<float> (plotTop), static_cast<float> (bottom));
        g.setColour (palette.secondaryText);
        g.drawText (frequencyLabel (hz), x - 18, bottom + 1, 36, 12, juce::Justification::centred);
    }

    for (const auto db : gridLevels)
    {
        const auto y = juce::roundToInt (yOfLevel (db));
        if (plot.getWidth() > 0)
        {
            g.setColour (gridColour);
            g.fillRect (plotLeft, y, plot.getWidth(), 1);
        }
        g.setColour (db == 0 ? palette.primaryText : palette.secondaryText);
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), 11, y - 6, 28, 12, juce::Justification::centredRight);
    }

    const auto curve = makeCurvePath();
    g.setColour (shades.darker);
    g.strokePath (curve, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accentColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    for (int band = 0; band < 4; ++band)
        drawBandHandle (g, band);
    drawFilterMarker (g, frequencyOfPosition (highPassFrequency), "HP");
    drawFilterMarker (g, frequencyOfPosition (lowPassFrequency), "LP");

    if (getHeight() >= 160)
        drawBandReadout (g);

    g.setColour (shades.dark);
    g.drawRoundedRectangle (panel.toFloat(), 5.0f, 1.0f);

    const auto pill = getPillArea();
    g.setColour (bypassed ? getGreyPalette()[2] : accentColour);
    g.fillRoundedRectangle (pill.toFloat(), 4.0f);
    g.setFont (makeFont (11.0f, juce::Font::bold));
    g.setColour (bypassed ? palette.secondaryText : palette.buttonFace);
    g.drawText (bypassed ? "OFF" : "ON", pill, juce::Justification::centred);

    const auto plus = getPlusBoxArea();
    g.setColour (plusBoxColour);
    g.fillRoundedRectangle (plus.toFloat(), 4.0f);
    g.setColour (palette.primaryText);
    g.drawText ("+", plus, juce::Justification::centred);
}

void GraphicEqDisplay::drawBandHandle (juce::Graphics& g, int band) const
{
    const auto k = static_cast<size_t> (band);
    const juce::Point<float> centre { xOfFrequency (frequencyOfPosition (bandFrequency[k])),
                                      yOfLevel (gainOfPosition (bandGain[k])) };
    g.setColour (makeShadeSet (accentColour).darker);
    g.fillEllipse (juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (centre));
    const auto face = juce::Rectangle<float> (faceDiameter, faceDiameter).withCentre (centre);
    g.setColour (accentColour);
    g.fillEllipse (face);
    g.setColour (getSynthPalette().buttonFace);
    g.setFont (makeFont (10.0f, juce::Font::bold));
    g.drawText (juce::String (band + 1), face, juce::Justification::centred);
}

void GraphicEqDisplay::drawFilterMarker (juce::Graphics& g, double hz, const char* label) const
{
    const auto plot = getPlotArea();
    const auto x = xOfFrequency (hz);
    // Filters have no level, so their markers sit at half the plot's height and only x carries a
    // value.
    const auto y = static_cast<float> (plot.getBottom()) - static_cast<float> (plot.getHeight()) / 2.0f;
    g.setColour (makeShadeSet (accentColour).darker);
    g.fillEllipse (juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre ({ x, y }));
    juce::Path triangle;
    triangle.addTriangle (x, y - 9.0f, x - 9.0f, y + 9.0f, x + 9.0f, y + 9.0f);
    g.setColour (accentColour);
    g.fillPath (triangle);
    g.setColour (getSynthPalette().buttonFace);
    g.setFont (makeFont (8.0f, juce::Font::bold));
    g.drawText (label, juce::Rectangle<float> (x - 9.0f, y - 9.0f, 18.0f, 18.0f), juce::Justification::centred);
}

void GraphicEqDisplay::drawBandReadout (juce::Graphics& g) const
{
    const auto panel = getPanelArea();
    g.setColour (accentColour);
    g.setFont (makeFont (10.5f, juce::Font::bold));
    // Multiplying before dividing spreads the rounding: in a panel 686 wide the columns start 0,
    // 171, 343 and 514 pixels from its left edge.
    for (int band = 0; band < 4; ++band)
        g.drawText (bandReadoutText (band), panel.getX() + band * panel.getWidth() / 4, panel.getBottom() - 16,
                    panel.getWidth() / 4, 14, juce::Justification::centred);
}

//==============================================================================
void GraphicEqDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Both buttons can reach below the plot's top edge and are tested first, because markerNearest
    // would otherwise take the press for a marker.
    if (getPlusBoxArea().toFloat().contains (e.position))
    {
        openPopupWindow();
        return;
    }
    if (getPillArea().toFloat().contains (e.position))
    {
        // The argument is the new bypass state, true when the slot was on. bypassed itself is not
        // changed here; that is left to the callback's side.
        callCopy (onPowerToggled, ! bypassed);
        return;
    }

    // Without a plot no position can be computed: nothing is picked, nothing written.
    dragTarget = markerNearest (e.position.x);
    if (dragTarget < 0)
        return;

    const auto rightButton = e.mods.isRightButtonDown();
    if (rightButton && dragTarget >= highPassTarget)
    {
        const auto highPass = dragTarget == highPassTarget;
        auto& steep = highPass ? highPassSteep : lowPassSteep;
        steep = ! steep;
        // Clearing the target keeps the rest of this press from dragging the marker whose slope
        // has just been switched.
        dragTarget = -1;
        repaint();
        callCopy (highPass ? onHighPassSteepChanged : onLowPassSteepChanged, steep);
        return;
    }
    // The press itself already counts as a drag, so the marker jumps to the pointer at once.
    applyDrag (e.position, rightButton, e.mods.isAltDown());
}

void GraphicEqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget >= 0)
        applyDrag (e.position, e.mods.isRightButtonDown(), e.mods.isAltDown());
}

void GraphicEqDisplay::mouseUp (const juce::MouseEvent&)
{
    dragTarget = -1;
}

void GraphicEqDisplay::applyDrag (juce::Point<float> position, bool rightButton, bool altHeld)
{
    const auto plot = getPlotArea();
    if (plot.isEmpty() || dragTarget < 0)
        return;

    const auto bottom = static_cast<float> (plot.getBottom());
    // Pointers outside the plot are held at its edges, which keeps both positions within 0 to 100.
    // In a 700 by 340 display, x 346 and y 94.5 give frequency 50, about 632 Hz, and gain 75,
    // which is +6 dB.
    const auto y = juce::jlimit (static_cast<float> (plotTop), bottom, position.y);
    const auto x = juce::jlimit (static_cast<float> (plotLeft), static_cast<float> (plot.getRight()), position.x);
    const auto v = (bottom - y) * 100.0f / (bottom - static_cast<float> (plotTop));
    const auto u = (x - static_cast<float> (plotLeft)) * 100.0f / static_cast<float> (plot.getWidth());
    const auto target = dragTarget;

    if (target < highPassTarget)
    {
        const auto k = static_cast<size_t> (target);
        if (rightButton || altHeld)
        {
            // With the right button or Alt only the height counts and sets Q; gain and frequency
            // stay put. The repaint follows the callback, so the callback must leave this display
            // alive.
            bandQ[k] = v;
            callCopy (onBandQChanged, target, v);
            repaint();
            return;
        }
        // No repaint here: the handle moves when the write comes back through the binding.
        bandGain[k] = v;
        bandFrequency[k] = u;
        callCopy (onBandChanged, target, v, u);
        return;
    }

    if (target == highPassTarget)
    {
        highPassFrequency = u;
        callCopy (onHighPassFrequencyChanged, u);
    }
    else
    {
        lowPassFrequency = u;
        callCopy (onLowPassFrequencyChanged, u);
    }
    repaint();
}

//==============================================================================
void GraphicEqDisplay::openPopupWindow()
{
    if (popupWindow != nullptr)
    {
        popupWindow->toFront (true);
        return;
    }

    auto copy = std::make_unique<GraphicEqDisplay> (accentColour);
    copy->bandGain = bandGain;
    copy->bandFrequency = bandFrequency;
    copy->bandQ = bandQ;
    copy->highPassFrequency = highPassFrequency;
    copy->highPassSteep = highPassSteep;
    copy->lowPassFrequency = lowPassFrequency;
    copy->lowPassSteep = lowPassSteep;
    copy->bypassed = bypassed;

    // The window's display shows its own edits at once, then hands them to this display's
    // callbacks so they reach the slot. This display owns the window, so both outlive it.
    auto* window = copy.get();
    auto* rack = this;
    copy->onBandChanged = [window, rack] (int band, float gain, float frequency)
    {
        // The range check guards the array writes; the edit is forwarded either way. The repaint
        // is needed because applyDrag does not repaint after moving a band.
        if (band >= 0 && band < 4)
        {
            window->bandGain[static_cast<size_t> (band)] = gain;
            window->bandFrequency[static_cast<size_t> (band)] = frequency;
        }
        window->repaint();
        callCopy (rack->onBandChanged, band, gain, frequency);
    };
    copy->onBandQChanged = [window, rack] (int band, float q)
    {
        if (band >= 0 && band < 4)
            window->bandQ[static_cast<size_t> (band)] = q;
        window->repaint();
        callCopy (rack->onBandQChanged, band, q);
    };
    copy->onPowerToggled = [window, rack] (bool wasOn)
    {
        // A click on the pill leaves bypassed alone, so it is set here. wasOn being true means the
        // slot now goes off, which makes it the value bypassed needs.
        window->bypassed = wasOn;
        window->repaint();
        callCopy (rack->onPowerToggled, wasOn);
    };
    copy->onHighPassFrequencyChanged = [window, rack] (float position)
    {
        window->highPassFrequency = position;
        window->repaint();
        callCopy (rack->onHighPassFrequencyChanged, position);
    };
    copy->onHighPassSteepChanged = [window, rack] (bool steep)
    {
        window->highPassSteep = steep;
        window->repaint();
        callCopy (rack->onHighPassSteepChanged, steep);
    };
    copy->onLowPassFrequencyChanged = [window, rack] (float position)
    {
        window->lowPassFrequency = position;
        window->repaint();
        callCopy (rack->onLowPassFrequencyChanged, position);
    };
    copy->onLowPassSteepChanged = [window, rack] (bool steep)
    {
        window->lowPassSteep = steep;
        window->repaint();
        callCopy (rack->onLowPassSteepChanged, steep);
    };
    // Only a starting size: the window does not follow its content, and its own 740 by 390 decides
    // the display's final bounds.
    copy->setSize (700, 340);

    popupWindow = std::make_unique<EqPopupWindow> (accentColour, std::move (copy));
    // Deleting the window from inside its own close button's handler would pull the button
    // out from under itself: the reset waits for the next message.
    popupWindow->onClose = [safeDisplay = juce::Component::SafePointer<GraphicEqDisplay> (this)]
    {
        juce::MessageManager::callAsync (
            [safeDisplay]
            {
                // Empty if the display went before the message arrived; its destructor has then
                // already taken the window with it.
                if (auto* display = safeDisplay.getComponent())
                    display->popupWindow.reset();
            });
    };
    popupWindow->centreWithSize (740, 390);
    popupWindow->setVisible (true);
}

//==============================================================================
GraphicEqDisplay::EqPopupWindow::EqPopupWindow (juce::Colour accent, std::unique_ptr<GraphicEqDisplay> content)
    : juce::DocumentWindow ("Parametric EQ", getSynthPalette().controlBackground, juce::DocumentWindow::closeButton,
                            true),
      accentColour (accent)
{
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    // The window now owns the display and deletes it. False keeps the window from following its
    // content's size.
    setContentOwned (content.release(), false);
}

GraphicEqDisplay& GraphicEqDisplay::EqPopupWindow::getDisplay() const
{
    // The cast holds as long as the content set in the constructor, a GraphicEqDisplay, is not
    // replaced.
    return *static_cast<GraphicEqDisplay*> (getContentComponent());
}

// Replaces the base class's painting, so the title text is not drawn; the close button is a child
// component and still shows.
void GraphicEqDisplay::EqPopupWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (windowColour);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (makeShadeSet (accentColour).dark);
    g.drawRoundedRectangle (
        { 0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f) }, 8.0f,
        1.0f);
}

void GraphicEqDisplay::EqPopupWindow::mouseDown (const juce::MouseEvent& e)
{
    // Presses that arrive from child components are ignored, so only the window's own surface
    // moves it.
    if (e.eventComponent == this)
        dragger.startDraggingComponent (this, e);
}

void GraphicEqDisplay::EqPopupWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        dragger.dragComponent (this, e, nullptr);
}

void GraphicEqDisplay::EqPopupWindow::closeButtonPressed()
{
    // Nothing is deleted here: the onClose set by openPopupWindow queues that for later, and with
    // none set the button has no effect.
    callCopy (onClose);
}

} // namespace zarvo
