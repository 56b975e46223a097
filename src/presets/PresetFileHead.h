#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zarvo
{

// What the first bytes of a preset file tell about the preset a full read would list, without
// reading the rest: the attributes a search for a preset looks at sit in the root element's
// start tag, at the top of the file. Any thread.
struct PresetFileHead
{
    // False: the start cannot tell (a start tag beyond the bytes read, an entity in one of the
    // attributes below, a form the reading checks may refuse); only a full read can.
    bool known = false;
    // False: no full read would list the file (not a regular file, another root element, an
    // attribute below that is not UTF-8).
    bool listable = true;
    // The root's attributes as a full read sees them; none when absent.
    std::optional<juce::String> name, presetId, bankId;
};

// Reads the start of the file, a few kilobytes, never waiting on what stands at the path.
PresetFileHead readPresetFileHead (const juce::File& file);

// The same of a file's first bytes already read.
PresetFileHead readPresetFileHead (const char* data, std::size_t size);

} // namespace zarvo
