/*
 * Lays out one header row in whole pixels and draws its three texts into it. The layout runs left
 * to right, each rectangle starting where the one before it ends, and gives the room to the title
 * first, then the preset name, then the rest. Drawing recomputes the layout instead of storing it,
 * and uses the same font functions the layout measured with, so the widths fit the text drawn.
 */
#include "ui/visualisation/VisualizationHeader.h"

#include "ui/look/Fonts.h"

#include <cmath>

namespace zarvo
{
namespace
{
int scaled (float value, float scale)
{
    return juce::roundToInt (value * scale);
}

int measuredWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up, since a width cut to the pixel below could bring on the ellipsis.
    return static_cast<int> (std::ceil (measureTextWidth (font, text)));
}
} // namespace

int visualizationHeaderHeight (int componentHeight, float scale)
{
    // The limits apply before scaling. At scale 2 a height of 1400 gives 100 and so 200 pixels,
    // while 700 gives 50, is raised to 62 and ends at 124. The scale must not be zero.
    const auto unscaled = juce::roundToInt (static_cast<float> (componentHeight) / (7.0f * scale));
    return juce::roundToInt (static_cast<float> (juce::jlimit (62, 110, unscaled)) * scale);
}

juce::Font headerTitleFont (int headerHeight)
{
    return makeFont (0.25f * static_cast<float> (headerHeight), juce::Font::bold);
}

juce::Font headerTextFont (int headerHeight)
{
    return makeFont (0.25f * static_cast<float> (headerHeight));
}

VisualizationHeaderLayout layoutVisualizationHeader (int width, int headerHeight, float scale, const juce::String& title,
                                                     const juce::String& presetName, bool pixelStyle)
{
    const auto y = scaled (13.0f, scale);
    // One third of the header height is both the row's height and the side of the square
    // separators.
    const auto m = juce::jmax (headerHeight / 3, 1);
    const auto x0 = juce::jmax (headerHeight - scaled (28.0f, scale), 24) + scaled (32.0f, scale);
    // Never left of x0, so the room for the title, right - x0, cannot be negative.
    const auto right = juce::jmax (x0, width - scaled (30.0f, scale));
    const auto gap = scaled (8.0f, scale);

    VisualizationHeaderLayout layout;
    const auto titleWidth = juce::jmin (measuredWidth (headerTitleFont (headerHeight), title.toUpperCase()) + 2, right - x0);
    layout.title = { x0, y, titleWidth, m };
    layout.firstSeparator = { x0 + titleWidth + 2 * gap, y, m, m };

    const auto presetX = layout.firstSeparator.getX() + m + gap;
    const auto measured = measuredWidth (headerTextFont (headerHeight), pixelStyle ? presetName.toUpperCase() : presetName);
    // The second separator and a gap are kept free before the name gets its width. With right at
    // 570, presetX at 361, m at 33 and gap at 8, the name gets at most 168 pixels. The inner floor
    // covers a title that has used up the row.
    const auto presetWidth = juce::jmax (0, juce::jmin (measured + 2, juce::jmax (right - gap - presetX - m, 0)));
    layout.presetName = { presetX, y, presetWidth, m };
    layout.secondSeparator = { presetX + presetWidth + gap, y, m, m };

    const auto restX = layout.secondSeparator.getX() + m + 2 * gap;
    layout.rest = { restX, y, juce::jmax (right - restX, 0), m };
    return layout;
}

void drawVisualizationHeader (juce::Graphics& g, int width, int headerHeight, float scale, const juce::String& title,
                              const juce::String& presetName, const juce::String& category, juce::Colour colour)
{
    // False, because the name is drawn below in its own case and must be measured that way.
    const auto layout = layoutVisualizationHeader (width, headerHeight, scale, title, presetName, false);
    constexpr auto justification = juce::Justification::centredLeft;

    g.setColour (colour);
    g.setFont (headerTitleFont (headerHeight));
    g.drawText (title.toUpperCase(), layout.title, justification, true);

    // The cast selects the 0..255 overload of withAlpha. It replaces the colour's own alpha: 0xd9
    // is about 85% here, and 0x99 below is 60%.
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xd9)));
    g.setFont (headerTextFont (headerHeight));
    g.drawText (presetName, layout.presetName, justification, true);

    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x99)));
    g.setFont (makeFont (0.2f * static_cast<float> (headerHeight)));
    g.drawText (category.toUpperCase(), layout.rest, justification, true);
}

} // namespace zarvo
