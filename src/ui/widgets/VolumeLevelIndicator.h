#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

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

// The output level in dB (-60 .. +2) as a bar and a readout. The editor's polling tick hands it
// one linear sample per tick and the time; every 166 ms the meter averages the samples since,
// smooths, and moves bar and readout only by 0.1 dB or more. Message thread only.
class VolumeLevelIndicator : public juce::Component
{
public:
    static constexpr juce::uint32 updateIntervalMs = 166;

    explicit VolumeLevelIndicator (juce::Colour accent);
    ~VolumeLevelIndicator() override;

    void addLevelSample (float linearLevel) noexcept;
    // Polling tick (millisecond counter): an update once its 166 ms have come. After a pause
    // (the editor hidden) the updates start afresh instead of catching up.
    void advanceTo (juce::uint32 nowMs);
    // One update: the average of the samples since the last one, smoothed; nothing without samples.
    void showAveragedLevel();
    void resized() override;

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
    std::optional<juce::uint32> nextUpdateMs;
};

} // namespace zarvo
