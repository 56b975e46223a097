#pragma once

#include "presets/PresetFileWalk.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zarvo
{

// The preset library's two folders, the record every preset action works with, and the
// scans that turn a folder into records. Only reads; message thread only, except that a file
// or a folder may also be read on the preset list's reader thread.

// One preset of the library; a plain value, copies share nothing.
struct PresetListEntry
{
    juce::String name;         // as stored; the file name without its last extension when absent
    juce::String category;     // as stored
    juce::String description;  // trimmed; the automatic description when empty
    juce::String engineLabel;  // "OP 2 - UNISON 7", "OP 4", "OP 6" for a preset of the FM engine
    juce::String author;       // trimmed
    juce::String bank;         // trimmed bank title; "Factory" or "User" when empty
    juce::String presetId;
    juce::String bankId;
    float maximumCpuPercent = -1.0f;   // -1: not measured
    float maximumOutputDb = -1000.0f;  // -1000: not measured
    bool factory = false;
    bool featured = false;
    bool markedForDeletion = false;
    juce::File file;
};

// Every field alike.
bool operator== (const PresetListEntry& a, const PresetListEntry& b);
bool operator!= (const PresetListEntry& a, const PresetListEntry& b);

// Preset names are the same when they are after trimming both, ignoring case.
bool presetNamesMatch (const juce::String& a, const juce::String& b);

// One bank of a list: titled after its first listed preset, factory when any of its presets is.
struct PresetBank
{
    juce::String bankId;
    juce::String bank;
    bool factory = false;
};

// The factory presets installed with the plug-in or program: "Contents/Resources/Presets" of
// the VST3 bundle holding the running module, else "Presets" beside the module file.
juce::File factoryPresetFolder();

// The rule behind factoryPresetFolder for a given module file: its folder and up to three
// parents, nearest first, are tried for the extension "vst3".
juce::File factoryPresetFolderFor (const juce::File& moduleFile);

// Tests point the factory folder at a folder of their own; nothing goes back to the rule.
void setFactoryPresetFolderOverride (std::optional<juce::File> folder);

// <application data>/Zarvo Kestan/Presets, created with its parents on every call; a failure
// is not reported (the folder then simply lists nothing). An empty file when the
// application-data folder is unknown. A library that an import which died left aside is put
// back first, and leftovers of programs that died go (presets/LibraryRecovery.h); while
// another program's import is moving its copy into place, after a wait, nothing is created.
juce::File userPresetFolder();

// Where userPresetFolder lies, with nothing looked at, recovered or made.
juce::File userPresetFolderLocation();

// Fills `entry` from a preset file; false when the file is unreadable, fails the reading
// checks or has ids that are not in UUID form. Fields the file does not set keep their
// values (a non-FM preset leaves the engine label as it was).
bool readPresetListEntry (const juce::File& file, PresetListEntry& entry, bool factory);

// The same of a preset element the reading checks passed, as read from `file`: completes its
// identity as a read does.
bool fillPresetListEntry (juce::XmlElement& preset, const juce::File& file, PresetListEntry& entry, bool factory);

// How many preset files readPresetListEntry has parsed in this process: a cache that
// parses nothing on an unchanged library shows it here.
std::uint64_t presetListEntryReadCount() noexcept;

// Every "*.xml" below the folder in the walk's order. A user file that calls itself factory is
// left out; a factory scan marks every entry factory. Unreadable files are skipped silently.
// Only files new or changed since the last scan of the folder are parsed (PresetFolderIndex.h).
std::vector<PresetListEntry> scanPresetFolder (const juce::File& folder, bool factory);

// The presets of the folder with exactly these ids, as a scan of it would list them, in the
// walk's order (none for an empty preset id). Of the files not read yet only those that could
// be one are parsed (lookUpPresetFolder): a look into a library not read yet costs the start
// of each file, not a parse of the library.
std::vector<PresetListEntry> findPresetEntries (const juce::File& folder, bool factory, const juce::String& presetId,
                                               const juce::String& bankId);

// Banks in the order of their first entry.
std::vector<PresetBank> collectPresetBanks (const std::vector<PresetListEntry>& entries);

// One line per "*.xml" below the folder, sorted by path: path, "|", size, "|", modification
// time in milliseconds since 1970, "\n" (0 and 0 when unreadable). Reads attributes only,
// never a file's contents; "" for a missing or empty folder.
juce::String presetFolderSignature (const juce::File& folder);

// The same of a walk already made.
juce::String presetFolderSignature (const std::vector<PresetFileInfo>& files);

} // namespace zarvo
