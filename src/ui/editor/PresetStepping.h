#pragma once

#include "presets/PresetLibrary.h"
#include "presets/CurrentPresetIdentity.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The choices behind the editor's preset steps, category arrows, random preset, CPU read-out
// and random visualisation scenes, apart from the widgets so they can be checked on their own.
// Message thread only.
namespace zarvo
{

// The entries not marked for deletion, in list order.
std::vector<PresetListEntry> listedPresetEntries (const std::vector<PresetListEntry>& list);

// The index of the first entry that is the preset in use (ids and factory flag), else 0.
int findCurrentPresetIndex (const std::vector<PresetListEntry>& list, const PresetIdentity& current);

// The entry `step` places from the one in use, wrapping; none for an empty list.
std::optional<PresetListEntry> stepPresetEntry (const std::vector<PresetListEntry>& list, const PresetIdentity& current,
                                                int step);

// The first listed entry of the category `step` places from the current category in the
// browser's category cycle ("All" left out); a category outside the cycle counts as its first.
// None when the cycle is empty or no entry has the category.
std::optional<PresetListEntry> stepPresetCategoryEntry (const std::vector<PresetListEntry>& listed,
                                                        const juce::String& currentCategory, int step);

// The random preset's candidates: the listed entries without the one in use, unless that one
// is all there is.
std::vector<PresetListEntry> randomPresetCandidates (const std::vector<PresetListEntry>& listed,
                                                     const juce::String& currentPresetId);

// "9.9%" below 10, "10%" from there (whole numbers).
juce::String formatCpuLoad (float percent);

// The next random scene 1..sceneCount from a shuffled bag of them all: refilled and shuffled
// when it does not hold exactly sceneCount; a draw equal to the scene shown is skipped, so a
// scene never follows itself and every scene comes once per pass.
int drawSceneFromBag (std::vector<int>& bag, int& position, int sceneCount, int currentScene, juce::Random& random);

} // namespace zarvo
