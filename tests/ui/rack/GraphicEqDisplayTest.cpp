/*
 * Checks the graphic EQ display from its arithmetic up to a live effect slot. The first tests pin
 * layout, scales, response curve and labels; the gesture tests send mouse events straight to the
 * handlers and compare the reported callbacks as text. EqBinding joins the display to a
 * processor's parameters: a drag writes a parameter, whose new value comes back to move the marker
 * and repaint. EqPopup adds the separate window, whose display writes to the slot but reads it
 * only on opening. Control positions run from 0 to 100, and the display needs a size before pixels
 * can be turned into them.
 */
#include "ui/rack/GraphicEqDisplay.h"

#include "ui/SnapshotComparison.h"
#include "ui/assets/EditorAssets.h"
#include "ui/rack/RackCardBindings.h"

#include "support/DisplayCheck.h"
#include "ui/cells/CellTestSupport.h"

#include <cmath>

namespace zarvo
{
namespace
{
using test::makeMouseEvent;
using Rect = juce::Rectangle<int>;

constexpr juce::uint32 accent = 0xff2f9aff;
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
// On a band, the right button or Alt with the left sets the Q; on a filter marker the right button
// switches the slope.
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

// What the display reported, one line per callback.
struct CallbackLog
{
    // The callbacks capture this and replace any installed before, so the log must stay in place
    // for as long as the display can still report.
    explicit CallbackLog (GraphicEqDisplay& display)
    {
        // Gain comes before frequency, both as positions: "band 0 50.0 25.9" is the first band at
        // its middle gain.
        display.onBandChanged = [this] (int band, float gain, float frequency)
        { add ("band " + juce::String (band) + " " + number (gain) + " " + number (frequency)); };
        display.onBandQChanged = [this] (int band, float q) { add ("q " + juce::String (band) + " " + number (q)); };
        // The argument is the state before the press, not the one asked for.
        display.onPowerToggled = [this] (bool wasOn) { add (wasOn ? "power was on" : "power was off"); };
        display.onHighPassFrequencyChanged = [this] (float p) { add ("hp " + number (p)); };
        display.onHighPassSteepChanged = [this] (bool steep) { add (steep ? "hp steep" : "hp gentle"); };
        display.onLowPassFrequencyChanged = [this] (float p) { add ("lp " + number (p)); };
        display.onLowPassSteepChanged = [this] (bool steep) { add (steep ? "lp steep" : "lp gentle"); };
    }

    static juce::String number (float value)
    {
        // Checking here means that a NaN or an infinity from a bad pixel conversion fails in any
        // test that keeps a log.
        EXPECT_TRUE (std::isfinite (value));
        return juce::String (value, 1);
    }
    void add (const juce::String& line) { lines.add (line); }
    juce::String text() const { return lines.joinIntoString (", "); }

    juce::StringArray lines;
};

void press (GraphicEqDisplay& display, juce::Point<float> at, juce::ModifierKeys mods = left)
{
    display.mouseDown (makeMouseEvent (display, at, { mods }));
}

void drag (GraphicEqDisplay& display, juce::Point<float> to, juce::ModifierKeys mods = left)
{
    display.mouseDrag (makeMouseEvent (display, to, { mods, 1, { -1.0f, -1.0f }, true }));
}

void release (GraphicEqDisplay& display, juce::Point<float> at)
{
    display.mouseUp (makeMouseEvent (display, at));
}

// The handle's centre in pixels, worked out from the current fields. It moves when they change and
// depends on the plot, so size the display first.
juce::Point<float> bandHandle (const GraphicEqDisplay& display, int band)
{
    const auto k = static_cast<size_t> (band);
    return { display.xOfFrequency (GraphicEqDisplay::frequencyOfPosition (display.bandFrequency[k])),
             display.yOfLevel (GraphicEqDisplay::gainOfPosition (display.bandGain[k])) };
}

// A filter has a frequency but no level, so the middle height of the plot stands in for its y.
juce::Point<float> filterMarker (const GraphicEqDisplay& display, float position)
{
    const auto plot = display.getPlotArea().toFloat();
    return { display.xOfFrequency (GraphicEqDisplay::frequencyOfPosition (position)), plot.getCentreY() };
}

//==============================================================================
TEST (GraphicEqDisplay, GeometryFollowsTheSize)
{
    // The plot loses 92 px of the width and 82 px of the height, or 66 when the height is below
    // 160: 236 gives 154, 160 gives 78, 150 gives 84. The pill ends 14 px from the right edge (634
    // + 42 = 676) and the plus box 14 px before the pill (588 + 32 = 620). When room runs out,
    // sizes stop at 0 and the boxes at x 14, so they overlap at widths 100 and 60.
    const struct
    {
        int w, h;
        Rect plot, pill, plus;
    } rows[] {
        { 690, 236, { 42, 30, 598, 154 }, { 634, 14, 42, 20 }, { 588, 14, 32, 20 } },
        // Below 160 px the readout goes and the plot grows by 16 px.
        { 690, 150, { 42, 30, 598, 84 }, { 634, 14, 42, 20 }, { 588, 14, 32, 20 } },
        { 690, 160, { 42, 30, 598, 78 }, { 634, 14, 42, 20 }, { 588, 14, 32, 20 } },
        // Narrow: no plot; the buttons shrink into what is left.
        { 60, 236, { 42, 30, 0, 154 }, { 14, 14, 32, 20 }, { 14, 14, 32, 20 } },
        { 100, 40, { 42, 30, 8, 0 }, { 44, 14, 42, 12 }, { 14, 14, 32, 12 } },
        { 10, 10, { 42, 30, 0, 0 }, { 14, 14, 0, 0 }, { 14, 14, 0, 0 } },
    };
    for (const auto& row : rows)
    {
        GraphicEqDisplay display { juce::Colour (accent) };
        display.setSize (row.w, row.h);
        SCOPED_TRACE (juce::String (row.w) + " x " + juce::String (row.h));
        EXPECT_EQ (display.getPlotArea(), row.plot);
        EXPECT_EQ (display.getPillArea(), row.pill);
        EXPECT_EQ (display.getPlusBoxArea(), row.plus);
        EXPECT_EQ (display.getPanelArea(), Rect (8, 10, juce::jmax (0, row.w - 16), juce::jmax (0, row.h - 20)));
    }
}

TEST (GraphicEqDisplay, ScalesAndPlotMappings)
{
    // Frequency is 20 x 1000^(p / 100), so 50 gives 20 x 31.62 = 632.46 Hz. Gain spans 24 dB from
    // -12, and Q is 0.25 + 4.75 x p / 100. Outside 0 to 100 frequency and Q hold at their ends,
    // while gain runs on: -10 gives -14.4 dB.
    const struct
    {
        double position, hz, db, q;
    } scales[] { { 0.0, 20.0, -12.0, 0.25 }, { 50.0, 632.456, 0.0, 2.625 }, { 100.0, 20000.0, 12.0, 5.0 },
                 { -10.0, 20.0, -14.4, 0.25 }, { 120.0, 20000.0, 16.8, 5.0 } };
    for (const auto& row : scales)
    {
        // The tolerance is relative because the frequencies span three decades.
        EXPECT_NEAR (GraphicEqDisplay::frequencyOfPosition (row.position), row.hz, row.hz * 1.0e-5) << row.position;
        EXPECT_NEAR (GraphicEqDisplay::gainOfPosition (row.position), row.db, 1.0e-9) << row.position;
        EXPECT_NEAR (GraphicEqDisplay::qOfPosition (row.position), row.q, 1.0e-9) << row.position;
    }

    // The initial handles sit where the slot's defaults put them: 120, 600, 2400, 8000 Hz.
    GraphicEqDisplay display { juce::Colour (accent) };
    // These come from the inverse of the frequency scale: 100 / 3 x log10 (120 / 20) = 25.938.
    const float defaults[] { 25.938f, 49.237f, 69.306f, 86.735f };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR (display.bandFrequency[k], defaults[k], 0.001f) << k;

    display.setSize (690, 236);  // plot 42..640, 30..184
    // x = 42 + 598 x log10 (hz / 20) / 3, held at the plot's edges, so 10 Hz lands where 20 Hz
    // does and 40 kHz where 20 kHz does.
    const struct
    {
        double hz;
        float x;
    } xs[] { { 20.0, 42.0f }, { 10.0, 42.0f }, { 632.456, 341.0f }, { 20000.0, 640.0f }, { 40000.0, 640.0f } };
    for (const auto& row : xs)
        EXPECT_NEAR (display.xOfFrequency (row.hz), row.x, 0.01f) << row.hz;

    // 0 dB lies at the centre, y 107, and each dB takes 77 / 12 px, so 6 dB is 38.5 px higher, at
    // 68.5. Levels beyond 12 dB either way stop at the edges, which keeps the curve in the plot.
    const struct
    {
        double db;
        float y;
    } ys[] { { -12.0, 184.0f }, { 0.0, 107.0f }, { 12.0, 30.0f }, { 6.0, 68.5f }, { 30.0, 30.0f }, { -30.0, 184.0f } };
    for (const auto& row : ys)
        EXPECT_FLOAT_EQ (display.yOfLevel (row.db), row.y) << row.db;
}

TEST (GraphicEqDisplay, ResponseAtChosenFrequencies)
{
    // Fully open filters still have their corners at 20 Hz and 20 kHz, so a flat display is about
    // 3.01 dB down at both ends.
    const auto edge = -10.0 * std::log10 (2.0);     // one filter at its own corner
    // A band falls off with its distance in octaves. At the lowest Q, one octave away leaves 12 x
    // 0.7985 = 9.58 dB, the same above and below.
    const auto octaveAway = 12.0 * std::exp (-0.225);  // +12 dB at Q 0.25, one octave off
    // A gentle filter divides the power by 1 + r^4 and a steep one by 1 + r^8, where r is the
    // frequency ratio past the corner. One octave past it, r = 2 gives 17 and 257, or -12.3 and
    // -24.1 dB. The rows for 1 kHz put the band at position 100 / 3 x (3 - log10 (20)) = 56.63.
    const struct
    {
        const char* what;
        // Sets the fields directly. The response depends on them and not on the layout, so these
        // displays are never given a size.
        std::function<void (GraphicEqDisplay&)> set;
        double hz, db;
    } rows[] {
        { "flat, low edge", [] (GraphicEqDisplay&) {}, 20.0, edge },
        { "flat, high edge", [] (GraphicEqDisplay&) {}, 20000.0, edge },
        { "flat, middle", [] (GraphicEqDisplay&) {}, 1000.0, 0.0 },
        { "1 kHz band raised, octave below",
          [] (GraphicEqDisplay& d) { d.bandGain[1] = 100.0f, d.bandFrequency[1] = 100.0f / 3.0f * (3.0f - std::log10 (20.0f)), d.bandQ[1] = 0.0f; },
          500.0, octaveAway },
        { "1 kHz band raised, octave above",
          [] (GraphicEqDisplay& d) { d.bandGain[1] = 100.0f, d.bandFrequency[1] = 100.0f / 3.0f * (3.0f - std::log10 (20.0f)), d.bandQ[1] = 0.0f; },
          2000.0, octaveAway },
        { "1 kHz band lowered, at its centre", [] (GraphicEqDisplay& d) { d.bandGain[1] = 0.0f, d.bandFrequency[1] = 56.633f; }, 1000.0, -12.0 },
        { "high-pass at 632 Hz, octave below, 4th order", [] (GraphicEqDisplay& d) { d.highPassFrequency = 50.0f; }, 316.228, -10.0 * std::log10 (17.0) },
        { "high-pass at 632 Hz, octave below, 8th order",
          [] (GraphicEqDisplay& d) { d.highPassFrequency = 50.0f, d.highPassSteep = true; }, 316.228, -10.0 * std::log10 (257.0) },
        { "low-pass at 632 Hz, octave above, 8th order",
          [] (GraphicEqDisplay& d) { d.lowPassFrequency = 50.0f, d.lowPassSteep = true; }, 1264.911, -10.0 * std::log10 (257.0) },
    };
    for (const auto& row : rows)
    {
        GraphicEqDisplay display { juce::Colour (accent) };
        row.set (display);
        EXPECT_NEAR (display.responseAt (row.hz), row.db, 0.02) << row.what;
    }
}

TEST (GraphicEqDisplay, CurveRunsAcrossThePlotAndStaysInside)
{
    GraphicEqDisplay display { juce::Colour (accent) };
    display.setSize (690, 236);
    // Returns the point of each path element, not just the two ends. The iterator refers to the
    // path it walks, so the path is kept in a named local.
    const auto endsOf = [&display]
    {
        const auto curve = display.makeCurvePath();
        juce::Path::Iterator it (curve);
        std::vector<juce::Point<float>> points;
        while (it.next())
            points.push_back ({ it.x1, it.y1 });
        return points;
    };

    auto points = endsOf();
    // One start point and 96 steps. Index 48 is therefore the middle, 632 Hz, where the two open
    // filters hardly count any more.
    ASSERT_EQ (points.size(), 97u);
    EXPECT_FLOAT_EQ (points.front().x, 42.0f);
    EXPECT_FLOAT_EQ (points.back().x, 640.0f);
    // About 3 dB low at both ends, flat in between.
    EXPECT_NEAR (points.front().y, display.yOfLevel (-3.0), 0.2f);
    EXPECT_NEAR (points.back().y, display.yOfLevel (-3.0), 0.2f);
    EXPECT_NEAR (points[48].y, display.yOfLevel (0.0), 0.01f);

    // A steep high-pass at the top: everything below runs along the bottom edge.
    display.highPassFrequency = 100.0f;
    display.highPassSteep = true;
    points = endsOf();
    // Point 89 lies at 92.7 % of the axis, about 12.1 kHz, where the steep slope is already some
    // 17.6 dB down, and levels below -12 dB are drawn on the edge. Nearer the corner the curve
    // lifts off it, so the last points are left out.
    for (size_t i = 0; i < 90; ++i)
        EXPECT_FLOAT_EQ (points[i].y, 184.0f) << i;

    // No plot: still finite.
    display.setSize (60, 20);
    for (const auto& point : endsOf())
        EXPECT_TRUE (std::isfinite (point.x) && std::isfinite (point.y));
}

TEST (GraphicEqDisplay, LabelsAndReadout)
{
    // From 1 kHz on, labels change to k with one decimal. The grid drops that decimal at 10 kHz
    // while the readout keeps it. 119.9999 has to round to 120, not be cut to 119.
    const struct
    {
        double hz;
        const char* grid;
        const char* readout;
    } labels[] { { 50.0, "50", "50" },       { 100.0, "100", "100" },  { 500.0, "500", "500" },
                 { 1000.0, "1.0k", "1.0k" }, { 5000.0, "5.0k", "5.0k" }, { 10000.0, "10k", "10.0k" },
                 { 119.9999, "120", "120" } };
    for (const auto& row : labels)
    {
        EXPECT_EQ (GraphicEqDisplay::frequencyLabel (row.hz), row.grid) << row.hz;
        EXPECT_EQ (GraphicEqDisplay::frequencyLabel (row.hz, true), row.readout) << row.hz;
    }

    GraphicEqDisplay display { juce::Colour (accent) };
    // Bands count from 0. The middle positions read as 0 dB and as a Q of 2.625, shown as 2.6.
    EXPECT_EQ (display.bandReadoutText (0), "120Hz  +0.0dB  Q2.6");
    EXPECT_EQ (display.bandReadoutText (2), "2.4kHz  +0.0dB  Q2.6");
    display.bandGain[3] = 0.0f;
    display.bandQ[3] = 100.0f;
    EXPECT_EQ (display.bandReadoutText (3), "8.0kHz  -12.0dB  Q5.0");
    // Three quarters of the range: -12 + 24 x 0.75 = +6 dB.
    display.bandGain[1] = 75.0f;
    EXPECT_EQ (display.bandReadoutText (1), "600Hz  +6.0dB  Q2.6");
}

//==============================================================================
TEST (GraphicEqDisplay, PressPicksTheNearestMarkerTiesToTheLowerIndex)
{
    // Targets 0 to 3 are the bands, 4 is the high-pass and 5 the low-pass. The band gains stay at
    // their middle, so the markers share one height and only x decides. At x 341, band 1 (at 640)
    // and the high-pass (at 42) are both 299 px away, and the lower number, 0, wins.
    const struct
    {
        const char* what;
        std::array<float, 4> bands;
        float highPass, lowPass;
        float x;
        int target;
    } rows[] {
        { "initial, far left", { 25.938f, 49.237f, 69.306f, 86.735f }, 0.0f, 100.0f, 0.0f, 4 },
        { "initial, far right", { 25.938f, 49.237f, 69.306f, 86.735f }, 0.0f, 100.0f, 690.0f, 5 },
        { "initial, on band 2", { 25.938f, 49.237f, 69.306f, 86.735f }, 0.0f, 100.0f, 336.4f, 1 },
        { "all at one place", { 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f, 0.0f, 300.0f, 0 },
        { "band 4 with the low-pass", { 0.0f, 0.0f, 0.0f, 100.0f }, 50.0f, 100.0f, 690.0f, 3 },
        // 341 is halfway between 42 and 640: band 1 and the high-pass tie.
        { "band 1 against the high-pass", { 100.0f, 100.0f, 100.0f, 100.0f }, 0.0f, 100.0f, 341.0f, 0 },
        { "high-pass under the pointer", { 50.0f, 50.0f, 50.0f, 50.0f }, 0.0f, 100.0f, 42.0f, 4 },
    };
    for (const auto& row : rows)
    {
        GraphicEqDisplay display { juce::Colour (accent) };
        display.setSize (690, 236);
        display.bandFrequency = row.bands;
        display.highPassFrequency = row.highPass;
        display.lowPassFrequency = row.lowPass;
        press (display, { row.x, 150.0f });
        EXPECT_EQ (display.dragTarget, row.target) << row.what;
        release (display, { row.x, 150.0f });
        // -1 means that no marker is held.
        EXPECT_EQ (display.dragTarget, -1) << row.what;
    }
}

TEST (GraphicEqDisplay, DragsReportPositions)
{
    const auto alt = juce::ModifierKeys (left | juce::ModifierKeys::altModifier);
    // A press on a marker already reports its present values, so a drag's text starts with them.
    // The pointer is held to the plot: y 30 is 100, y 184 is 0, y 68.5 is (184 - 68.5) / 154 = 75
    // %, and (0, 0) becomes the top left corner, gain 100 and frequency 0. A slope press acts
    // once, and the drag after it reports nothing.
    const struct
    {
        const char* what;
        std::function<void (GraphicEqDisplay&)> gesture;
        const char* reported;
    } rows[] {
        { "band 1 dragged past the top left",
          [] (GraphicEqDisplay& d) { press (d, bandHandle (d, 0)), drag (d, { 0.0f, 0.0f }); },
          "band 0 50.0 25.9, band 0 100.0 0.0" },
        { "band 3 to the plot's centre and below it",
          [] (GraphicEqDisplay& d) { press (d, bandHandle (d, 2)), drag (d, { 341.0f, 107.0f }), drag (d, { 341.0f, 400.0f }); },
          "band 2 50.0 69.3, band 2 50.0 50.0, band 2 0.0 50.0" },
        { "right button on band 2 sets Q from the height at once",
          [] (GraphicEqDisplay& d) { press (d, { bandHandle (d, 1).x, 30.0f }, right), drag (d, { 10.0f, 184.0f }, right); },
          "q 1 100.0, q 1 0.0" },
        { "Alt with the left button sets Q too",
          [alt] (GraphicEqDisplay& d) { press (d, { bandHandle (d, 3).x, 68.5f }, alt); }, "q 3 75.0" },
        { "right button on the high-pass switches its slope, twice",
          [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 0.0f), right), drag (d, { 300.0f, 50.0f }, right), press (d, filterMarker (d, 0.0f), right); },
          "hp steep, hp gentle" },
        { "right button on the low-pass", [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 100.0f), right); }, "lp steep" },
        { "high-pass dragged to the middle",
          [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 0.0f)), drag (d, { 341.0f, 0.0f }); }, "hp 0.0, hp 50.0" },
        { "low-pass dragged past the right",
          [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 100.0f)), drag (d, { 341.0f, 0.0f }), drag (d, { 900.0f, 0.0f }); },
          "lp 100.0, lp 50.0, lp 100.0" },
        { "pill of an ON display", [] (GraphicEqDisplay& d) { press (d, { 650.0f, 20.0f }); }, "power was on" },
        { "pill of an OFF display",
          [] (GraphicEqDisplay& d) { d.bypassed = true, press (d, { 650.0f, 20.0f }); }, "power was off" },
        { "a drag after the release writes nothing",
          [] (GraphicEqDisplay& d) { press (d, bandHandle (d, 0)), release (d, {}), drag (d, { 300.0f, 50.0f }); },
          "band 0 50.0 25.9" },
    };
    for (const auto& row : rows)
    {
        // A new display for each row, so that no gesture starts from fields an earlier one moved.
        GraphicEqDisplay display { juce::Colour (accent) };
        display.setSize (690, 236);
        CallbackLog log (display);
        row.gesture (display);
        EXPECT_EQ (log.text(), row.reported) << row.what;
    }
}

TEST (GraphicEqDisplay, FieldsFollowTheDragExceptAHandlesRepaint)
{
    GraphicEqDisplay display { juce::Colour (accent) };
    display.setSize (690, 236);
    auto& repaints = test::RepaintCounter::attachTo (display);

    press (display, bandHandle (display, 0));
    drag (display, { 341.0f, 30.0f });
    EXPECT_FLOAT_EQ (display.bandGain[0], 100.0f);
    EXPECT_FLOAT_EQ (display.bandFrequency[0], 50.0f);
    // The handle moves when the write comes back through the binding.
    EXPECT_EQ (repaints.count, 0);

    press (display, filterMarker (display, 0.0f), right);
    EXPECT_TRUE (display.highPassSteep);
    EXPECT_FLOAT_EQ (display.highPassFrequency, 0.0f);
    // Switching a slope takes hold of no marker, so moving the mouse afterwards changes nothing,
    // and unlike a band drag it repaints by itself.
    EXPECT_EQ (display.dragTarget, -1);
    EXPECT_GT (repaints.count, 0);
}

TEST (GraphicEqDisplay, WithoutAPlotNothingIsPickedOrWritten)
{
    // The first has no plot width (60 - 92), the second no plot height (40 - 66), the third
    // nothing at all. Without a plot there is no scale to turn a pixel into a position.
    for (const auto& size : { juce::Point<int> (60, 236), juce::Point<int> (690, 40), juce::Point<int> (0, 0) })
    {
        GraphicEqDisplay display { juce::Colour (accent) };
        display.setSize (size.x, size.y);
        CallbackLog log (display);
        for (const auto mods : { juce::ModifierKeys (left), juce::ModifierKeys (right) })
            for (const auto& at : { juce::Point<float> (5.0f, 5.0f), juce::Point<float> (30.0f, 100.0f),
                                    juce::Point<float> (50.0f, 35.0f) })
            {
                // The two boxes answer a press in their own way and would put unrelated entries in
                // the log.
                if (display.getPillArea().toFloat().contains (at) || display.getPlusBoxArea().toFloat().contains (at))
                    continue;
                press (display, at, mods);
                EXPECT_EQ (display.dragTarget, -1);
                drag (display, at + juce::Point<float> (7.0f, 9.0f), mods);
                release (display, at);
            }
        EXPECT_TRUE (log.lines.isEmpty()) << size.x << " x " << size.y << ": " << log.text();
        EXPECT_FALSE (display.highPassSteep);
        // The pill keeps working where the "+" box leaves it room.
        const auto pill = display.getPillArea();
        // At 60 px both boxes cover the same place, and at 0 x 0 there is no pill, so the press is
        // tried only at 690 x 40.
        if (! pill.isEmpty() && ! pill.intersects (display.getPlusBoxArea()))
        {
            press (display, pill.getCentre().toFloat());
            EXPECT_EQ (log.text(), "power was on");
        }
        // Painting a display with no plot draws nothing non-finite.
        test::paintComponentImage (display);
    }
}

//==============================================================================
// The display on a real processor's slot parameters.
struct EqBinding : test::CellFixture
{
    static inline const juce::String prefix = "effectSlot1";

    // A known slot state: bands flat at 20, 40, 60 and 80, filters open and gentle, slot on.
    EqBinding()
    {
        group.effectType = 14;
        for (const auto* suffix : { "A", "B", "E", "G", "I", "J", "K", "L" })
            setPlain (prefix + suffix, 50.0f);
        // The place in "CDFH" gives the value: F is at index 2, so 20 x 3 = 60.
        for (const auto* suffix : { "C", "D", "F", "H" })
            setPlain (prefix + suffix, 20.0f * static_cast<float> (1 + juce::String ("CDFH").indexOf (suffix)));
        for (const auto* suffix : { "M", "N", "P" })
            setPlain (prefix + suffix, 0.0f);
        // The low-pass is open at the top of its range, so O is 100 where the high-pass's M is 0.
        setPlain (prefix + "O", 100.0f);
        // 1 means that the slot is on; the display stores the opposite, as bypassed.
        setPlain (prefix + "MixModeOn", 1.0f);
    }

    void bind (const juce::String& slot = prefix) { bindEqSlotDisplay (group, *processor, slot, accents, parent); }
    // Valid only after bind(). A later bind() replaces the object, so do not keep the reference
    // across it.
    GraphicEqDisplay& display() { return *group.eqDisplay; }

    // As a member of the derived fixture it is destroyed before anything the base fixture owns, so
    // the display and its attachments let go while those objects still exist.
    EffectGroup group;
};

TEST_F (EqBinding, ParameterChangesMoveTheMarkers)
{
    // These differ from the fixture's values and are set before bind(), so the checks after it
    // show that binding delivers the current values without waiting for a change.
    setPlain (prefix + "A", 80.0f);
    setPlain (prefix + "MixModeOn", 0.0f);
    setPlain (prefix + "P", 60.0f);
    bind();
    display().setSize (690, 236);
    // Index 0 places the display behind the parent's other children.
    EXPECT_EQ (parent.getIndexOfChildComponent (&display()), 0);
    // The initial values arrive at once.
    EXPECT_FLOAT_EQ (display().bandGain[0], 80.0f);
    EXPECT_TRUE (display().bypassed);
    EXPECT_TRUE (display().lowPassSteep);

    const struct
    {
        const char* suffix;
        float value;
        std::function<float (GraphicEqDisplay&)> field;
    } rows[] {
        { "A", 10.0f, [] (GraphicEqDisplay& d) { return d.bandGain[0]; } },
        { "B", 20.0f, [] (GraphicEqDisplay& d) { return d.bandGain[1]; } },
        { "C", 30.0f, [] (GraphicEqDisplay& d) { return d.bandFrequency[0]; } },
        { "D", 40.0f, [] (GraphicEqDisplay& d) { return d.bandFrequency[1]; } },
        { "E", 15.0f, [] (GraphicEqDisplay& d) { return d.bandGain[2]; } },
        { "F", 25.0f, [] (GraphicEqDisplay& d) { return d.bandFrequency[2]; } },
        { "G", 35.0f, [] (GraphicEqDisplay& d) { return d.bandGain[3]; } },
        { "H", 45.0f, [] (GraphicEqDisplay& d) { return d.bandFrequency[3]; } },
        { "I", 11.0f, [] (GraphicEqDisplay& d) { return d.bandQ[0]; } },
        { "J", 12.0f, [] (GraphicEqDisplay& d) { return d.bandQ[1]; } },
        { "K", 13.0f, [] (GraphicEqDisplay& d) { return d.bandQ[2]; } },
        { "L", 14.0f, [] (GraphicEqDisplay& d) { return d.bandQ[3]; } },
        { "M", 33.0f, [] (GraphicEqDisplay& d) { return d.highPassFrequency; } },
        { "O", 66.0f, [] (GraphicEqDisplay& d) { return d.lowPassFrequency; } },
        { "N", 50.0f, [] (GraphicEqDisplay& d) { return d.highPassSteep ? 1.0f : 0.0f; } },
        { "P", 49.0f, [] (GraphicEqDisplay& d) { return d.lowPassSteep ? 1.0f : 0.0f; } },
        { "MixModeOn", 1.0f, [] (GraphicEqDisplay& d) { return d.bypassed ? 1.0f : 0.0f; } },
    };
    auto& repaints = test::RepaintCounter::attachTo (display());
    // Replaces the binding's write callbacks, so a write set off by an incoming value would be
    // recorded here.
    CallbackLog log (display());
    for (const auto& row : rows)
    {
        repaints.count = 0;
        setPlain (prefix + row.suffix, row.value);
        // Three parameters arrive as switches. A slope is steep from 50 on, so N at 50 gives 1 and
        // P at 49 gives 0, and MixModeOn at 1 clears bypassed, which gives 0.
        const auto expected = juce::String (row.suffix) == "N" ? 1.0f
                              : juce::String (row.suffix) == "P" || juce::String (row.suffix) == "MixModeOn" ? 0.0f
                                                                                                             : row.value;
        EXPECT_FLOAT_EQ (row.field (display()), expected) << row.suffix;
        EXPECT_GT (repaints.count, 0) << row.suffix;
    }
    // Values from the parameters never echo back as writes.
    EXPECT_TRUE (log.lines.isEmpty()) << log.text();
}

TEST_F (EqBinding, EachDragWritesCompleteGestures)
{
    bind();
    display().setSize (690, 236);
    // A and O occur in none of the expected texts; they are watched to catch a write to the wrong
    // parameter.
    std::vector<juce::RangedAudioParameter*> watched;
    for (const auto* suffix : { "A", "B", "D", "J", "MixModeOn", "M", "N", "O", "P" })
        watched.push_back (&parameter (prefix + suffix));
    test::GestureLog log (watched);

    // The rows run in order on one display, so the second pill press undoes the first and later
    // rows start from moved handles. A value that stays the same is not written: the first press,
    // at y 107, matches gain 50, so only D changes, to (300 - 42) / 598 = 43.14 %. Each write has
    // its own begin and end, gain before frequency.
    const struct
    {
        const char* what;
        std::function<void (GraphicEqDisplay&)> gesture;
        const char* written;
    } rows[] {
        // The press lands band 2 (at 40, x 281) under the pointer: only D changes there.
        { "band 2 pressed, then dragged to the top middle",
          [] (GraphicEqDisplay& d) { press (d, { 300.0f, 107.0f }), drag (d, { 341.0f, 0.0f }), release (d, {}); },
          "begin effectSlot1D,effectSlot1D=43.14,end effectSlot1D,"
          "begin effectSlot1B,effectSlot1B=100.00,end effectSlot1B,begin effectSlot1D,effectSlot1D=50.00,end effectSlot1D" },
        { "band 2's Q with the right button",
          [] (GraphicEqDisplay& d) { press (d, { bandHandle (d, 1).x, 68.5f }, right), release (d, {}); },
          "begin effectSlot1J,effectSlot1J=75.00,end effectSlot1J" },
        { "the pill of an ON slot",
          [] (GraphicEqDisplay& d) { press (d, { 650.0f, 20.0f }); },
          "begin effectSlot1MixModeOn,effectSlot1MixModeOn=0.00,end effectSlot1MixModeOn" },
        { "the pill again, now OFF",
          [] (GraphicEqDisplay& d) { press (d, { 650.0f, 20.0f }); },
          "begin effectSlot1MixModeOn,effectSlot1MixModeOn=1.00,end effectSlot1MixModeOn" },
        { "high-pass steep", [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 0.0f), right); },
          "begin effectSlot1N,effectSlot1N=100.00,end effectSlot1N" },
        { "low-pass steep", [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 100.0f), right); },
          "begin effectSlot1P,effectSlot1P=100.00,end effectSlot1P" },
        { "high-pass dragged to a quarter",
          [] (GraphicEqDisplay& d) { press (d, filterMarker (d, 0.0f)), drag (d, { 191.5f, 0.0f }), release (d, {}); },
          "begin effectSlot1M,effectSlot1M=25.00,end effectSlot1M" },
    };
    for (const auto& row : rows)
    {
        log.entries.clear();
        row.gesture (display());
        EXPECT_EQ (log.entries.joinIntoString (","), row.written) << row.what;
    }
    // The handle follows through the binding.
    EXPECT_FLOAT_EQ (display().bandGain[1], 100.0f);
    EXPECT_FLOAT_EQ (display().bandFrequency[1], 50.0f);
    EXPECT_FALSE (display().bypassed);
    EXPECT_TRUE (display().highPassSteep);
}

TEST_F (EqBinding, AbsentParametersStayAtTheirDefaultsAndWriteNothing)
{
    // The slot has no parameters under this prefix, so each attachment stays null and the gestures
    // below have nowhere to write.
    bind ("effectSlot9");
    display().setSize (690, 236);
    for (const auto& attachment : group.eqAttachments)
        EXPECT_EQ (attachment, nullptr);
    press (display(), bandHandle (display(), 0));
    drag (display(), { 300.0f, 40.0f });
    press (display(), { 650.0f, 20.0f });
    // The pill does not flip this field itself; the change would have to come back from the
    // parameter, and there is none.
    EXPECT_FALSE (display().bypassed);

    // A second bind replaces the display and its attachments.
    auto* old = group.eqDisplay.get();
    bind();
    EXPECT_NE (group.eqDisplay.get(), old);
    // The letters A to P and MixModeOn make 17 parameters, and index 16 is the seventeenth
    // attachment.
    EXPECT_NE (group.eqAttachments[16], nullptr);
    // A JUCE component leaves its parent when it is deleted, so a single child means that the old
    // display has gone.
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

//==============================================================================
struct EqPopup : EqBinding
{
    void SetUp() override
    {
        ZARVO_SKIP_WITHOUT_DISPLAY();
        bind();
        display().setSize (690, 236);
    }

    void clickPlus() { press (display(), display().getPlusBoxArea().getCentre().toFloat()); }
};

TEST_F (EqPopup, OpensOnceReachesTheSlotAndCloses)
{
    // Changed before the window opens, so the 40 found in the window's display must have been read
    // from the slot.
    setPlain (prefix + "C", 40.0f);
    clickPlus();
    ASSERT_NE (display().popupWindow, nullptr);
    auto* window = display().popupWindow.get();
    EXPECT_EQ (window->getName(), "Parametric EQ");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getWidth(), 740);
    EXPECT_EQ (window->getHeight(), 390);
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    auto& copy = window->getDisplay();
    EXPECT_NE (&copy, &display());
    EXPECT_FLOAT_EQ (copy.bandFrequency[0], 40.0f);

    // A second click brings the same window forward.
    clickPlus();
    EXPECT_EQ (display().popupWindow.get(), window);

    // An edit in the window shows there at once and reaches the slot and the rack's display.
    test::GestureLog log ({ &parameter (prefix + "A"), &parameter (prefix + "C") });
    const auto plot = copy.getPlotArea().toFloat();
    press (copy, bandHandle (copy, 0));
    // The plot's top left corner is gain 100 and frequency 0, so both A and C change.
    drag (copy, plot.getTopLeft());
    release (copy, {});
    EXPECT_FLOAT_EQ (copy.bandGain[0], 100.0f);
    EXPECT_FLOAT_EQ (copy.bandFrequency[0], 0.0f);
    EXPECT_FLOAT_EQ (plain (prefix + "A"), 100.0f);
    EXPECT_FLOAT_EQ (display().bandFrequency[0], 0.0f);
    // Begin, value and end for A and again for C make 3 + 3. The press on the handle adds none,
    // because it leaves both values as they are.
    EXPECT_EQ (log.entries.size(), 6);
    press (copy, copy.getPillArea().getCentre().toFloat());
    // The window's display has to flip its own field, since changes to the slot do not come back
    // to it while it is open.
    EXPECT_TRUE (copy.bypassed);
    EXPECT_TRUE (display().bypassed);

    // Changes from elsewhere wait for the next opening.
    setPlain (prefix + "B", 90.0f);
    EXPECT_FLOAT_EQ (display().bandGain[1], 90.0f);
    EXPECT_FLOAT_EQ (copy.bandGain[1], 50.0f);

    // The window is still inside its own close handler during this call, so deleting it at once
    // would destroy the object the handler runs on.
    window->closeButtonPressed();
    EXPECT_NE (display().popupWindow, nullptr);  // deleted by a posted task
    test::deliverPendingMessages();
    EXPECT_EQ (display().popupWindow, nullptr);

    clickPlus();
    ASSERT_NE (display().popupWindow, nullptr);
    // The new window reads the slot afresh, including the change to B that the last one did not
    // show.
    EXPECT_FLOAT_EQ (display().popupWindow->getDisplay().bandGain[1], 90.0f);
}

TEST_F (EqPopup, TheDisplayTakesItsWindowAlong)
{
    clickPlus();
    auto& copy = display().popupWindow->getDisplay();
    // The window's own "+" opens a window of its own.
    press (copy, copy.getPlusBoxArea().getCentre().toFloat());
    ASSERT_NE (copy.popupWindow, nullptr);
    // Ownership forms a chain: the rack's display holds its window, and the display in that window
    // holds the second one. Deleting the first display therefore has to take both windows, which
    // turns these pointers null.
    juce::Component::SafePointer<juce::Component> first (display().popupWindow.get()), second (copy.popupWindow.get());
    // Leaves a deletion waiting in the message queue on purpose. It is delivered only by the last
    // line, when its window no longer exists.
    display().popupWindow->closeButtonPressed();

    // The rack rebuild deletes the display with its windows; the posted close finds nothing.
    for (auto& attachment : group.eqAttachments)
        attachment.reset();
    // Follows the attachments, which pass parameter values to the display and so must not outlive
    // it.
    group.eqDisplay.reset();
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (second.getComponent(), nullptr);
    test::deliverPendingMessages();
}

//==============================================================================
struct EqSnapshots : ::testing::Test
{
    // Installed before the test body builds a display, so that its text is drawn in the typeface
    // of the stored pictures.
    EqSnapshots() { installEditorTypeface(); }

    static ::testing::AssertionResult matches (GraphicEqDisplay& display, const juce::String& name)
    {
        const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        test::keepSnapshot (image, name);
        return test::matchesReference (image, "ui/rack/reference/" + name);
    }
};

TEST_F (EqSnapshots, States)
{
    // The height matters: 150 is under the 160 px limit, so that row is drawn without the readout
    // and with a taller plot than 160 would give. The fields are set after sizing and before the
    // picture is taken.
    const struct
    {
        const char* name;
        int height;
        std::function<void (GraphicEqDisplay&)> set;
    } rows[] {
        { "eq-initial", 236, [] (GraphicEqDisplay&) {} },
        { "eq-band-raised", 236, [] (GraphicEqDisplay& d) { d.bandGain[1] = 90.0f, d.bandFrequency[1] = 56.6f, d.bandQ[1] = 20.0f; } },
        { "eq-high-pass-steep", 236, [] (GraphicEqDisplay& d) { d.highPassFrequency = 30.0f, d.highPassSteep = true; } },
        { "eq-off", 236, [] (GraphicEqDisplay& d) { d.bypassed = true, d.bandGain[3] = 10.0f; } },
        { "eq-low", 150, [] (GraphicEqDisplay& d) { d.lowPassFrequency = 80.0f; } },
    };
    for (const auto& row : rows)
    {
        GraphicEqDisplay display { juce::Colour (accent) };
        display.setSize (690, row.height);
        row.set (display);
        EXPECT_TRUE (matches (display, row.name));
    }
}

} // namespace
} // namespace zarvo
