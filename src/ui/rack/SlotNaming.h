#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// The prefix of every parameter id of a slot: "effectSlot" and the slot number, 1 for slot
// index 0.
juce::String makeEffectSlotId (int slot);

// What a slot card's type selector reads: the type's name in capitals, shortened for the
// three long ones; empty for a value that names no type.
juce::String getEffectTypeCaption (int type);

} // namespace zarvo
