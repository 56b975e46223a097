#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

// Every font of the editor is made here. JUCE 7 builds fonts from a height and style flags;
// a JUCE with font options (and their default metrics) needs a change in this one place.
juce::Font makeFont (float height, int styleFlags = juce::Font::plain);

// Width of the text laid out on one line in the font: the one measure behind every
// shrink-to-fit and widen-to-text rule, so that layout and tests agree on a typeface.
float measureTextWidth (const juce::Font& font, const juce::String& text);

} // namespace zarvo
