/*
 * Checks the fixed list of standard categories, then runs a table of preset libraries through the
 * two functions that derive category lists from it. Each library is built from category names
 * alone, and the results are joined with commas so that one comparison covers content, order and
 * duplicates.
 */
#include "presets/PresetCategories.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
std::vector<PresetListEntry> withCategories (std::initializer_list<const char*> categories)
{
    std::vector<PresetListEntry> entries;
    for (const auto* category : categories)
    {
        entries.emplace_back();
        entries.back().category = category;
    }
    return entries;
}

TEST (PresetCategories, StandardListInItsOrder)
{
    EXPECT_EQ (standardPresetCategories().joinIntoString (","),
               "EP,Pads,Bass,Keys,Lead,Bells,Mallets,Plucked,Brass,Organ,Percussion,Metallic,Digital,FX,Sequence,Arp,"
               "Matrix,Experimental");
}

TEST (PresetCategories, FiltersAndChoices)
{
    struct Case
    {
        const char* name;
        std::vector<PresetListEntry> entries;
        const char* filters;
        const char* choicesAfterStandard;
    };
    // In the first case the empty category is dropped, the second "Lead" adds nothing, and
    // "ambient" comes before "Drone", which a case-sensitive sort would reverse. Without a
    // category in use, the filters are empty, with not even "All".
    const Case cases[] = {
        { "standard order, then others ignoring case", withCategories ({ "Lead", "Drone", "", "Bass", "ambient", "Lead", "EP" }),
          "All,EP,Bass,Lead,ambient,Drone", "ambient,Drone" },
        { "exact comparison keeps other cases apart", withCategories ({ "pads", "Pads" }), "All,Pads,pads", "pads" },
        { "no categories at all", withCategories ({ "", "" }), "", "" },
        { "empty library", {}, "", "" },
    };

    const auto& standard = standardPresetCategories();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (presetCategoryFilters (c.entries, standard).joinIntoString (","), c.filters);

        const auto choices = presetCategoryChoices (c.entries, standard);
        // Must stop the test here: the two slices below take the standard list's size as a count
        // and an offset into choices, and would read past the end of a shorter array.
        ASSERT_GE (choices.size(), standard.size());
        EXPECT_EQ (juce::StringArray (choices.begin(), standard.size()), standard);
        EXPECT_EQ (juce::StringArray (choices.begin() + standard.size(), choices.size() - standard.size()).joinIntoString (","),
                   c.choicesAfterStandard);
    }
}

} // namespace
} // namespace zarvo
