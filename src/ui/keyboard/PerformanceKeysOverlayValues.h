#pragma once

#include "processor/ScopeSnapshotReader.h"

#include <juce_core/juce_core.h>

#include <cmath>

// How the overlay reads a snapshot copy: any value may be NaN or infinite (the copy is taken
// from memory the audio thread writes), and such a value counts as 0.
namespace zarvo::overlayvalues
{

inline float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

inline float unitValue (float value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, finiteOrZero (value));
}

// A voice with a non-finite note has no key, so it never counts as sounding.
inline bool sounds (const ScopeVoiceValues& voice) noexcept
{
    return finiteOrZero (voice.level) > ScopeVoiceValues::soundingThreshold && std::isfinite (voice.noteNumber);
}

inline int roundedNote (float noteNumber) noexcept
{
    return juce::jlimit (0, 127, juce::roundToInt (juce::jlimit (-1.0f, 128.0f, finiteOrZero (noteNumber))));
}

} // namespace zarvo::overlayvalues
