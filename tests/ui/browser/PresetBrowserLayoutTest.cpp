#include "ui/browser/PresetBrowserLayout.h"

#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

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
    while (measureTextWidth (font, text) < width)
        text << "M";
    return text;
}

int expectedWidth (const juce::String& text, float fontHeight, int maxWidth)
{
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
    ASSERT_GT (2 * (w + 8) + w, 300) << "the fixture's text must not fit three to a row";
    EXPECT_EQ (buttons[2]->getBounds(), juce::Rectangle<int> (0, 26, w, 20));
    EXPECT_EQ (buttons[3]->getBounds(), juce::Rectangle<int> (w + 8, 26, 64, 20)) << "at least 64";
    EXPECT_EQ (buttons[4]->getBounds(), juce::Rectangle<int> (0, 52, 300, 20)) << "at most the maximum width";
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

    const auto height = layoutButtonGroups (sections, 524, 14.0f);

    EXPECT_EQ (sections[0].caption->getBounds(), juce::Rectangle<int> (0, 0, 524, 20));
    const int columns[] = { 0, 106, 212, 318, 424 };
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (buttons[(size_t) i]->getBounds(), juce::Rectangle<int> (columns[i % 5], i < 5 ? 24 : 50, 100, 20));
        EXPECT_EQ (buttons[(size_t) i]->fontHeight, 14.0f);
    }
    EXPECT_EQ (buttons[7]->getBounds(), juce::Rectangle<int> (0, 74, 100, 20)) << "the next section starts at 74";
    EXPECT_EQ (height, 94);

    EXPECT_EQ (layoutButtonGroups ({}, 524, 14.0f), 0);
    std::vector<PresetCategorySection> narrow (1);
    narrow[0].buttons.push_back (buttons[0].get());
    layoutButtonGroups (narrow, 10, 14.0f);
    EXPECT_EQ (buttons[0]->getWidth(), 1) << "a column is at least one pixel";
}

} // namespace
} // namespace zarvo
