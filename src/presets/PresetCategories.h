#pragma once

#include "presets/PresetLibrary.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvo
{

// The categories every library offers, in the order the browser shows them: "EP" first,
// "Experimental" last.
const juce::StringArray& standardPresetCategories();

// The choices of a category field: the standard categories, then the library's other
// non-empty categories sorted ignoring case.
juce::StringArray presetCategoryChoices (const std::vector<PresetListEntry>& entries, const juce::StringArray& standard);

// The browser's category list: "All", the standard categories the entries use (standard
// order), then their other categories sorted ignoring case; empty when no entry has one.
juce::StringArray presetCategoryFilters (const std::vector<PresetListEntry>& entries, const juce::StringArray& standard);

} // namespace zarvo
