#include "ui/browser/PresetBrowserLayout.h"

#include "ui/look/Fonts.h"

#include <cstring>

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

namespace
{
// As juce::String::compareIgnoreCase, which decodes and lowers every character: names of one
// section often start alike ("Preset 1", "Preset 2"), and the characters both start with
// byte for byte are passed over first.
int compareIgnoringCase (const juce::String& first, const juce::String& second)
{
    const auto* a = first.toRawUTF8();
    const auto* b = second.toRawUTF8();
    std::size_t same = 0;

    while (a[same] != 0 && a[same] == b[same])
        ++same;

    // Back to the start of the character they differ in: UTF-8's continuation bytes are 10xxxxxx.
    while (same > 0 && (static_cast<unsigned char> (a[same]) & 0xc0) == 0x80)
        --same;

    return juce::CharPointer_UTF8 (a + same).compareIgnoreCase (juce::CharPointer_UTF8 (b + same));
}
} // namespace

bool comesBeforeInSection (const PresetListEntry& first, const PresetListEntry& second)
{
    if (const auto byName = compareIgnoringCase (first.name, second.name); byName != 0)
        return byName < 0;
    // UTF-8's byte order is the order of the characters.
    return std::strcmp (first.presetId.toRawUTF8(), second.presetId.toRawUTF8()) < 0;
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
