/*
 * Picks the preset or scene to go to next, without loading or showing it. The steps work on
 * whatever list they are handed, so entries marked for deletion have to be filtered out with
 * listedPresetEntries beforehand. Nothing is remembered here between calls: the scene bag and its
 * position belong to the caller, who must pass the same ones again.
 */
#include "ui/editor/PresetStepping.h"

#include "presets/PresetCategories.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
std::vector<PresetListEntry> listedPresetEntries (const std::vector<PresetListEntry>& list)
{
    std::vector<PresetListEntry> listed;
    std::copy_if (list.begin(), list.end(), std::back_inserter (listed),
                  [] (const PresetListEntry& entry) { return ! entry.markedForDeletion; });
    return listed;
}

int findCurrentPresetIndex (const std::vector<PresetListEntry>& list, const PresetIdentity& current)
{
    const auto found = std::find_if (list.begin(), list.end(), [&current] (const PresetListEntry& entry)
                                     { return isPresetOf (entry, current); });
    // A preset that is not in the list counts as the first entry, so a step of 1 from it leads to
    // the second.
    return found == list.end() ? 0 : static_cast<int> (std::distance (list.begin(), found));
}

std::optional<PresetListEntry> stepPresetEntry (const std::vector<PresetListEntry>& list, const PresetIdentity& current,
                                                int step)
{
    if (list.empty())
        return std::nullopt;

    const auto count = static_cast<int> (list.size());
    // The remainder of a negative number is negative in C++, hence the added count: with 5
    // entries, -1 from index 0 gives (-1 + 5) % 5 = 4, and 1 from index 4 gives 0.
    const auto target = ((findCurrentPresetIndex (list, current) + step) % count + count) % count;
    return list[static_cast<size_t> (target)];
}

std::optional<PresetListEntry> stepPresetCategoryEntry (const std::vector<PresetListEntry>& listed,
                                                        const juce::String& currentCategory, int step)
{
    auto cycle = presetCategoryFilters (listed, standardPresetCategories());
    // "All" is a filter and not a category an entry is matched by, so it must not take up a step.
    cycle.removeString ("All");
    if (cycle.isEmpty())
        return std::nullopt;

    const auto count = cycle.size();
    // indexOf gives -1 for a category outside the cycle, which becomes position 0.
    const auto position = juce::jmax (0, cycle.indexOf (currentCategory));
    const auto& category = cycle[((position + step) % count + count) % count];

    const auto found = std::find_if (listed.begin(), listed.end(),
                                     [&category] (const PresetListEntry& entry) { return entry.category == category; });
    if (found == listed.end())
        return std::nullopt;
    return *found;
}

std::vector<PresetListEntry> randomPresetCandidates (const std::vector<PresetListEntry>& listed,
                                                     const juce::String& currentPresetId)
{
    // A single entry is kept even when it is the one in use, so there is still something to pick.
    if (listed.size() <= 1)
        return listed;

    std::vector<PresetListEntry> candidates;
    std::copy_if (listed.begin(), listed.end(), std::back_inserter (candidates),
                  [&currentPresetId] (const PresetListEntry& entry) { return entry.presetId != currentPresetId; });
    return candidates;
}

juce::String formatCpuLoad (float percent)
{
    if (percent < 10.0f)
        return juce::String (percent, 1) + "%";
    // Rounds to the nearest whole number, halves upwards: 12.5 shows as "13%".
    return juce::String (static_cast<int> (std::lround (percent))) + "%";
}

int drawSceneFromBag (std::vector<int>& bag, int& position, int sceneCount, int currentScene, juce::Random& random)
{
    sceneCount = juce::jmax (1, sceneCount);
    // A new bag is empty and so is filled here; a changed scene count also starts over.
    if (static_cast<int> (bag.size()) != sceneCount)
    {
        bag.resize (sceneCount);
        for (int i = 0; i < sceneCount; ++i)
            bag[static_cast<size_t> (i)] = i + 1;
        // Fisher-Yates shuffle: each place from the last down swaps with a random one at or before
        // it, which makes each order equally likely.
        for (int i = sceneCount - 1; i >= 1; --i)
            std::swap (bag[static_cast<size_t> (i)], bag[static_cast<size_t> (random.nextInt (i + 1))]);
        position = 0;
    }

    const auto take = [&bag, &position, sceneCount]
    {
        // The position comes from the caller, so it is clamped before use. After the last place it
        // wraps to 0 and the same order runs again.
        const auto scene = bag[static_cast<size_t> (juce::jlimit (0, sceneCount - 1, position))];
        position = (position + 1) % sceneCount;
        return scene;
    };

    const auto scene = take();
    // With bag 2, 3, 1 at position 0 and scene 2 showing, 2 is drawn and dropped, 3 is returned
    // and the position becomes 2. With one scene the second draw gives the same scene again.
    return scene == currentScene ? take() : scene;
}

} // namespace zarvo
