#pragma once

#include "ui/look/Palettes.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// Stand-in for the Arp page's panel until the real one lands in this file: the editor builds,
// places and colours it.
class ArpPanel : public juce::Component
{
public:
    ArpPanel (juce::AudioProcessor&, const AccentColours& colours) : accentColours (colours) {}

    void setActive (bool shouldBeActive) { active = shouldBeActive; }
    bool isActive() const noexcept { return active; }
    void refreshModeCaption() {}

private:
    AccentColours accentColours;
    bool active = false;
};

} // namespace zarvo
