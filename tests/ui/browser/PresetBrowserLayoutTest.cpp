/*
 * Checks the preset browser's layout arithmetic, the reuse of components across rebuilds and the
 * order of entries in a section. Buttons are placed without a window and their bounds compared
 * with fixed numbers or with expectedWidth, which repeats the width rule on its own. Reuse is
 * checked by component address, order by a table and by a second computation of the same rule.
 */
#include "ui/browser/PresetBrowserLayout.h"

#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zarvo
{
namespace
{
std::vector<std::unique_ptr<PresetActionButton>> buttonsWithTexts (const juce::StringArray& texts)
{
    std::vector<std::unique_ptr<PresetActionButton>> buttons;
    for (const auto& text : texts)
        buttons.push_back (std::make_unique<PresetActionButton> (text, juce::Colours::orange));
    return buttons;
}

// A text of the same letter repeated until it measures at least the width at that font.
juce::String textMeasuring (float width, float fontHeight)
{
    const auto font = makeFont (fontHeight, juce::Font::bold);
    juce::String text;
    // Stops at the first text that is wide enough, so the result overshoots by about one letter at
    // most.
    while (measureTextWidth (font, text) < width)
        text << "M";
    return text;
}

int expectedWidth (const juce::String& text, float fontHeight, int maxWidth)
{
    // With a maximum of 300, text measuring 100 gives 128, 10 gives the lower limit of 64 and 400
    // gives 300. The maximum is applied last, so it wins even if it is below 64.
    const auto measured = juce::roundToInt (measureTextWidth (makeFont (fontHeight, juce::Font::bold), text));
    return juce::jmin (juce::jmax (measured + 28, 64), maxWidth);
}

TEST (PresetBrowserLayout, FlowButtonsWrapRows)
{
    constexpr float fontHeight = 16.0f;
    const auto wide = textMeasuring (100.0f, fontHeight);
    const auto w = expectedWidth (wide, fontHeight, 300);

    auto buttons = buttonsWithTexts ({ wide, wide, wide, "i", textMeasuring (400.0f, fontHeight) });
    const auto height = layoutFlowButtons (buttons, 300, 20, fontHeight);

    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (0, 0, w, 20));
    EXPECT_EQ (buttons[1]->getBounds(), juce::Rectangle<int> (w + 8, 0, w, 20));
    // The text measures at least 100, so w is at least 128, and three buttons with two gaps of 8
    // need at least 3 * 128 + 16 = 400.
    ASSERT_GT (2 * (w + 8) + w, 300) << "the fixture's text must not fit three to a row";
    EXPECT_EQ (buttons[2]->getBounds(), juce::Rectangle<int> (0, 26, w, 20));
    EXPECT_EQ (buttons[3]->getBounds(), juce::Rectangle<int> (w + 8, 26, 64, 20)) << "at least 64";
    EXPECT_EQ (buttons[4]->getBounds(), juce::Rectangle<int> (0, 52, 300, 20)) << "at most the maximum width";
    // Rows start every 26, 20 for the button and 6 for the gap: 0, 26 and 52. No gap follows the
    // last row, so the height is 52 + 20.
    EXPECT_EQ (height, 72);
    for (const auto& button : buttons)
        EXPECT_EQ (button->fontHeight, fontHeight) << "the button draws at the measured height";

    std::vector<std::unique_ptr<PresetActionButton>> none;
    EXPECT_EQ (layoutFlowButtons (none, 300, 20, fontHeight), 0);

    // No font height: half the row height is measured, and the button keeps drawing that way.
    auto halfRow = buttonsWithTexts ({ wide });
    layoutFlowButtons (halfRow, 300, 40, 0.0f);
    EXPECT_EQ (halfRow[0]->getWidth(), expectedWidth (wide, 20.0f, 300));
    EXPECT_EQ (halfRow[0]->fontHeight, 0.0f);
}

TEST (PresetBrowserLayout, ButtonGroupsInFiveColumns)
{
    juce::Component content;
    auto buttons = buttonsWithTexts ({ "a", "b", "c", "d", "e", "f", "g", "h" });

    std::vector<PresetCategorySection> sections (2);
    sections[0].caption = std::make_unique<juce::Label>();
    for (int i = 0; i < 7; ++i)
        sections[0].buttons.push_back (buttons[(size_t) i].get());
    sections[1].buttons.push_back (buttons[7].get());  // no caption

    // Five columns with four gaps of 6 fill 524 exactly: (524 - 24) / 5 = 100, so columns start
    // 106 apart. The caption takes 20 and a gap of 4, putting the first row at 24 and the second
    // at 50.
    const auto height = layoutButtonGroups (sections, 524, 14.0f);

    EXPECT_EQ (sections[0].caption->getBounds(), juce::Rectangle<int> (0, 0, 524, 20));
    const int columns[] = { 0, 106, 212, 318, 424 };
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (columns[i % 5], i < 5 ? 24 : 50, 100, 20));
        EXPECT_EQ (buttons[(size_t) i]->fontHeight, 14.0f);
    }
    // The second row ends at 50 + 20 = 70 and the sections are 4 apart. Without a caption the
    // button sits at the section's top, so the total height is 74 + 20 = 94.
    EXPECT_EQ (buttons[7]->getBounds(), juce::Rectangle<int> (0, 74, 100, 20)) << "the next section starts at 74";
    EXPECT_EQ (height, 94);

    EXPECT_EQ (layoutButtonGroups ({}, 524, 14.0f), 0);
    std::vector<PresetCategorySection> narrow (1);
    narrow[0].buttons.push_back (buttons[0].get());
    // Four gaps of 6 alone need 24, more than the 10 given, so nothing is left to share among the
    // columns.
    layoutButtonGroups (narrow, 10, 14.0f);
    EXPECT_EQ (buttons[0]->getWidth(), 1) << "a column is at least one pixel";
}

// Each kept component is taken back once, by its id, in whatever order the next rebuild asks:
// as kept, with rows new, gone or moved, with an id kept twice.
TEST (PresetBrowserLayout, KeptComponentsAreTakenBackByTheirIds)
{
    const struct
    {
        const char* name;
        juce::StringArray kept;
        juce::StringArray asked;
    } cases[] = {
        { "same order", { "a", "b", "c", "d" }, { "a", "b", "c", "d" } },
        { "a new row between", { "a", "b", "c", "d" }, { "a", "b", "new", "c", "d" } },
        { "a row gone", { "a", "b", "c", "d" }, { "a", "c", "d" } },
        { "moved back and forth", { "a", "b", "c", "d" }, { "c", "a", "d", "b" } },
        { "reversed", { "a", "b", "c", "d" }, { "d", "c", "b", "a" } },
        { "asked twice", { "a", "b" }, { "a", "a", "b", "b" } },
        { "kept twice", { "a", "x", "a" }, { "a", "a", "a", "x" } },
        { "nothing kept", {}, { "a" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeptComponents<juce::Component> kept;
        std::vector<std::unique_ptr<juce::Component>> components;
        // A set per id, since two components may be kept under one id and the test accepts them in
        // either order. The pointers serve only for identity; ownership passes to kept below.
        std::map<juce::String, std::set<juce::Component*>> byId;

        for (const auto& id : c.kept)
        {
            components.push_back (std::make_unique<juce::Component>());
            components.back()->setComponentID (id);
            byId[id].insert (components.back().get());
        }

        kept.keep (components);
        EXPECT_TRUE (components.empty());

        for (const auto& id : c.asked)
        {
            SCOPED_TRACE (id);
            const auto taken = kept.take (id);
            // An id that was never kept gets an empty set here, and a used-up one is empty too;
            // both must yield null. In "kept twice" the third "a" finds nothing, yet "x" is still
            // there.
            auto& left = byId[id];

            if (left.empty())
            {
                EXPECT_EQ (taken, nullptr);
                continue;
            }

            ASSERT_NE (taken, nullptr);
            EXPECT_EQ (left.erase (taken.get()), 1u) << "a component kept under this id, not taken before";
        }
    }
}

// Names by their letters ignoring case, whatever their first bytes share; equal names by the
// preset id.
TEST (PresetBrowserLayout, SectionOrderIgnoresCaseAndFallsBackToTheId)
{
    const auto entry = [] (const char* name, const char* presetId)
    {
        PresetListEntry made;
        made.name = juce::String::fromUTF8 (name);
        made.presetId = presetId;
        return made;
    };

    // Where names differ, the ids are ordered the other way round, so a comparison that looked at
    // ids first would fail. Digits compare as characters, which puts "Preset 10" before "Preset
    // 9". Of two entries equal in name and id neither comes first, as sorting requires.
    const struct
    {
        const char* first;
        const char* second;
        const char* firstId;
        const char* secondId;
        bool before;
    } cases[] = {
        { "Preset 10", "Preset 9", "b", "a", true },
        { "preset 2", "Preset 10", "a", "b", false },
        { "Pad", "Pad Wide", "b", "a", true },
        { "Pad Wide", "Pad", "a", "b", false },
        { "Bass", "bass", "b", "a", false },
        { "bass", "Bass", "a", "b", true },
        // Letters of two bytes: the same lead byte, different ones after it; the same letter.
        { "Pad \xc3\xa9", "Pad \xc3\xa8", "a", "b", false },
        { "Pad \xc3\xa8", "Pad \xc3\xa9", "b", "a", true },
        { "Pad \xc3\xa9 1", "Pad \xc3\xa9 2", "b", "a", true },
        { "Pad \xc3\xa9 b", "Pad \xc3\xa9 A", "a", "b", false },
        { "", "A", "b", "a", true },
        { "Same", "Same", "a", "a", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 (c.first) + " / " + juce::String::fromUTF8 (c.second));
        const auto first = entry (c.first, c.firstId);
        const auto second = entry (c.second, c.secondId);
        EXPECT_EQ (comesBeforeInSection (first, second), c.before);
        // Works the expectation out again from the rule itself, so a table row that contradicts
        // the rule fails as well.
        const auto byName = first.name.compareIgnoreCase (second.name);
        EXPECT_EQ (comesBeforeInSection (first, second), byName != 0 ? byName < 0 : first.presetId.compare (second.presetId) < 0);
    }
}

} // namespace
} // namespace zarvo
