#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo
{

// Whole-folder operations on the user's preset library that work on every name as the disk
// holds it. A user copies folders in by hand, and a name from an older system may not be
// valid UTF-8; JUCE 7 turns such a name into a string that misplaces its separators, so its
// own folder copy would write files under shortened names and its deletion would miss them.
// Here names below the given folder never become strings. Symbolic links are never followed.
// Message thread only.

// True when anything below the folder is a symbolic link.
bool hasSymbolicLinkBelow (const juce::File& folder);

// One entry below a folder as the disk describes it.
struct FolderEntryStamp
{
    std::string path;  // relative to the folder, as the disk holds it
    juce::uint32 mode = 0;
    juce::int64 size = 0;
    juce::int64 modifiedNanoseconds = 0;
    juce::int64 changedNanoseconds = 0;
    juce::uint64 inode = 0;

    bool operator== (const FolderEntryStamp& other) const noexcept;
};

// Tells a name that some writer gives its temporary files.
using TemporaryNameTest = bool (*) (std::string_view name) noexcept;

// Creates the target (it must not exist) and copies every file and folder below the source
// into it under the same names, each file checked to have been written whole, and the copy
// put on the disk. False on any failure, a link or another special file included; the target
// may then be incomplete. A file or folder whose name `skip` accepts is left out with all it
// holds; `copied`, when given, gets every entry copied as it was looked at just before.
bool copyFolderExactly (const juce::File& source, const juce::File& target, TemporaryNameTest skip = nullptr,
                        std::vector<FolderEntryStamp>* copied = nullptr);

// Deletes the folder with everything below it; true when it is gone (or was never there).
bool deleteFolderExactly (const juce::File& folder);

// Deletes every regular file below the folder whose name the test accepts. Only for names that
// no writer still at work can hold (presets/LibraryRecovery.h).
void removeTemporariesBelow (const juce::File& folder, TemporaryNameTest isLeftover);
// The same in the folder itself only, never in a folder below it.
void removeTemporariesDirectlyIn (const juce::File& folder, TemporaryNameTest isLeftover);

// True when every entry a copy of the folder took (copyFolderExactly) is still there as it was
// then: a file neither written, replaced nor removed, a folder still a folder. What was added
// since does not count.
bool isStillAsCopied (const juce::File& folder, const std::vector<FolderEntryStamp>& copied);

// The paths below the folder, relative to it, that the set lacks: for each branch the topmost
// one only, as a folder the set lacks stands for everything in it.
std::vector<std::string> findEntriesNotIn (const juce::File& folder, const std::set<std::string>& paths);

// Moves each entry at a path below the source to the same path below the target, making the
// folders on the way; a moved file that a writer still holds open stays its file. Where the
// target holds the name already, two folders become one (each entry of the moving one moved
// as here), and anything else moves under a free name beside it, "<stem> (2)<extension>",
// (3), ... (makeNumberedName, within the target file system's longest name): nothing at the
// target is ever replaced. An entry no longer in the source counts as moved. An entry that
// cannot move stays where it is, and the others move all the same; `notMoved`, when given,
// gets the path of each one that stayed (of a folder merged in part, the entries below it
// that stayed). True when every entry moved.
bool moveEntriesInto (const juce::File& source, const juce::File& target, const std::vector<std::string>& relativePaths,
                      std::vector<std::string>* notMoved = nullptr);

// "<stem> (n)<extension>" of a name as the disk holds it, the extension being what follows its
// last dot unless that dot starts the name. Longer than maximumBytes, the stem is shortened
// (never in the middle of a UTF-8 sequence) and the extension kept; where even that cannot
// fit, the name is shortened as a whole. Empty when not even " (n)" fits.
std::string makeNumberedName (const std::string& name, int n, std::size_t maximumBytes);

// Moves the file to the target's place, or, where something stands there, under a free name
// beside it (makeNumberedName): nothing is ever replaced. Where it went; none when it stayed.
juce::File moveFileUnderFreeName (const juce::File& file, const juce::File& target);

// Deletes everything below the folder but the entries at the paths given and the folders on
// their way; true when nothing else is left.
bool deleteEntriesExcept (const juce::File& folder, const std::vector<std::string>& keptPaths);

// Tests stand in for a move the system refuses to anyone (root included): while set, moving an
// entry whose path below its source the function accepts fails as a refused rename does.
void setEntryMoveRefusedOverride (std::function<bool (const std::string& relativePath)> refused);

// The names in the folder, as the disk holds them.
std::vector<std::string> listFolderNames (const juce::File& folder);

// The folder's identity on its file system ("<device>:<inode>"), which a move on that file
// system keeps; empty when the folder cannot be looked at, or the system keeps none.
juce::String folderIdentity (const juce::File& folder);

} // namespace zarvo
