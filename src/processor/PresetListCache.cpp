#include "processor/PresetListCache.h"

#include "presets/PresetFolderIndex.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace zarvo
{
namespace
{
// How much the reader parses between two looks at a folder's records: how soon it notices
// that it should stop.
constexpr juce::int64 readerStepBytes = 64 * 1024;
constexpr int readerStopMilliseconds = 10000;
} // namespace

PresetListReader::PresetListReader() : juce::Thread ("Zarvo Kestan Preset List")
{
}

PresetListReader::~PresetListReader()
{
    stopThread (readerStopMilliseconds);
}

bool PresetListReader::readAhead (const juce::File& factoryFolder, const juce::File& userFolder)
{
    if (busy.exchange (true))
        return true;

    {
        const juce::ScopedLock scopedLock (requestLock);
        requestedFactoryFolder = factoryFolder;
        requestedUserFolder = userFolder;
        requested = true;
    }

    if (! isThreadRunning() && ! startThread (juce::Thread::Priority::low))
    {
        busy.store (false);
        return false;
    }

    notify();
    return true;
}

void PresetListReader::run()
{
    while (! threadShouldExit())
    {
        juce::File factoryFolder, userFolder;
        bool pass = false;

        {
            const juce::ScopedLock scopedLock (requestLock);
            std::swap (pass, requested);
            factoryFolder = requestedFactoryFolder;
            userFolder = requestedUserFolder;
        }

        if (! pass)
        {
            wait (-1);
            continue;
        }

        const auto complete = readFolder (factoryFolder, true) && readFolder (userFolder, false);
        busy.store (false);

        if (complete)
            ++finished;

        ++readThrough;
    }
}

bool PresetListReader::readFolder (const juce::File& folder, bool factory)
{
    while (! threadShouldExit())
    {
        const auto files = findPresetFiles (folder);
        // The starts first, in a moment: a save or a load meanwhile need not read them.
        readPresetFileHeadsAhead (folder, files, factory);
        PresetReadAhead ahead;

        // The records' lock is taken only between the steps' reads: a list or a save on the
        // message thread never waits for a parse.
        while (readPresetFilesAhead (folder, files, factory, ahead, readerStepBytes))
            if (threadShouldExit())
                return false;

        if (ahead.settlesAt == 0)
            return true;

        // What was read shows while the rest settles.
        ++readThrough;

        // Files read too soon after their last change are read again once it lies further back.
        if (const auto delay = ahead.settlesAt - presetScanTime(); delay > 0)
            wait (static_cast<int> (delay));
    }

    return false;
}

std::vector<PresetListEntry> readPresetList (PresetListCache& cache,
                                             juce::CriticalSection& lock,
                                             const juce::File& factoryFolder,
                                             const juce::File& userFolder,
                                             bool waitForLargeChange,
                                             bool takeWalksOfSave)
{
    std::optional<PresetLibraryWalks> walks;

    juce::File savedUnread;

    {
        const juce::ScopedLock scopedLock (lock);
        walks = std::exchange (cache.walksOfSave, std::nullopt);
        savedUnread = std::exchange (cache.savedUnread, juce::File());
    }

    // The folder walks take the time; they are made before any lock.
    if (! takeWalksOfSave || ! walks.has_value())
        walks.emplace (PresetLibraryWalks { findPresetFiles (factoryFolder), findPresetFiles (userFolder), std::nullopt });

    const auto& factoryFiles = walks->factory;
    const auto& userFiles = walks->user;
    const juce::ScopedLock scopedLock (lock);

    if (! waitForLargeChange
        && presetBytesToRead (factoryFolder, factoryFiles, true) + presetBytesToRead (userFolder, userFiles, false)
               > cache.inlineReadBytes
        && cache.reader.readAhead (factoryFolder, userFolder))
    {
        // Until the reader is through, what is known already: the list as it was where its files
        // did not change, what was read since (by a lookup, an import, the reader so far) and the
        // file a save just wrote. The cache keeps the list it had; the full scan replaces it.
        if (savedUnread != juce::File())
            lookUpPresetFile (userFolder, false, savedUnread);

        const auto* shown = cache.entries.data();
        auto known = listKnownPresetFiles (factoryFolder, factoryFiles, true, shown, cache.factoryEntries);
        auto knownUser = listKnownPresetFiles (userFolder, userFiles, false, shown + cache.factoryEntries,
                                               cache.entries.size() - cache.factoryEntries,
                                               walks->written ? &*walks->written : nullptr);
        known.insert (known.end(), std::make_move_iterator (knownUser.begin()), std::make_move_iterator (knownUser.end()));
        return known;
    }

    auto factory = scanPresetFiles (factoryFolder, factoryFiles, true, cache.factoryGeneration);
    auto user = scanPresetFiles (userFolder, userFiles, false, cache.userGeneration, walks->written ? &*walks->written : nullptr);

    if (factory.generation == cache.factoryGeneration && user.generation == cache.userGeneration)
        return cache.entries;

    // A folder whose records did not change keeps its part of the list.
    const auto keptFactory = cache.entries.begin() + static_cast<std::ptrdiff_t> (cache.factoryEntries);

    if (factory.generation == cache.factoryGeneration)
        factory.entries.assign (cache.entries.begin(), keptFactory);

    if (user.generation == cache.userGeneration)
        user.entries.assign (keptFactory, cache.entries.end());

    cache.factoryEntries = factory.entries.size();
    cache.entries = std::move (factory.entries);
    cache.entries.insert (cache.entries.end(), std::make_move_iterator (user.entries.begin()),
                          std::make_move_iterator (user.entries.end()));
    cache.factoryGeneration = factory.generation;
    cache.userGeneration = user.generation;
    return cache.entries;
}

} // namespace zarvo
