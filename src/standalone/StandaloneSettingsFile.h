#pragma once

#include "presets/XmlTextGuard.h"

#include <juce_core/juce_core.h>

namespace zarvo
{

// The program's settings file holds the processor's state in JUCE's base64 ("filterState", four
// characters for three bytes), up to the size the state reader takes; the device setup and the
// window position need far less than the megabyte beside it.
inline constexpr juce::int64 maximumStandaloneSettingsBytes = static_cast<juce::int64> (maximumXmlTextBytes / 3 * 4) + 1024 * 1024;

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
