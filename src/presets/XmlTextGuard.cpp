#include "presets/XmlTextGuard.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarvo
{
namespace
{
juce::String fromUtf8 (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

void appendUtf8 (std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char> (codePoint);
        return;
    }

    // The lead byte of a form of 1 + `extra` bytes, then six bits in each byte after it.
    static constexpr char32_t leads[] = { 0, 0xc0, 0xe0, 0xf0 };
    const int extra = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    out += static_cast<char> (leads[extra] | codePoint >> (6 * extra));

    for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6)
        out += static_cast<char> (0x80u | (codePoint >> shift & 0x3fu));
}

// What the scanner tells of the document it reads, in order: each element's start, the attributes
// kept of it (each name's first), each text element JUCE's parser would make, each element's end.
// Names come with their number among the document's distinct names and their identifier in
// JUCE's pool; texts are decoded, and live only during the call.
class ReadDocument
{
public:
    virtual ~ReadDocument() = default;
    virtual void open (const juce::Identifier& tag, std::string_view tagText, int depth) = 0;
    virtual void attribute (std::size_t number, const juce::Identifier& name, std::string_view nameText, std::string_view value) = 0;
    virtual void text (std::string_view content, int depth) = 0;
    virtual void close() = 0;
};

// The elements as JUCE's parser links them: children, text elements among them, and attributes
// in document order. Children wait beside their open element and are linked when it closes:
// XmlElement appends a child by walking its list to the end, so thousands of children appended
// one by one would cost time with the square of their number; prepending is one step.
class TreeBuilder final : public ReadDocument
{
public:
    void open (const juce::Identifier& tag, std::string_view, int) override
    {
        openElements.push_back ({ std::make_unique<juce::XmlElement> (tag), {} });
    }

    // `number` tells the attribute's name from the others. Records repeat their values (a bank
    // id, a category, a flag) from one element to the next: such a value is shared with the
    // last element's, as a copy of a JUCE string is, instead of being made anew.
    void attribute (std::size_t number, const juce::Identifier& name, std::string_view, std::string_view value) override
    {
        if (number >= lastValues.size())
            lastValues.resize (number + 1);

        auto& [bytes, text] = lastValues[number];

        if (bytes != value)
        {
            bytes.assign (value.data(), value.size());
            text = fromUtf8 (value);
        }

        openElements.back().element->setAttribute (name, text);
    }

    void text (std::string_view content, int) override
    {
        openElements.back().children.emplace_back (juce::XmlElement::createTextElement (fromUtf8 (content)));
    }

    void close() override
    {
        auto closed = std::move (openElements.back());
        openElements.pop_back();

        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (openElements.empty())
            root = std::move (closed.element);
        else
            openElements.back().children.push_back (std::move (closed.element));
    }

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    std::vector<OpenElement> openElements;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<std::pair<std::string, juce::String>> lastValues;
};

// A reader's events, as XmlEventReader takes them.
class EventForwarder final : public ReadDocument
{
public:
    explicit EventForwarder (XmlEventReader& eventReader) : reader (eventReader) {}

    void open (const juce::Identifier&, std::string_view tagText, int depth) override { reader.element (depth, tagText); }
    void attribute (std::size_t, const juce::Identifier&, std::string_view nameText, std::string_view value) override { reader.attribute (nameText, value); }
    void text (std::string_view, int depth) override { reader.element (depth, {}); }
    void close() override {}

private:
    XmlEventReader& reader;
};

// One pass over the document in the order JUCE's parser reads it, accepting only the plain
// form that the parser cannot read two ways, and with a builder, building what it reads.
class DocumentScanner
{
public:
    DocumentScanner (std::string_view textToScan,
                     const XmlTextLimits& textLimits,
                     const XmlAttributeFilter* attributeFilter = nullptr,
                     ReadDocument* treeBuilder = nullptr,
                     XmlBlankText blankTextElements = XmlBlankText::kept)
        : text (textToScan), limits (textLimits), filter (attributeFilter), builder (treeBuilder), blankText (blankTextElements)
    {
    }

    bool scan()
    {
        skipSpace();

        if (startsWith ("<?xml") && (isSpace (peek (5)) || peek (5) == '?'))
        {
            const auto end = text.find ("?>", pos + 5);

            if (end == std::string_view::npos)
                return false;

            pos = end + 2;
        }

        return skipSpaceAndComments() && readRootElement();
        // What follows the root is never parsed.
    }

private:
    std::string_view text;
    std::size_t pos = 0;
    const XmlTextLimits& limits;
    const XmlAttributeFilter* filter;
    ReadDocument* builder;
    XmlBlankText blankText;
    int elements = 0;
    int attributes = 0;
    std::uint64_t referenceWork = 0;

    // Every distinct name with its number; when building, its identifier under that number
    // (made once: each one is a look-up in JUCE's shared pool) and the last element that
    // holds an attribute of that name.
    std::unordered_map<std::string_view, std::size_t> names;
    std::vector<juce::Identifier> identifiers;
    std::vector<int> lastElementWithAttribute;

    // A decoded attribute value or text, its storage reused.
    std::string decoded;

    // False once the document holds more distinct names than the parser may meet.
    bool countName (std::string_view name, std::size_t& number)
    {
        const auto [entry, isNew] = names.try_emplace (name, names.size());
        number = entry->second;

        if (! isNew)
            return true;

        if (names.size() > static_cast<std::size_t> (limits.maximumDistinctNames))
            return false;

        if (builder != nullptr)
        {
            identifiers.emplace_back (fromUtf8 (name));
            lastElementWithAttribute.push_back (0);
        }

        return true;
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    char peek (std::size_t offset = 0) const noexcept
    {
        return pos + offset < text.size() ? text[pos + offset] : '\0';
    }

    bool startsWith (std::string_view prefix) const noexcept
    {
        return text.compare (pos, prefix.size(), prefix) == 0;
    }

    // The character at `pos` of the text, which is well-formed UTF-8, and its length in bytes.
    char32_t characterAt (std::size_t& length) const noexcept
    {
        const auto lead = static_cast<unsigned char> (text[pos]);
        length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t character = length == 1 ? lead : lead & (0x7fu >> length);

        for (std::size_t i = 1; i < length; ++i)
            character = (character << 6) | (static_cast<unsigned char> (text[pos + i]) & 0x3fu);

        return character;
    }

    // White space as JUCE's parser tells it inside an element, where it decides whether a
    // stretch of text is kept: more characters than the few the tags may hold.
    static bool isBlank (char32_t character) noexcept
    {
        return juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (character));
    }

    bool skipSpace() noexcept
    {
        const auto start = pos;
        while (isSpace (peek()))
            ++pos;
        return pos != start;
    }

    // At "<!--": to the end of the comment.
    bool skipComment() noexcept
    {
        const auto end = text.find ("-->", pos + 4);

        if (end == std::string_view::npos)
            return false;

        pos = end + 3;
        return true;
    }

    bool skipSpaceAndComments() noexcept
    {
        for (;;)
        {
            skipSpace();

            if (! startsWith ("<!--"))
                return true;

            if (! skipComment())
                return false;
        }
    }

    // Inside an element, before JUCE's parser decides what comes next.
    bool skipBlankAndComments() noexcept
    {
        for (;;)
        {
            while (pos < text.size())
            {
                std::size_t length = 0;

                if (! isBlank (characterAt (length)))
                    break;

                pos += length;
            }

            if (! startsWith ("<!--"))
                return true;

            if (! skipComment())
                return false;
        }
    }

    bool readName() noexcept
    {
        const auto start = pos;
        while (isNameChar (peek()))
            ++pos;
        return pos != start;
    }

    // At '&': one of the five named references, or a numeric one naming a character, which
    // `codePoint` receives.
    bool readReference (char32_t& codePoint) noexcept
    {
        ++pos;

        static constexpr std::pair<std::string_view, char> named[] = {
            { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' }
        };

        for (const auto& [name, character] : named)
        {
            if (startsWith (name))
            {
                pos += name.size();
                codePoint = static_cast<char32_t> (character);
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++pos;
        const bool hex = peek() == 'x';
        if (hex)
            ++pos;

        const std::size_t maximumDigits = hex ? 6 : 7;
        std::size_t digits = 0;
        codePoint = 0;

        for (;; ++pos, ++digits)
        {
            const auto c = peek();
            int digit = -1;

            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;

            if (digit < 0)
                break;

            if (digits == maximumDigits)
                return false;

            codePoint = codePoint * (hex ? 16u : 10u) + static_cast<char32_t> (digit);
        }

        if (digits == 0 || peek() != ';' || codePoint == 0 || codePoint > 0x10ffff
            || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        ++pos;
        return true;
    }

    static std::uint64_t utf8Bytes (char32_t codePoint) noexcept
    {
        return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    }

    // `work` receives what JUCE's parser copies while it reads the value: at every reference it
    // appends the plain text before it, if any, and then the character, and each append copies
    // the value as far as it has decoded it. When building, `decoded` receives the value.
    bool readQuotedValue (std::uint64_t& work)
    {
        const auto quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        ++pos;
        std::uint64_t decodedBytes = 0;
        bool plainBefore = false;
        work = 0;
        decoded.clear();

        for (;;)
        {
            if (pos >= text.size())
                return false;

            const auto c = peek();

            if (c == quote)
            {
                ++pos;
                return true;
            }

            if (c == '&')
            {
                char32_t codePoint = 0;

                if (! readReference (codePoint))
                    return false;

                work += plainBefore ? 2 * decodedBytes : decodedBytes;
                decodedBytes += utf8Bytes (codePoint);
                plainBefore = false;

                if (builder != nullptr)
                    appendUtf8 (decoded, codePoint);

                continue;
            }

            const auto start = pos;
            while (pos < text.size() && text[pos] != quote && text[pos] != '&')
                ++pos;

            decodedBytes += pos - start;
            plainBefore = true;

            if (builder != nullptr)
                decoded.append (text.substr (start, pos - start));
        }
    }

    bool countReferenceWork (std::uint64_t work) noexcept
    {
        referenceWork += work;
        return referenceWork <= limits.maximumReferenceWork;
    }

    // At '<' of a start tag at the given depth (0 for the root): its name and attributes.
    // True with selfClosing set when the tag is well formed.
    bool readStartTag (int depth, bool& selfClosing)
    {
        ++pos;
        const auto tagStart = pos;
        std::size_t tag = 0;

        if (! readName() || ++elements > limits.maximumElements || ! countName (text.substr (tagStart, pos - tagStart), tag))
            return false;

        if (builder != nullptr)
            builder->open (identifiers[tag], text.substr (tagStart, pos - tagStart), depth);

        for (;;)
        {
            const bool spaced = skipSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                selfClosing = true;
                return true;
            }

            if (peek() == '>')
            {
                ++pos;
                selfClosing = false;
                return true;
            }

            const auto nameStart = pos;

            if (! spaced || ! readName())
                return false;

            const auto name = text.substr (nameStart, pos - nameStart);
            skipSpace();

            if (peek() != '=')
                return false;

            ++pos;
            skipSpace();

            std::uint64_t work = 0;

            if (! readQuotedValue (work))
                return false;

            if (filter != nullptr && ! (*filter) (depth, name))
                continue;

            std::size_t attribute = 0;

            if (++attributes > limits.maximumAttributes || ! countName (name, attribute) || ! countReferenceWork (work))
                return false;

            if (builder != nullptr && lastElementWithAttribute[attribute] != elements)
            {
                lastElementWithAttribute[attribute] = elements;
                builder->attribute (attribute, identifiers[attribute], name, decoded);
            }
        }
    }

    // At "</": the name, optional space and '>'.
    bool readEndTag() noexcept
    {
        pos += 2;

        if (! readName())
            return false;

        skipSpace();

        if (peek() != '>')
            return false;

        ++pos;
        return true;
    }

    // Text inside an element, up to the next markup that is not a comment, as JUCE's parser
    // reads it: references decoded, CR LF and a lone CR as LF, comments left out. It becomes a
    // text element unless it is white space alone and such text is ignored. `depth` is the text
    // element's, one below its element's.
    bool readText (int depth)
    {
        bool kept = blankText == XmlBlankText::kept;
        decoded.clear();

        for (;;)
        {
            if (pos >= text.size())
                return false;

            const auto c = peek();
            char32_t character = 0;

            if (c == '<')
            {
                if (! startsWith ("<!--"))
                    break;

                if (! skipComment())
                    return false;

                continue;
            }

            if (c == '&')
            {
                if (! readReference (character))
                    return false;

                if (builder != nullptr)
                    appendUtf8 (decoded, character);
            }
            else if (c == '\r')
            {
                ++pos;
                character = '\n';

                if (peek() == '\n')
                    continue;

                if (builder != nullptr)
                    decoded += '\n';
            }
            else
            {
                std::size_t length = 0;
                character = characterAt (length);

                if (builder != nullptr)
                    decoded.append (text.substr (pos, length));

                pos += length;
            }

            kept = kept || ! isBlank (character);
        }

        if (builder != nullptr && kept)
            builder->text (decoded, depth);

        return true;
    }

    // The root and everything inside it, without recursion: depth is a counter here.
    bool readRootElement()
    {
        int depth = 0;

        for (;;)
        {
            // At '<' followed by a name: a start tag one level below the current depth.
            if (peek() != '<' || ! isNameChar (peek (1)) || depth + 1 > limits.maximumNesting)
                return false;

            bool selfClosing = false;

            if (! readStartTag (depth, selfClosing))
                return false;

            if (! selfClosing)
                ++depth;
            else if (builder != nullptr)
                builder->close();

            // Content up to the next start tag, or to the end of the root. JUCE's parser passes
            // over white space and comments first: when markup follows, that stretch is no text.
            for (;;)
            {
                if (depth == 0)
                    return true;

                const auto contentStart = pos;

                if (! skipBlankAndComments() || pos >= text.size())
                    return false;

                if (peek() != '<')
                {
                    pos = contentStart;

                    if (! readText (depth))
                        return false;

                    continue;
                }

                if (startsWith ("</"))
                {
                    if (! readEndTag())
                        return false;

                    --depth;

                    if (builder != nullptr)
                        builder->close();

                    continue;
                }

                break; // a child's start tag, or markup that is refused there
            }
        }
    }
};
} // namespace

bool passesXmlTextGuard (const char* text, std::size_t numBytes, const XmlTextLimits& limits)
{
    if (text == nullptr || numBytes == 0 || numBytes > limits.maximumBytes)
        return false;

    const std::string_view view (text, numBytes);
    return isWellFormedUtf8 (view.data(), view.size()) && DocumentScanner (view, limits).scan();
}

bool readGuardedXml (const char* text, std::size_t numBytes, const XmlTextLimits& limits, XmlEventReader& reader, XmlBlankText blankText)
{
    if (text == nullptr || numBytes == 0 || numBytes > limits.maximumBytes || ! isWellFormedUtf8 (text, numBytes))
        return false;

    EventForwarder forwarder (reader);
    return DocumentScanner ({ text, numBytes }, limits, nullptr, &forwarder, blankText).scan();
}

std::unique_ptr<juce::XmlElement> parseGuardedXml (const char* text, std::size_t numBytes, const XmlTextLimits& limits,
                                                   const XmlAttributeFilter& keep, XmlBlankText blankText)
{
    if (text == nullptr || numBytes == 0 || numBytes > limits.maximumBytes || ! isWellFormedUtf8 (text, numBytes))
        return {};

    TreeBuilder builder;

    if (! DocumentScanner ({ text, numBytes }, limits, keep ? &keep : nullptr, &builder, blankText).scan())
        return {};

    return builder.takeRoot();
}

bool isWellFormedUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto size = numBytes;
    std::size_t i = 0;

    while (i < size)
    {
        // The files are almost all ASCII (JUCE's writer stores every other character as a
        // reference): eight bytes at a time while none of them is zero or above 0x7f.
        if (size - i >= sizeof (std::uint64_t))
        {
            constexpr std::uint64_t ones = 0x0101010101010101u, highBits = 0x8080808080808080u;
            std::uint64_t word = 0;
            std::memcpy (&word, text + i, sizeof (word));

            if ((word & highBits) == 0 && ((word - ones) & ~word & highBits) == 0)
            {
                i += sizeof (word);
                continue;
            }
        }

        const auto lead = static_cast<unsigned char> (text[i]);

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        char32_t codePoint = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; codePoint = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; codePoint = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; codePoint = lead & 0x07u; }
        else return false;

        if (size - i <= extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + k]);

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if ((extra == 2 && codePoint < 0x800) || (extra == 3 && (codePoint < 0x10000 || codePoint > 0x10ffff))
            || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

} // namespace zarvo
