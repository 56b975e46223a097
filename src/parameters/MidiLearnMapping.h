#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace zarvo
{

// One binding of a MIDI controller to a parameter. The atomics are shared between the
// audio thread (which captures and applies controllers) and the editor; the two id
// strings are written only by the message thread while the row is not armed.
struct MidiLearnMapping
{
    std::atomic<int> cc { -1 };  // -1: free or waiting for a controller
    std::atomic<juce::RangedAudioParameter*> parameter { nullptr };
    // The parameter's value cell, which the audio thread writes along with the parameter.
    // Bound before the parameter and left when it is unbound, so a cell read after a bound
    // parameter belongs to it while the parameter reads the same again.
    std::atomic<std::atomic<float>*> valueCell { nullptr };
    std::atomic<bool> enabled { true };
    juce::String parameterId;  // empty marks a free row
    juce::String modeId;
    std::atomic<std::atomic<float>*> routeLevel { nullptr };  // the route's fixed-level cell
    std::atomic<float> pedalValue { 0.0f };
    bool pressed = false;
};

// One row for every control the editor can learn, with room to spare: the editor offers
// learning on its knobs, each the control of one modulation route (numModeIds of them), and the
// MIDI-learn file holds one binding per parameter, however many instances learned them. So
// every binding learned in any instance comes back in the next one. The audio thread scans
// the rows for every controller message: a few hundred atomic reads.
constexpr int numMidiLearnMappings = 256;

using MidiLearnTable = std::array<MidiLearnMapping, numMidiLearnMappings>;

} // namespace zarvo
