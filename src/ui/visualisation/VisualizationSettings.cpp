/*
 * Turns the view settings into one line of numbers and back, and ties that line to a file per
 * product. Fields are known by position alone, so toText and parseVisualizationSettings must agree
 * on their order. Values are checked on reading and written as they are. A shorter line still
 * loads, with defaults for what it lacks.
 */
#include "ui/visualisation/VisualizationSettings.h"

#include "parameters/SettingsFiles.h"

#include <algorithm>
#include <iterator>

namespace zarvo
{
namespace
{
constexpr int renderHeights[] = { 720, 1080, 1440, 2160 };
constexpr int frameRates[] = { 15, 30, 60 };

template <size_t size>
int oneOfOrDefault (int value, const int (&allowed)[size], int fallback)
{
    // Exact matches only, with no rounding to the nearest: a height of 1000 gives the fallback,
    // not 1080.
    return std::find (std::begin (allowed), std::end (allowed), value) != std::end (allowed) ? value : fallback;
}
} // namespace

juce::String VisualizationSettings::toText() const
{
    juce::String text;
    // The defaults read "720 30 0 1 0 48". The parser goes by position, so a new field belongs at
    // the end, where existing files simply lack it.
    text << maxRenderHeight << ' ' << frameRate << ' ' << (showPerformanceKeys ? 1 : 0) << ' ' << scene << ' '
         << (fullRange ? 1 : 0) << ' ' << baseNote;
    return text;
}

bool VisualizationSettings::save (const juce::String& productName) const
{
    // Replacing a folder that stands at the path would delete it, were it empty.
    const auto file = visualizationSettingsFile (productName);
    if (file.isDirectory())
        return false;
    return replaceSettingsFile (file, toText());
}

bool VisualizationSettings::operator== (const VisualizationSettings& other) const noexcept
{
    // A new field must be compared here too, or a change to it alone would count as no change.
    return maxRenderHeight == other.maxRenderHeight && frameRate == other.frameRate
           && showPerformanceKeys == other.showPerformanceKeys && scene == other.scene
           && fullRange == other.fullRange && baseNote == other.baseNote;
}

juce::File visualizationSettingsFile (const juce::String& productName)
{
    return getSettingsFile (productName + "-visualization.txt");
}

VisualizationSettings parseVisualizationSettings (const juce::String& text)
{
    VisualizationSettings settings;
    const auto tokens = splitAt (text, ' ');
    const auto count = tokens.size();
    auto token = [&tokens] (int index) { return parseLeadingInteger (tokens[index]); };

    // Height and rate are taken as a pair: a line with a single number leaves both at their
    // defaults.
    if (count >= 2)
    {
        settings.maxRenderHeight = oneOfOrDefault (token (0), renderHeights, settings.maxRenderHeight);
        settings.frameRate = oneOfOrDefault (token (1), frameRates, settings.frameRate);
    }
    if (count >= 3)
        settings.showPerformanceKeys = token (2) != 0;
    // Clamped, not replaced by the default: -3 becomes 0, a random scene, and 99 becomes 64.
    if (count >= 4)
        settings.scene = juce::jlimit (0, 64, token (3));
    // Also a pair: with five tokens the fifth is ignored and both fields keep their defaults.
    if (count >= 6)
    {
        settings.fullRange = token (4) != 0;
        settings.baseNote = juce::jlimit (24, 60, token (5));
    }
    return settings;
}

VisualizationSettings loadVisualizationSettings (const juce::String& productName)
{
    if (const auto text = readSettingsText (visualizationSettingsFile (productName)))
        return parseVisualizationSettings (*text);
    return {};
}

} // namespace zarvo
