#pragma once

#include "presets/XmlTextGuard.h"

#include <juce_core/juce_core.h>

namespace zarvo
{

enum class RegularFileRead
{
    missing,  // nothing at the path
    refused,  // something that is not a regular file, one above the limit, or a failed read
    read
};

// Reads a regular file whole when it holds at most `maximumBytes`, never waiting on what stands
// at the path: opening a FIFO waits for a writer, for good when none comes, and a device or a
// socket never ends. Anything but a regular file is refused unread. `bytes` holds the content
// only after `read`. Any thread.
RegularFileRead readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);

// The same for the first `maximumBytes` of a regular file of any size.
RegularFileRead readRegularFileStart (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);

// readRegularFile for an XML file: `read` only when the text, without a leading UTF-8 byte-order
// mark (JUCE's file parser drops one; the guard would refuse it), also passes the XML guard with
// `limits`. `text` holds it only after `read`. Any thread.
RegularFileRead readGuardedXmlFile (const juce::File& file, const XmlTextLimits& limits, juce::String& text);

} // namespace zarvo
