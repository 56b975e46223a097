/*
 * Finds a preset's place among the listed presets of its category in a single pass.
 */
#include "ui/editor/VisualisationHeaderText.h"

namespace zarvo
{

juce::String categoryPositionText (const std::vector<PresetListEntry>& listed, const PresetIdentity& current)
{
    const auto& category = current.category;
    if (category.isEmpty() || listed.empty())
        return category;

    auto count = 0;
    auto position = 0;
    for (const auto& entry : listed)
    {
        if (entry.category != category)
            continue;
        ++count;
        // The first match fixes the position, so a preset listed twice keeps its earlier place
        // while the count runs on to the end.
        if (position == 0 && entry.presetId == current.presetId && entry.bankId == current.bankId
            && entry.factory == current.factory)
            position = count;
    }
    return position > 0 ? category + " " + juce::String (position) + "/" + juce::String (count) : category;
}

} // namespace zarvo
