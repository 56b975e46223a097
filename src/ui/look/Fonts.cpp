/*
 * Builds fonts and measures single-line text by handing both tasks straight to JUCE.
 */
#include "ui/look/Fonts.h"

namespace zarvo
{

juce::Font makeFont (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

} // namespace zarvo
