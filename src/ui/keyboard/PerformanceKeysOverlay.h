#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// Stand-in for the expression keys strip until the real one lands in this file: the shape the
// editor builds, places, wires and tears down, and nothing of the playing or drawing.
class PerformanceKeysOverlay : public juce::Component
{
public:
    explicit PerformanceKeysOverlay (juce::Colour accent) : accentColour (accent)
    {
        setComponentID ("performanceKeys");
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void setRange (bool, int) {}
    void releaseAllNotes() {}

    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    std::function<int (int)> channelForPointer;
    std::function<int()> pointerBendRange;
    std::function<int()> slideControllerNumber;
    std::function<void (bool, int)> onRangeChanged;
    juce::Colour accentColour;
};

} // namespace zarvo
