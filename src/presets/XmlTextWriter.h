#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace zarvo
{

// The text JUCE's XML writer (juce::XmlElement::writeTo) makes of the element in the format,
// byte for byte: its declaration, indentation, attribute wrapping, line ends and character
// references. JUCE's writer hands its stream most characters one at a time, which made
// writing a large preset or favourites list cost more than reading it; here runs of plain
// characters are copied whole. What the program writes, and the preset ids derived from the
// text of presets stored without one, depend on every byte being JUCE's. Any thread.
std::string xmlText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format = {});

// Where the writer puts the text, piece after piece; a piece never splits a character.
class XmlTextOutput
{
public:
    virtual ~XmlTextOutput() = default;
    virtual void append (const char* bytes, std::size_t size) = 0;
};

// xmlText, handed over piece by piece instead of kept.
void writeXmlText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format, XmlTextOutput& output);

// Whether JUCE's own writer can write the element in the format at all. In a format without
// line ends (TextFormat::singleLine) JUCE's writer lays an element that follows a text inside
// its parent out as if indented, and at that element's first line break (before a child
// element, after its last one, or where its attributes wrap) it writes the format's null line
// end: it reads through a null pointer. JUCE's settings reader writes values that way, so a
// tree read from outside goes through it only after this check. xmlText writes such a tree
// without the line ends, where JUCE's writer would write nothing else. Any thread.
bool juceWriterCanWrite (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format);

} // namespace zarvo
