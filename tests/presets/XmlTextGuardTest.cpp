#include "presets/XmlTextGuard.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{

bool passes (const std::string& text)
{
    return passesXmlTextGuard (text.data(), text.size());
}

std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

TEST (XmlTextGuard, AcceptsWhatOurWritersAndHandEditsProduce)
{
    const std::string cases[] = {
        "<a/>",
        "<a></a>",
        "  \r\n<a b=\"1\" c='2'/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS><PARAM id=\"a\" value=\"1\"/></PARAMETERS>\n",
        "<!-- before --><a><!-- inside --><b/>text<!-- in text --></a><!-- after -->",
        "<a x=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x1F600;\">&lt;b&gt; is text</a>",
        "<a x=\"> and < inside quotes\" y = \"spaced\"  />",
        "<a name=\"Caf\xc3\xa9 \xf0\x9f\x8e\xb9\"/>",
        "<a></a> trailing text and <? anything ?> after the root is never parsed",
        "<a></b>", // the parser closes by position, not by name
        nested (maximumXmlNesting),
    };

    for (const auto& text : cases)
        EXPECT_TRUE (passes (text)) << text;
}

TEST (XmlTextGuard, RefusesWhatTheParserReadsUnsafelyOrAnotherWay)
{
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        { "empty", "" },
        { "only space and a comment", " <!-- x --> " },
        { "too deep", nested (maximumXmlNesting + 1) },
        { "processing instruction in the root", "<a><?x?>t</a>" },
        { "processing instruction before the root", "<?xml version=\"1.0\"?>\n<?x?><a/>" },
        { "second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>" },
        { "declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><a/>" },
        { "unterminated declaration", "<?xml version=\"1.0\"<a/>" },
        { "document type", "<!DOCTYPE a><a/>" },
        { "character data", "<a><![CDATA[x]]></a>" },
        { "unterminated comment", "<a><!-- x</a>" },
        { "quote straight after the tag name", "<a\"<b><b>\"></a>" },
        { "quote in a closing tag", "<a><b></b\"<c>\"></a>" },
        { "unquoted attribute", "<a b=1><c/></a>" },
        { "attribute without value", "<a b><c/></a>" },
        { "attributes without space between", "<a b=\"1\"c=\"2\"/>" },
        { "space after '<'", "< a/>" },
        { "unknown entity", "<a>&e;</a>" },
        { "entity without ';'", "<a b=\"&amp\"/>" },
        { "numeric reference eating the quote", "<a b=\"&#x\"><c/></a>" },
        { "numeric reference without digits", "<a>&#;</a>" },
        { "numeric reference to NUL", "<a>&#0;</a>" },
        { "numeric reference to a surrogate", "<a>&#xD800;</a>" },
        { "numeric reference beyond Unicode", "<a>&#x110000;</a>" },
        { "unclosed root", "<a><b/>" },
        { "unterminated value", "<a b=\"1/>" },
        { "NUL", std::string ("<a>\0</a>", 8) },
        { "lone continuation byte", "<a>\x80</a>" },
        { "overlong encoding", "<a>\xc0\xbc</a>" },
        { "encoded surrogate", "<a>\xed\xa0\x80</a>" },
        { "beyond U+10FFFF", "<a>\xf4\x90\x80\x80</a>" },
        { "five-byte form", "<a>\xf8\x88\x80\x80\x80</a>" },
        { "truncated at the end", "<a/>\xe2\x82" },
        { "byte-order mark", "\xef\xbb\xbf<a/>" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (passes (c.text)) << c.name;
}

TEST (XmlTextGuard, SizeLimitCountsBytes)
{
    const std::string head = "<a>";
    const std::string tail = "</a>";
    const auto padded = [&] (std::size_t size) { return head + std::string (size - head.size() - tail.size(), 'x') + tail; };

    EXPECT_TRUE (passes (padded (maximumXmlTextBytes)));
    EXPECT_FALSE (passes (padded (maximumXmlTextBytes + 1)));
    EXPECT_FALSE (passesXmlTextGuard (nullptr, 4));
}

// Whatever the guard passes, JUCE's parser reads with the same nesting: a document built
// from every accepted piece parses to the depth the guard counted.
TEST (XmlTextGuard, AcceptedTextParsesToTheCountedDepth)
{
    const auto text = "<?xml version=\"1.0\"?><!-- c --><r a=\"&quot;&#60;x&#62;\" b='\"'>t&amp;<s c=\"<d>\"><!-- <e> --><t/></s></r>";
    ASSERT_TRUE (passes (text));
    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    const auto* s = parsed->getChildByName ("s");
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getNumChildElements(), 1);
    EXPECT_EQ (s->getStringAttribute ("c"), "<d>");
    EXPECT_EQ (parsed->getStringAttribute ("a"), "\"<x>");
}

// A reader keeps only the attributes it reads: the others are left out at the depth the
// filter was asked about, and everything else is what JUCE's parser makes of the text.
TEST (XmlTextGuard, KeepingAttributesLeavesOutOnlyTheRefusedOnes)
{
    const auto keepRootAOrChildId = [] (int depth, std::string_view name) { return depth == 0 ? name == "a" : name == "id"; };

    const struct
    {
        const char* text;
        const char* kept;
    } cases[] = {
        { "<r a=\"1\" b=\"2\"/>", "<r a=\"1\"/>" },
        { "<?xml version=\"1.0\"?>\n<r  b='x>y' a = \"1\"\n c=\"&amp;\">t<!-- <s b=\"1\"> --><s id=\"s\" a=\"2\"><t a=\"3\" id=\"t\"/></s></r> tail b=\"2\"",
          "<r a=\"1\">t<s id=\"s\"><t id=\"t\"/></s></r>" },
        { "<r a=\"\xc3\xa9\"></r>", "<r a=\"\xc3\xa9\"></r>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const std::string text (c.text);
        const auto kept = parseGuardedXml (text.data(), text.size(), {}, keepRootAOrChildId);
        ASSERT_NE (kept, nullptr);
        EXPECT_TRUE (kept->isEquivalentTo (juce::parseXML (juce::String::fromUTF8 (c.kept)).get(), false));
    }

    // What the guard refuses gives nothing.
    for (const auto& refused : { std::string ("<r a=1/>"), std::string ("<r a=\"\xe9\"/>"), nested (maximumXmlNesting + 1), std::string() })
        EXPECT_EQ (parseGuardedXml (refused.data(), refused.size(), {}, keepRootAOrChildId), nullptr) << refused;
}

// Elements, attributes, and distinct element and attribute names, are counted as the parser
// would meet them: each kind of file sets its own bounds, and an attribute a reader drops
// counts for nothing.
TEST (XmlTextGuard, LimitsCountElementsAndDistinctNames)
{
    const auto document = [] (int children, bool distinctTags, bool distinctAttributes)
    {
        std::string text = "<r>";
        for (int i = 0; i < children; ++i)
            text += "<" + (distinctTags ? "t" + std::to_string (i) : std::string ("t")) + " "
                  + (distinctAttributes ? "a" + std::to_string (i) : std::string ("a")) + "=\"1\"/>";
        return text + "</r>";
    };

    XmlTextLimits limits;
    limits.maximumElements = 101;   // the root and 100 children
    limits.maximumDistinctNames = 10;

    const auto passesWith = [&limits] (const std::string& text) { return passesXmlTextGuard (text.data(), text.size(), limits); };

    EXPECT_TRUE (passesWith (document (100, false, false)));
    EXPECT_FALSE (passesWith (document (101, false, false))) << "one element too many";
    EXPECT_TRUE (passesWith (document (4, true, true))) << "r, t0..t3, a0..a3: 9 names";
    EXPECT_FALSE (passesWith (document (9, true, false))) << "r, a and 9 tags: 11 names";
    EXPECT_FALSE (passesWith (document (9, false, true))) << "r, t and 9 attribute names: 11 names";

    // Attributes too: each is an object of its own.
    limits.maximumAttributes = 100;
    EXPECT_TRUE (passesWith (document (100, false, false)));
    limits.maximumAttributes = 99;
    EXPECT_FALSE (passesWith (document (100, false, false))) << "one attribute too many";

    // Attributes the reader drops are not counted; the ones it keeps are.
    limits.maximumAttributes = 1;
    const auto keepOnlyA0 = [] (int, std::string_view name) { return name == "a0"; };
    const auto many = document (100, false, true);
    EXPECT_NE (parseGuardedXml (many.data(), many.size(), limits, keepOnlyA0), nullptr);
    EXPECT_EQ (parseGuardedXml (many.data(), many.size(), limits, [] (int, std::string_view) { return true; }), nullptr);

    // The defaults hold what our own files need, with a wide margin.
    EXPECT_TRUE (passes (document (maximumXmlElements - 1, false, false)));
    EXPECT_FALSE (passes (document (maximumXmlElements, false, false)));
    EXPECT_TRUE (passes (document ((maximumXmlDistinctNames - 2) / 2, true, true)));
    EXPECT_FALSE (passes (document (maximumXmlDistinctNames / 2, true, true)));
}

// Each character reference in an attribute's value costs the parser a copy of the value as far
// as it has decoded it, and one more when plain text stands before it: a kind of file may bound
// those copies, summed over the values it keeps.
TEST (XmlTextGuard, LimitsTheReferenceWorkOfAttributeValues)
{
    XmlTextLimits limits;
    limits.maximumReferenceWork = 20;
    const auto passesWith = [&limits] (const std::string& text) { return passesXmlTextGuard (text.data(), text.size(), limits); };

    // 0 at the first reference, 2 x 3 after "<xx", then 4 and 5: 15 for each value that holds it.
    const std::string value = "&lt;xx&lt;&amp;&#9;";
    EXPECT_TRUE (passesWith ("<r a=\"" + value + "\"/>"));
    EXPECT_FALSE (passesWith ("<r a=\"" + value + "\"><c b=\"" + value + "\"/></r>")) << "the sum counts";
    EXPECT_TRUE (passesWith ("<r a=\"" + std::string (100000, 'x') + "\">&amp;&amp;&amp;</r>")) << "text and plain values cost nothing";
    EXPECT_FALSE (passesWith ("<r a=\"" + std::string (100, 'x') + "&amp;\"/>"));

    // A value the reader drops never reaches the parser.
    const auto heavy = "<r a=\"" + value + "\" b=\"" + value + "\"/>";
    EXPECT_NE (parseGuardedXml (heavy.data(), heavy.size(), limits, [] (int, std::string_view name) { return name == "a"; }), nullptr);

    EXPECT_TRUE (passesWith ("<r a=\"" + std::string (10, 'x') + "&amp;\"/>"));
    EXPECT_FALSE (passesWith ("<r a=\"" + std::string (11, 'x') + "&amp;\"/>")) << "the plain text before it is copied twice";

    // A value of n characters costs at most worstReferenceWork (n), however it is written: each
    // character as a reference to one of four bytes, or plain ones of four bytes between them.
    const auto costsAtMostItsWorst = [] (const std::string& reference, const std::string& plain, std::uint64_t characters)
    {
        std::string text = "<r a=\"";
        for (std::uint64_t i = 0; i < characters; ++i)
            text += i % 2 == 0 || plain.empty() ? reference : plain;

        XmlTextLimits exact;
        exact.maximumReferenceWork = worstReferenceWork (characters);
        return passesXmlTextGuard ((text + "\"/>").data(), text.size() + 3, exact);
    };
    EXPECT_TRUE (costsAtMostItsWorst ("&#1114109;", {}, 1000));
    EXPECT_TRUE (costsAtMostItsWorst ("&#x10FFFD;", "\xf4\x8f\xbf\xbd", 1000));
    EXPECT_TRUE (costsAtMostItsWorst ("&#65536;", "x", 1000));

    // By default nothing bounds it: the program's readers build their elements without that
    // work. A value longer than any the program writes, wholly of references, passes.
    juce::XmlElement element ("r");
    element.setAttribute ("a", juce::String::repeatedString (juce::String::charToString (static_cast<juce::juce_wchar> (0x10fffd)), 65537));
    const auto written = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_TRUE (passes (written.toStdString()));
}

// What JUCE's parser makes of the text, as each kind of reader asks it: text elements of white
// space alone kept (juce::parseXML), or ignored (the preset reader).
std::unique_ptr<juce::XmlElement> parsedByJuce (const std::string& text, XmlBlankText blankText)
{
    juce::XmlDocument document (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    document.setEmptyTextElementsIgnored (blankText == XmlBlankText::ignored);
    return document.getDocumentElement();
}

// What a reader of the guard's events hears: each element's depth and tag (none for a text),
// each attribute's name and value.
struct HeardEvents final : XmlEventReader
{
    std::vector<std::string> events;

    void element (int depth, std::string_view tag) override { events.push_back (std::to_string (depth) + "<" + std::string (tag)); }
    void attribute (std::string_view name, std::string_view value) override { events.push_back (std::string (name) + "=" + std::string (value)); }
};

// The same told of a built element.
void tellAsEvents (const juce::XmlElement& element, int depth, std::vector<std::string>& events)
{
    events.push_back (std::to_string (depth) + "<" + (element.isTextElement() ? std::string() : element.getTagName().toStdString()));

    for (int i = 0; ! element.isTextElement() && i < element.getNumAttributes(); ++i)
        events.push_back (element.getAttributeName (i).toStdString() + "=" + element.getAttributeValue (i).toStdString());

    for (const auto* child : element.getChildIterator())
        tellAsEvents (*child, depth + 1, events);
}

// The guard passes the text exactly when the build gives an element, and the element is JUCE's,
// tag, attribute and text for byte, in the same order; a reader of events hears of the same
// texts what the build holds.
void expectBuiltAsJuceParses (const std::string& text)
{
    SCOPED_TRACE (text);
    const auto passed = passes (text);

    for (const auto blankText : { XmlBlankText::kept, XmlBlankText::ignored })
    {
        const auto built = parseGuardedXml (text.data(), text.size(), {}, {}, blankText);
        ASSERT_EQ (built != nullptr, passed);

        HeardEvents heard;
        ASSERT_EQ (readGuardedXml (text.data(), text.size(), {}, heard, blankText), passed);

        if (! passed)
            continue;

        std::vector<std::string> told;
        tellAsEvents (*built, 0, told);
        EXPECT_EQ (heard.events, told);

        const auto parsed = parsedByJuce (text, blankText);
        ASSERT_NE (parsed, nullptr);
        EXPECT_TRUE (built->isEquivalentTo (parsed.get(), false)) << "built:  " << built->toString().toStdString()
                                                                 << "\nparsed: " << parsed->toString().toStdString();
    }
}

std::string fileText (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

TEST (XmlTextGuard, BuildsWhatJucesParserMakesOfTheText)
{
    const std::string cases[] = {
        // References of every kind, in values and in text.
        "<r a=\"&amp;&lt;&gt;&quot;&apos;&#10;&#13;&#9;&#94;&#x1F600;&#x1f600;&#0065;&#x00e9;&#1114109;\">&amp;&lt;&gt;&quot;&apos;&#10;&#13;&#x1F600;</r>",
        "<r a='\"&quot;' b=\"'&apos;\" c=\"\" d=\"x>y<z\"/>",
        "<r a=\"line\r\nbreaks\rstay\nraw\tin values\"/>",
        "<r a=\"\xe4\xb8\xad\xf0\x9f\x8e\xb9\xc3\xa9\">\xe4\xb8\xad\xf0\x9f\x8e\xb9\xc3\xa9</r>",
        // Text: CR LF and a lone CR become LF, comments are left out, white space before
        // markup is no text, white space with text around it is.
        "<r>a\r\nb\rc\r\r\nd\n</r>",
        "<r>  <!-- c -->  x  <!-- d -->  <s/>  </r>",
        "<r><s>in s</s>between<t/>after\r\n</r>",
        "<r>\t\v\f <s/>\v</r>",
        "<r> \xc2\xa0 <s/>\xe3\x80\x80<t/>\xe2\x80\xa8</r>",
        "<r>&#32;&#10;<s/> &#9; </r>",
        "<r> x&#32;</r>",
        "<r>&lt;s/&gt;&lt;</r>",
        "<r>text only</r>",
        "<r>   </r>",
        "<r><!----><!-- a -- b --></r>",
        // Names, nesting and closing tags.
        "<a:b c.d=\"1\" e-f=\"2\" _g=\"3\" h9=\"4\"/>",
        "<a><b></c></a>",
        "<a><b></b  ></a \r\n>",
        "<a><b><c><d><e><f><g><h/></g></f></e></d></c></b></a>",
        "<r>\n  <PARAM id=\"a\" value=\"1\"/>\n  <PARAM id=\"b\" value=\"2\"></PARAM>\n</r>\n",
        "  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- x -->\r\n<r/>\r\n<!-- after -->",
        "<?xml version=\"1.0\"?><r a=\"1\"/>trailing <b> and <?x?> are never read",
    };

    for (const auto& text : cases)
        expectBuiltAsJuceParses (text);

    // Every seed of the fuzz targets that reads XML: presets, favourites, and the text of the
    // host states (as the state reader takes it, from byte 8 to the first zero).
    const auto corpus = juce::File (__FILE__).getParentDirectory().getSiblingFile ("fuzz").getChildFile ("corpus");
    auto seeds = 0;

    for (const auto& [folder, pattern] : { std::pair<const char*, const char*> { "preset", "*.xml" }, { "settings", "*.xml" }, { "state", "*.bin" } })
    {
        for (const auto& file : corpus.getChildFile (folder).findChildFiles (juce::File::findFiles, false, pattern))
        {
            auto text = fileText (file);

            if (file.hasFileExtension ("bin"))
                text = text.size() <= 8 ? std::string() : std::string (text.c_str() + 8);

            expectBuiltAsJuceParses (text);
            ++seeds;
        }
    }

    EXPECT_GT (seeds, 50);
}

// Documents made at random of every piece the guard takes and of some it refuses: white space
// of every kind, comments, references, both quotes, line ends, text between elements.
TEST (XmlTextGuard, BuildsWhatJucesParserMakesOfRandomDocuments)
{
    std::mt19937 random (20240611u);
    const auto pick = [&random] (const std::vector<std::string>& pieces) { return pieces[random() % pieces.size()]; };
    const std::vector<std::string> names { "a", "PARAM", "x:y", "b.c", "_d", "e-f" };
    const std::vector<std::string> valuePieces { "v", " ", "&amp;", "&lt;", "&quot;", "&apos;", "&#10;", "&#x10FFFD;", "\xe4\xb8\xad",
                                                 "\r\n", "\t", ">", "<", "'", "\"", "&bad;" };
    const std::vector<std::string> textPieces { "t", " ", "\r\n", "\r", "\n", "\v", "\xc2\xa0", "\xe3\x80\x80", "&amp;", "&#32;",
                                                "&#x1F600;", "<!-- c -->", "\xe4\xb8\xad", ">", "]]>" };
    const std::vector<std::string> gaps { " ", "  ", "\r\n ", "\t", "\v" };

    std::function<std::string (int)> element = [&] (int depth)
    {
        const auto name = pick (names);
        std::string text = "<" + name;

        // Each name once in a tag (AnAttributeNamedTwiceReadsAsTheFirst has the rest).
        auto attributeNames = names;
        std::shuffle (attributeNames.begin(), attributeNames.end(), random);

        for (auto attribute = random() % 4; attribute > 0; --attribute)
        {
            const auto quote = std::string (random() % 2 == 0 ? "\"" : "'");
            std::string value;
            for (auto piece = random() % 6; piece > 0; --piece)
                value += pick (valuePieces);
            text += pick (gaps) + attributeNames[attribute] + (random() % 5 == 0 ? " = " : "=") + quote + value + quote;
        }

        if (depth >= 4 || random() % 3 == 0)
            return text + (random() % 2 == 0 ? "/>" : " />");

        text += ">";
        for (auto content = random() % 5; content > 0; --content)
            text += random() % 2 == 0 ? pick (textPieces) : element (depth + 1);
        return text + "</" + name + (random() % 4 == 0 ? " >" : ">");
    };

    auto built = 0;

    for (int i = 0; i < 2000; ++i)
    {
        const auto text = (random() % 4 == 0 ? "<?xml version=\"1.0\"?>\n" : "") + element (0);
        expectBuiltAsJuceParses (text);
        built += passes (text) ? 1 : 0;
    }

    EXPECT_GT (built, 500) << "most documents must reach the comparison";
}

// UTF-8 as the standard defines it, one character at a time: the check's reference.
bool isUtf8ByTheStandard (const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const auto length = lead == 0 ? 0 : lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                          : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;

        if (length == 0 || i + static_cast<std::size_t> (length) > text.size())
            return false;

        char32_t code = length == 1 ? lead : lead & (0x7fu >> length);

        for (int k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + static_cast<std::size_t> (k)]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }

        const char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += static_cast<std::size_t> (length);
    }

    return true;
}

// The check takes runs of ASCII eight bytes at a time: a zero byte, a byte above ASCII and a
// broken or forbidden sequence are found wherever they stand in or across such a run.
TEST (XmlTextGuard, Utf8CheckFindsEveryFaultWhereverItStands)
{
    const std::string inserts[] = { std::string (1, '\0'), "\x80", "\xc3\xa9", "\xc3", "\xc0\xaf", "\xe0\x80\x80", "\xed\xa0\x80",
                                    "\xe4\xb8\xad", "\xf0\x9f\x8e\xb9", "\xf4\x90\x80\x80", "\xf0\x9f\x8e", "\xff", "\x7f" };

    for (const auto& insert : inserts)
    {
        for (std::size_t at = 0; at <= 24; ++at)
        {
            auto text = std::string (32, 'a');
            text.insert (at, insert);

            for (const auto& shown : { text, text.substr (0, at + insert.size()), text.substr (at) })
                EXPECT_EQ (isWellFormedUtf8 (shown.data(), shown.size()), isUtf8ByTheStandard (shown)) << at << " " << shown.size();
        }
    }

    std::mt19937 random (77u);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        for (auto length = random() % 40; length > 0; --length)
            text += static_cast<char> (random() % 8 == 0 ? random() % 256 : 'a' + random() % 26);
        ASSERT_EQ (isWellFormedUtf8 (text.data(), text.size()), isUtf8ByTheStandard (text)) << text;
    }
}

// JUCE keeps an attribute named twice in a tag; the build keeps the first, which every look-up
// by name finds in JUCE's element too.
TEST (XmlTextGuard, AnAttributeNamedTwiceReadsAsTheFirst)
{
    const std::string text = "<r a=\"1\" b=\"2\" a=\"3\"><s id=\"x\" value=\"4\" id=\"y\" value=\"5\"/></r>";
    const auto built = parseGuardedXml (text.data(), text.size());
    const auto parsed = parsedByJuce (text, XmlBlankText::kept);
    ASSERT_NE (built, nullptr);
    ASSERT_NE (parsed, nullptr);

    EXPECT_EQ (built->getNumAttributes(), 2);
    EXPECT_EQ (built->getStringAttribute ("a"), parsed->getStringAttribute ("a"));
    EXPECT_EQ (built->getStringAttribute ("b"), parsed->getStringAttribute ("b"));

    const auto builtTree = juce::ValueTree::fromXml (*built).getChild (0);
    const auto parsedTree = juce::ValueTree::fromXml (*parsed).getChild (0);
    EXPECT_EQ (builtTree.getProperty ("id"), parsedTree.getProperty ("id"));
    EXPECT_EQ (builtTree.getProperty ("value"), parsedTree.getProperty ("value"));
}

// JUCE's writer stores every character outside ASCII, and < > and line ends among others, as a
// reference: a value so written reads as the same characters stored as they stand.
TEST (XmlTextGuard, ReferencesReadAsTheCharactersTheyName)
{
    // Neither & nor ", which cannot stand in a value in double quotes.
    juce::String every;
    for (const auto character : { 0x9, 0xa, 0xd, 0x20, 0x27, 0x3c, 0x3e, 0x5e, 0x60, 0x7e, 0x7f, 0xe9, 0x7ff, 0x800, 0x4e2d, 0xfffd,
                                  0x10000, 0x1f600, 0x10fffd })
        every += juce::String::charToString (static_cast<juce::juce_wchar> (character));

    const auto value = juce::String::repeatedString (every, 1000);
    juce::XmlElement element ("r");
    element.setAttribute ("a", value);
    const auto referenced = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    const auto standing = "<r a=\"" + value.toStdString() + "\"/>";
    ASSERT_NE (referenced.find ("&#1114109;"), std::string::npos);
    ASSERT_EQ (standing.find ('&'), std::string::npos);

    for (const auto& text : { referenced, standing })
    {
        const auto read = parseGuardedXml (text.data(), text.size());
        ASSERT_NE (read, nullptr);
        EXPECT_TRUE (read->getStringAttribute ("a") == value);
    }
}

} // namespace
} // namespace zarvo
