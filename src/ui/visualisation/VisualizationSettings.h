#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// The visualisation's per-user view settings, kept in a one-line text file beside the other
// settings files and saved whenever one of them changes. Message thread only.
struct VisualizationSettings
{
    int maxRenderHeight = 720;        // 720, 1080, 1440 or 2160 lines
    int frameRate = 30;               // 15, 30 or 60 frames per second
    bool showPerformanceKeys = false;
    int scene = 1;                    // 1..11 as stored (up to 64 survives loading); 0: a random scene
    bool fullRange = false;           // the keys overlay shows all 88 keys
    int baseNote = 48;                // lowest note of the overlay's four-octave range, 24..60

    // The six fields as one line of decimal integers, booleans as 0 or 1, no line end.
    juce::String toText() const;

    // Replaces the file through a temporary one beside it, so a failed write leaves the old
    // file in place; creates the folder when it is missing. True when the file was replaced.
    bool save (const juce::String& productName) const;

    bool operator== (const VisualizationSettings& other) const noexcept;
    bool operator!= (const VisualizationSettings& other) const noexcept { return ! (*this == other); }
};

// "<product name>-visualization.txt" among the per-user settings files; empty when the
// settings folder is unknown.
juce::File visualizationSettingsFile (const juce::String& productName);

// The stored settings: tokens split at single spaces, each read as C's atol reads a number.
// A missing, unreadable or malformed file gives the defaults for every field it does not
// carry; a height or rate outside its set falls back to the default, the scene and base note
// are clamped.
VisualizationSettings parseVisualizationSettings (const juce::String& text);
VisualizationSettings loadVisualizationSettings (const juce::String& productName);

} // namespace zarvo
