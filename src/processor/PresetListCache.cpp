#include "processor/PresetListCache.h"

#include "presets/PresetFolderIndex.h"

#include <cstring>
#include <utility>

namespace zarvo
{
namespace
{
// How much the reader parses while it holds a folder's record: what a save or a list refresh
// on the message thread may have to wait for.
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
    }
}

bool PresetListReader::readFolder (const juce::File& folder, bool factory)
{
    const auto files = findPresetFiles (folder);

    while (! threadShouldExit())
    {
        const auto next = readPresetFilesAhead (folder, files, factory, readerStepBytes);

        if (next == 0)
            return true;

        // Files read too soon after their last change are read again once it lies further back.
        if (const auto delay = next - presetScanTime(); delay > 0)
            wait (static_cast<int> (delay));
    }

    return false;
}

std::vector<PresetListEntry> readPresetList (PresetListCache& cache,
                                             juce::CriticalSection& lock,
                                             const juce::File& factoryFolder,
                                             const juce::File& userFolder,
                                             bool waitForLargeChange)
{
    // The folder walks take the time; only the compare, the refresh and the copy are locked.
    const auto factoryFiles = findPresetFiles (factoryFolder);
    const auto userFiles = findPresetFiles (userFolder);
    const auto key = presetFolderSignature (factoryFiles) + presetFolderSignature (userFiles);
    const juce::ScopedLock scopedLock (lock);

    // Compared as bytes: JUCE's own comparison decodes every character of both.
    if (cache.valid && std::strcmp (key.toRawUTF8(), cache.key.toRawUTF8()) == 0)
        return cache.entries;

    if (! waitForLargeChange
        && presetBytesToRead (factoryFolder, factoryFiles, true) + presetBytesToRead (userFolder, userFiles, false)
               > cache.inlineReadBytes
        && cache.reader.readAhead (factoryFolder, userFolder))
        return cache.entries;

    auto entries = scanPresetFiles (factoryFolder, factoryFiles, true);
    auto userEntries = scanPresetFiles (userFolder, userFiles, false);
    entries.insert (entries.end(), std::make_move_iterator (userEntries.begin()), std::make_move_iterator (userEntries.end()));

    cache.entries = std::move (entries);
    cache.key = key;
    cache.valid = true;
    return cache.entries;
}

} // namespace zarvo
