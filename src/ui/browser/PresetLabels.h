#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// A label that repaints itself whole whenever its text or look changes, so a shrunken font
// never leaves traces of the previous text.
class PresetNameLabel : public juce::Label
{
public:
    void lookAndFeelChanged() override;

protected:
    void textWasChanged() override;
};

// "-INF dB" for -1000 and below (silence), else the value with one decimal and " dB".
juce::String formatPeakDb (float db);

// The small "RES" button that clears one maximum of the strip.
class PresetMeasurementResetButton : public juce::Button
{
public:
    PresetMeasurementResetButton();
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
};

// CPU load and output level of the sound in use next to the maxima stored with its preset,
// each maximum with a button that clears it. Message thread only.
class PresetMeasurementStrip : public juce::Component
{
public:
    PresetMeasurementStrip();

    void resized() override;

    // The maxima stored with the preset now current. The same preset again keeps maxima that
    // grew in the meantime; an empty presetId (a sound that is no listed preset) always resets.
    void showPresetMaxima (const juce::String& presetId, const juce::String& bankId, float maximumCpuPercent,
                           float maximumOutputDb);

    // The processor's read-outs: CPU load in percent and its maximum since the last preset load,
    // the output peak and its hold as linear levels. Each maximum shown only ever grows here.
    void showLiveValues (float cpuLoad, float cpuLoadMax, float outputPeak, float outputPeakHold);

    void refreshTexts();

    juce::Label cpuLabel;
    juce::Label cpuMaximumLabel;
    juce::Label outputLabel;
    juce::Label outputMaximumLabel;
    PresetMeasurementResetButton cpuResetButton;
    PresetMeasurementResetButton outputResetButton;
    juce::String presetKey;
    float cpuPercent = 0.0f;
    float cpuMaximumPercent = 0.0f;
    float outputDb = -1000.0f;
    float outputMaximumDb = -1000.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMeasurementStrip)
};

} // namespace zarvo
