#pragma once

#include "ui/look/Palettes.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// Stand-in for the Sequencer page's panel until the real one lands in this file: the editor
// builds, places and colours it.
class SequencerPanel : public juce::Component
{
public:
    SequencerPanel (juce::AudioProcessor&, const AccentColours& colours) : accentColours (colours) {}

    void setActive (bool shouldBeActive) { active = shouldBeActive; }
    bool isActive() const noexcept { return active; }
    void updateLaneMode() {}

private:
    AccentColours accentColours;
    bool active = false;
};

} // namespace zarvo
