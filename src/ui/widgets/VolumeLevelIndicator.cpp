/*
 * Turns linear level samples into a smoothed dB reading, shown as a vertical bar and a number.
 * Samples gather in a running sum and count until the clock reaches the next deadline; then their
 * average feeds the smoothed level, which is converted to dB and compared with the value the bar
 * holds. The bar's slider thus doubles as the memory of what was last shown. Its painting goes
 * through the look-and-feel, which maps the same dB scale to pixels.
 */
#include "ui/widgets/VolumeLevelIndicator.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/look/PixelAwareGraphics.h"

#include <cmath>

namespace zarvo
{

namespace
{
constexpr double floorDb = -60.0, ceilingDb = 2.0;
// Bar and readout move in steps of 0.1 dB. A smoothed level only creeps towards a steady
// value, so the last step is never quite 0.1 (a full-scale tone would stay at "-0.1");
// landing within this much of a step counts as the step.
constexpr double readoutStep = 0.1, stepTolerance = 0.001;
} // namespace

OutputMeterLookAndFeel::OutputMeterLookAndFeel (juce::Colour accent) : accentColour (accent) {}

void OutputMeterLookAndFeel::drawLinearSlider (juce::Graphics& graphics, int x, int y, int width, int height,
                                               float sliderPos, float, float, juce::Slider::SliderStyle style,
                                               juce::Slider& slider)
{
    if (style != juce::Slider::LinearVertical && style != juce::Slider::LinearBarVertical)
        return;

    PixelAwareGraphics g (graphics, slider);
    const auto top = (float) y + 4.0f;
    // The clamp at zero keeps bottom from rising above top on a tiny component, which the jlimit
    // below relies on.
    const auto bottom = top + (float) juce::jmax (height - 8, 0);
    const auto left = (float) x + 9.0f;
    const auto barWidth = (float) (juce::jmax (width - 16, 0) - 2);
    // Y grows downwards, so a louder level gives a smaller levelEdge.
    const auto levelEdge = juce::jlimit (top, bottom, sliderPos);
    const auto span = (float) (ceilingDb - floorDb);

    struct Zone
    {
        float fromDb, toDb;
        juce::Colour colour;
    };
    const Zone zones[] { { -60.0f, -12.0f, accentColour },
                         { -12.0f, -6.0f, juce::Colour (0xffe0c342) },
                         { -6.0f, -2.0f, juce::Colour (0xffe58a32) },
                         { -2.0f, 2.0f, juce::Colour (0xffdf4b47) } };

    for (const auto& zone : zones)
    {
        // A zone edge sits at its share of the 62 dB span: -12 dB is 48 / 62, about 77 % of the
        // way up. The 60 repeats floorDb and has to change with it.
        const auto zoneTop = bottom - (zone.toDb + 60.0f) / span * (bottom - top);
        const auto zoneBottom = bottom - (zone.fromDb + 60.0f) / span * (bottom - top);
        const auto litTop = juce::jmax (levelEdge, zoneTop);
        const auto litHeight = juce::jmin (bottom, zoneBottom) - litTop;
        // A zone wholly above the level gets a negative height here and is skipped, as is a bar
        // too narrow to have any width.
        if (litHeight > 0.0f && barWidth > 0.0f)
        {
            g.setColour (zone.colour);
            g.context.fillRect (juce::Rectangle<float> (left, litTop, barWidth, litHeight));
        }
    }
}

//==============================================================================
VolumeLevelIndicator::VolumeLevelIndicator (juce::Colour accent) : meterLookAndFeel (accent)
{
    levelBar.setSliderStyle (juce::Slider::LinearBarVertical);
    levelBar.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider snaps to 0.1 dB steps, so getValue() later returns the snapped level.
    levelBar.setRange (floorDb, ceilingDb, 0.1);
    levelBar.setValue (floorDb, juce::dontSendNotification);
    levelBar.setLookAndFeel (&meterLookAndFeel);
    levelBar.setInterceptsMouseClicks (false, false);
    // The slider frames a bar without a text box; the meter's unlit part stays transparent.
    levelBar.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (levelBar);

    readout.setText ("-60.0", juce::dontSendNotification);
    readout.setFont (makeFont (15.0f));
    readout.setJustificationType (juce::Justification::centred);
    readout.setBorderSize ({});
    readout.setMinimumHorizontalScale (1.0f);
    readout.setColour (juce::Label::textColourId, makeShadeSet (accent).light);
    addAndMakeVisible (readout);
}

VolumeLevelIndicator::~VolumeLevelIndicator()
{
    // The slider only points to the look-and-feel member, so it lets go before the members are
    // destroyed.
    levelBar.setLookAndFeel (nullptr);
}

void VolumeLevelIndicator::addLevelSample (float linearLevel) noexcept
{
    levelSum += linearLevel;
    ++sampleCount;
}

void VolumeLevelIndicator::resized()
{
    const auto readoutHeight = juce::jmin (16, getHeight());
    readout.setBounds (0, getHeight() - readoutHeight, getWidth(), readoutHeight);
    levelBar.setBounds (0, 0, getWidth(), getHeight() - readoutHeight);
}

void VolumeLevelIndicator::advanceTo (juce::uint32 nowMs)
{
    // The first tick only sets the deadline; samples already added wait for the first update.
    if (! nextUpdateMs.has_value())
    {
        nextUpdateMs = nowMs + updateIntervalMs;
        return;
    }

    // The signed difference survives the counter's wrap: a deadline 10 ms before it and a tick 10
    // ms after give 20.
    const auto late = static_cast<juce::int32> (nowMs - *nextUpdateMs);
    if (late < 0)
        return;

    // Counted from the schedule, not from the tick, so 33 ms ticks still give 166 ms updates.
    *nextUpdateMs = late >= static_cast<juce::int32> (updateIntervalMs) ? nowMs + updateIntervalMs
                                                                          : *nextUpdateMs + updateIntervalMs;
    showAveragedLevel();
}

void VolumeLevelIndicator::showAveragedLevel()
{
    if (sampleCount <= 0)
        return;

    const auto average = levelSum / (float) sampleCount;
    // Cleared even if the display then stays put, so each sample counts once.
    levelSum = 0.0f;
    sampleCount = 0;
    // Each update covers 15 % of the gap: from silence, an average of 1.0 gives 0.15 (about -16.5
    // dB), then 0.2775.
    smoothedLevel += (average - smoothedLevel) * 0.15f;

    // The inner floor keeps log10 away from zero.
    const auto db = juce::jmax (20.0f * std::log10 (juce::jmax (smoothedLevel, 0.000001f)), -100.0f);
    const auto shown = juce::jmax ((double) db, floorDb);
    if (std::abs (shown - levelBar.getValue()) < readoutStep - stepTolerance)
        return;

    levelBar.setValue (shown, juce::dontSendNotification);
    // A value just below zero reads "0.0", never "-0.0".
    readout.setText (juce::String (std::abs (shown) < 0.05 ? 0.0 : shown, 1), juce::dontSendNotification);
}

} // namespace zarvo
