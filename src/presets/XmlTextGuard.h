#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo
{

// Every XML text that reaches the program from outside (a host's state, a preset file, a
// bank archive entry, the favourites file) passes this before JUCE's parser sees it. JUCE 7's
// parser trusts its input: invalid UTF-8 makes it read past the text, a processing instruction
// inside an element makes it loop for good, and deep nesting recurses until the stack ends. So
// the text must be valid UTF-8 within a size limit, may hold no processing instruction or
// declaration except one leading <?xml ...?>, and may nest no deeper, hold no more elements
// and no more distinct names than its kind of file needs.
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

// A full state holds a few thousand elements, a preset file is held to 32768 by its reader.
inline constexpr int maximumXmlElements = 32768;

// JUCE's parser keeps every element and attribute name it meets in one sorted, shared pool, and
// each new name is inserted there: thousands of distinct names cost time that grows with the
// square of their number. Our files use a few dozen.
inline constexpr int maximumXmlDistinctNames = 256;

// The reference work (below) of a value of `characters` characters at its worst: each one
// written as a reference to a character of four UTF-8 bytes, as JUCE's writer writes every
// character above U+FFFF. A value of as many characters written any other way costs no more.
constexpr std::uint64_t worstReferenceWork (std::uint64_t characters) noexcept
{
    return 2 * characters * characters;
}

// What one kind of file may hold. Distinct names count element names and the attribute names
// a reader keeps, together.
struct XmlTextLimits
{
    std::size_t maximumBytes = maximumXmlTextBytes;
    int maximumNesting = maximumXmlNesting;
    int maximumElements = maximumXmlElements;
    int maximumDistinctNames = maximumXmlDistinctNames;
    // JUCE's parser copies an attribute's value, as far as it has decoded it, at every character
    // reference in it (and once more when plain text stands before the reference): a value of
    // 6 MB that is nothing but references takes over twenty seconds. This bounds those copies,
    // in bytes, summed over the attribute values a reader keeps. The default reads a value of
    // 65,536 characters written wholly as references, which JUCE parses in about a quarter of
    // a second.
    std::uint64_t maximumReferenceWork = worstReferenceWork (65536);
};

bool passesXmlTextGuard (const char* text, std::size_t numBytes, const XmlTextLimits& limits = {});

// Which attributes a reader keeps: the depth of their element (0 for the root) and the name.
using XmlAttributeFilter = std::function<bool (int depth, std::string_view name)>;

// The text if it passes the guard, without the attributes the filter refuses and otherwise
// byte for byte; nothing when the guard refuses it. A reader hands JUCE's parser only what it
// reads, so names it drops count against no limit and never reach the shared pool.
std::optional<std::string> keepGuardedXmlAttributes (const char* text, std::size_t numBytes, const XmlAttributeFilter& keep,
                                                     const XmlTextLimits& limits = {});

// Well-formed UTF-8 as the standard defines it (no overlong forms, no surrogates, nothing
// above U+10FFFF) and no NUL. JUCE 7 turns anything else into a string that its own text
// functions read past or before, so outside bytes must pass this before a string is made.
bool isWellFormedUtf8 (const char* text, std::size_t numBytes) noexcept;

} // namespace zarvo
