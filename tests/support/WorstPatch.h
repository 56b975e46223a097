#pragma once

#include "parameters/SubtractiveEngineParameters.h"
#include "processor/SubtractiveProcessor.h"

#include <utility>

namespace zarvo::test
{

// Sets a parameter by its plain value, as a player or host would; false when no such id exists.
inline bool setPlainParameter (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    if (parameter == nullptr)
        return false;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}

// The worst patch the benchmarks play and the render fingerprints hold: every sound route on
// per voice (the level, effect, arpeggiator and sequencer routes stay as they are), seven-voice
// unison on both saws, sub and pink noise, 24 dB filter with drive and resonance, low cut, sync
// and cross modulation. Returns false when one of its ids is missing.
inline bool routeEverything (SubtractiveProcessor& processor)
{
    static const char* const notSound[] { "effectSlot", "instrumentLevel", "volume", "echo", "phaser",
                                          "flanger", "reverb", "arp", "seq" };
    const auto isSoundRoute = [] (const juce::String& id)
    {
        for (const char* prefix : notSound)
            if (id.startsWith (prefix))
                return false;
        return true;
    };
    for (auto* parameters : { &processor.getParameterTree(), &processor.getInternalParameterTree() })
        for (auto* p : parameters->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                const auto id = ranged->getParameterID();
                for (const char* suffix : { "ModeOn", "ModeAt", "ModeSlide", "ModeVelocity" })
                    if (id.endsWith (suffix) && isSoundRoute (id))
                        ranged->setValueNotifyingHost (ranged->convertTo0to1 (1.0f));
            }

    using namespace engineIds;
    bool found = true;
    for (const auto& [id, value] : { std::pair<juce::String, float> { subtractiveUnisonVoices, 3.0f }, // 7 voices
                                     { subtractiveUnisonDetune, 30.0f },
                                     { subtractiveOsc1Wave, 2.0f }, // Saw
                                     { subtractiveOsc2Wave, 2.0f },
                                     { subtractiveSubLevel, 30.0f },
                                     { subtractiveNoiseLevel, 30.0f },
                                     { subtractiveNoiseColour, 1.0f }, // Pink
                                     { subtractiveFilterSlope, 1.0f }, // 24 dB
                                     { drive, 60.0f },
                                     { edge, 50.0f },
                                     { filterCutoff, 40.0f },
                                     { filterResonance, 50.0f },
                                     { highPass, 20.0f },
                                     { engineIds::sync, 50.0f },
                                     { crossMod, 30.0f } })
        found = setPlainParameter (processor, id, value) && found;
    return found;
}

} // namespace zarvo::test
