#pragma once

#include "presets/PresetLibrary.h"
#include "presets/UserPresetLibrary.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarvo
{

// Reads a large change of the preset library (the first list of a session, a bank import, a
// folder another program synced in) off the message thread, so that the editor keeps drawing.
// It only fills the folders' remembered scans (presets/PresetFolderIndex.h); the list takes the
// change in at its next read, which then parses nothing.
class PresetListReader : private juce::Thread
{
public:
    PresetListReader();
    ~PresetListReader() override;

    // Message thread. Starts a pass over both folders unless one is under way; false when no
    // thread could be started (the caller then reads itself).
    bool readAhead (const juce::File& factoryFolder, const juce::File& userFolder);

    // Passes completed; the editor shows the list again when this moves. Any thread.
    std::uint32_t finishedPasses() const noexcept { return finished.load(); }

    // Moves at every end of a pass and whenever the reader has read through a folder whose
    // files it must read once more when they settle: the list then holds more than it showed,
    // and the editor shows it again. Any thread.
    std::uint32_t readThroughs() const noexcept { return readThrough.load(); }

    // True from a request until its pass ended. Any thread.
    bool isReading() const noexcept { return busy.load(); }

private:
    void run() override;
    bool readFolder (const juce::File& folder, bool factory);

    juce::CriticalSection requestLock;
    juce::File requestedFactoryFolder, requestedUserFolder;
    bool requested = false;
    std::atomic<bool> busy { false };
    std::atomic<std::uint32_t> finished { 0 }, readThrough { 0 };
};

// Parsing up to this much in the caller's thread keeps a list refresh within a few frames: a
// burst of saves, a rename or two, one preset of the largest size.
inline constexpr juce::int64 presetListInlineReadBytes = 2 * 1024 * 1024;

// The preset library's scan result, kept by the processor so that reopening the editor
// does not scan again. Guarded by the processor's presetLibraryLock; message thread only.
struct PresetListCache
{
    std::vector<PresetListEntry> entries;  // factory entries first, then the user's
    std::size_t factoryEntries = 0;
    // The generations of the folders' records (presets/PresetFolderIndex.h) that the entries
    // show; 0 before the first list.
    std::uint64_t factoryGeneration = 0, userGeneration = 0;
    juce::int64 inlineReadBytes = presetListInlineReadBytes;  // more goes to the reader
    // The folders' walks as the last save left them, for the list read that follows it at once
    // (readPresetList's takeWalksOfSave); any list read drops them.
    std::optional<PresetLibraryWalks> walksOfSave;
    // The file of the last save when that save had nothing read back to hand over (the first
    // preset of a bank, in a folder of its own): a list that leaves a large change to the reader
    // reads it first, so that it still shows the preset saved. Any list read drops it.
    juce::File savedUnread;
    PresetListReader reader;
};

// A copy of the cached list, brought up to date first when the folders' records say that a
// preset file below either folder was added, removed or changed. An unchanged library costs
// the two folder walks and parses nothing; a change parses the files it touched. Without
// waitForLargeChange, files to parse beyond the cache's inlineReadBytes go to the reader
// instead, and the list stays as it was until they are read: the caller then waits only for
// the walks and for short looks at the records, whatever the reader is doing. With
// takeWalksOfSave, the walks a save left (walksOfSave) stand for the folder walks when there are
// any: the list as of that save, for the caller that made it and reads the list right after.
std::vector<PresetListEntry> readPresetList (PresetListCache& cache,
                                             juce::CriticalSection& lock,
                                             const juce::File& factoryFolder,
                                             const juce::File& userFolder,
                                             bool waitForLargeChange = true,
                                             bool takeWalksOfSave = false);

} // namespace zarvo
