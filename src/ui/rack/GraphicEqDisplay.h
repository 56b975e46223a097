#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace zarvo
{

// The response plot of a Parametric EQ card: four bell bands, a high-pass and a low-pass
// marker, an on/off pill and a "+" box that opens a larger copy in a window of its own.
// The display keeps no parameters: its fields hold the slot's plain values (0..100,
// "positions") that the rack's binding writes in, and its callbacks report what the user
// dragged so the binding can write the parameters. Units exist only in the drawing.
// Message thread only.
class GraphicEqDisplay : public juce::Component
{
public:
    class EqPopupWindow;

    explicit GraphicEqDisplay (juce::Colour accent);
    ~GraphicEqDisplay() override;

    // Band index 0..3, gain position, frequency position.
    std::function<void (int, float, float)> onBandChanged;
    // Band index, Q position.
    std::function<void (int, float)> onBandQChanged;
    // True when the display showed ON before the click.
    std::function<void (bool)> onPowerToggled;
    std::function<void (float)> onHighPassFrequencyChanged;
    std::function<void (bool)> onHighPassSteepChanged;
    std::function<void (float)> onLowPassFrequencyChanged;
    std::function<void (bool)> onLowPassSteepChanged;

    juce::Colour accentColour;
    std::array<float, 4> bandGain { 50.0f, 50.0f, 50.0f, 50.0f };
    std::array<float, 4> bandFrequency;  // 120, 600, 2400 and 8000 Hz
    std::array<float, 4> bandQ { 50.0f, 50.0f, 50.0f, 50.0f };
    float highPassFrequency = 0.0f;    // 20 Hz
    bool highPassSteep = false;        // 8th order instead of 4th
    float lowPassFrequency = 100.0f;   // 20 kHz
    bool lowPassSteep = false;
    bool bypassed = false;
    int dragTarget = -1;  // -1 none, 0..3 a band, 4 the high-pass, 5 the low-pass
    std::unique_ptr<EqPopupWindow> popupWindow;

    static constexpr int highPassTarget = 4;
    static constexpr int lowPassTarget = 5;
    static constexpr int curvePoints = 97;

    // Value scales of the positions.
    static double frequencyOfPosition (double position);
    static double positionOfFrequency (double hz);
    static double gainOfPosition (double position);
    static double qOfPosition (double position);

    // Geometry at the current size.
    juce::Rectangle<int> getPanelArea() const;
    juce::Rectangle<int> getPlotArea() const;
    juce::Rectangle<int> getPillArea() const;
    juce::Rectangle<int> getPlusBoxArea() const;
    float xOfFrequency (double hz) const;
    float yOfLevel (double db) const;

    // The drawn response in dB at a frequency, before the plot's ±12 dB clamp.
    double responseAt (double hz) const;
    // The curve as drawn: 97 points across the plot.
    juce::Path makeCurvePath() const;

    // "50", "1.0k", "10k"; the readout writes kHz always with one decimal.
    static juce::String frequencyLabel (double hz, bool alwaysOneDecimal = false);
    juce::String bandReadoutText (int band) const;

    // The marker nearest to x horizontally (ties to the lower index); -1 without a plot.
    int markerNearest (float x) const;

    void openPopupWindow();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool hasPlot() const;
    void applyDrag (juce::Point<float> position, bool rightButton, bool altHeld);
    void drawBandHandle (juce::Graphics& g, int band) const;
    void drawFilterMarker (juce::Graphics& g, double hz, const char* label) const;
    void drawBandReadout (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEqDisplay)
};

// The larger copy: a window titled "Parametric EQ" that owns a second display, draws its
// own frame and moves when dragged by its border.
class GraphicEqDisplay::EqPopupWindow : public juce::DocumentWindow
{
public:
    EqPopupWindow (juce::Colour accent, std::unique_ptr<GraphicEqDisplay> content);

    juce::Colour accentColour;
    std::function<void()> onClose;

    GraphicEqDisplay& getDisplay() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void closeButtonPressed() override;

private:
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE (EqPopupWindow)
};

} // namespace zarvo
