#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// How a knob shows the modulation range its badge edits (fractions 0..1 of its value range).
class ModulationRangeDisplay
{
public:
    virtual ~ModulationRangeDisplay() = default;
    virtual void setModulationRange (float minimumFraction, float maximumFraction, bool show) = 0;
    virtual void setMinimumEditing (bool editing) = 0;
};

// The rotary knob of every parameter: a 270-degree track, a value arc (or the modulation
// range while one is shown), tick dots, a shaded body and a pointer. Its accent is the
// slider's thumb colour. Paints beyond its bounds (the glow), so it is unclipped.
class RangeArcKnob : public juce::Slider,
                     public ModulationRangeDisplay
{
public:
    RangeArcKnob();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Clamped to 0..1; repaints only when something changed.
    void setModulationRange (float minimumFraction, float maximumFraction, bool show) override;
    void setMinimumEditing (bool) override {}

    // The knob's proportion (0..1) of the value at a fraction of its range; honours a skew.
    float fractionToProportion (float fraction);

    // Angle (radians clockwise from 12 o'clock) of a proportion of the ring.
    static float proportionToAngle (float proportion) noexcept;

    float getRingThickness() const noexcept { return ringThickness; }
    float getRingRadius() const noexcept { return ringRadius; }
    float getBodyRadius() const noexcept { return bodyRadius; }
    juce::Point<float> getKnobCentre() const noexcept { return centre; }

    float getMinimumFraction() const noexcept { return minimumFraction; }
    float getMaximumFraction() const noexcept { return maximumFraction; }
    bool isRangeShown() const noexcept { return rangeShown; }

    // The arc drawn at the last paint as proportions (low, high); empty when none was drawn.
    juce::Range<float> getLastArcExtent() const noexcept { return lastArcExtent; }

private:
    float ringThickness = 4.0f, ringRadius = 20.0f, bodyRadius = 14.0f;
    juce::Point<float> centre;
    juce::Rectangle<float> bodyArea;
    juce::ColourGradient bodyGradient;
    juce::Path trackPath, rangePath;
    float minimumFraction = 0.0f, maximumFraction = 1.0f;
    bool rangeShown = false;
    juce::Range<float> lastArcExtent;
};

// A knob whose right-button press goes to its owner instead of moving it.
class RightClickToggleSlider : public RangeArcKnob
{
public:
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    std::function<void (const juce::MouseEvent&)> onRightClick;

private:
    bool rightPressActive = false;
};

// "12.0 dB" -> "12 dB": drops the first ".0" when no decimal digit follows it anywhere.
juce::String stripTrailingPointZero (const juce::String& text);

} // namespace zarvo
