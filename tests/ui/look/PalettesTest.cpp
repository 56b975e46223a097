/*
 * Pins the palette tables to literal colour values, then checks the arithmetic built on them:
 * shade sets derived from one colour, contrast ratios, and the choice of a readable text colour.
 * The tables are read both by index and by named member, so reordering either side shows up here.
 * Other drawing code takes its colours from these functions, which makes a failure here the first
 * one to look at when painted pixels differ as well.
 */
#include "ui/look/Palettes.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

TEST (Palettes, TablesHoldTheirColoursInIndexOrder)
{
    const juce::uint32 synth[] { 0xff1a1d21, 0xff22262c, 0xff23262c, 0xff111318, 0xff0c0e11, 0xff111318,
                                 0xfff0f2f5, 0xffd4d7dc, 0xffa7abb2, 0xff3b3f46, 0xff30343a };
    const auto& palette = getSynthPalette();
    // An assertion rather than an expectation, because the loop below would read past the eleven
    // literals if the palette grew.
    ASSERT_EQ (SynthPalette::numColours, 11);
    for (int i = 0; i < SynthPalette::numColours; ++i)
        EXPECT_EQ (palette[i].getARGB(), synth[i]) << "entry " << i;

    EXPECT_EQ (palette.knobTrack.getARGB(), 0xff30343au);
    EXPECT_EQ (palette.buttonFace, palette.controlBackground);
    // Repeated calls hand out the same object, so a reference to the palette can be kept.
    EXPECT_EQ (&getSynthPalette(), &palette);

    const juce::uint32 greys[] { 0xff8a8e96, 0xff6a6e76, 0xff45484d, 0xff2f3136 };
    for (int i = 0; i < GreyPalette::numColours; ++i)
        EXPECT_EQ (getGreyPalette()[i].getARGB(), greys[i]) << "grey " << i;

    const AccentColours accents;
    // With the default accents, the base, dim and dark knob colours equal the three accent
    // colours, and only the light one is a value of its own.
    const juce::Colour defaults[] { accents.accent, accents.accentDim, accents.accentDark, accents.knobLight,
                                    accents.knobBase, accents.knobDim, accents.knobDark };
    const juce::uint32 expected[] { 0xffff9a2f, 0xff8a4b16, 0xff4a2c16, 0xffffb96f, 0xffff9a2f, 0xff8a4b16, 0xff4a2c16 };
    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (defaults[i].getARGB(), expected[i]) << "accent " << i;
}

TEST (Palettes, ShadeSetsTruncateLikeTheFramework)
{
    struct Row
    {
        juce::uint32 colour, light, base, dark, darker;
    };
    // Channels are cut, not rounded. The dark values fit a division by 1.28: the blue 0x2f is 47,
    // 47 / 1.28 = 36.7, and 36 is stored as 0x24, where rounding would give 0x25. Alpha 0x80
    // passes through unchanged, black still gets a lighter shade, and white has none.
    const Row rows[] {
        { 0xff000000, 0xff4f4f4f, 0xff000000, 0xff000000, 0xff000000 },
        { 0x80ffffff, 0x80ffffff, 0x80ffffff, 0x80c7c7c7, 0x80a4a4a4 },
        { 0xffff9a2f, 0xffffb96f, 0xffff9a2f, 0xffc77824, 0xffa4631e },
    };

    for (const auto& row : rows)
    {
        const auto shades = makeShadeSet (juce::Colour (row.colour));
        EXPECT_EQ (shades.light.getARGB(), row.light) << std::hex << row.colour;
        EXPECT_EQ (shades.base.getARGB(), row.base) << std::hex << row.colour;
        EXPECT_EQ (shades.dark.getARGB(), row.dark) << std::hex << row.colour;
        EXPECT_EQ (shades.darker.getARGB(), row.darker) << std::hex << row.colour;
    }
}

// The contrast of the pale orange block and the bright text the octave digit had (about 1.5),
// the ends of the scale, and the text colour chosen for every accent and grey shade.
TEST (Palettes, TextOnAnyShadeReadsAtFourAndAHalfToOne)
{
    const auto& palette = getSynthPalette();
    // Black on white gives the top of the scale, (1 + 0.05) / (0 + 0.05) = 21, and a colour
    // against itself gives 1.
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0f, 0.01f);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff808080), juce::Colour (0xff808080)), 1.0f, 0.001f);
    EXPECT_NEAR (contrastRatio (palette.brightText, juce::Colour (0xffffb96f)), 1.51f, 0.01f);

    const AccentColours accents;
    juce::Array<juce::Colour> shades { accents.knobLight, accents.knobBase, accents.knobDim, accents.knobDark };
    for (int i = 0; i < GreyPalette::numColours; ++i)
        shades.add (getGreyPalette()[i]);
    for (const auto shade : shades)
    {
        const auto text = textColourOn (shade);
        // The choice is between two fixed colours, so a new accent or grey that neither can reach
        // 4.5 against fails here.
        EXPECT_TRUE (text == palette.buttonFace || text == palette.brightText);
        EXPECT_GE (contrastRatio (text, shade), 4.5f) << shade.toDisplayString (false);
    }
    // Bright text reaches only about 1.51 on this shade, so the other colour has to win.
    EXPECT_EQ (textColourOn (accents.knobLight), palette.buttonFace);
    EXPECT_EQ (textColourOn (accents.knobDark), palette.brightText);
}

} // namespace
} // namespace zarvo
