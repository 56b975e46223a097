/*
 * Looks up the fixed dark and grey colours by index, derives shades from one colour and picks
 * readable text by contrast. The two tables are shared static objects handed out by const
 * reference. Text choice runs from background to luminance to contrast ratio to the better of two
 * palette entries.
 */
#include "ui/look/Palettes.h"

#include <cmath>

namespace zarvo
{

juce::Colour SynthPalette::operator[] (int index) const noexcept
{
    // The position in this list is the public index, so reordering it changes what table-walking
    // callers get.
    const juce::Colour* const entries[numColours] { &windowBackground, &panelBackground, &insetBackground,
                                                    &controlBackground, &shadow, &buttonFace, &brightText,
                                                    &primaryText, &secondaryText, &outline, &knobTrack };
    jassert (juce::isPositiveAndBelow (index, numColours));
    return juce::isPositiveAndBelow (index, numColours) ? *entries[index] : juce::Colour();
}

juce::Colour GreyPalette::operator[] (int index) const noexcept
{
    jassert (juce::isPositiveAndBelow (index, numColours));
    return juce::isPositiveAndBelow (index, numColours) ? colours[(size_t) index] : juce::Colour();
}

const SynthPalette& getSynthPalette()
{
    static const SynthPalette palette;
    return palette;
}

const GreyPalette& getGreyPalette()
{
    static const GreyPalette palette;
    return palette;
}

ShadeSet makeShadeSet (juce::Colour colour)
{
    // Positional initialisation: the order must follow ShadeSet's fields.
    return { colour.brighter (0.45f), colour, colour.darker (0.28f), colour.darker (0.55f) };
}

namespace
{
double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow ((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (float) ((juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05));
}

juce::Colour textColourOn (juce::Colour background)
{
    // A tie goes to the dark text. On the accent 0xffff9a2f the dark text reaches about 8.8 and
    // the bright one about 1.9, so dark wins.
    const auto& palette = getSynthPalette();
    return contrastRatio (palette.buttonFace, background) >= contrastRatio (palette.brightText, background)
               ? palette.buttonFace
               : palette.brightText;
}

} // namespace zarvo
