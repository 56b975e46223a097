#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The LFO's waveform next to its controls: 1 sine, 2 two ramps, 3 one ramp, 4 square,
// 5 pulse; anything else draws nothing. The owner sets the index and repaints.
class LfoWaveformIcon : public juce::Component
{
public:
    LfoWaveformIcon();
    void paint (juce::Graphics& g) override;

    // The small box the shape is drawn in, for a component of the given size.
    static juce::Rectangle<float> getShapeBox (float width, float height);
    juce::Path createWaveformPath() const;

    int waveformIndex = 0;
};

// The response curve chosen by a curve knob: 1 x^2, 2 1 - (1 - x)^2, 3 smoothstep, else linear.
class CurvePreview : public juce::Component
{
public:
    explicit CurvePreview (juce::Colour colour);
    void paint (juce::Graphics& g) override;

    static float curveValue (int curveType, float x) noexcept;
    juce::Path createCurvePath() const;

    juce::Colour colour;
    int curveType = 0;
};

} // namespace zarvo
