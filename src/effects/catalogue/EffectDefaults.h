#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <utility>

namespace zarvo
{

// Each slot has sixteen value parameters "A" to "P", percentages from 0 to 100.
constexpr int numEffectValueLetters = 16;

using EffectParameterValues = std::array<float, numEffectValueLetters>;

// The defaults of "A" to "P", "A" first; sixteen times 50 for None and any value outside 1..46.
// Allocation-free.
EffectParameterValues getEffectParameterDefaults (int type) noexcept;

// Captions of the main knobs; "A" and "B" for None and any value outside 1..46. Message thread.
juce::String getEffectKnobACaption (int type);
juce::String getEffectKnobBCaption (int type);

// True for the types whose "E" switches their rate between free-running and tempo-synced.
bool hasTempoSyncSwitch (int type) noexcept;

// (base rate in Hz, span factor): knob "A" at p percent stands for base * span^(p / 100) Hz.
// (1, 1) marks a type without a free-rate knob.
// Doppler Orbit answers with its "Linear Pass" path here; the path-aware form below gives
// the limits of the path that letter "F" selects.
std::pair<double, double> getEffectRateRange (int type) noexcept;
std::pair<double, double> getEffectRateRange (int type, float letterF) noexcept;

// True for the types that the effect picker offers a curated quick-preset list for.
bool hasCuratedEffectPresets (int type) noexcept;

} // namespace zarvo
