#pragma once

#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"

#include <functional>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

namespace zarvo
{

// User presets leave the library as a bank archive (a ZIP of one bank) or as one preset file,
// and enter it the same way. Archives come from outside: every size, count, offset and path
// is checked before the data is used, and nothing of an archive is ever unpacked to disk.
// Every operation returns the text shown to the user, empty on success. Message thread only.

inline constexpr juce::int64 maximumPresetBackupBytes = 67108864;  // the archive, and all presets decompressed
inline constexpr int maximumPresetBackupEntries = 2048;
// Element and attribute names of all its presets together: each preset may bring a few names of
// its own (presets/PresetReader.h), a whole archive not many more.
inline constexpr int maximumPresetBackupDistinctNames = 256;

// True for a parameter id of this instrument; the import refuses presets that have none.
using ParameterIdPredicate = std::function<bool (const juce::String&)>;
// A further check of an accepted preset (the import passes the value check); empty accepts.
using ExtraPresetCheck = std::function<juce::String (const juce::XmlElement&)>;

// One validated preset, ready for the import; owns its element.
struct ImportedPreset
{
    juce::String name;      // "name" as stored
    juce::String category;  // "category", "Uncategorized" when absent
    std::unique_ptr<juce::XmlElement> preset;
};

// The state of one validation, shared by all of its presets.
struct PresetImportState
{
    juce::int64 totalBytes = 0;
    juce::int64 byteLimit = maximumPresetBackupBytes;
    juce::String expectedTag;
    PresetFormat format;
    ExtraPresetCheck extraPresetCheck;
    juce::StringArray seenPaths;  // presetFileFor of every accepted preset
    ParameterIdPredicate isKnownParameterId;
    std::vector<ImportedPreset> presets;
    std::unordered_set<juce::String> names;  // of every preset read so far
};

// The predicate of the export's read-back, which has no processor to ask.
bool acceptAnyParameterId (const juce::String& parameterId);

// Reads one preset from the stream and appends it to the state's presets; the error text
// otherwise. Adds the bytes read to the running total whatever the outcome.
juce::String readImportedPreset (PresetImportState& state, juce::InputStream& input);

// Checks a whole archive (isZip) or a single preset file before anything is imported. On
// success `output` holds every preset of it; on failure `output` is left untouched.
juce::String validatePresetBackupZip (juce::InputStream& input,
                                      bool isZip,
                                      const juce::String& expectedTag,
                                      const PresetFormat& format,
                                      const ParameterIdPredicate& isKnownParameterId,
                                      std::vector<ImportedPreset>& output,
                                      const ExtraPresetCheck& extraPresetCheck = {});

// Writes the entries' presets as an archive of "<category>/<name>.xml" entries, or the first
// one alone as a preset file. The archive is built beside the target, read back through the
// validation, and only then replaces the target; on any failure the target is unchanged.
juce::String exportUserPresetsZip (const std::vector<PresetListEntry>& entries,
                                   const PresetFormat& format,
                                   const juce::File& target,
                                   bool asZip);

// What of the library an import of one bank can meet: the factory presets with the bank's id or
// one of the preset ids, and the user presets of the bank, each in its folder's walk order as a
// scan lists them. Of the files not read yet only those that could be among them are parsed.
struct PresetsMetByImport
{
    std::vector<PresetListEntry> factory, user;
};

PresetsMetByImport findPresetsMetByImport (const juce::File& userFolder, const juce::File& factoryFolder,
                                          const juce::String& bankId, const std::set<juce::String>& presetIds);

// Writes one preset file (the editor passes writePresetXmlVerified).
using PresetWriteOperation = std::function<bool (const juce::File&, juce::XmlElement&)>;
// Replaces the user folder by the staged copy (the editor passes commitStagedLibrary).
using StagedLibraryCommit = std::function<bool (const juce::File& userFolder, const juce::File& stagingFolder)>;

// Imports validated presets of one bank into the user library, all or nothing: every check runs
// before anything is written, the writes go to a staged copy of the library beside it, and
// only the commit changes the user folder. With updateBank, presets with the imported ids are
// replaced and the whole bank takes the imported title; without it, such presets are refused.
// The list itself is not changed, so a refused import can be retried. The whole import holds
// the library lock (presets/LibraryLock.h); when another program holds it, nothing is done.
// With the lock held exclusively, what imports and saves that died left in and beside the
// library goes first (presets/LibraryRecovery.h); while an interrupted commit's record still
// stands, nothing is done (libraryBusyMessage). No temporary file is copied. A writer that takes
// no lock (a recording, another program where the file system refuses locks) may write
// meanwhile: what it adds the commit carries over, but a library whose copied files changed
// while it was copied, or a staged copy that is no longer the one made, is not committed
// (libraryBusyMessage, or the staging text).
juce::String importPresetsIntoLibrary (const std::vector<ImportedPreset>& presets,
                                       const juce::File& userFolder,
                                       const juce::File& factoryFolder,
                                       bool updateBank,
                                       const PresetWriteOperation& write,
                                       const StagedLibraryCommit& commit);

// Moves the user folder aside, moves the staging folder into its place and deletes the old
// library. True: the user folder holds what the staging folder held, which is gone. False: the
// user folder is as it was (a failed move is undone). Called by an import, it first carries
// into the new library everything of the old one that the import did not copy, under its own
// name (a name the copy holds too is kept twice, the carried one renamed). A record of the
// commit beside the library lives from before the first move until the old library is gone;
// killed before that, it tells the next holder of the lock to put the library back or to
// finish the carrying and the deletion (presets/LibraryRecovery.h).
bool commitStagedLibrary (const juce::File& userFolder, const juce::File& stagingFolder);

// The points between a commit's moves.
enum class LibraryCommitStep
{
    libraryMovedAside,  // the library is aside, its copy not yet in place
    copyMovedIn         // the copy is in place, the old library not yet deleted
};

// Tests stop a commit where a kill would stop it: the function, when set, runs at each step.
void setLibraryCommitStepObserver (std::function<void (LibraryCommitStep)> observer);

} // namespace zarvo
