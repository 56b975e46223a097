#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

namespace zarvo
{

// Every XML text that reaches the program from outside (a host's state, a preset file, a
// bank archive entry, the favourites file, the standalone program's settings) passes this
// guard. JUCE 7's parser trusts its input: invalid UTF-8 makes it read past the text, a
// processing instruction inside an element makes it loop for good, and deep nesting recurses
// until the stack ends. So the text must be valid UTF-8 within a size limit, may hold no
// processing instruction or declaration except one leading <?xml ...?>, and may nest no
// deeper, hold no more elements, attributes and distinct names than its kind of file needs.
//
// Depth is counted on the document as the parser will read it, by a strict scanner that
// refuses anything the parser would read another way (an unquoted or broken attribute, an
// unknown or broken character reference, a stray '<' in a tag): a quote cannot hide
// elements from the count.
//
// The program's readers do not hand the text to JUCE's parser: parseGuardedXml builds the
// elements JUCE's parser would make of it in the guard's own pass. JUCE's parser appends
// every character reference in an attribute's value to the value as far as it has decoded
// it, a copy of the whole each time, so a value of 65,536 references takes seconds, and
// more where the heap gives memory back to the system between the steps. Only the standalone
// program's settings file is still parsed by JUCE (its settings reader opens the file itself),
// so its check bounds that work (maximumReferenceWork).

// A full state with every parameter is about 115 KB; preset files are held to 2 MiB by
// their own reader.
inline constexpr std::size_t maximumXmlTextBytes = 4 * 1024 * 1024;

// States and presets nest two deep (the root and its parameters); the rest is margin.
inline constexpr int maximumXmlNesting = 8;

// A full state or preset holds a few thousand elements; their readers hold them to fewer.
inline constexpr int maximumXmlElements = 32768;

// JUCE's parser keeps every element and attribute name it meets in one sorted, shared pool, and
// each new name is inserted there: thousands of distinct names cost time that grows with the
// square of their number. Our files use a few dozen.
inline constexpr int maximumXmlDistinctNames = 256;

// Every element and attribute is an object of its own, and a file of nothing but short
// attributes holds hundreds of thousands in a few megabytes: making them and freeing them
// again takes the time. Our files hold two or three for each element.
inline constexpr int maximumXmlAttributes = 4 * maximumXmlElements;

// The reference work (below) of a value of `characters` characters at its worst: each one
// written as a reference to a character of four UTF-8 bytes, as JUCE's writer writes every
// character above U+FFFF. A value of as many characters written any other way costs no more.
constexpr std::uint64_t worstReferenceWork (std::uint64_t characters) noexcept
{
    return 2 * characters * characters;
}

// What one kind of file may hold. Distinct names count element names and the attribute names
// a reader keeps, together; attributes count those a reader keeps.
struct XmlTextLimits
{
    std::size_t maximumBytes = maximumXmlTextBytes;
    int maximumNesting = maximumXmlNesting;
    int maximumElements = maximumXmlElements;
    int maximumDistinctNames = maximumXmlDistinctNames;
    int maximumAttributes = maximumXmlAttributes;
    // Only for a text that JUCE's own parser reads after the guard (the standalone program's
    // settings, which JUCE's settings reader parses itself): the bytes that parser copies at
    // the character references of the attribute values a reader keeps, summed over them. At
    // every reference it copies the value as far as it has decoded it, and once more when
    // plain text stands before the reference. parseGuardedXml does none of this work.
    std::uint64_t maximumReferenceWork = std::numeric_limits<std::uint64_t>::max();
};

bool passesXmlTextGuard (const char* text, std::size_t numBytes, const XmlTextLimits& limits = {});

// Which attributes a reader keeps: the depth of their element (0 for the root) and the name.
using XmlAttributeFilter = std::function<bool (int depth, std::string_view name)>;

// Whether text elements of white space alone are kept, as juce::parseXML keeps them, or
// dropped, as juce::XmlDocument::setEmptyTextElementsIgnored (true) drops them.
enum class XmlBlankText
{
    kept,
    ignored
};

// The root element that JUCE's parser makes of a text the guard passes, with the same tags,
// attribute values, text elements and order, built in the guard's pass in time that grows
// with the text's size alone; null when the guard refuses the text. Attributes that `keep`
// refuses are left out and count against no limit: their names never reach JUCE's shared
// name pool. Where a tag names one attribute twice, which no writer does, only the first is
// kept: JUCE keeps both, and every look-up by name finds the first. Any thread.
std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, std::size_t numBytes, const XmlTextLimits& limits = {},
                                                   const XmlAttributeFilter& keep = {}, XmlBlankText blankText = XmlBlankText::kept);

// What a reader that makes no elements is told of a text the guard passes, in document order.
// Names and values are decoded, and live only during the call.
class XmlEventReader
{
public:
    virtual ~XmlEventReader() = default;

    // An element at `depth` (0 for the root) starts; a text element that parseGuardedXml would
    // make is told as an element without a tag.
    virtual void element (int depth, std::string_view tag) = 0;

    // An attribute of the element told last, of those parseGuardedXml keeps.
    virtual void attribute (std::string_view name, std::string_view value) = 0;
};

// parseGuardedXml for a reader that keeps what it needs of the elements instead: the same
// texts pass, under the same limits, and the reader hears of what the built element would
// hold; false, with the reader told of a part of the text or nothing, when the guard refuses
// the text. Any thread.
bool readGuardedXml (const char* text, std::size_t numBytes, const XmlTextLimits& limits, XmlEventReader& reader,
                     XmlBlankText blankText = XmlBlankText::kept);

// Well-formed UTF-8 as the standard defines it (no overlong forms, no surrogates, nothing
// above U+10FFFF) and no NUL. JUCE 7 turns anything else into a string that its own text
// functions read past or before, so outside bytes must pass this before a string is made.
bool isWellFormedUtf8 (const char* text, std::size_t numBytes) noexcept;

} // namespace zarvo
