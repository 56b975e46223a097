#include "ui/browser/PresetBrowserLayout.h"

#include "ui/look/Fonts.h"

namespace zarvo
{

std::unique_ptr<PresetActionButton> takeBrowserButton (KeptComponents<PresetActionButton>& kept, const juce::String& id,
                                                       const juce::String& text, bool on, juce::Colour accent,
                                                       juce::Component& parent)
{
    auto button = kept.take (id);

    if (button == nullptr)
    {
        button = std::make_unique<PresetActionButton> (text, accent);
        button->setComponentID (id);
        button->on = on;
        parent.addAndMakeVisible (*button);
        return button;
    }

    button->setButtonText (text);

    if (button->on != on)
    {
        button->on = on;
        button->repaint();
    }

    return button;
}

HiddenWhileChanging::HiddenWhileChanging (juce::Component& component) : hidden (component), wasVisible (component.isVisible())
{
    // Hiding would hand the focus of a row to some other control of the window; it is given
    // away instead, as when a rebuild deletes the focused row.
    if (hidden.hasKeyboardFocus (true))
        juce::Component::unfocusAllComponents();

    hidden.setVisible (false);
}

HiddenWhileChanging::~HiddenWhileChanging()
{
    hidden.setVisible (wasVisible);
}

bool comesBeforeInSection (const PresetListEntry& first, const PresetListEntry& second)
{
    if (const auto byName = first.name.compareIgnoreCase (second.name); byName != 0)
        return byName < 0;
    return first.presetId.compare (second.presetId) < 0;
}

int layoutFlowButtons (const std::vector<std::unique_ptr<PresetActionButton>>& buttons, int maxWidth, int rowHeight,
                       float fontHeight, juce::Point<int> origin)
{
    if (buttons.empty())
        return 0;

    // The button draws its text with the same rule (PresetActionButton::paintButton).
    const auto font = makeFont (fontHeight > 0.0f ? fontHeight : (float) rowHeight / 2.0f, juce::Font::bold);
    auto x = 0, y = 0;

    for (const auto& button : buttons)
    {
        button->fontHeight = fontHeight;
        const auto textWidth = juce::roundToInt (measureTextWidth (font, button->getButtonText()));
        const auto width = juce::jmin (juce::jmax (textWidth + 28, 64), maxWidth);

        if (x > 0 && x + width > maxWidth)
        {
            x = 0;
            y += rowHeight + 6;
        }

        button->setBounds (origin.x + x, origin.y + y, width, rowHeight);
        x += width + 8;
    }

    return y + rowHeight;
}

int layoutButtonGroups (const std::vector<PresetCategorySection>& sections, int width, float fontHeight)
{
    if (sections.empty())
        return 0;

    constexpr int columns = 5;
    const auto column = juce::jmax (1, (width - 24) / columns);
    auto y = 0;

    for (const auto& section : sections)
    {
        if (section.caption != nullptr)
        {
            section.caption->setBounds (0, y, width, 20);
            y += 24;
        }

        const auto count = (int) section.buttons.size();

        for (int i = 0; i < count; ++i)
        {
            auto* button = section.buttons[(size_t) i];
            button->fontHeight = fontHeight;
            button->setBounds ((column + 6) * (i % columns), y + 26 * (i / columns), column, 20);
        }

        const auto rows = (count + columns - 1) / columns;
        y += 20 * rows + 6 * juce::jmax (rows - 1, 0) + 4;
    }

    return y - 4;
}

} // namespace zarvo
