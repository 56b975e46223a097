#include "presets/XmlTextGuard.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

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

// A reader hands the parser only the attributes it reads: the others go with the space before
// them, at the depth the filter was asked about, and every other byte stays where it was.
TEST (XmlTextGuard, KeepingAttributesLeavesTheRestByteForByte)
{
    const auto keepRootAOrChildId = [] (int depth, std::string_view name) { return depth == 0 ? name == "a" : name == "id"; };

    const struct
    {
        const char* text;
        const char* kept;
    } cases[] = {
        { "<r a=\"1\" b=\"2\"/>", "<r a=\"1\"/>" },
        { "<?xml version=\"1.0\"?>\n<r  b='x>y' a = \"1\"\n c=\"&amp;\">t<!-- <s b=\"1\"> --><s id=\"s\" a=\"2\"><t a=\"3\" id=\"t\"/></s></r> tail b=\"2\"",
          "<?xml version=\"1.0\"?>\n<r a = \"1\">t<!-- <s b=\"1\"> --><s id=\"s\"><t id=\"t\"/></s></r> tail b=\"2\"" },
        { "<r a=\"\xc3\xa9\"></r>", "<r a=\"\xc3\xa9\"></r>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const std::string text (c.text);
        const auto kept = keepGuardedXmlAttributes (text.data(), text.size(), keepRootAOrChildId);
        ASSERT_TRUE (kept.has_value());
        EXPECT_EQ (*kept, c.kept);
        EXPECT_TRUE (passes (*kept));
    }

    // What the guard refuses gives nothing.
    for (const auto& refused : { std::string ("<r a=1/>"), std::string ("<r a=\"\xe9\"/>"), nested (maximumXmlNesting + 1), std::string() })
        EXPECT_FALSE (keepGuardedXmlAttributes (refused.data(), refused.size(), keepRootAOrChildId).has_value()) << refused;
}

// Elements, and distinct element and attribute names, are counted as the parser would meet
// them: each kind of file sets its own bounds, and a name a reader drops counts for nothing.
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

    // Attributes the reader drops are not counted; the ones it keeps are.
    const auto keepOnlyA0 = [] (int, std::string_view name) { return name == "a0"; };
    const auto many = document (100, false, true);
    EXPECT_TRUE (keepGuardedXmlAttributes (many.data(), many.size(), keepOnlyA0, limits).has_value());
    EXPECT_FALSE (keepGuardedXmlAttributes (many.data(), many.size(), [] (int, std::string_view) { return true; }, limits).has_value());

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
    EXPECT_TRUE (keepGuardedXmlAttributes (heavy.data(), heavy.size(), [] (int, std::string_view name) { return name == "a"; }, limits)
                     .has_value());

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

    // By default: a value of 65,536 characters that JUCE's writer wrote wholly as references.
    juce::String longest;
    for (int i = 0; i < 65536; ++i)
        longest += juce::String::charToString (static_cast<juce::juce_wchar> (0x10fffd));
    juce::XmlElement element ("r");
    element.setAttribute ("a", longest);
    const auto written = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_TRUE (passes (written.toStdString()));
    element.setAttribute ("a", longest + juce::String::charToString (static_cast<juce::juce_wchar> (0x10fffd)));
    const auto beyond = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_FALSE (passes (beyond.toStdString())) << "one character more";
}

} // namespace
} // namespace zarvo
