#include "presets/PresetFileHead.h"

#include "presets/RegularFileRead.h"

#include <algorithm>
#include <string_view>

namespace zarvo
{
namespace
{
// A preset's start tag takes a few hundred bytes; one that runs past this (a long description)
// leaves the start unknown, and the file is read whole.
constexpr juce::int64 headBytes = 4096;

bool isXmlSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

// Where the root element's start tag begins, past the declaration, processing instructions,
// comments and text before it, as the reading checks pass over them; npos when the bytes end
// first or a form stands there that only a full read judges.
std::size_t rootElementStart (std::string_view text)
{
    for (std::size_t i = 0;;)
    {
        i = text.find ('<', i);

        if (i == std::string_view::npos || i + 1 >= text.size())
            return std::string_view::npos;

        if (text[i + 1] == '?' || text.compare (i, 4, "<!--") == 0)
        {
            const auto close = text[i + 1] == '?' ? std::string_view ("?>") : std::string_view ("-->");
            const auto end = text.find (close, i + 2);

            if (end == std::string_view::npos)
                return std::string_view::npos;

            i = end + close.size();
            continue;
        }

        return text[i + 1] == '!' ? std::string_view::npos : i;
    }
}
} // namespace

PresetFileHead readPresetFileHead (const char* data, std::size_t size)
{
    std::string_view text (data, size);
    PresetFileHead head;

    // The full read drops a byte-order mark too.
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    auto i = rootElementStart (text);

    if (i == std::string_view::npos)
        return head;

    const auto nameStart = ++i;
    while (i < text.size() && ! isXmlSpace (text[i]) && text[i] != '/' && text[i] != '>')
        ++i;

    if (i >= text.size())
        return head;

    if (! juce::String::fromUTF8 (text.data() + nameStart, static_cast<int> (i - nameStart)).equalsIgnoreCase ("PARAMETERS"))
    {
        head.listable = false;
        return head;
    }

    for (;;)
    {
        while (i < text.size() && isXmlSpace (text[i]))
            ++i;

        if (i >= text.size())
            return head;

        if (text[i] == '>' || text[i] == '/')
            break;

        const auto attributeStart = i;
        while (i < text.size() && text[i] != '=' && ! isXmlSpace (text[i]) && text[i] != '>' && text[i] != '/')
            ++i;
        const auto attribute = text.substr (attributeStart, i - attributeStart);

        // Anything but a plain name: the parser may read it otherwise.
        if (attribute.empty() || ! std::all_of (attribute.begin(), attribute.end(), isNameCharacter))
            return head;

        while (i < text.size() && isXmlSpace (text[i]))
            ++i;

        if (i >= text.size() || text[i] != '=')
            return head;

        ++i;
        while (i < text.size() && isXmlSpace (text[i]))
            ++i;

        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return head;

        const auto valueEnd = text.find (text[i], i + 1);

        if (valueEnd == std::string_view::npos)
            return head;

        const auto value = text.substr (i + 1, valueEnd - i - 1);
        i = valueEnd + 1;

        auto* field = attribute == "name" ? &head.name : attribute == "presetId" ? &head.presetId : attribute == "bankId" ? &head.bankId : nullptr;

        if (field == nullptr)
            continue;

        // An entity needs the parser; a second one of the name is the parser's call.
        if (value.find ('&') != std::string_view::npos || field->has_value())
            return head;

        // The full read refuses a file that is not UTF-8 throughout.
        if (value.find ('\0') != std::string_view::npos
            || ! juce::CharPointer_UTF8::isValidString (value.data(), static_cast<int> (value.size())))
        {
            head.listable = false;
            return head;
        }

        *field = juce::String::fromUTF8 (value.data(), static_cast<int> (value.size()));
    }

    head.known = true;
    return head;
}

PresetFileHead readPresetFileHead (const juce::File& file)
{
    juce::MemoryBlock bytes;

    switch (readRegularFileStart (file, headBytes, bytes))
    {
        case RegularFileRead::read:    break;
        case RegularFileRead::missing:
        case RegularFileRead::refused: return { true, false, {}, {}, {} };
    }

    return readPresetFileHead (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

} // namespace zarvo
