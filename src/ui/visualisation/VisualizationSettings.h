#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// Stand-in for the visualisation's per-user view settings until the real record and its file
// land in this header: the defaults, read from nowhere and written nowhere.
struct VisualizationSettings
{
    int maxRenderHeight = 720;
    int frameRate = 30;
    bool showPerformanceKeys = false;
    int scene = 1;  // 0: a random scene
    bool fullRange = false;
    int baseNote = 48;

    void save (const juce::String&) const {}
};

inline VisualizationSettings loadVisualizationSettings (const juce::String&)
{
    return {};
}

} // namespace zarvo
