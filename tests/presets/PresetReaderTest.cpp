/*
 * Follows a preset through the stages of reading: raw bytes with their size and encoding, the
 * structure of the text, the rules for the parsed tree, and last its numbers, values and
 * instrument identity. Tables pair an input with the outcome expected, and SCOPED_TRACE names the
 * entry that fails. Small builders make inputs that break one rule at a time, so that a refusal
 * points at that rule. The value checks run against parameters the tests own instead of a
 * processor. One test switches the locale of the whole process and puts it back before it checks
 * its results.
 */
#include "presets/PresetReader.h"
#include "presets/PresetTestSupport.h"
#include "presets/PresetWriter.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{
using test::xml;

// The smallest text the reader accepts, a root with one complete PARAM. Cases that add something
// to it are therefore refused for the addition alone.
constexpr const char* minimalPreset = "<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>";

// A valid preset padded with a comment to exactly `size` bytes.
std::string presetOfSize (size_t size)
{
    // The size must be at least that of head and tail together: the subtraction is unsigned, and a
    // smaller size would wrap round to a huge padding length.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>\n<!--";
    const std::string tail = "-->";
    return head + std::string (size - head.size() - tail.size(), 'x') + tail;
}

// The ids p0, p1 and so on differ, so the rule against repeated ids never decides the outcome. The
// root is an opening tag too: 3 parameters make 4 of them.
std::string presetWithElements (int paramCount)
{
    std::string text = "<PARAMETERS>";

    for (int i = 0; i < paramCount; ++i)
        text += "<PARAM id=\"p" + std::to_string (i) + "\" value=\"0\"/>";

    return text + "</PARAMETERS>";
}

// The stream reads the caller's bytes without copying them, which is enough as it ends before the
// string does. The length goes along explicitly, so a NUL byte does not cut the input short.
std::unique_ptr<juce::XmlElement> readBytes (const std::string& bytes)
{
    juce::MemoryInputStream input (bytes.data(), bytes.size(), false);
    return readPresetFileBytes (input);
}

TEST (PresetReading, FileSizeLimitCountsEveryByte)
{
    test::TemporaryFolder temp;
    const auto file = temp.folder.getChildFile ("preset.xml");

    struct Case { size_t size; bool accepted; };
    // The two sizes stand directly on either side of the limit, which itself is still allowed.
    const Case cases[] = {
        { static_cast<size_t> (maximumPresetFileBytes), true },
        { static_cast<size_t> (maximumPresetFileBytes) + 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto bytes = presetOfSize (c.size);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        // Makes sure the file really has the wanted size on the disk; with a single byte more or
        // less the case would no longer test the limit.
        ASSERT_EQ (file.getSize(), static_cast<juce::int64> (c.size));
        EXPECT_EQ (loadPresetXmlFile (file) != nullptr, c.accepted);
        // The same bytes without a file: the reader has to count them itself and cannot lean on
        // the size the file system reports.
        EXPECT_EQ (readBytes (bytes) != nullptr, c.accepted);
    }

    // An empty file, a missing file and a folder all give a null result, not an exception or an
    // empty element.
    ASSERT_TRUE (file.replaceWithText (""));
    EXPECT_EQ (loadPresetXmlFile (file), nullptr);
    EXPECT_EQ (loadPresetXmlFile (temp.folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (loadPresetXmlFile (temp.folder), nullptr);
}

TEST (PresetReading, RawBytesMustBeCleanUtf8)
{
    const std::string valid = minimalPreset;
    const std::string comment = "<!-- x -->";

    struct Case { const char* name; std::string bytes; bool accepted; };
    // The NUL bytes are added as std::string (1, '\0') because a plain literal would end there. In
    // the bad sequence, c3 announces one continuation byte but 28 is an ordinary '('; e2 82 are
    // the first two bytes of a character that takes three. Both faults stand outside the root
    // element, so it is not enough to check the part that becomes the tree.
    const Case cases[] = {
        { "plain", valid, true },
        { "UTF-8 text in a value", "<PARAMETERS name=\"Caf\xc3\xa9\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "byte-order mark", "\xef\xbb\xbf" + valid, true },
        { "NUL in the middle", valid + std::string (1, '\0') + comment, false },
        { "NUL at the end", valid + std::string (1, '\0'), false },
        { "bad UTF-8 in a comment", valid + "<!-- \xc3\x28 -->", false },
        { "truncated UTF-8 at the end", valid + "\xe2\x82", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (readBytes (c.bytes) != nullptr, c.accepted);
    }
}

TEST (PresetReading, StructuralPreScan)
{
    struct Case { const char* name; std::string text; bool accepted; };
    // The limit on elements counts the root as well: maximumPresetElements - 1 parameters and
    // PARAMETERS reach it exactly, and one more parameter passes it. In the unclosed quote case
    // the five quotes pair off wrongly, so the one after the 1 opens a text that runs to the end.
    // A '>' within either kind of quotes must not end the tag.
    const Case cases[] = {
        { "declaration and comments", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -->\n<PARAMETERS><!-- b --><PARAM id=\"a\" value=\"1\"/></PARAMETERS>\n<!-- c -->", true },
        { "tags in any case", "<parameters><Param id=\"a\" value=\"1\"/></parameters>", true },
        { "PARAM with a closing tag", "<PARAMETERS><PARAM id=\"a\" value=\"1\"></PARAM></PARAMETERS>", true },
        { "'>' inside double quotes", "<PARAMETERS name=\"a>b\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "'>' inside single quotes", "<PARAMETERS name='a>b'><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS><PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "entity declaration", "<!DOCTYPE PARAMETERS [<!ENTITY e \"1\">]><PARAMETERS><PARAM id=\"a\" value=\"&e;\"/></PARAMETERS>", false },
        { "character data", "<PARAMETERS><PARAM id=\"a\" value=\"1\"><![CDATA[x]]></PARAM></PARAMETERS>", false },
        { "unterminated comment", std::string (minimalPreset) + "<!-- x", false },
        { "unterminated processing instruction", std::string ("<?xml version=\"1.0\"") + minimalPreset, false },
        { "'<' inside a tag", "<PARAMETERS <PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "tag running to the end", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS", false },
        { "unclosed quote", "<PARAMETERS name=\"a><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "PARAM with a self-closing child", "<PARAMETERS><PARAM id=\"a\" value=\"1\"><X/></PARAM></PARAMETERS>", false },
        { "PARAM with an open child", "<PARAMETERS><PARAM id=\"a\" value=\"1\"><X></X></PARAM></PARAMETERS>", false },
        { "unbalanced closing tag", std::string (minimalPreset) + "</PARAMETERS>", false },
        { "unclosed root", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/>", false },
        { "as many opening tags as the limit", presetWithElements (maximumPresetElements - 1), true },
        { "one opening tag beyond the limit", presetWithElements (maximumPresetElements), false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (parsePresetXmlText (juce::String::fromUTF8 (c.text.data(), static_cast<int> (c.text.size()))) != nullptr, c.accepted);
    }

    // Mixes both ways to put a '>' in an attribute. That the second attribute comes back whole
    // shows that neither the reference nor the bare character ended the tag early.
    const auto quoted = parsePresetXmlText ("<PARAMETERS name=\"a&gt;b\" other='x>y'><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    ASSERT_NE (quoted, nullptr);
    EXPECT_EQ (quoted->getStringAttribute ("other"), "x>y");
}

// Texts that sent JUCE's parser into an endless loop or recursed it until the stack ended,
// in spite of the pre-scan: the XML guard refuses them first.
TEST (PresetReading, HostileTextsAreRefusedBeforeTheParser)
{
    const auto repeated = [] (const std::string& piece, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += piece;
        return result;
    };

    struct Case { const char* name; std::string text; };
    // The 30000 open elements are there for their depth, since a parser that calls itself for each
    // level needs stack for all of them. The quote in front makes them look like attribute text to
    // a scan that skips what is quoted. In the last case the reference has no semicolon, so
    // whoever looks for one runs on past the quote that should end the name.
    const Case cases[] = {
        { "processing instruction then text in the root", "<PARAMETERS><?x?>a</PARAMETERS>" },
        { "processing instruction between parameters", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/><?x?>a</PARAMETERS>" },
        { "processing instruction before the root", "<?xml version=\"1.0\"?><?x?>" + std::string (minimalPreset) },
        { "quote hiding nested elements", "<PARAMETERS><a\"" + repeated ("<b>", 30000) + "\"></a></PARAMETERS>" },
        { "quote in a closing tag hiding nested elements",
          "<PARAMETERS><PARAM id=\"a\" value=\"1\"></x\"" + repeated ("<b>", 30000) + "\"></PARAMETERS>" },
        { "character reference swallowing the closing quote", "<PARAMETERS name=\"&#x\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Goes in as bytes, the way a file's content does. Should the guard let one of these
        // through, the test may hang or crash instead of reporting a failed expectation.
        EXPECT_EQ (readBytes (c.text), nullptr);
    }
}

TEST (PresetReading, NumbersAreParsedLikeClassicStrtod)
{
    struct Case { const char* text; bool accepted; double value; };
    // White space round a number is allowed, within it not. 1e-310 is refused although a double
    // can hold something close to it: it lies below the smallest normal double, about 2.2e-308,
    // and counts as a range error like 1e400. Hexadecimal is read as strtod reads it, so 0x10
    // gives 16.
    const Case cases[] = {
        { "0.5", true, 0.5 },
        { " 0.5 ", true, 0.5 },
        { "\t-2.5e3\n", true, -2500.0 },
        { "+1", true, 1.0 },
        { "0x10", true, 16.0 },
        { "1e-300", true, 1e-300 },
        { "1e-310", false, 0 },
        { "1e400", false, 0 },
        { "-1e400", false, 0 },
        { "inf", false, 0 },
        { "nan", false, 0 },
        { "12abc", false, 0 },
        { "1,5", false, 0 },
        { "1 2", false, 0 },
        { "", false, 0 },
        { "   ", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A marker none of the cases yields. It must still be there after a refusal: the function
        // writes its result only when it accepts the text.
        double value = -42.0;
        EXPECT_EQ (parsePresetNumber (c.text, value), c.accepted);
        EXPECT_EQ (value, c.accepted ? c.value : -42.0);
    }
}

// Plain decimals take a shorter road than strtod; every text must read as the plain reading
// with strtod alone read it (trimmed, consumed whole, no range error, finite): the same double,
// bit for bit, and the same refusals.
TEST (PresetReading, PlainDecimalsReadAsStrtodReadsThem)
{
    // A locale object of its own, handed to strtod_l, keeps the point as decimal separator without
    // touching the locale of the process.
    const auto classic = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    const auto strtodReads = [classic] (const std::string& text, double& value)
    {
        // Has to stay a named variable, as start and end point into its text.
        const auto trimmed = juce::String (text).trim();
        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        // strtod_l sets errno on a range error but does not clear it on success, so a value left
        // from an earlier call would turn a good number into a refusal.
        errno = 0;
        value = strtod_l (start, &end, classic);
        // Each condition catches what the others miss. For an empty text end equals start, which
        // looks like a text consumed whole. "12abc" stops at the a. "inf" and "nan" are consumed
        // whole without a range error and fall only to isfinite.
        return trimmed.isNotEmpty() && end == start + std::strlen (start) && errno != ERANGE && std::isfinite (value);
    };

    // The fixed texts sit where a short road could go wrong: 15 and 16 digits, many leading zeros,
    // and 9007199254740993, which is 2^53 + 1 and has no double of its own.
    // 2.2250738585072014e-308 is the smallest normal double, and 1.7976931348623159e308 already
    // rounds beyond the largest finite one. The malformed signs, points and exponents must be
    // refused by both readings.
    std::vector<std::string> texts {
        "0", "-0", "-0.0", "-.0", "0.", "5.", ".5", "-.5", "+.5", "+5.", "+1.25", "+-1", "-+1", "++1",
        "000123.4500", "0000000000000000000001.5", "999999999999999", "-999999999999999", "9999999999999999",
        "9007199254740993", "900719925474099.3", "123456789012345678901234567890", "0.000000000000001",
        "0.0000000000000001", "0.000000000000000000000000001", "123456789012345.", "0.1", "0.3", "2.675",
        "1.005", "0.30000000000000004", "0.1000000000000000055511151231257827", "3.4028235e38", "-3.40282347e+38",
        "1e5", "1E5", "-1.5e-3", "1.e2", ".5e1", "1e", "1e+", "e5", "1e400", "-1e400", "1e-400", "1e-310",
        "4.9e-324", "2.2250738585072014e-308", "2.2250738585072011e-308", "1.7976931348623157e308",
        "1.7976931348623159e308", "0x1p-3", "0x10", "inf", "-infinity", "nan", " 5 ", "\t-12.375\r\n", " .5",
        "5. ", " +1 ", "1 .5", ". 5", "- 1", "1 2", "-", ".", "-.", "+", "1.2.3", "--1", "1-", "1.-2", "1,5", "",
        "   " };
    // The fixed seed gives the same 20000 texts in every run, so a failure can be repeated.
    juce::Random random (113);

    for (int i = 0; i < 20000; ++i)
    {
        std::string text = random.nextInt (4) == 0 ? " " : "";
        text += random.nextBool() ? "-" : (random.nextInt (8) == 0 ? "+" : "");
        const auto digits = 1 + random.nextInt (17);
        // Yields 0 to digits + 1, but the loop only reaches digits - 1, so the two highest values
        // leave the number without a point. With 3 digits, 0 gives ".ddd", 2 gives "dd.d", and 3
        // or 4 give "ddd". A trailing point therefore comes only from the fixed texts.
        const auto point = random.nextInt (digits + 2);

        for (int d = 0; d < digits; ++d)
        {
            if (d == point)
                text += '.';
            text += static_cast<char> ('0' + random.nextInt (10));
        }

        // About one text in eight gets an exponent from -350 to 349, wide enough to run out of the
        // range of a double at both ends.
        if (random.nextInt (8) == 0)
            text += "e" + std::to_string (random.nextInt (700) - 350);

        texts.push_back (text);
    }

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        double expected = 0.0, read = 0.0;
        const auto accepted = strtodReads (text, expected);
        ASSERT_EQ (parsePresetNumber (text, read), accepted);

        if (accepted)
        {
            // Compares the bytes because == holds 0.0 and -0.0 to be equal; "-0" has to keep its
            // sign.
            ASSERT_EQ (std::memcmp (&read, &expected, sizeof (double)), 0) << read << " against " << expected;
        }
    }

    freelocale (classic);
}

TEST (PresetReading, TreeStructureAndValues)
{
    struct Case { const char* name; const char* text; bool valid; };
    // Attributes that hold numbers are compared as numbers, so "1", "1.0" and " 1 " are the same
    // schema version. Tags match in any case, ids only exactly: a and A are two parameters. The
    // repeated id has another one between its two uses, so comparing neighbours would not find it.
    // The two maxima may be left out, but one that is present must be readable, and an empty text
    // is not.
    const Case cases[] = {
        { "minimal", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "schemaVersion 1", "<PARAMETERS schemaVersion=\"1\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "schemaVersion 1.0", "<PARAMETERS schemaVersion=\"1.0\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "schemaVersion padded", "<PARAMETERS schemaVersion=\" 1 \"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "schemaVersion 2", "<PARAMETERS schemaVersion=\"2\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "schemaVersion 1.5", "<PARAMETERS schemaVersion=\"1.5\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "schemaVersion one", "<PARAMETERS schemaVersion=\"one\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "ids differing in case", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/><PARAM id=\"A\" value=\"1\"/></PARAMETERS>", true },
        { "repeated id", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"1\"/><PARAM id=\"a\" value=\"2\"/></PARAMETERS>", false },
        { "empty id", "<PARAMETERS><PARAM id=\"\" value=\"1\"/></PARAMETERS>", false },
        { "missing id", "<PARAMETERS><PARAM value=\"1\"/></PARAMETERS>", false },
        { "value padded", "<PARAMETERS><PARAM id=\"a\" value=\" 0.5 \"/></PARAMETERS>", true },
        { "value 1e400", "<PARAMETERS><PARAM id=\"a\" value=\"1e400\"/></PARAMETERS>", false },
        { "value inf", "<PARAMETERS><PARAM id=\"a\" value=\"inf\"/></PARAMETERS>", false },
        { "value nan", "<PARAMETERS><PARAM id=\"a\" value=\"nan\"/></PARAMETERS>", false },
        { "value 12abc", "<PARAMETERS><PARAM id=\"a\" value=\"12abc\"/></PARAMETERS>", false },
        { "value empty", "<PARAMETERS><PARAM id=\"a\" value=\"\"/></PARAMETERS>", false },
        { "value missing", "<PARAMETERS><PARAM id=\"a\"/></PARAMETERS>", false },
        { "no children", "<PARAMETERS name=\"x\"/>", false },
        { "other child tag", "<PARAMETERS><PARAM id=\"a\" value=\"1\"/><OTHER id=\"b\" value=\"1\"/></PARAMETERS>", false },
        { "PARAM with a child", "<PARAMETERS><PARAM id=\"a\" value=\"1\"><PARAM id=\"b\" value=\"1\"/></PARAM></PARAMETERS>", false },
        { "PARAM with text", "<PARAMETERS><PARAM id=\"a\" value=\"1\">text</PARAM></PARAMETERS>", false },
        { "other root tag", "<STATE><PARAM id=\"a\" value=\"1\"/></STATE>", false },
        { "tags in any case", "<Parameters><param id=\"a\" value=\"1\"/></Parameters>", true },
        { "maxima readable", "<PARAMETERS maximumCpuPercent=\"12.0\" maximumOutputDb=\"-3.5\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true },
        { "CPU maximum unreadable", "<PARAMETERS maximumCpuPercent=\"high\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
        { "output maximum unreadable", "<PARAMETERS maximumOutputDb=\"\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto element = xml (c.text);
        // The text is well-formed XML in every case, so a refusal further down comes from the
        // rules for the tree.
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (isValidPresetTree (*element), c.valid);
        // The reader of whole texts has to reach the same verdict as the tree check on its own.
        EXPECT_EQ (parsePresetXmlText (c.text) != nullptr, c.valid);
    }
}

// Each text up to its limit in characters, whatever bytes they take; one character more
// refuses the preset.
TEST (PresetReading, TextsUpToTheirLimits)
{
    // One character, but four bytes in UTF-8 and two units in UTF-16. A limit counted in either of
    // those would refuse the text at a quarter or half of the allowed length.
    const auto wide = juce::String::charToString (static_cast<juce::juce_wchar> (0x10fffd));

    for (const auto& [attribute, limit] : { std::pair<const char*, int> { "name", maximumPresetLabelLength },
                                            { "category", maximumPresetLabelLength },
                                            { "author", maximumPresetLabelLength },
                                            { "bank", maximumPresetLabelLength },
                                            { "description", maximumPresetDescriptionLength } })
    {
        SCOPED_TRACE (attribute);
        juce::XmlElement preset ("PARAMETERS");
        // A complete parameter makes the tree valid otherwise, so that only the length of the
        // attribute can decide.
        preset.createNewChildElement ("PARAM")->setAttribute ("id", "a");
        preset.getChildElement (0)->setAttribute ("value", 1);

        preset.setAttribute (attribute, juce::String::repeatedString (wide, limit));
        EXPECT_TRUE (isValidPresetTree (preset));
        // In the written text each of these characters is the reference &#1114109;, ten characters
        // long. The limit must therefore apply to the decoded attribute and not to its length in
        // the file.
        EXPECT_NE (parsePresetXmlText (preset.toString()), nullptr);

        preset.setAttribute (attribute, juce::String::repeatedString (wide, limit) + "a");
        EXPECT_FALSE (isValidPresetTree (preset));
        EXPECT_EQ (parsePresetXmlText (preset.toString()), nullptr);
    }
}

// JUCE's writer stores every character of a text outside ASCII, and < > and line ends among
// others, as a reference; the same texts stored as they stand read alike.
TEST (PresetReading, ReferencedAndStandingTextsReadAlike)
{
    juce::String characters;
    // Eight characters, hence the division by 8 below. They take one to four bytes in UTF-8 and
    // include '<', '>' and a line end.
    for (const auto character : { 0xe9, 0x4e2d, 0x1f600, 0x10fffd, 0x3c, 0x3e, 0x5e, 0xa })
        characters += juce::String::charToString (static_cast<juce::juce_wchar> (character));

    const auto name = juce::String::repeatedString (characters, maximumPresetLabelLength / 8);
    const auto description = juce::String::repeatedString (characters, maximumPresetDescriptionLength / 8);

    juce::XmlElement preset ("PARAMETERS");
    preset.setAttribute ("name", name);
    preset.setAttribute ("description", description);
    auto* param = preset.createNewChildElement ("PARAM");
    param->setAttribute ("id", "a");
    param->setAttribute ("value", 1);

    const auto referenced = preset.toString (presetFileTextFormat());
    // Puts the '<', '>' and line ends bare between the quotes. A parser that turned line ends in
    // attributes into spaces would fail the comparison of the names.
    const auto standing = "<PARAMETERS name=\"" + name + "\" description=\"" + description + "\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>";
    // 1114109 is 0x10fffd in decimal. This check and the next make sure that the two texts really
    // differ in how they store their characters; otherwise the loop would test one form twice.
    ASSERT_TRUE (referenced.contains ("&#1114109;"));
    ASSERT_FALSE (standing.containsChar ('&'));

    for (const auto& text : { referenced, standing })
    {
        const auto read = parsePresetXmlText (text);
        ASSERT_NE (read, nullptr);
        // Comparing within EXPECT_TRUE keeps the long texts out of the message of a failure.
        EXPECT_TRUE (read->getStringAttribute ("name") == name);
        EXPECT_TRUE (read->getStringAttribute ("description") == description);
    }
}

// Parameters the test owns, looked up the way the processor's resolver does.
struct FakeParameters
{
    // One parameter of each kind, and two floats, because the checks below treat the cutoff and
    // the curve differently outside their ranges.
    juce::AudioParameterChoice wave { juce::ParameterID { "oscWave", 1 }, "Wave", { "Sine", "Saw", "Square" }, 0 };
    juce::AudioParameterBool filterOn { juce::ParameterID { "filterOn", 1 }, "Filter", true };
    juce::AudioParameterFloat cutoff { juce::ParameterID { "filterCutoff", 1 }, "Cutoff", 0.0f, 100.0f, 50.0f };
    juce::AudioParameterInt device { juce::ParameterID { "inputDevice", 1 }, "Device", 0, 4, 0 };
    juce::AudioParameterFloat curve { juce::ParameterID { "envelopeCurve", 1 }, "Curve", -1.0f, 1.0f, 0.0f };

    // The function returned holds a pointer to this object and must not be used after it is gone.
    // An id that matches none of the parameters gives null.
    PresetParameterResolver resolver()
    {
        return [this] (const juce::String& id) -> juce::RangedAudioParameter*
        {
            for (auto* parameter : std::initializer_list<juce::RangedAudioParameter*> { &wave, &filterOn, &cutoff, &device, &curve })
                if (parameter->getParameterID() == id)
                    return parameter;

            return nullptr;
        };
    }
};

TEST (PresetReading, ValueErrorsAgainstParameters)
{
    FakeParameters parameters;
    const juce::String choiceError = "Unsupported parameter choice: oscWave. This preset may require a newer instrument version.";

    struct Case { const char* id; const char* value; juce::String error; };
    // Choices allow a small rounding error, so 1.00005 counts as 1, but not beyond the last index:
    // 2.00005 is refused though it is just as close to 2. Switches and whole-number parameters
    // need whole values too. The cutoff may exceed its range, as 150 does with an end of 100, and
    // fails only at 1e39, which no float can hold. The curve is refused as soon as it leaves -1 to
    // 1. Values of unknown ids are not judged.
    const Case cases[] = {
        { "oscWave", "0", {} },
        { "oscWave", "1", {} },
        { "oscWave", "2", {} },
        { "oscWave", "1.00005", {} },
        { "oscWave", "3", choiceError },
        { "oscWave", "-1", choiceError },
        { "oscWave", "2.00005", choiceError },
        { "oscWave", "1.5", choiceError },
        { "filterOn", "1", {} },
        { "filterOn", "2", "Unsupported parameter choice: filterOn. This preset may require a newer instrument version." },
        { "filterOn", "0.5", "Unsupported parameter choice: filterOn. This preset may require a newer instrument version." },
        { "filterCutoff", "150", {} },
        { "filterCutoff", "12.345", {} },
        { "filterCutoff", "1e39", "Invalid parameter value: filterCutoff" },
        { "filterCutoff", "-1e39", "Invalid parameter value: filterCutoff" },
        { "inputDevice", "4", {} },
        { "inputDevice", "2.5", "Unsupported parameter choice: inputDevice. This preset may require a newer instrument version." },
        { "envelopeCurve", "0.3", {} },
        { "envelopeCurve", "1.5", "Unsupported parameter choice: envelopeCurve. This preset may require a newer instrument version." },
        { "unknownThing", "1e39", {} },
        { "unknownType", "7", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.value);
        juce::XmlElement element ("PARAMETERS");
        auto* child = element.createNewChildElement ("PARAM");
        child->setAttribute ("id", c.id);
        child->setAttribute ("value", c.value);
        EXPECT_EQ (findPresetValueError (element, parameters.resolver()), c.error);
    }

    // The first fault in the order of the file is the one reported, here the choice before the
    // cutoff. The cutoff stands twice, which the tree check would refuse; this function does not
    // look at that.
    const auto twoFaults = xml ("<PARAMETERS><PARAM id=\"filterCutoff\" value=\"20\"/><PARAM id=\"oscWave\" value=\"9\"/>"
                                "<PARAM id=\"filterCutoff\" value=\"1e39\"/></PARAMETERS>");
    EXPECT_EQ (findPresetValueError (*twoFaults, parameters.resolver()), choiceError);

    // A missing value is no error here, because the tree check already refuses such a preset.
    const auto missingValue = xml ("<PARAMETERS><PARAM id=\"oscWave\"/></PARAMETERS>");
    EXPECT_EQ (findPresetValueError (*missingValue, parameters.resolver()), juce::String());
}

TEST (PresetReading, CompatibilityMessagesAndStamp)
{
    const auto format = makeInstrumentPresetFormat();
    const juce::String ok;

    struct Case { const char* name; const char* rootAttributes; bool acceptLegacy; juce::String error; };
    // A productId decides alone when there is one, even against a matching product name, and its
    // case counts. Without it the product name decides. Only a tree with neither depends on
    // acceptLegacy. The sound version is looked at after the identity, so a foreign preset with
    // version 2 is reported as foreign and not as too new.
    const Case cases[] = {
        { "own productId", "productId=\"com.zarvoaudio.kestan\"", false, ok },
        { "other productId, own product", "productId=\"com.other.synth\" product=\"Zarvo Kestan\"", true, presetMessages::otherInstrument },
        { "productId differs in case", "productId=\"com.zarvoaudio.Kestan\"", true, presetMessages::otherInstrument },
        { "own product only", "product=\"Zarvo Kestan\"", false, ok },
        { "other product only", "product=\"Other Synth\"", true, presetMessages::otherInstrument },
        { "no identity, legacy accepted", "", true, ok },
        { "no identity, import", "", false, presetMessages::noIdentity },
        { "sound version 1.0", "product=\"Zarvo Kestan\" soundVersion=\"1.0\"", false, ok },
        { "sound version 0", "product=\"Zarvo Kestan\" soundVersion=\"0\"", false, presetMessages::invalidSoundVersion },
        { "sound version 1.5", "product=\"Zarvo Kestan\" soundVersion=\"1.5\"", false, presetMessages::invalidSoundVersion },
        { "sound version text", "product=\"Zarvo Kestan\" soundVersion=\"one\"", false, presetMessages::invalidSoundVersion },
        { "sound version 2", "product=\"Zarvo Kestan\" soundVersion=\"2\"", false, presetMessages::newerSoundVersion },
        { "identity before version", "productId=\"com.other.synth\" soundVersion=\"2\"", true, presetMessages::otherInstrument },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The joined string is a temporary that lives until the end of this statement, long enough
        // for xml to read its characters.
        auto element = xml ((juce::String ("<PARAMETERS ") + c.rootAttributes + "><PARAM id=\"a\" value=\"1\"/></PARAMETERS>").toRawUTF8());
        ASSERT_NE (element, nullptr);
        // Kept to show that a refusal leaves the tree as it was.
        const auto before = element->toString();

        EXPECT_EQ (checkPresetCompatibility (*element, format, c.acceptLegacy), c.error);

        if (c.error.isEmpty())
        {
            // Acceptance writes the full identity into the tree, whatever it had before: a legacy
            // tree without any gets all three attributes, and a sound version of "1.0" becomes
            // "1".
            EXPECT_EQ (element->getStringAttribute ("productId"), "com.zarvoaudio.kestan");
            EXPECT_EQ (element->getStringAttribute ("product"), "Zarvo Kestan");
            EXPECT_EQ (element->getStringAttribute ("soundVersion"), "1");
        }
        else
        {
            EXPECT_EQ (element->toString(), before);
        }
    }

    // The identity fits and legacy trees are accepted, yet a root without a PARAM is refused: the
    // structure is checked as well, not only the attributes.
    auto invalid = xml ("<PARAMETERS productId=\"com.zarvoaudio.kestan\"/>");
    EXPECT_EQ (checkPresetCompatibility (*invalid, format, true), presetMessages::invalidFormat);
    // The table above compares with the constants and would not notice a changed wording. These
    // lines fix the texts themselves.
    EXPECT_EQ (juce::String (presetMessages::invalidFormat), "Invalid preset XML or unsupported file format.");
    EXPECT_EQ (juce::String (presetMessages::otherInstrument), "This preset belongs to a different instrument.");
    EXPECT_EQ (juce::String (presetMessages::noIdentity), "This old preset has no instrument identifier. Export it from its original instrument first.");
    EXPECT_EQ (juce::String (presetMessages::invalidSoundVersion), "Invalid preset sound version.");
    EXPECT_EQ (juce::String (presetMessages::newerSoundVersion), "This preset needs a newer version of the instrument. Nothing was imported.");
}

TEST (PresetReading, InstrumentFormatHasNoLegacyHooks)
{
    const auto format = makeInstrumentPresetFormat();
    EXPECT_EQ (format.pluginIdentifier, "com.zarvoaudio.kestan");
    EXPECT_EQ (format.productName, "Zarvo Kestan");
    EXPECT_EQ (format.formatVersion, 1);
    EXPECT_FALSE (format.isLegacyTree);
    EXPECT_FALSE (format.upgradeTree);

    // A format with hooks: the recogniser admits a tree without identity, and only an
    // accepted tree is upgraded.
    auto withHooks = format;
    int upgrades = 0;
    // With this hook the marker takes the place of an identity, even though the calls below pass
    // false for acceptLegacy.
    withHooks.isLegacyTree = [] (const juce::XmlElement& e) { return e.hasAttribute ("oldMarker"); };
    withHooks.upgradeTree = [&upgrades] (juce::XmlElement& e) { ++upgrades; e.setAttribute ("upgraded", 1); };

    auto recognised = xml ("<PARAMETERS oldMarker=\"1\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_EQ (checkPresetCompatibility (*recognised, withHooks, false), juce::String());
    EXPECT_TRUE (recognised->hasAttribute ("upgraded"));

    auto unknown = xml ("<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>");
    EXPECT_EQ (checkPresetCompatibility (*unknown, withHooks, false), juce::String (presetMessages::noIdentity));
    // Counts over both calls: one upgrade for the recognised tree, none for the refused one.
    EXPECT_EQ (upgrades, 1);
}

// Numbers in preset files must not follow the user's locale.
TEST (PresetReading, DecimalCommaLocaleChangesNothing)
{
    // Copied into a string because later calls of setlocale may overwrite the text the returned
    // pointer leads to.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    const char* commaLocale = nullptr;

    for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8" })
        if (std::setlocale (LC_ALL, name) != nullptr)
        {
            commaLocale = name;
            break;
        }

    // No call has succeeded at this point, so the locale is unchanged and there is nothing to
    // restore before leaving.
    if (commaLocale == nullptr)
        GTEST_SKIP() << "no decimal-comma locale installed";

    // The results are only gathered while the foreign locale is active and judged after it has
    // been restored, as the setting holds for the whole process and would reach later tests.
    double value = 0.0;
    const auto parsed = parsePresetNumber ("0.25", value);
    // A refusal leaves value alone, so the 0.25 read just before is still there for the check
    // below.
    const auto commaRefused = ! parsePresetNumber ("0,25", value);
    const auto element = parsePresetXmlText ("<PARAMETERS><PARAM id=\"a\" value=\"1.5\"/></PARAMETERS>");
    // 1234.5 is exact as a float and large enough to show a separator for thousands as well as a
    // decimal comma.
    const auto printed = formatPresetNumber (1234.5f);
    std::setlocale (LC_ALL, previous.c_str());

    EXPECT_TRUE (parsed);
    EXPECT_EQ (value, 0.25);
    EXPECT_EQ (printed, "1234.5");
    EXPECT_TRUE (commaRefused);
    EXPECT_NE (element, nullptr);
}

} // namespace
} // namespace zarvo
