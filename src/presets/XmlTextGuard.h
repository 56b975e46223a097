#pragma once

#include <cstddef>

namespace zarvo
{

// Every XML text that reaches the program from outside (a host's state, a preset file, a
// bank archive entry) passes this before JUCE's parser sees it. JUCE 7's parser trusts its
// input: invalid UTF-8 makes it read past the text, a processing instruction inside an
// element makes it loop for good, and deep nesting recurses until the stack ends. So the
// text must be valid UTF-8 within a size limit, may hold no processing instruction or
// declaration except one leading <?xml ...?>, and may nest no deeper than our formats use.
//
// Depth is counted on the document as the parser will read it, by a strict scanner that
// refuses anything the parser would read another way (an unquoted or broken attribute, an
// unknown or broken character reference, a stray '<' in a tag): a quote cannot hide
// elements from the count. Refusing is all it does; it builds nothing.

// A full state with every parameter is about 115 KB; preset files are held to 2 MiB by
// their own reader.
inline constexpr std::size_t maximumXmlTextBytes = 4 * 1024 * 1024;

// States and presets nest two deep (the root and its parameters); the rest is margin.
inline constexpr int maximumXmlNesting = 8;

bool passesXmlTextGuard (const char* text, std::size_t numBytes) noexcept;

} // namespace zarvo
