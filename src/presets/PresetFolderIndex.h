#pragma once

#include "presets/PresetFileWalk.h"
#include "presets/PresetLibrary.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace zarvo
{

// The scans of the preset folders remembered file by file, each file with the attributes it
// was read under, so that a scan parses only the files that are new or changed since the last
// one: a save, a rename or a delete costs one file, not the library. Every scan still walks
// its folder and compares every file's attributes, so changes made behind the program's back
// are seen as before. The index alone judges what changed: the preset list keys on its
// generation.
//
// A file counts as unchanged while its size, both its times to the nanosecond and its identity
// on the disk stay as they were. The clock behind those times moves in ticks (a few
// milliseconds on most file systems, one or two seconds on some), and a second change within
// the tick of the first leaves them all as they were; so a file read within
// presetSettleMilliseconds of its last change needs reading again until that change lies
// further back. A change dated further ahead of the clock than that (a clock set back, a share
// whose server runs ahead) cannot be waited out: such a file counts as settled once read.
// What needs reading is the same for a scan, the byte count and the reader.
//
// One record per folder and factory flag, shared by every processor of the process; safe
// from any thread. Files are parsed outside the record's lock, which is held only to look
// records up and to store reads, so no caller waits while another parses.

inline constexpr juce::int64 presetSettleMilliseconds = 3000;

// A folder's listed entries as one scan found them, and the generation of the folder's
// records they show. Anything a scan would list differently (a file read with other content,
// a file new or gone, the walk's order) gives the folder a new generation, one that no folder
// had before.
struct PresetFolderList
{
    std::uint64_t generation = 0;
    std::vector<PresetListEntry> entries;  // left empty when the caller knew the generation
};

// What the writer of a preset file read back of it after the write, and the file's attributes
// as a walk made after the write found them.
struct PresetFileReadBack
{
    PresetFileInfo file;
    PresetListEntry entry;
};

// scanPresetFolder over a walk of the folder already made: parses what needs reading, then
// the entries in the walk's order, unless `knownGeneration` is the folder's generation. A file
// of the walk that `readBack` describes under the very attributes the walk holds for it is
// taken as read back instead of being parsed again, unless it changed since the walk; it is
// read anew at later scans as any file read then would be.
PresetFolderList scanPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                  std::uint64_t knownGeneration = 0, const PresetFileReadBack* readBack = nullptr);

// The walk's files as far as they are known without parsing any, in the walk's order, for a
// list to show while the rest is read: a file listed by its record when that was read under
// the file's present attributes (settled or not), else by the entry of the same path among the `earlierCount` from `earlier`
// (what the list showed of it before), else left out until it is read. `readBack` is taken in
// as scanPresetFiles takes it. Nothing is parsed.
std::vector<PresetListEntry> listKnownPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                                   const PresetListEntry* earlier, std::size_t earlierCount,
                                                   const PresetFileReadBack* readBack = nullptr);

// The bytes that scanPresetFiles would read for this walk now, each file counted at least as a
// few kilobytes.
juce::int64 presetBytesToRead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory);

// How far the list's reader went through a walk.
struct PresetReadAhead
{
    std::size_t position = 0;   // the next file of the walk to look at
    juce::int64 settlesAt = 0;  // when the earliest file read too soon can be read for good; 0: none waits
};

// Reads ahead, for a scan to come, the files of the walk from `ahead.position` on that need
// reading, until about `byteBudget` bytes were read; false once the walk is done. A file read
// too soon after its last change is passed over until it settles (`ahead.settlesAt`, on the
// scans' clock), to be read once more then.
bool readPresetFilesAhead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                           PresetReadAhead& ahead, juce::int64 byteBudget);

// Reads ahead, for the lookups to come, the start of every file of the walk that no record
// answers for (the list's reader does, before it parses): a save or a load into a library
// changed behind the program's back then finds what it looks for without reading the library.
void readPresetFileHeadsAhead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory);

// What a save, an edit, a load or an import looks for in a folder: listed entries with one of
// these preset ids, or this bank id, or this name (presetNamesMatch); an empty text looks for
// nothing.
struct PresetLookup
{
    std::set<juce::String> presetIds;
    juce::String bankId;
    juce::String name;
};

// The listed entries of the folder that the lookup finds, in the walk's order, as a scan would
// list them. Records read under the files' present attributes answer for them; of the other
// files only those whose start could match are parsed, so a look into a library not read yet
// costs a few kilobytes of each file, not a parse of the whole library, and the starts read
// are kept until their files change.
std::vector<PresetListEntry> lookUpPresetFolder (const juce::File& folder, bool factory, const PresetLookup& lookup);

// lookUpPresetFolder over a walk of the folder already made.
std::vector<PresetListEntry> lookUpPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                                const PresetLookup& lookup);

// The entry a scan of the folder would list for this one file below it, as lookUpPresetFolder
// finds it: its record when the file is as that record read it, else a read of the file now,
// kept for the scans to come. Nothing when the file cannot be described, or lists nothing.
// No other file of the folder is looked at, so whether this is the first entry of its ids in
// the walk's order is not known.
std::optional<PresetListEntry> lookUpPresetFile (const juce::File& folder, bool factory, const juce::File& file);

// While one lives, the list's reader (readPresetFilesAhead) starts no parse. JUCE's XML parser
// takes a lock of the whole process for every element and attribute name it meets, so a reader
// parsing beside this thread would make each name of this thread's parses wait: a save's few
// parses would take many times as long. The scans and lookups here hold one while they read;
// a save or an edit holds one throughout. Any thread; they may nest.
class ScopedPresetReaderPause
{
public:
    ScopedPresetReaderPause();
    ~ScopedPresetReaderPause();

    ScopedPresetReaderPause (const ScopedPresetReaderPause&) = delete;
    ScopedPresetReaderPause& operator= (const ScopedPresetReaderPause&) = delete;
};

// Milliseconds since 1970 as the scans judge settling.
juce::int64 presetScanTime();

// Tests move the scans' clock instead of waiting for files to settle.
void setPresetScanTimeOffset (juce::int64 milliseconds);

// Tests watch the parses the index makes: called on the parsing thread before each file is
// parsed. Null for none; the caller keeps the function alive until it sets null again.
using PresetReadObserver = std::function<void (const juce::File&)>;
void setPresetReadObserver (const PresetReadObserver* observer);

// Every remembered scan dropped: the next scan of a folder reads every file.
void forgetPresetFolderScans();

} // namespace zarvo
