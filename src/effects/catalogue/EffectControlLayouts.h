#pragma once

#include "effects/catalogue/EffectTypes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace zarvo
{

// One extra control of an effect type beyond its main knobs "A" and "B".
struct EffectControlDescriptor
{
    juce::String letter; // "C" to "P": the suffix of the slot parameter the control edits
    juce::String name;   // the caption; may be empty
    std::vector<juce::String> choices; // empty for a knob, else the option names in stored order
};

// The extra controls of a type in ascending letter order; empty for None, Parametric EQ,
// Bitcrusher and any value above 46 (negative ints arrive as large unsigned values).
// Builds a new list on every call: message thread only.
std::vector<EffectControlDescriptor> getEffectControlDescriptors (std::uint32_t type);
std::vector<EffectControlDescriptor> getEffectControlDescriptors (InstrumentEffectType type);

// A choice control keeps its letter's 0..100 range: choice i of numChoices is stored as
// i * 100 / (numChoices - 1), and a stored value names the nearest index, halves to even,
// clamped to the list. numChoices below 2 gives 0 either way.
float encodeEffectChoice (int index, int numChoices) noexcept;
int decodeEffectChoice (float storedValue, int numChoices) noexcept;

} // namespace zarvo
