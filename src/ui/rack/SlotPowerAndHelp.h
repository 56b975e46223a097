#pragma once

#include "ui/cells/EffectGroup.h"

namespace zarvo
{

// A slot card's look for its on switch ("MixModeOn", plain value; on at 0.5 or more): every
// badge but the Mix cell's follows the switch, the knobs and value texts go grey or take the
// accent, the selectors draw in their own colour or grey, and the group takes the accent only
// while both the slot and the editor's effects (effectsAllowed) are on. Message thread only.
void refreshSlotPowerColours (EffectGroup& group, float value, const AccentColours& accents, bool effectsAllowed);

struct ControlHelp
{
    juce::String title, message;
};

// The help toast of the card's cell at the index: the Mix sentence for the first cell, else
// the help of the caption as shown now (found ignoring case), or a general sentence when the
// caption has none. Message thread only.
ControlHelp describeEffectControlHelp (const EffectGroup& group, size_t cellIndex);

} // namespace zarvo
