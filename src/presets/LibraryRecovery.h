#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace zarvo
{

// What a program that died in the middle of a write leaves in and beside the user's preset
// library, and how the next one puts it right. An import stages a copy of the library in a
// folder beside it (named as a replacement's temporary, presets/FileReplacement.h), then moves
// the library aside ("<folder>_replaced") and the copy into its place; a program killed
// between those two moves leaves no library at all, and one killed before the end leaves the
// staging folder. A replacement killed before its rename leaves its temporary file.
//
// Nothing here touches what another writer may still be working on: only what a write under
// the library lock made, and only while the library lock is held exclusively, so that no such
// writer is left. A library put aside goes back only when the commit that moved it recorded
// so; a library the user emptied or deleted stays as the user left it. Message thread only.

// Where a commit moves the library aside: "<folder>_replaced", or "<folder>_replaced2", ...
// when a folder of that name is left over.
juce::File makeReplacedLibraryFolder (const juce::File& userFolder);

// The commit's record, beside the library: written before the library moves aside, naming
// the folder it moves to and the staged copy that takes its place, and removed once the copy
// is in place and the old library gone. Written again, before the copy moves in, with what the
// commit carries over from the old library into the copy (paths relative to the library).
// False when it could not be written; then nothing may move. The caller holds the library lock.
bool recordLibraryCommit (const juce::File& userFolder, const juce::File& aside, const juce::File& stagingFolder,
                          const std::vector<std::string>& carried = {});
void removeLibraryCommitRecord (const juce::File& userFolder);

class ScopedLibraryLock;

// For a writer that holds the library lock, before it makes anything in the library. With the
// lock held exclusively, an interrupted commit is finished first, as at a start: what cannot be
// put back into the library is kept aside (keepLibraryLeftoversAside), so a record that stands
// after that is one where nothing beside the library can be changed. False while a record
// stands and the lock is not exclusive (another program may be committing: the library is
// busy), or the library folder is not there (the folder made now would hide the library that
// commit put aside); nothing may be written then.
bool settleLibraryCommit (const juce::File& userFolder, const ScopedLibraryLock& lock);

// True while a commit's record stands beside the library.
bool isLibraryCommitRecorded (const juce::File& userFolder);

// Where what a commit or a recovery could not move into the library is kept: "<folder> kept
// aside" beside it, or "<folder> kept aside (2)", ... when a folder of that name is there.
juce::File keptAsideFolderFor (const juce::File& userFolder);

// The end of a commit (or of its recovery) that could not move the entries at the paths given
// from the folder aside into the library: with deleteTheRest, everything else goes from the
// folder aside, as the commit would have deleted it; then the folder takes a free name of
// keptAsideFolderFor, which the next takeLibraryKeptAsideNotice tells. False when it could not
// (the folder aside stays, and so must the record). The caller holds the library lock exclusively.
bool keepLibraryLeftoversAside (const juce::File& userFolder, const juce::File& aside, const std::vector<std::string>& stayed,
                                bool deleteTheRest = true);

// What the commits and recoveries of this process have kept aside since it was last asked, for
// the user: what stayed and where it is; empty when nothing was. Any thread.
juce::String takeLibraryKeptAsideNotice();

// Where a file below the library stands now: at its own path, or, while a commit's record
// stands, at the same place in the library that commit put aside. None when it is in neither.
juce::File locateLibraryFile (const juce::File& userFolder, const juce::File& file);

// Run at every access to the user folder, before it is read or made. A commit's record there
// means a commit is under way or was interrupted: this waits for the library lock (the commit
// ends in a moment), and once it holds it exclusively puts back the library the interrupted
// commit had moved aside (its presets beside those of a library made in its place since), or
// carries over what a finished commit had still to carry and removes the old library it left. Once per process the
// leftovers below go too, when the lock can be taken at once. False while a commit is still
// recorded: the library folder must not be made then, as its copy is about to take that place.
bool recoverUserPresetLibrary (const juce::File& userFolder);

// Finishes an interrupted commit (as above) and removes the staging folders of imports that
// died beside the user folder (this version's and the "<folder>_temp..." ones of earlier
// versions) and the temporaries of writes under the lock that died in and beside it. The
// caller holds the library lock exclusively.
void removeLibraryLeftovers (const juce::File& userFolder);

// Removes the temporaries that writes under the library lock left below the folder (the user
// folder or one inside it), and those an earlier version's preset writes left. The caller
// holds the library lock exclusively.
void removeLibraryTemporaries (const juce::File& folder);

} // namespace zarvo
