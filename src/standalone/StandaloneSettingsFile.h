#pragma once

#include "presets/XmlTextGuard.h"

#include <juce_core/juce_core.h>

namespace zarvo
{

// The program's settings file holds the processor's state in JUCE's base64 ("filterState", four
// characters for three bytes), up to the size the state reader takes; the device setup and the
// window position need far less than the megabyte beside it.
inline constexpr juce::int64 maximumStandaloneSettingsBytes = static_cast<juce::int64> (maximumXmlTextBytes / 3 * 4) + 1024 * 1024;

// JUCE's settings reader parses the file with JUCE's own parser, which copies an attribute's
// value as far as it has decoded it at every character reference in it (XmlTextGuard.h): the
// copies of all values together are held to those of a path of 4096 characters, each written
// as a reference to one of four bytes, which JUCE reads in well under a tenth of a second
// wherever its heap stands. The program's own file holds paths (at most 4096 bytes) and
// device names written that way.
inline constexpr std::uint64_t maximumStandaloneSettingsReferenceWork = worstReferenceWork (4096);

enum class StandaloneSettingsCheck
{
    readable,   // nothing at the path, or a file JUCE's settings reader reads as it stands
    keptAside,  // refused and moved to a new name beside it: the path is free
    refused     // refused and still at the path: a folder, or it could not be moved
};

// JUCE's settings reader opens the file as it finds it and parses it, and later every value it
// takes for XML, with a parser that recurses once per level and pools every name: a FIFO there
// would hold the program's start for good, deep nesting ends it with a stack overflow, and many
// distinct names, values or character references stall it. So the file is checked first: a
// regular file within the size limit that passes the XML guard, has the settings root and
// holds no value the guard refuses is left to JUCE. Anything else is moved aside
// (keepUnreadableFileAside, `keptAside` receives the new name): the program starts with
// defaults, and its next save writes a new file instead of replacing what the user had.
// Message thread only.
StandaloneSettingsCheck checkStandaloneSettingsFile (const juce::File& file, juce::File* keptAside = nullptr);

} // namespace zarvo
