#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace zarvo
{

// Colour arithmetic of the visualisation scenes. The channel rules truncate, so a scene's
// shades are the same on every platform whatever its float rounding of the factors.

// What every scene is drawn on.
inline const juce::Colour sceneBackgroundColour { 0xff080604 };

// The nearest integer, halves to the even neighbour.
inline int nearestEven (float x) noexcept
{
    return static_cast<int> (std::nearbyint (x));
}

// A fraction as an alpha byte: 0 at or below 0, 255 at or above 1.
inline juce::uint8 alphaByte (float fraction) noexcept
{
    if (! (fraction > 0.0f))
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (nearestEven (fraction * 255.0f));
}

// Each of red, green and blue moved toward white: 255 - (255 - c) * f, truncated. Alpha stays.
inline juce::Colour lightenedChannels (juce::Colour c, float f) noexcept
{
    const auto channel = [f] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) * f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// Each of red, green and blue scaled by f, truncated. Alpha stays.
inline juce::Colour darkenedChannels (juce::Colour c, float f) noexcept
{
    const auto channel = [f] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) * f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

} // namespace zarvo
