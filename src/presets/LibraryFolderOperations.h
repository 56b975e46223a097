#pragma once

#include <juce_core/juce_core.h>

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

// Creates the target (it must not exist) and copies every file and folder below the source
// into it under the same names, each file checked to have been written whole, and the copy
// put on the disk. False on any failure, a link or another special file included; the target
// may then be incomplete.
bool copyFolderExactly (const juce::File& source, const juce::File& target);

// Deletes the folder with everything below it; true when it is gone (or was never there).
bool deleteFolderExactly (const juce::File& folder);

// Deletes every file below the folder that is a replacement's temporary (isOwnTemporaryFileName,
// presets/FileReplacement.h). Only where no replacement can be under way: with the library
// lock held, every one found was left by a program that died.
void removeOwnTemporariesBelow (const juce::File& folder);

} // namespace zarvo
