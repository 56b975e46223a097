/*
 * Checks a level meter at three depths: the numbers it shows, the timing of its updates, and the
 * pixels it paints. Samples go in through addLevelSample, and showAveragedLevel folds their
 * average into a smoothed level that drives both the bar value and the readout text; advanceTo
 * reaches the same update by way of a clock. The drawing tests call the look-and-feel directly
 * with a computed level edge, so they need no meter, while the layout test paints a whole one.
 * Each test builds its own objects, but calls inside a test build on earlier state, so their order
 * matters.
 */
#include "ui/widgets/VolumeLevelIndicator.h"

#include "ui/UiTestSupport.h"

namespace zarvo
{
namespace
{

const juce::Colour accent (0xffff9a2f);

TEST (VolumeLevelIndicator, StartsSilentAndIgnoresTicksWithoutSamples)
{
    VolumeLevelIndicator meter (accent);
    const auto& bar = meter.getLevelBar();
    EXPECT_EQ (bar.getMinimum(), -60.0);
    EXPECT_EQ (bar.getMaximum(), 2.0);
    EXPECT_EQ (bar.getInterval(), 0.1);
    EXPECT_EQ (bar.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (meter.getReadout().getText(), "-60.0");

    // No sample has arrived, so there is nothing to average; the tick must leave the floor reading
    // in place.
    meter.showAveragedLevel();
    EXPECT_EQ (meter.getReadout().getText(), "-60.0");
    EXPECT_EQ (bar.getValue(), -60.0);
}

TEST (VolumeLevelIndicator, SmoothsAveragesAndMovesInTenthsOfADecibel)
{
    VolumeLevelIndicator meter (accent);
    // The meter is captured by reference, so smoothing carries over from one call to the next.
    const auto tick = [&meter] (std::initializer_list<float> samples)
    {
        for (const auto sample : samples)
            meter.addLevelSample (sample);
        meter.showAveragedLevel();
        return meter.getReadout().getText();
    };

    // From silence, an average of 1.0 moves the level 15% of the way, to 0.15, and 20 * log10
    // (0.15) is -16.48 dB.
    EXPECT_EQ (tick ({ 1.0f, 1.0f, 1.0f }), "-16.5");
    EXPECT_FLOAT_EQ (meter.getSmoothedLevel(), 0.15f);
    EXPECT_NEAR (meter.getLevelBar().getValue(), -16.5, 1.0e-9);

    juce::String text;
    // Each tick leaves 85% of the remaining gap, so after 200 ticks the level is 1.0 to within
    // float precision.
    for (int i = 0; i < 200; ++i)
        text = tick ({ 1.0f });
    EXPECT_EQ (text, "0.0");

    // The average of a tick's samples is what gets smoothed.
    VolumeLevelIndicator averaging (accent);
    // Averaging first gives 1.0 and then 0.15; smoothing the two samples one by one would give
    // 0.30.
    averaging.addLevelSample (0.0f);
    averaging.addLevelSample (2.0f);
    averaging.showAveragedLevel();
    EXPECT_FLOAT_EQ (averaging.getSmoothedLevel(), 0.15f);
}

// The editor's ticks come every 33 ms; the meter updates every 166 ms of them, and after a
// pause (the editor hidden) starts afresh instead of catching up with a burst.
TEST (VolumeLevelIndicator, UpdatesEvery166MillisecondsOfTicks)
{
    VolumeLevelIndicator meter (accent);
    // An update is detected by a change in the smoothed level. This works while the level is still
    // climbing towards 1.0; a long run would settle there and updates would no longer be counted.
    const auto updatesAfter = [&meter] (juce::uint32 from, juce::uint32 to)
    {
        auto updates = 0;
        for (auto now = from; now <= to; now += 33)
        {
            const auto before = meter.getSmoothedLevel();
            meter.addLevelSample (1.0f);
            meter.advanceTo (now);
            updates += meter.getSmoothedLevel() != before ? 1 : 0;
        }
        return updates;
    };

    EXPECT_EQ (updatesAfter (0, 165), 0) << "the first tick starts the schedule";
    // Due times step from 166 by 166, and the ticks that reach them are 198, 363, 528, 693, 858
    // and 1023. Counting each 166 ms from the late tick instead would give only five.
    EXPECT_EQ (updatesAfter (198, 1164), 6) << "166 ms apart over a second, not every sixth tick";
    EXPECT_EQ (updatesAfter (60000, 60000), 1) << "a minute's pause: one update";
    EXPECT_EQ (updatesAfter (60033, 60132), 0);
    EXPECT_EQ (updatesAfter (60165, 60165), 0);
    // The pause restarted the schedule at 60000, so the next update is due at 60166: the tick at
    // 60165 just misses it and this one takes it.
    EXPECT_EQ (updatesAfter (60198, 60198), 1);
}

TEST (VolumeLevelIndicator, ReadoutEdges)
{
    // A tiny level floors at -60.
    VolumeLevelIndicator meter (accent);
    meter.addLevelSample (0.0000001f);
    meter.showAveragedLevel();
    EXPECT_EQ (meter.getReadout().getText(), "-60.0");

    // After "-16.5" (-16.48 dB): a move to -16.43 dB leaves bar and readout; -16.31 dB moves them.
    struct Row
    {
        float secondLevel;
        const char* readout;
    };
    // The second level smooths to 0.85 * 0.15 + 0.15 * 0.155 = 0.15075 in the first row and to
    // 0.153 in the second. Plain rounding of -16.43 would already read "-16.4", so the first row
    // proves that small moves are held back.
    for (const auto& row : { Row { 0.155f, "-16.5" }, Row { 0.17f, "-16.3" } })
    {
        VolumeLevelIndicator steps (accent);
        steps.addLevelSample (1.0f);
        steps.showAveragedLevel();
        steps.addLevelSample (row.secondLevel);
        steps.showAveragedLevel();
        EXPECT_EQ (steps.getReadout().getText(), row.readout) << row.secondLevel;
        EXPECT_NEAR (steps.getLevelBar().getValue(), steps.getReadout().getText().getDoubleValue(), 1.0e-9);
    }

    // Just below zero reads "0.0": a first tick smoothing to -0.03 dB.
    VolumeLevelIndicator nearZero (accent);
    // Dividing by 0.15 cancels the first tick's smoothing, leaving 0.99655. Rounding its -0.03 dB
    // must not produce "-0.0".
    nearZero.addLevelSample (0.99655f / 0.15f);
    nearZero.showAveragedLevel();
    EXPECT_EQ (nearZero.getReadout().getText(), "0.0");
}

// The bar's drawing for a bar area of width x height, with the level edge at the height of db.
juce::Image paintBar (int width, int height, float db)
{
    OutputMeterLookAndFeel lookAndFeel (accent);
    juce::Slider bar (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    const auto top = 4.0f, bottom = top + (float) (height - 8);
    // Maps -60..2 dB onto the area inset by 4 pixels at top and bottom. For height 132 that is 2
    // pixels per dB, so -3 dB lies at 128 - 114 = 14.
    const auto edge = bottom - (db + 60.0f) / 62.0f * (bottom - top);
    return test::paintWith (width, height, [&] (juce::Graphics& g)
    { lookAndFeel.drawLinearSlider (g, 0, 0, width, height, edge, 0.0f, 0.0f, juce::Slider::LinearBarVertical, bar); });
}

TEST (VolumeLevelIndicator, ZonesLightFromTheBottom)
{
    const auto image = paintBar (30, 132, -3.0f);
    test::keepSnapshot (image, "meter-minus-3db");
    // Repeats paintBar's mapping for height 132, so both must change together.
    const auto yOf = [] (float db) { return 128.0f - (db + 60.0f) / 62.0f * 124.0f; };
    const auto probe = [&image] (float y) { return image.getPixelAt (15, (int) y); };

    EXPECT_EQ (probe (yOf (-40.0f)), accent);
    EXPECT_EQ (probe (yOf (-9.0f)), juce::Colour (0xffe0c342));
    EXPECT_EQ (probe (yOf (-4.0f)), juce::Colour (0xffe58a32));
    EXPECT_EQ (probe (yOf (-2.5f)).getAlpha(), 0) << "above the level edge";
    EXPECT_EQ (probe (yOf (-1.0f)).getAlpha(), 0) << "the top zone stays dark";
    EXPECT_EQ (probe (yOf (1.9f)).getAlpha(), 0);

    // The bar runs from x 9 for width - 18.
    EXPECT_EQ (image.getPixelAt (8, (int) yOf (-40.0f)).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (9, (int) yOf (-40.0f)), accent);
    EXPECT_EQ (image.getPixelAt (20, (int) yOf (-40.0f)), accent);
    EXPECT_EQ (image.getPixelAt (21, (int) yOf (-40.0f)).getAlpha(), 0);

    const auto full = paintBar (30, 132, 2.0f);
    EXPECT_EQ (full.getPixelAt (15, (int) yOf (1.0f)), juce::Colour (0xffdf4b47));
    EXPECT_EQ (test::paintedBounds (full), juce::Rectangle<int> (9, 4, 12, 124));

    // The bar is width - 18 wide: -1 and 0 must paint nothing, and 19 leaves a single column.
    for (const auto width : { 17, 18 })
        EXPECT_TRUE (test::paintedBounds (paintBar (width, 132, 2.0f)).isEmpty()) << width;
    EXPECT_FALSE (test::paintedBounds (paintBar (19, 132, 2.0f)).isEmpty());
}

TEST (VolumeLevelIndicator, LayoutPutsTheReadoutUnderTheBar)
{
    VolumeLevelIndicator meter (accent);
    meter.setSize (30, 140);
    EXPECT_EQ (meter.getReadout().getBounds(), juce::Rectangle<int> (0, 124, 30, 16));
    EXPECT_EQ (meter.getLevelBar().getBounds(), juce::Rectangle<int> (0, 0, 30, 124));
    meter.setSize (30, 10);
    EXPECT_EQ (meter.getReadout().getBounds(), juce::Rectangle<int> (0, 0, 30, 10));
    // Both start true so that the check fails unless the call clears them.
    bool clicks = true, childClicks = true;
    meter.getLevelBar().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // The whole meter: lit zones and the readout, nothing around the bar.
    meter.setSize (30, 140);
    // Twenty ticks bring the level to about 0.577, or -4.8 dB, well above the row probed at y 110.
    for (int i = 0; i < 20; ++i)
    {
        meter.addLevelSample (0.6f);
        meter.showAveragedLevel();
    }
    const auto image = test::paintComponentImage (meter);
    test::keepSnapshot (image, "meter");
    EXPECT_EQ (image.getPixelAt (0, 60).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (15, 110), accent);
    EXPECT_FALSE (test::paintedBounds (image.getClippedImage ({ 0, 124, 30, 16 })).isEmpty()) << "the readout";
}

} // namespace
} // namespace zarvo
