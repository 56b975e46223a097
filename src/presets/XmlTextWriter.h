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

} // namespace zarvo
