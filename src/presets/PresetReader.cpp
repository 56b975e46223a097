#include "presets/PresetReader.h"

#include "presets/RegularFileRead.h"
#include "presets/XmlTextGuard.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string_view>
#include <unordered_set>

namespace zarvo
{
namespace
{
constexpr int maximumPresetDepth = 2;

// A preset uses some twenty names; the rest leaves room for what newer versions add, which a
// rename or an import keeps. Every name the parser meets goes into its shared pool and stays
// there a while, so each file may bring only a few.
const XmlTextLimits presetTextLimits { static_cast<std::size_t> (maximumPresetFileBytes), maximumPresetDepth,
                                       maximumPresetElements, maximumPresetDistinctNames, maximumPresetAttributes };

bool presetTextsWithinLimits (const juce::XmlElement& element)
{
    for (const auto* name : { "name", "category", "author", "bank" })
        if (element.getStringAttribute (name).length() > maximumPresetLabelLength)
            return false;

    return element.getStringAttribute ("description").length() <= maximumPresetDescriptionLength;
}

bool tagIs (const juce::XmlElement& element, const char* tag)
{
    // hasTagName asserts when only the letter case differs, which files are allowed to do.
    return element.getTagName().equalsIgnoreCase (tag);
}

std::string_view tagName (std::string_view text, size_t start)
{
    auto end = start;
    while (end < text.size() && text[end] != '/' && text[end] != '>' && text[end] != ' ' && text[end] != '\t'
           && text[end] != '\r' && text[end] != '\n')
        ++end;
    return text.substr (start, end - start);
}

bool equalsIgnoringCase (std::string_view name, std::string_view expected)
{
    return name.size() == expected.size()
        && std::equal (name.begin(), name.end(), expected.begin(),
                       [] (char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
}

// The tree check refuses any other element; refused here, no other name reaches the parser's
// shared name pool, whatever number of files a bank or a library holds.
bool isPresetElementName (int depth, std::string_view name)
{
    return equalsIgnoringCase (name, depth == 0 ? "PARAMETERS" : "PARAM");
}

// One pass over the raw text before the XML parser sees it: refuses declarations and
// character-data sections, and bounds depth and element count so that a hostile file
// cannot make the parser build a huge or deep tree.
bool passesStructuralPreScan (std::string_view text)
{
    int depth = 0;
    int elements = 0;
    const auto size = text.size();
    size_t i = 0;

    while (i < size)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (i + 1 < size && text[i + 1] == '!')
        {
            if (text.compare (i + 1, 3, "!--") != 0)
                return false;

            const auto end = text.find ("-->", i + 4);
            if (end == std::string_view::npos)
                return false;

            i = end + 3;
            continue;
        }

        if (i + 1 < size && text[i + 1] == '?')
        {
            const auto end = text.find ("?>", i + 2);
            if (end == std::string_view::npos)
                return false;

            i = end + 2;
            continue;
        }

        size_t j = i + 1;
        char quote = 0;

        for (;; ++j)
        {
            if (j >= size)
                return false;

            const auto c = text[j];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '<')
            {
                return false;
            }
            else if (c == '>')
            {
                break;
            }
        }

        if (i + 1 < j && text[i + 1] == '/')
        {
            if (--depth < 0)
                return false;
        }
        else
        {
            if (++elements > maximumPresetElements)
                return false;

            if (depth + 1 > maximumPresetDepth || ! isPresetElementName (depth, tagName (text, i + 1)))
                return false;

            if (text[j - 1] != '/')
                ++depth;
        }

        i = j + 1;
    }

    return depth == 0;
}

locale_t classicLocale()
{
    // Made once and kept for the life of the program: the user's locale must never decide
    // what a number in a preset means.
    static const locale_t locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}

// The form nearly every stored number takes, such as "-12.375": an optional minus, then digits
// with at most one point among them, 15 digits at most. Those digits make an integer that a
// double holds exactly, and the power of ten they are divided by is exact as well, so the one
// division rounds the quotient exactly as strtod rounds the text. Any other form is left to
// strtod. `result` is only written on success.
bool parsePlainDecimal (const char* text, std::size_t length, double& result)
{
    static constexpr double powersOfTen[] { 1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const auto negative = length > 0 && text[0] == '-';
    std::int64_t digits = 0;
    auto count = 0;
    auto decimals = -1; // digits after the point; -1 before one

    for (auto i = negative ? std::size_t { 1 } : std::size_t { 0 }; i < length; ++i)
    {
        const auto c = text[i];

        if (c >= '0' && c <= '9')
        {
            if (++count > 15)
                return false;

            digits = digits * 10 + (c - '0');
            decimals += decimals >= 0 ? 1 : 0;
        }
        else if (c == '.' && decimals < 0)
        {
            decimals = 0;
        }
        else
        {
            return false;
        }
    }

    // "-", "." and "-." hold no number.
    if (count == 0)
        return false;

    const auto magnitude = static_cast<double> (digits) / powersOfTen[std::max (decimals, 0)];
    result = negative ? -magnitude : magnitude;
    return true;
}

bool fitsInFloat (double value)
{
    static_assert (std::numeric_limits<float>::is_iec559, "conversion beyond float range must give infinity");
    return std::isfinite (value) && std::isfinite (static_cast<float> (value));
}

bool isDiscreteParameter (const juce::RangedAudioParameter& parameter, const juce::String& id)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || parameter.isBoolean()
        || id.endsWith ("Type")
        || id.endsWith ("Device")
        || id.contains ("Algorithm")
        || id.endsWith ("Curve");
}

juce::String unsupportedChoiceMessage (const juce::String& id)
{
    return "Unsupported parameter choice: " + id + ". This preset may require a newer instrument version.";
}

// parsePresetXmlText of the text's bytes.
std::unique_ptr<juce::XmlElement> parsePresetXmlBytes (std::string_view raw);
} // namespace

std::unique_ptr<juce::XmlElement> loadPresetXmlFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (readRegularFile (file, maximumPresetFileBytes, bytes) != RegularFileRead::read)
        return {};

    return readPresetBytes (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> readPresetFileBytes (juce::InputStream& input)
{
    juce::MemoryBlock bytes;
    const auto count = input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maximumPresetFileBytes + 1));

    return readPresetBytes (bytes.getData(), count);
}

std::unique_ptr<juce::XmlElement> readPresetBytes (const void* data, std::size_t count)
{
    if (data == nullptr || count < 1 || count > static_cast<size_t> (maximumPresetFileBytes))
        return {};

    // A leading byte-order mark (as Windows editors write it) is dropped, just as JUCE's file
    // parser drops it. The bytes go to the checks as they are, with no string made of them: the
    // XML guard refuses NUL bytes and every byte sequence that is not UTF-8, JUCE's own test's
    // refusals among them.
    std::string_view raw (static_cast<const char*> (data), count);

    if (raw.substr (0, 3) == "\xef\xbb\xbf")
        raw.remove_prefix (3);

    return parsePresetXmlBytes (raw);
}

std::unique_ptr<juce::XmlElement> parsePresetXmlText (const juce::String& text)
{
    // The bytes end at the string's only zero byte; JUCE's own count decodes every character.
    return parsePresetXmlBytes (text.toRawUTF8());
}

namespace
{
std::unique_ptr<juce::XmlElement> parsePresetXmlBytes (std::string_view raw)
{
    if (raw.empty() || raw.size() > static_cast<size_t> (maximumPresetFileBytes))
        return {};

    if (! passesStructuralPreScan (raw))
        return {};

    // White space between the elements makes no text elements, as in JUCE's parser with
    // setEmptyTextElementsIgnored (true).
    auto element = parseGuardedXml (raw.data(), raw.size(), presetTextLimits, {}, XmlBlankText::ignored);

    if (element == nullptr || ! isValidPresetTree (*element))
        return {};

    return element;
}
} // namespace

bool isPresetParamElement (const juce::XmlElement& element)
{
    return tagIs (element, "PARAM");
}

bool isValidPresetTree (const juce::XmlElement& element)
{
    if (! tagIs (element, "PARAMETERS"))
        return false;

    double number = 0.0;

    if (element.hasAttribute ("schemaVersion"))
        if (! parsePresetNumber (element.getStringAttribute ("schemaVersion"), number) || number != 1.0)
            return false;

    for (const auto* name : { "maximumCpuPercent", "maximumOutputDb" })
        if (element.hasAttribute (name) && ! parsePresetNumber (element.getStringAttribute (name), number))
            return false;

    if (! presetTextsWithinLimits (element))
        return false;

    // The ids as the bytes their elements hold: equal bytes are equal ids, and hashing bytes is
    // cheap where JUCE's hash decodes every character of every id.
    std::unordered_set<std::string_view> ids;
    ids.reserve (static_cast<std::size_t> (element.getNumChildElements()));

    for (const auto* child : element.getChildIterator())
    {
        if (! tagIs (*child, "PARAM") || child->getNumChildElements() != 0)
            return false;

        const auto& id = child->getStringAttribute ("id");

        if (id.isEmpty() || ! ids.insert (std::string_view (id.toRawUTF8())).second)
            return false;

        // An absent value reads as empty, which is no number.
        if (! parsePresetNumber (child->getStringAttribute ("value"), number))
            return false;
    }

    return ! ids.empty();
}

bool parsePresetNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return false;

    // As in parsePresetXmlText, the bytes counted up to the zero byte.
    const auto* start = trimmed.toRawUTF8();
    const auto length = std::strlen (start);

    // Every preset holds thousands of numbers, and a file may hold tens of thousands.
    if (parsePlainDecimal (start, length, result))
        return true;

    char* end = nullptr;
    errno = 0;
    const auto value = strtod_l (start, &end, classicLocale());

    if (end != start + length || errno == ERANGE || ! std::isfinite (value))
        return false;

    result = value;
    return true;
}

juce::String findPresetValueError (const juce::XmlElement& element, const PresetParameterResolver& resolver)
{
    for (const auto* child : element.getChildIterator())
    {
        if (! tagIs (*child, "PARAM"))
            continue;

        const auto id = child->getStringAttribute ("id");
        auto* parameter = resolver != nullptr ? resolver (id) : nullptr;

        if (parameter == nullptr)
            continue;

        // Only read after the strict checks, so JUCE's lenient conversion is enough here.
        const auto value = child->getDoubleAttribute ("value", 0.0);

        if (! fitsInFloat (value))
            return "Invalid parameter value: " + id;

        if (! isDiscreteParameter (*parameter, id))
            continue;

        const auto& range = parameter->getNormalisableRange();

        if (value < range.start || value > range.end)
            return unsupportedChoiceMessage (id);

        if (range.interval > 0.0f)
        {
            const auto steps = (value - range.start) / range.interval;

            if (std::abs (steps - std::round (steps)) > 0.0001)
                return unsupportedChoiceMessage (id);
        }
    }

    return {};
}

juce::String checkPresetCompatibility (juce::XmlElement& element, const PresetFormat& format, bool acceptLegacy)
{
    if (! isValidPresetTree (element))
        return presetMessages::invalidFormat;

    return checkPresetIdentity (element, format, acceptLegacy);
}

juce::String checkPresetIdentity (juce::XmlElement& element, const PresetFormat& format, bool acceptLegacy)
{
    if (element.hasAttribute ("productId"))
    {
        if (element.getStringAttribute ("productId") != format.pluginIdentifier)
            return presetMessages::otherInstrument;
    }
    else if (element.hasAttribute ("product"))
    {
        if (element.getStringAttribute ("product") != format.productName)
            return presetMessages::otherInstrument;
    }
    else if (! acceptLegacy && ! (format.isLegacyTree != nullptr && format.isLegacyTree (element)))
    {
        return presetMessages::noIdentity;
    }

    double version = 1.0;

    if (element.hasAttribute ("soundVersion"))
        if (! parsePresetNumber (element.getStringAttribute ("soundVersion"), version)
            || version < 1.0 || version != std::floor (version))
            return presetMessages::invalidSoundVersion;

    if (version > format.formatVersion)
        return presetMessages::newerSoundVersion;

    if (version == 1.0 && format.upgradeTree != nullptr)
        format.upgradeTree (element);

    element.setAttribute ("productId", format.pluginIdentifier);
    element.setAttribute ("product", format.productName);
    element.setAttribute ("soundVersion", static_cast<int> (version));
    return {};
}

} // namespace zarvo
