#pragma once

// The preset library as the editor sees it: included at the end of CommonSynthProcessor.h.
// Message thread only; the audio thread never touches any of this.
#include "presets/PresetFolderIndex.h"
#include "presets/PresetReader.h"
#include "presets/UserPresetLibrary.h"
#include "processor/CommonSynthProcessor.h"

#include <algorithm>

namespace zarvo
{

template <typename Traits>
std::vector<PresetListEntry> CommonSynthProcessor<Traits>::getPresetList()
{
    return readPresetList (presetListCache, presetLibraryLock, factoryPresetFolder(), userPresetFolder());
}

// For the browser: a large change of the library is read on the list's reader thread, and
// until it is in, the list as it was comes back (empty before the first one).
template <typename Traits>
std::vector<PresetListEntry> CommonSynthProcessor<Traits>::getPresetListWithoutWaiting()
{
    return readPresetList (presetListCache, presetLibraryLock, factoryPresetFolder(), userPresetFolder(), false);
}

// The walks the last save left stand for the folder walks: the save just walked the library
// under its lock, and walking it again would only find the same files.
template <typename Traits>
std::vector<PresetListEntry> CommonSynthProcessor<Traits>::getPresetListAfterSave()
{
    return readPresetList (presetListCache, presetLibraryLock, factoryPresetFolder(), userPresetFolder(), false, true);
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::isCurrentPreset (const PresetListEntry& entry) const
{
    return isPresetOf (entry, currentPreset.get());
}

// Searched for by the ids rather than in the list: a library not read yet (the first seconds
// of a session, a library another program touched) is not parsed on the message thread. The
// one file where the program keeps the current preset answers, when it lists it.
template <typename Traits>
std::optional<PresetListEntry> CommonSynthProcessor<Traits>::findCurrentPreset() const
{
    const auto current = currentPreset.get();
    return findListedPreset (current.factory ? factoryPresetFolder() : userPresetFolder(), current.factory, current.presetId,
                             current.bankId);
}

template <typename Traits>
bool CommonSynthProcessor<Traits>::isCurrentPresetListed() const
{
    return findCurrentPreset().has_value();
}

template <typename Traits>
void CommonSynthProcessor<Traits>::setCurrentPresetIdentity (const PresetListEntry& entry)
{
    currentPreset.update ([&entry] (PresetIdentity& identity)
                          {
                              identity.name = entry.name;
                              identity.category = entry.category;
                              identity.presetId = entry.presetId;
                              identity.bankId = entry.bankId;
                              identity.factory = entry.factory;
                              identity.author = entry.author;
                          });
}

// The caller has faded the output out. On any refusal nothing changes: neither the sound,
// nor the identity, nor the measurements.
template <typename Traits>
juce::String CommonSynthProcessor<Traits>::loadPresetById (const juce::String& presetId, const juce::String& bankId)
{
    // Its parses on this thread do not wait behind the list's reader.
    const ScopedPresetReaderPause pause;

    // Factory presets first; of a folder, the file where the program keeps presets of these
    // ids, else the first in the list's order: found without reading the library.
    auto found = findListedPreset (factoryPresetFolder(), true, presetId, bankId);

    if (! found.has_value())
        found = findListedPreset (userPresetFolder(), false, presetId, bankId);

    if (! found.has_value())
        return presetMessages::invalidFormat;

    const auto& entry = *found;
    const auto preset = loadPresetXmlFile (entry.file);

    if (preset == nullptr || ! preset->getTagName().equalsIgnoreCase (mainTreeType))
        return presetMessages::invalidFormat;

    // A host's restore comes before or after the sound and its name, never between them.
    const juce::ScopedLock lock (stateLock);

    if (auto refusal = loadPresetStateWithMessage (*preset); refusal.isNotEmpty())
        return refusal;

    setCurrentPresetIdentity (entry);
    // The new sound's measurements start afresh.
    cpuLoadMax.store (0.0f);
    outputPeakHold.store (0.0f);
    return {};
}

template <typename Traits>
int CommonSynthProcessor<Traits>::saveCurrentStateAsUserPreset (const juce::String& name,
                                                                const juce::String& category,
                                                                bool overwrite,
                                                                const juce::String& description,
                                                                const juce::String& bankTitle,
                                                                const juce::String& bankId,
                                                                const juce::String& presetId)
{
    const auto state = [this]
    {
        const juce::ScopedLock lock (stateLock);
        return copyCombinedState();
    }();

    PresetListEntry saved;
    std::optional<PresetLibraryWalks> walks;
    const auto code = storeUserPreset (userPresetFolder(), factoryPresetFolder(), state, getPresetFormat(),
                                       name, category, description, bankTitle, bankId, presetId, overwrite, saved, &walks);

    {
        const juce::ScopedLock lock (presetLibraryLock);
        presetListCache.savedUnread = code == userPresetSaved && ! (walks.has_value() && walks->written.has_value())
                                        ? saved.file
                                        : juce::File();
        presetListCache.walksOfSave = std::move (walks);
    }

    if (code == userPresetSaved)
        setCurrentPresetIdentity (saved);

    return code;
}

} // namespace zarvo
