#pragma once

#include "ui/keyboard/KeyboardTestSupport.h"
#include "ui/keyboard/PerformanceKeysOverlay.h"

#include <initializer_list>

namespace zarvo::test
{

// The overlay at the editor's common size, recording what it sends.
struct OverlayRig
{
    explicit OverlayRig (int width = 1280, int height = 220)
    {
        overlay.setSize (width, height);
        overlay.onMidiMessage = [this] (const juce::MidiMessage& message) { sent.push_back (describe (message)); };
    }

    Messages take()
    {
        auto result = std::move (sent);
        sent.clear();
        return result;
    }

    // A point on the note's key at depth 0..1 of the keys area's height (of the black key's
    // own height for a black note); centred on the key.
    juce::Point<float> onKey (int note, float depth) const
    {
        const auto key = overlay.keyBounds (note);
        return { key.getCentreX(), key.getY() + depth * key.getHeight() };
    }

    juce::Point<float> onStrip (int strip, float value) const
    {
        const auto bar = overlay.stripArea (strip);
        return { bar.getCentreX(), bar.getBottom() - value * bar.getHeight() };
    }

    PerformanceKeysOverlay overlay { juce::Colour (0xffff9a2f) };
    Messages sent;
};

// One sounding voice of a synthetic snapshot.
struct VoiceSpec
{
    int slot;
    float note;
    float level = 0.8f;
    float bend = 0.0f;
    float pressure = 0.0f;
    float slide = 0.5f;
    float velocity = 1.0f;
};

inline PerformanceVoiceSnapshot makeSnapshot (std::initializer_list<VoiceSpec> voices)
{
    PerformanceVoiceSnapshot snapshot;
    for (const auto& spec : voices)
    {
        auto& voice = snapshot.voices[static_cast<std::size_t> (spec.slot)];
        voice.noteNumber = spec.note;
        voice.level = spec.level;
        voice.pitchBend = spec.bend;
        voice.pressure = spec.pressure;
        voice.slide = spec.slide;
        voice.velocityGain = spec.velocity;
    }
    return snapshot;
}

inline std::string pitchBendBytes (int channel, int value)
{
    return describe (juce::MidiMessage::pitchWheel (channel, value));
}

} // namespace zarvo::test
