#pragma once

#include "processor/ScopeTap.h"
#include "ui/visualisation/VisualizationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Stand-in for the standalone program's visualisation until the real one lands in this file:
// the shape the editor builds, places and tears down, drawing a plain black area.
class SynthOscilloscope : public juce::Component
{
public:
    SynthOscilloscope (ScopeTap* scopeTap, juce::Colour accent, const juce::String& titleText)
        : tap (scopeTap), accentColour (accent), title (titleText)
    {
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    static int getNumScenes() noexcept { return 11; }
    void setScene (int n) { scene = juce::jlimit (1, getNumScenes(), n); }
    void updateFrame (const juce::String&, const juce::String&) {}
    void applySettings (const VisualizationSettings&) {}
    void resetCapture() {}
    void setUiScale (float s) { uiScale = juce::jlimit (0.2f, 4.0f, s); }

    ScopeTap* tap;
    juce::Colour accentColour;
    juce::String title;
    int scene = 1;
    float uiScale = 1.0f;
};

} // namespace zarvo
