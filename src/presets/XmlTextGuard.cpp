#include "presets/XmlTextGuard.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarvo
{
namespace
{
// One pass over the document in the order JUCE's parser reads it, accepting only the plain
// form that the parser cannot read two ways.
class DocumentScanner
{
public:
    // With a filter, the byte ranges of the attributes it refuses are collected in `refused`.
    DocumentScanner (std::string_view textToScan,
                     const XmlTextLimits& textLimits,
                     const XmlAttributeFilter* attributeFilter = nullptr,
                     std::vector<std::pair<std::size_t, std::size_t>>* refused = nullptr)
        : text (textToScan), limits (textLimits), filter (attributeFilter), refusedAttributes (refused)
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
    std::vector<std::pair<std::size_t, std::size_t>>* refusedAttributes;
    int elements = 0;
    std::unordered_set<std::string_view> names;
    std::uint64_t referenceWork = 0;

    // False once the document holds more distinct names than the parser may meet.
    bool countName (std::string_view name)
    {
        return names.insert (name).second ? names.size() <= static_cast<std::size_t> (limits.maximumDistinctNames) : true;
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

        for (const std::string_view named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (named))
            {
                pos += named.size();
                codePoint = static_cast<char32_t> (named.front()); // one byte, whichever it is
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

    // `work` receives what the parser copies while it reads the value: at every reference it
    // appends the plain text before it, if any, and then the character, and each append copies
    // the value as far as it has decoded it.
    bool readQuotedValue (std::uint64_t& work) noexcept
    {
        const auto quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        ++pos;
        std::uint64_t decoded = 0;
        bool plainBefore = false;
        work = 0;

        for (;;)
        {
            const auto c = peek();

            if (pos >= text.size())
                return false;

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

                work += plainBefore ? 2 * decoded : decoded;
                decoded += utf8Bytes (codePoint);
                plainBefore = false;
            }
            else
            {
                ++pos;
                ++decoded;
                plainBefore = true;
            }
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

        if (! readName() || ++elements > limits.maximumElements || ! countName (text.substr (tagStart, pos - tagStart)))
            return false;

        for (;;)
        {
            // An attribute goes from the space before its name to its closing quote.
            const auto attributeStart = pos;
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
                refusedAttributes->emplace_back (attributeStart, pos);
            else if (! countName (name) || ! countReferenceWork (work))
                return false;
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

            // Content up to the next start tag, or to the end of the root.
            for (;;)
            {
                if (depth == 0)
                    return true;

                if (pos >= text.size())
                    return false;

                const auto c = peek();

                if (c == '&')
                {
                    char32_t codePoint = 0;
                    if (! readReference (codePoint))
                        return false;
                    continue;
                }

                if (c != '<')
                {
                    ++pos;
                    continue;
                }

                if (startsWith ("<!--"))
                {
                    if (! skipComment())
                        return false;
                    continue;
                }

                if (startsWith ("</"))
                {
                    if (! readEndTag())
                        return false;
                    --depth;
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

std::optional<std::string> keepGuardedXmlAttributes (const char* text, std::size_t numBytes, const XmlAttributeFilter& keep,
                                                     const XmlTextLimits& limits)
{
    if (text == nullptr || numBytes == 0 || numBytes > limits.maximumBytes || ! isWellFormedUtf8 (text, numBytes))
        return std::nullopt;

    const std::string_view view (text, numBytes);
    std::vector<std::pair<std::size_t, std::size_t>> refused;

    if (! DocumentScanner (view, limits, &keep, &refused).scan())
        return std::nullopt;

    std::string kept;
    kept.reserve (numBytes);
    std::size_t copied = 0;

    for (const auto& [start, end] : refused)
    {
        kept.append (view.substr (copied, start - copied));
        copied = end;
    }

    kept.append (view.substr (copied));
    return kept;
}

bool isWellFormedUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto size = numBytes;
    std::size_t i = 0;

    while (i < size)
    {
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
