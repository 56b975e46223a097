#pragma once

#include "presets/XmlTextGuard.h"

#include <juce_core/juce_core.h>

#include <memory>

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

// The text of a file's bytes as JUCE's own file reading makes it (a UTF-16 byte-order mark
// says UTF-16, a UTF-8 one is dropped, bytes that are not UTF-8 read as Windows-1252), but safe
// for every length: JUCE reads a byte past a UTF-8 mark that stands alone, and one past a file
// of its first two bytes. A mark alone, or a file shorter than the mark that begins like it,
// holds no character and reads as the empty text. Any thread.
juce::String textFromFileBytes (const void* data, std::size_t size);

// readRegularFile for an XML file: `read` only when the text, without a leading UTF-8 byte-order
// mark (JUCE's file parser drops one; the guard would refuse it), also passes the XML guard with
// `limits`. `root` then holds the element JUCE's parser would make of it (parseGuardedXml);
// it is untouched otherwise. Any thread.
RegularFileRead readGuardedXmlFile (const juce::File& file, const XmlTextLimits& limits, std::unique_ptr<juce::XmlElement>& root);

} // namespace zarvo
