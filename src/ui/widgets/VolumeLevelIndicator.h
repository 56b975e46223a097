#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Draws the meter's bar: four colour zones lit from the bottom up to the level; the unlit part
// stays transparent.
class OutputMeterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit OutputMeterLookAndFeel (juce::Colour accent);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    juce::Colour accentColour;
};

// The output level in dB (-60 .. +2) as a bar and a readout. The editor hands it one linear
// sample per tick of its own timer; the meter averages them every 166 ms, smooths, and moves
// bar and readout only by 0.1 dB or more. Message thread only.
class VolumeLevelIndicator : public juce::Component,
                             private juce::Timer
{
public:
    explicit VolumeLevelIndicator (juce::Colour accent);
    ~VolumeLevelIndicator() override;

    void addLevelSample (float linearLevel) noexcept;
    void resized() override;
    void timerCallback() override;

    const juce::Slider& getLevelBar() const noexcept { return levelBar; }
    const juce::Label& getReadout() const noexcept { return readout; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }

private:
    OutputMeterLookAndFeel meterLookAndFeel;
    juce::Slider levelBar;
    juce::Label readout;
    float levelSum = 0.0f;
    float smoothedLevel = 0.0f;
    int sampleCount = 0;
};

} // namespace zarvo
