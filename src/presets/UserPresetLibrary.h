#pragma once

#include "presets/CurrentPresetIdentity.h"
#include "presets/PresetFileWalk.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetFormat.h"
#include "presets/PresetLibrary.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace zarvo
{

// Saving and editing presets in the user's library, and the rules every name, category and
// path of the library must satisfy. A preset lives at <bankId>/<presetId>.xml below the user
// folder; files anywhere else below it (older layouts) are rewritten where they lie.
// Message thread only.

inline constexpr int maximumPresetNameLength = 64;
inline constexpr int maximumBankTitleLength = 40;

// The message shown for an unacceptable name, empty when it is fine. A maximum of 0 or less
// checks only emptiness and control characters (names read from files and archives).
juce::String checkPresetName (const juce::String& text, int maximumLength);

// True for a category that JUCE's legal-file-name rule would leave as it is.
bool isSafeFileName (const juce::String& text);

// True when the file lies below the folder and neither of them, nor any folder between them,
// is a symbolic link. Paths that do not exist yet pass the link test.
bool isInsideFolderNoLinks (const juce::File& folder, const juce::File& file);

// "<bankId>/<presetId>.xml", relative to the user folder.
juce::String presetFileFor (const juce::String& bankId, const juce::String& presetId);

// Which of several files holding one pair of ids is the preset of those ids: the one at
// presetFileFor (bankId, presetId) below its folder, where the program saves and imports it;
// else the first in the walk's order. A copy made by hand inside the library, or the numbered
// twin that a library brought back keeps beside a file of the same name, is never taken while
// the program's own file lists. Every action on a preset by its ids (load, save over it, edit,
// delete, export, the star, the card) takes the one this rule names, so each acts on the file
// the next load reads.
//
// Of entries listed in the folder's walk order (any others among them are passed over), the
// one the rule takes; null when none has these ids and this factory flag.
const PresetListEntry* choosePresetByIds (const std::vector<PresetListEntry>& entries, const juce::File& folder, bool factory,
                                          const juce::String& presetId, const juce::String& bankId);

// The folder's preset of these ids by that rule. The file at presetFileFor answers without a
// look at any other file when a scan lists it with these ids; only a preset kept elsewhere (an
// older layout, a file placed by hand) costs a look through the folder.
std::optional<PresetListEntry> findListedPreset (const juce::File& folder, bool factory, const juce::String& presetId,
                                                 const juce::String& bankId);

// The user preset findListedPreset finds, or an empty entry (no file): the one that loads by
// these ids is the one an edit or a delete acts on.
PresetListEntry findPresetEntry (const juce::File& userFolder, const juce::String& presetId, const juce::String& bankId);

// Of the preset list (both folders' entries, each folder's in its walk's order), the entry of
// the preset the identity names by that rule; null when it is not listed. Nothing is read: the
// folders' places alone are asked.
const PresetListEntry* findListedPresetOf (const std::vector<PresetListEntry>& list, const PresetIdentity& identity);

// The listed presets of one bank of the folder in the walk's order, each pair of ids once, as
// findListedPreset takes it: what a bank's export writes.
std::vector<PresetListEntry> findListedBank (const juce::File& folder, bool factory, const juce::String& bankId);

// Results of storeUserPreset; the save flow answers each one differently.
enum UserPresetSaveCode : int
{
    userPresetSaved = 0,           // the entry of the written file is returned
    userPresetReserved = 1,        // bank or preset collides with the factory content
    userPresetExists = 2,          // a preset with these ids exists; save again with overwrite
    userPresetNameTaken = 3,       // a new preset's name is in use; save again with overwrite
    userPresetNotWritten = 4,      // invalid input, or the file could not be written or read back
    userPresetLibraryBusy = 5,     // another program held the library lock throughout the wait, or, where
                                   // locks are refused, an interrupted import's library is not back in place yet
    userPresetLibraryNotLockable = 6  // nothing could be opened to lock the library (libraryNotLockableMessage)
};

// The walks of both preset folders (presets/PresetFileWalk.h) as a save left them: what a list
// read right after it would walk, so that it need not walk the library again; and what the save
// read back of the file it wrote, so that the list need not read it again either.
struct PresetLibraryWalks
{
    std::vector<PresetFileInfo> factory, user;
    std::optional<PresetFileReadBack> written;  // under its attributes in `user`
};

// Stores the state as a user preset: a new one when presetId is empty, else the existing
// preset with these ids. Codes 1 to 3, 5 and 6 write nothing; 4 leaves any previous file
// unchanged. The file carries no author and no measurements. Holds the library lock
// (presets/LibraryLock.h) from its look at the library to the write. After a save, `walksAfter`
// (when given) holds the folders' walks brought up to date with the written file, or nothing
// when only a new walk could tell where it lies.
int storeUserPreset (const juce::File& userFolder,
                     const juce::File& factoryFolder,
                     const juce::ValueTree& state,
                     const PresetFormat& format,
                     const juce::String& name,
                     const juce::String& category,
                     const juce::String& description,
                     const juce::String& bankTitle,
                     const juce::String& bankId,
                     const juce::String& presetId,
                     bool overwrite,
                     PresetListEntry& result,
                     std::optional<PresetLibraryWalks>* walksAfter = nullptr);

// Renames and recategorises a stored user preset in place; the file keeps its path and every
// other attribute. False for an unacceptable name or category, a preset that is not there,
// one of another instrument, or a failed write. The caller holds the library lock.
bool updateUserPreset (const juce::File& userFolder,
                       const PresetFormat& format,
                       const juce::String& presetId,
                       const juce::String& bankId,
                       const juce::String& newName,
                       const juce::String& newCategory,
                       PresetListEntry& result);

} // namespace zarvo
