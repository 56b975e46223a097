#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// What a program that died in the middle of a write leaves in and beside the user's preset
// library, and how the next one puts it right. An import stages a copy of the library in a
// folder beside it (named as a replacement's temporary, presets/FileReplacement.h), then moves
// the library aside ("<folder>_replaced") and the copy into its place; a program killed
// between those two moves leaves no library at all, and one killed before the end leaves the
// staging folder. A replacement killed before its rename leaves its temporary file. Message
// thread only.

// Where a commit moves the library aside: "<folder>_replaced", or "<folder>_replaced2", ...
// when a folder of that name is left over.
juce::File makeReplacedLibraryFolder (const juce::File& userFolder);

// Run at every access to the user folder, before it is read or made: when the folder is
// missing or empty and a library moved aside by a commit is there, the last one moved aside
// takes its place again; and once per process, the leftovers below go. Only while this call
// can take the library lock at once: another program's import may be under way.
void recoverUserPresetLibrary (const juce::File& userFolder);

// Removes the staging folders of imports that died beside the user folder (this version's and
// the "<folder>_temp..." ones of earlier versions) and the temporaries of replacements that
// died below it. The caller holds the library lock.
void removeLibraryLeftovers (const juce::File& userFolder);

} // namespace zarvo
