#pragma once

#include "presets/PresetFileWalk.h"
#include "presets/PresetLibrary.h"

#include <vector>

namespace zarvo
{

// The scans of the preset folders remembered file by file, each file with the attributes it
// was read under, so that a scan parses only the files that are new or changed since the last
// one: a save, a rename or a delete costs one file, not the library. Every scan still walks
// its folder and compares every file's attributes, so changes made behind the program's back
// are seen as before.
//
// A file counts as unchanged while its size, both its times to the nanosecond and its identity
// on the disk stay as they were. The clock behind those times moves in ticks (a few
// milliseconds on most file systems, two seconds on FAT), and a second change within the tick
// of the first leaves them all as they were; so a file read within presetSettleMilliseconds of
// its last change is read again at every scan until that change lies further back.
//
// One record per folder and factory flag, shared by every processor of the process; safe
// from any thread. A scan holds its folder's record while it reads.

inline constexpr juce::int64 presetSettleMilliseconds = 3000;

// scanPresetFolder over a walk of the folder already made: the same entries in the walk's order.
std::vector<PresetListEntry> scanPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory);

// The bytes that scanPresetFiles would read for this walk now, each file counted at least as a
// few kilobytes.
juce::int64 presetBytesToRead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory);

// Reads ahead, for a scan to come, files of the walk that it would read, until about
// `byteBudget` bytes were read. Returns when reading ahead is worth it next, on the scans' clock
// (presetScanTime): 0 when never (all that is left settles by itself), no later than now while
// files are waiting, else the time at which files read too soon after their last change can be
// read for good.
juce::int64 readPresetFilesAhead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                  juce::int64 byteBudget);

// Milliseconds since 1970 as the scans judge settling.
juce::int64 presetScanTime();

// Tests move the scans' clock instead of waiting for files to settle.
void setPresetScanTimeOffset (juce::int64 milliseconds);

// Every remembered scan dropped: the next scan of a folder reads every file.
void forgetPresetFolderScans();

} // namespace zarvo
