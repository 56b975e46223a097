#pragma once

#include "presets/PresetFormat.h"

namespace zarvo
{

// 36 characters, lower-case dashed 8-4-4-4-12 hexadecimal, not the nil id.
bool isPresetUuid (const juce::String& text);

// A new random preset id in the dashed lower-case form.
juce::String makeRandomPresetUuid();

// Stable id for a preset stored without one. It hashes the parsed element as JUCE's default
// serialisation prints it, so white space between elements does not matter but every
// attribute value and the attribute order do. Changing the serialisation or the hash would
// give every such preset a new id, losing favourites and current-preset links.
juce::String makeLegacyPresetId (const juce::XmlElement& element);

// Completes "presetId", "bankId" and "bank" (appended in that order when missing); true
// when both ids are in UUID form. Ids present in another form are kept.
bool ensurePresetIdentity (juce::XmlElement& element, bool factory);

} // namespace zarvo
