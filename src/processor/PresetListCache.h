#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvo
{

// The preset library's scan result, kept by the processor so that reopening the editor
// does not scan again. Guarded by the processor's presetLibraryLock; message thread only.
struct PresetListEntry
{
    juce::String name;
    juce::String presetId;
    juce::String bankId;
    juce::String category;
    juce::String author;
    juce::File file;
    bool factory = false;
};

struct PresetListCache
{
    std::vector<PresetListEntry> entries;
    juce::String key;
    bool valid = false;
};

} // namespace zarvo
