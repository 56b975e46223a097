#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace zarvo
{

struct PresetFileInfo
{
    juce::File file;
    juce::int64 size = 0;                  // 0 when the attributes cannot be read
    juce::int64 modifiedMilliseconds = 0;  // since 1970; 0 when they cannot be read

    // What tells one version of a file from the next where size and time in milliseconds do
    // not: the times to the nanosecond, the status change time (which no program can set
    // back), and the file's identity on its device (a replaced file is a new one). 0 where the
    // system keeps none of them.
    juce::int64 modifiedNanoseconds = 0;
    juce::int64 changedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Every "*.xml" regular file below the folder and its sub-folders, in the order the walk meets
// them, with the attributes the preset list's change check compares. A FIFO, socket or device
// of that name is passed over: opening one may wait for good. Links to folders are followed,
// each folder at most once. A file or folder whose name is not valid UTF-8 is passed over
// (JUCE's strings cannot hold it), and so is a temporary a replacement writes beside its target
// (isOwnTemporaryFileName). Nothing for a missing folder. Any thread.
std::vector<PresetFileInfo> findPresetFiles (const juce::File& folder);

// The file with the attributes a walk would give it now; only the file when they cannot be
// read. Any thread.
PresetFileInfo describePresetFile (const juce::File& file);

// A walk of findPresetFiles brought up to date after a write into one of its folders, without
// walking the rest again: that folder's files are read anew and put in the walk where a new walk
// would meet them. False, with the walk as it was, where only a new walk can tell that place:
// the folder holds sub-folders with preset files, or the walk met none of its files before.
// Files elsewhere keep what the walk saw of them. Any thread.
bool rereadPresetFolderInWalk (std::vector<PresetFileInfo>& files, const juce::File& folder);

} // namespace zarvo
