#pragma once

#include "presets/PresetLibrary.h"

#include <juce_core/juce_core.h>

#include <set>
#include <utility>
#include <vector>

namespace zarvo
{

// The user's favourite presets, kept in one small XML file beside the preset library that the
// plug-in and the standalone program share. Nothing is cached: every call reads the file
// afresh, so what another instance wrote before the call counts. Message thread only.

// <application data>/Zarvo Audio/Preset Ratings/Zarvo Kestan.xml; only forms the favourites path.
juce::File presetRatingsFile();
// <application data>/Zarvo Audio/Preset Favourites/Zarvo Kestan.xml
juce::File favouritesFile();

// False when the file is missing, unreadable or malformed.
bool isFavouritePreset (const juce::String& presetId, const juce::String& bankId);

// Every favourite's presetId and bankId from one read of the file, for a filter over a whole
// list: an id pair is in it exactly when isFavouritePreset holds for it.
std::set<std::pair<juce::String, juce::String>> readFavouritePresetIds();

// Marks or unmarks one preset; true when the file was replaced, or when there is no file to
// unmark a preset in (none is created then). Empty ids and a failed write give false. A file
// that exists but cannot be read, that the XML guard refuses, or whose root is not a favourites
// list is never overwritten: it is moved to a new name beside it, which `keptAside` receives,
// and a fresh list is started.
bool setFavouritePreset (const juce::String& presetId, const juce::String& bankId, bool favourite, juce::File* keptAside = nullptr);

// What the user is told, once, about a favourites file that was kept aside.
juce::String describeKeptFavourites (const juce::File& keptAside);

// Gives records that name a preset by name, category and factory flag the ids of the one
// preset that matches; ambiguous or unmatched records stay as they are. Writes only when a
// record changed, never creates the file, reports no failure.
void repairLegacyFavourites (const std::vector<PresetListEntry>& presets);

} // namespace zarvo
