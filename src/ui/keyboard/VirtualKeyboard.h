#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zarvo
{

// Stand-in for the on-screen keyboard until the real one lands in this file: the shape the
// editor builds, places, wires and tears down, and nothing of the playing.
class VirtualKeyboard : public juce::Component
{
public:
    explicit VirtualKeyboard (juce::Colour accent) : accentColour (accent) {}

    void attachRowParameters (juce::AudioProcessorValueTreeState&) {}
    bool handlePlayingKey (const juce::KeyPress&) { return false; }
    bool handlePlayingKeyState() { return false; }
    void releaseAllNotes() {}

    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    std::function<void (bool)> onEnabledChanged;
    std::function<void (bool)> onFullscreenChanged;
    std::function<int (int)> channelForPointer;
    std::function<int()> pointerBendRange;
    std::function<int()> slideControllerNumber;
    juce::Colour accentColour;
};

} // namespace zarvo
