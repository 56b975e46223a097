/*
 * Builds the category lists for a preset's category field and for the browser's filter from the
 * entries' own categories. Both functions first reduce the entries to distinct names, then split
 * them into standard and other ones. The standard names keep the order of the list passed in,
 * while the others are sorted and appended. Nothing is kept between calls except the fixed
 * standard list.
 */
#include "presets/PresetCategories.h"

namespace zarvo
{

namespace
{
// Distinct non-empty categories in order of first appearance, compared exactly.
juce::StringArray collectCategories (const std::vector<PresetListEntry>& entries)
{
    juce::StringArray categories;

    for (const auto& entry : entries)
        if (entry.category.isNotEmpty() && ! categories.contains (entry.category, false))
            categories.add (entry.category);

    return categories;
}

juce::StringArray sortedIgnoringCase (juce::StringArray names)
{
    names.sort (true);
    return names;
}
} // namespace

const juce::StringArray& standardPresetCategories()
{
    static const juce::StringArray categories { "EP",   "Pads",       "Bass",     "Keys",    "Lead",     "Bells",
                                                "Mallets", "Plucked", "Brass",    "Organ",   "Percussion", "Metallic",
                                                "Digital", "FX",      "Sequence", "Arp",     "Matrix",   "Experimental" };
    return categories;
}

juce::StringArray presetCategoryChoices (const std::vector<PresetListEntry>& entries, const juce::StringArray& standard)
{
    juce::StringArray others;

    // The match is case-sensitive, so an entry saved as "pads" is listed among the others even
    // though "Pads" is standard.
    for (const auto& category : collectCategories (entries))
        if (! standard.contains (category, false))
            others.add (category);

    auto choices = standard;
    choices.addArray (sortedIgnoringCase (others));
    return choices;
}

juce::StringArray presetCategoryFilters (const std::vector<PresetListEntry>& entries, const juce::StringArray& standard)
{
    const auto used = collectCategories (entries);

    // Without this return, a library with no categories would get a filter list holding only
    // "All".
    if (used.isEmpty())
        return {};

    juce::StringArray filters { "All" };

    for (const auto& category : standard)
        if (used.contains (category, false))
            filters.add (category);

    juce::StringArray others;

    for (const auto& category : used)
        if (! standard.contains (category, false))
            others.add (category);

    filters.addArray (sortedIgnoringCase (others));
    return filters;
}

} // namespace zarvo
