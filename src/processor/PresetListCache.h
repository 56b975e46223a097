#pragma once

#include "presets/PresetLibrary.h"

#include <vector>

namespace zarvo
{

// The preset library's scan result, kept by the processor so that reopening the editor
// does not scan again. Guarded by the processor's presetLibraryLock; message thread only.
struct PresetListCache
{
    std::vector<PresetListEntry> entries;  // factory entries first, then the user's
    juce::String key;                      // both folders' signatures when it was built
    bool valid = false;
};

// A copy of the cached list, rebuilt first when a preset file below either folder was added,
// removed or touched. An unchanged library costs the two folder walks and parses nothing.
std::vector<PresetListEntry> readPresetList (PresetListCache& cache,
                                             juce::CriticalSection& lock,
                                             const juce::File& factoryFolder,
                                             const juce::File& userFolder);

} // namespace zarvo
