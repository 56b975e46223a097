#include "ui/look/Palettes.h"

namespace zarvo
{

juce::Colour SynthPalette::operator[] (int index) const noexcept
{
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
    return { colour.brighter (0.45f), colour, colour.darker (0.28f), colour.darker (0.55f) };
}

} // namespace zarvo
