#include "processor/PresetListCache.h"

namespace zarvo
{

std::vector<PresetListEntry> readPresetList (PresetListCache& cache,
                                             juce::CriticalSection& lock,
                                             const juce::File& factoryFolder,
                                             const juce::File& userFolder)
{
    // The folder walks take the time; only the compare, the rebuild and the copy are locked.
    const auto key = presetFolderSignature (factoryFolder) + presetFolderSignature (userFolder);
    const juce::ScopedLock scopedLock (lock);

    if (! cache.valid || key != cache.key)
    {
        auto entries = scanPresetFolder (factoryFolder, true);
        auto userEntries = scanPresetFolder (userFolder, false);
        entries.insert (entries.end(), std::make_move_iterator (userEntries.begin()), std::make_move_iterator (userEntries.end()));

        cache.entries = std::move (entries);
        cache.key = key;
        cache.valid = true;
    }

    return cache.entries;
}

} // namespace zarvo
