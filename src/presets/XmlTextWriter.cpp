#include "presets/XmlTextWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace zarvo
{
namespace
{
// The characters JUCE's writer writes as they are; every other one becomes a reference.
constexpr bool isPlainCharacter (std::uint32_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == ' ' || c == '.' || c == ',' || c == ';' || c == ':' || c == '-' || c == '(' || c == ')'
        || c == '_' || c == '+' || c == '=' || c == '?' || c == '!' || c == '$' || c == '#' || c == '@'
        || c == '[' || c == ']' || c == '/' || c == '|' || c == '*' || c == '%' || c == '~' || c == '{'
        || c == '}' || c == '\'' || c == '\\';
}

constexpr std::array<bool, 256> plainBytes = []
{
    std::array<bool, 256> table {};
    for (std::uint32_t c = 0; c < 128; ++c)
        table[c] = isPlainCharacter (c);
    return table;
}();

// The output with the count of the bytes written, by which the writer wraps its lines. The
// pieces gather in a buffer of its own and go on to the output a few kilobytes at a time, never
// a piece split: the writer makes tens of thousands of pieces of a few bytes.
class CountedOutput
{
public:
    explicit CountedOutput (XmlTextOutput& outputToFill) : output (outputToFill) {}
    ~CountedOutput() { flush(); }

    CountedOutput (const CountedOutput&) = delete;
    CountedOutput& operator= (const CountedOutput&) = delete;

    void append (const char* bytes, std::size_t size)
    {
        written += size;

        if (size > buffer.size() - used)
        {
            flush();

            if (size > buffer.size())
            {
                output.append (bytes, size);
                return;
            }
        }

        std::memcpy (buffer.data() + used, bytes, size);
        used += size;
    }

    void append (const char* text) { append (text, std::strlen (text)); }
    void append (const std::string& text) { append (text.data(), text.size()); }

    void appendSpaces (std::size_t count)
    {
        for (; count > 0; count -= std::min (count, spaces.size()))
            append (spaces.data(), std::min (count, spaces.size()));
    }

    void push_back (char c) { append (&c, 1); }
    std::size_t size() const noexcept { return written; }

    void flush()
    {
        if (used > 0)
            output.append (buffer.data(), used);

        used = 0;
    }

private:
    static constexpr std::string_view spaces { "                                                                " };
    XmlTextOutput& output;
    std::array<char, 8192> buffer;
    std::size_t used = 0, written = 0;
};

class TextWriter
{
public:
    TextWriter (CountedOutput& output, int wrapLength, const char* lineEnd) : out (output), lineWrapLength (wrapLength), newLine (lineEnd) {}

    // A JUCE string's bytes, all of them UTF-8: JUCE's own count of them decodes each character.
    void write (const juce::String& text) { out.append (text.toRawUTF8()); }

    void writeNewLine()
    {
        // JUCE's writer never writes a line end where the format has none.
        if (newLine != nullptr)
            out.append (newLine);
    }

    // A line break inside an element, which JUCE's writer writes unasked: with no line end in
    // the format, where JUCE's writer would read one through a null pointer.
    void writeElementLineBreak()
    {
        if (newLine == nullptr)
            missedLineEnd = true;

        writeNewLine();
    }

    // A line break was due where the format has no line end (juceWriterCanWrite).
    bool missedALineEnd() const noexcept { return missedLineEnd; }

    // As JUCE's writer escapes a value (line ends too) or a text (line ends as they are): each
    // character as JUCE's string decodes it, the plain ones as themselves.
    void writeEscaped (const juce::String& text, bool changeNewLines)
    {
        const auto* bytes = text.toRawUTF8();

        for (;;)
        {
            const auto* run = bytes;

            while (plainBytes[static_cast<unsigned char> (*bytes)])
                ++bytes;

            out.append (run, static_cast<std::size_t> (bytes - run));

            if (*bytes == 0)
                return;

            juce::CharPointer_UTF8 character (bytes);
            const auto code = static_cast<std::uint32_t> (character.getAndAdvance());
            bytes = character.getAddress();

            if (code == 0)
                return;

            switch (code)
            {
                case '&':  out.append ("&amp;"); break;
                case '"':  out.append ("&quot;"); break;
                case '>':  out.append ("&gt;"); break;
                case '<':  out.append ("&lt;"); break;

                case '\n':
                case '\r':
                    if (! changeNewLines)
                    {
                        out.push_back (static_cast<char> (code));
                        break;
                    }
                    [[fallthrough]];

                default:
                    out.append ("&#");
                    out.append (std::to_string (static_cast<int> (code)));
                    out.push_back (';');
                    break;
            }
        }
    }

    // juce::XmlElement::writeElementAsText's layout: a negative indentation for none.
    void writeElement (const juce::XmlElement& element, int indentation)
    {
        if (indentation >= 0)
            out.appendSpaces (static_cast<std::size_t> (indentation));

        if (element.isTextElement())
        {
            writeEscaped (element.getText(), false);
            return;
        }

        const auto& tag = element.getTagName();
        out.push_back ('<');
        write (tag);

        auto lineLength = 0;

        for (int i = 0, attributes = element.getNumAttributes(); i < attributes; ++i)
        {
            if (lineLength > lineWrapLength && indentation >= 0)
            {
                // Under the tag's first character after the '<': the tag's length in characters.
                writeElementLineBreak();
                out.appendSpaces (static_cast<std::size_t> (indentation + tag.length() + 1));
                lineLength = 0;
            }

            const auto start = out.size();
            out.push_back (' ');
            write (element.getAttributeName (i));
            out.append ("=\"");
            writeEscaped (element.getAttributeValue (i), true);
            out.push_back ('"');
            lineLength += static_cast<int> (out.size() - start);
        }

        const auto* child = element.getFirstChildElement();

        if (child == nullptr)
        {
            out.append ("/>");
            return;
        }

        out.push_back ('>');
        auto lastWasText = false;

        for (; child != nullptr; child = child->getNextElement())
        {
            if (child->isTextElement())
            {
                writeEscaped (child->getText(), false);
                lastWasText = true;
                continue;
            }

            if (indentation >= 0 && ! lastWasText)
                writeElementLineBreak();

            writeElement (*child, lastWasText ? 0 : indentation + (indentation >= 0 ? 2 : 0));
            lastWasText = false;
        }

        if (indentation >= 0 && ! lastWasText)
        {
            writeElementLineBreak();
            out.appendSpaces (static_cast<std::size_t> (indentation));
        }

        out.append ("</");
        write (tag);
        out.push_back ('>');
    }

private:
    CountedOutput& out;
    int lineWrapLength;
    const char* newLine;
    bool missedLineEnd = false;
};

class StringOutput final : public XmlTextOutput
{
public:
    void append (const char* bytes, std::size_t size) override { text.append (bytes, size); }
    std::string text;
};

class DiscardedOutput final : public XmlTextOutput
{
public:
    void append (const char*, std::size_t) override {}
};
} // namespace

std::string xmlText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    StringOutput output;
    writeXmlText (element, format, output);
    return std::move (output.text);
}

void writeXmlText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format, XmlTextOutput& output)
{
    // Hands its last pieces over when it goes, at the end of the text.
    CountedOutput text (output);
    TextWriter writer (text, format.lineWrapLength, format.newLineChars);

    // juce::XmlElement::writeTo's header: a blank after it on a single line, else two line ends.
    const auto endHeader = [&]
    {
        if (format.newLineChars == nullptr)
        {
            text.push_back (' ');
            return;
        }

        writer.writeNewLine();
        writer.writeNewLine();
    };

    if (format.customHeader.isNotEmpty())
    {
        writer.write (format.customHeader);
        endHeader();
    }
    else if (format.addDefaultHeader)
    {
        text.append ("<?xml version=\"1.0\" encoding=\"");
        writer.write (format.customEncoding.isNotEmpty() ? format.customEncoding : juce::String ("UTF-8"));
        text.append ("\"?>");
        endHeader();
    }

    if (format.dtd.isNotEmpty())
    {
        writer.write (format.dtd);

        if (format.newLineChars == nullptr)
            text.push_back (' ');
        else
            writer.writeNewLine();
    }

    writer.writeElement (element, format.newLineChars == nullptr ? -1 : 0);
    writer.writeNewLine();
}

bool juceWriterCanWrite (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    // The element alone: JUCE's header and trailing line end test the format before they write.
    DiscardedOutput discarded;
    CountedOutput text (discarded);
    TextWriter writer (text, format.lineWrapLength, format.newLineChars);
    writer.writeElement (element, format.newLineChars == nullptr ? -1 : 0);
    return ! writer.missedALineEnd();
}

} // namespace zarvo
