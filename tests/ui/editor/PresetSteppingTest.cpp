// The choices behind preset steps, category arrows, the random preset, the CPU read-out and
// the random scenes.

#include "ui/editor/PresetStepping.h"

#include <gtest/gtest.h>

#include <set>

namespace zarvo::test
{
namespace
{
// The id comes from the name, so entry ("A", "Bass") gets the id "A-id". The bank is fixed and the
// factory flag keeps its default, so a test that needs another bank or flag changes it by hand.
PresetListEntry entry (const char* name, const char* category, bool marked = false)
{
    PresetListEntry result;
    result.name = name;
    result.presetId = juce::String (name) + "-id";
    result.bankId = "bank";
    result.category = category;
    result.markedForDeletion = marked;
    return result;
}

PresetIdentity identityOf (const PresetListEntry& source)
{
    PresetIdentity identity;
    identity.name = source.name;
    identity.presetId = source.presetId;
    identity.bankId = source.bankId;
    identity.category = source.category;
    identity.factory = source.factory;
    return identity;
}

// An empty result becomes "none", so a missing entry fails as a readable text difference instead
// of reading an empty optional.
juce::String nameOf (const std::optional<PresetListEntry>& found)
{
    return found.has_value() ? found->name : juce::String ("none");
}
} // namespace

TEST (PresetStepping, StepsWrapAndStartFromTheFirstWhenTheCurrentIsNotListed)
{
    const std::vector<PresetListEntry> list { entry ("A", "Bass"), entry ("B", "Bass"), entry ("C", "Lead") };
    const auto unlisted = identityOf (entry ("Random", "Pads"));

    struct Case { PresetIdentity current; int step; const char* expected; };
    // An unlisted current preset counts as index 0: a step of 1 gives index 1, "B", and a step of
    // -1 wraps from 0 to index 2, "C".
    const Case cases[] {
        { identityOf (list[0]), 1, "B" },  { identityOf (list[2]), 1, "A" }, { identityOf (list[0]), -1, "C" },
        { unlisted, 1, "B" },              { unlisted, -1, "C" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nameOf (stepPresetEntry (list, c.current, c.step)), c.expected) << c.current.name << " " << c.step;

    // Same ids in another bank or with another factory flag are a different preset.
    auto otherBank = identityOf (list[1]);
    // list[1] sits at index 1, so a result of 0 for the altered copies shows the fallback and not
    // a match.
    otherBank.bankId = "elsewhere";
    EXPECT_EQ (findCurrentPresetIndex (list, otherBank), 0);
    auto factoryTwin = identityOf (list[1]);
    factoryTwin.factory = true;
    EXPECT_EQ (findCurrentPresetIndex (list, factoryTwin), 0);

    // A single entry wraps onto itself, while an empty list has no index 0 to fall back on and
    // gives no entry.
    EXPECT_EQ (nameOf (stepPresetEntry ({ list[1] }, identityOf (list[1]), 1)), "B");
    EXPECT_FALSE (stepPresetEntry ({}, unlisted, 1).has_value());
}

TEST (PresetStepping, CategoryStepsFollowTheBrowsersCycle)
{
    // Categories in the browser's order: the standard ones first, then the others.
    const auto listed = listedPresetEntries ({ entry ("Sub", "Bass"), entry ("Gone", "Keys", true), entry ("Wash", "Pads"),
                                               entry ("Warm", "Pads"), entry ("Lead 1", "Lead") });
    ASSERT_EQ (listed.size(), 4u);

    // The cycle is Pads, Bass, Lead (standard order); its first entry of a category loads.
    struct Case { const char* current; int step; const char* expected; };
    // With Pads at 0, Bass at 1 and Lead at 2, "Bass" with -1 reaches Pads. Its first entry is
    // "Wash", because "Wash" was given before "Warm". "Keys" is absent from the cycle since its
    // one entry is marked for deletion.
    const Case cases[] {
        { "Bass", 1, "Lead 1" }, { "Bass", -1, "Wash" }, { "Lead", 1, "Wash" }, { "Pads", -1, "Lead 1" },
        // Not in the cycle (a deleted preset's category included): counts as Pads.
        { "Random", 1, "Sub" }, { "Random", -1, "Lead 1" }, { "", 1, "Sub" }, { "Keys", 1, "Sub" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nameOf (stepPresetCategoryEntry (listed, c.current, c.step)), juce::String (c.expected))
            << c.current << " " << c.step;

    // With one category both directions come back to it and load its first entry, not the
    // neighbour of the current preset.
    const std::vector<PresetListEntry> single { entry ("Warm", "Pads"), entry ("Wash", "Pads") };
    EXPECT_EQ (nameOf (stepPresetCategoryEntry (single, "Pads", 1)), "Warm");
    EXPECT_EQ (nameOf (stepPresetCategoryEntry (single, "Pads", -1)), "Warm");
    EXPECT_FALSE (stepPresetCategoryEntry ({}, "Pads", 1).has_value());
}

TEST (PresetStepping, RandomCandidatesLeaveOutTheCurrentUnlessItIsAlone)
{
    const auto a = entry ("A", "Bass");
    const auto b = entry ("B", "Bass");
    const auto names = [] (const std::vector<PresetListEntry>& list)
    {
        juce::StringArray result;
        for (const auto& e : list)
            result.add (e.name);
        return result.joinIntoString (",");
    };

    EXPECT_EQ (names (randomPresetCandidates ({ a }, a.presetId)), "A");
    EXPECT_EQ (names (randomPresetCandidates ({ a, b }, a.presetId)), "B");
    EXPECT_EQ (names (randomPresetCandidates ({ a, b }, "other")), "A,B");
    // Listing drops the marked "C" first, which leaves "A" alone, so the current preset stays a
    // candidate.
    EXPECT_EQ (names (randomPresetCandidates (listedPresetEntries ({ entry ("C", "x", true), a }), a.presetId)), "A");
    EXPECT_TRUE (randomPresetCandidates ({}, "").empty());
}

TEST (PresetStepping, CpuLoadText)
{
    struct Case { float load; const char* text; };
    // The format is chosen before rounding: 9.96 is below 10, keeps one decimal and reads "10.0%",
    // while 10.0 reads "10%". 10.5 has to give 11; rounding halves to even would give 10.
    const Case cases[] { { 0.0f, "0.0%" }, { 9.94f, "9.9%" }, { 9.96f, "10.0%" }, { 10.0f, "10%" },
                         { 10.4f, "10%" }, { 10.5f, "11%" }, { 999.0f, "999%" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatCpuLoad (c.load), c.text) << c.load;
}

TEST (PresetStepping, SceneBagNeverRepeatsAndShowsEveryScenePerPass)
{
    for (const int sceneCount : { 2, 11, 12 })
        for (juce::int64 seed = 1; seed <= 50; ++seed)
        {
            juce::Random random (seed);
            std::vector<int> bag;
            int position = 0;
            // The start scene runs through 1 to sceneCount: with 11 scenes, seed 10 starts at 11
            // and seed 11 at 1.
            int current = 1 + static_cast<int> (seed % sceneCount);

            std::vector<int> drawn;
            for (int i = 0; i < 60; ++i)
            {
                // The bag and the position are kept by the caller between draws. 60 draws go
                // through a bag of 12 several times, so the check against current also covers the
                // change from one pass to the next.
                const auto next = drawSceneFromBag (bag, position, sceneCount, current, random);
                ASSERT_NE (next, current) << sceneCount << " scenes, seed " << seed;
                ASSERT_GE (next, 1);
                ASSERT_LE (next, sceneCount);
                drawn.push_back (next);
                current = next;
            }

            // After the first draw the bag is walked in order, so any sceneCount draws in a
            // row hold every scene once.
            const std::set<int> pass (drawn.begin() + 1, drawn.begin() + 1 + sceneCount);
            // A set drops duplicates, so its size reaches sceneCount only when no scene came twice
            // in that stretch.
            EXPECT_EQ (static_cast<int> (pass.size()), sceneCount) << sceneCount << " scenes, seed " << seed;
            ASSERT_EQ (static_cast<int> (bag.size()), sceneCount);
        }
}

} // namespace zarvo::test
