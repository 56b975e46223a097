/*
 * Checks the layout arithmetic of the visualisation header: its height, then the rectangles for
 * title, separators, preset name and the strip that remains. The tables hold the geometry as
 * literal numbers, while text widths are measured at run time with the header fonts, so expected
 * positions follow the font. Tests that measure text hold a Typeface meanwhile, which installs the
 * editor typeface and clears the default again on the way out.
 */
#include "ui/visualisation/VisualizationHeader.h"

#include "ui/assets/EditorAssets.h"
#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{
TEST (VisualizationHeader, HeightTable)
{
    struct Case
    {
        int componentHeight;
        float scale;
        int header;
    };
    // The rows fit a seventh of the component height, held between 62 and 110 times the scale: 735
    // / 7 = 105 stays, 300 / 7 falls below 62, and 300 at scale 0.5 gives 43 because its floor is
    // only 31.
    const Case cases[] {
        { 700, 1.0f, 100 }, { 300, 1.0f, 62 }, { 1000, 1.0f, 110 }, { 1400, 2.0f, 200 }, { 300, 0.5f, 43 },
        { 0, 1.0f, 62 },    { 735, 1.0f, 105 }, { 770, 1.0f, 110 },  { 1000, 0.2f, 22 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (visualizationHeaderHeight (c.componentHeight, c.scale), c.header) << c.componentHeight << " at " << c.scale;
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}

struct Typeface
{
    Typeface() { installEditorTypeface(); }
    ~Typeface() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
};

TEST (VisualizationHeader, LayoutTable)
{
    Typeface typeface;
    struct Case
    {
        const char* name;
        int width, header;
        float scale;
        juce::String title, preset;
        // right is the width less 30 times the scale (2560 - 60 = 2500), and gap is 8 times the
        // scale.
        int y, m, x0, right, gap;
    };
    const Case cases[] {
        { "wide window", 1280, 110, 1.0f, "Zarvo Kestan", "Glass Pad", 13, 36, 114, 1250, 8 },
        { "small header: x0 from 24", 640, 62, 1.0f, "Zarvo Kestan", "Glass Pad", 13, 20, 66, 610, 8 },
        { "scale 2", 2560, 200, 2.0f, "Zarvo Kestan", "", 26, 66, 208, 2500, 16 },
        { "scale 0.5", 600, 43, 0.5f, "zarvo kestan", "Init", 6, 14, 45, 585, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = layoutVisualizationHeader (c.width, c.header, c.scale, c.title, c.preset, false);
        const auto titleWidth = textWidth (headerTitleFont (c.header), c.title.toUpperCase()) + 2;
        const auto presetWidth = textWidth (headerTextFont (c.header), c.preset) + 2;

        EXPECT_EQ (layout.title, juce::Rectangle<int> (c.x0, c.y, titleWidth, c.m));
        // Each x builds on the one before. In the wide window a title of width W puts the first
        // separator at 114 + W + 16 and the preset name 36 + 8 further on, at 174 + W.
        const auto separator = c.x0 + titleWidth + 2 * c.gap;
        EXPECT_EQ (layout.firstSeparator, juce::Rectangle<int> (separator, c.y, c.m, c.m));
        const auto presetX = separator + c.m + c.gap;
        EXPECT_EQ (layout.presetName, juce::Rectangle<int> (presetX, c.y, presetWidth, c.m));
        const auto second = presetX + presetWidth + c.gap;
        EXPECT_EQ (layout.secondSeparator, juce::Rectangle<int> (second, c.y, c.m, c.m));
        const auto restX = second + c.m + 2 * c.gap;
        EXPECT_EQ (layout.rest, juce::Rectangle<int> (restX, c.y, c.right - restX, c.m));
    }
}

TEST (VisualizationHeader, CrampedLayouts)
{
    Typeface typeface;
    const auto title = juce::String ("Zarvo Kestan Sound Visualisation With A Long Title");
    const auto fitting = textWidth (headerTitleFont (62), title.toUpperCase()) + 2;
    // The title must really be too long for the 324 pixels between x0 and the right edge, or the
    // cut below would prove nothing.
    ASSERT_GT (fitting, 420 - 30 - 66);

    // The title takes the room up to the right edge; the preset name gets none.
    const auto cut = layoutVisualizationHeader (420, 62, 1.0f, title, "Init", false);
    EXPECT_EQ (cut.title.getWidth(), 420 - 30 - 66);
    EXPECT_EQ (cut.presetName.getWidth(), 0);
    EXPECT_EQ (cut.rest.getWidth(), 0);

    // The preset name is limited to what is left before the right edge.
    const auto limited = layoutVisualizationHeader (500, 62, 1.0f, "Zarvo Kestan", title, false);
    // Room for a gap and the 20 pixel second separator is held back: 470 - 28 = 442. The rest
    // would start at 450 + 20 + 16 = 486, past the edge, so its width is 0.
    EXPECT_EQ (limited.presetName.getRight(), 470 - 8 - 20);
    EXPECT_EQ (limited.rest.getWidth(), 0);

    // No room at all: right = x0.
    const auto none = layoutVisualizationHeader (50, 62, 1.0f, "Zarvo Kestan", "Init", false);
    EXPECT_EQ (none.title, juce::Rectangle<int> (66, 13, 0, 20));
    EXPECT_EQ (none.presetName.getWidth(), 0);

    // The pixel style measures the preset name upper-cased.
    const auto pixel = layoutVisualizationHeader (1280, 110, 1.0f, "Zarvo Kestan", "glass pad", true);
    EXPECT_EQ (pixel.presetName.getWidth(), textWidth (headerTextFont (110), "GLASS PAD") + 2);
}

} // namespace
} // namespace zarvo
