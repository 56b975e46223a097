/*
 * Checks how a preset gets its identity: which strings count as a preset id, how an id is derived
 * from an XML element that carries none, and how missing attributes are filled in. Derived ids are
 * compared both with a fixed value and with a second calculation written out below, so a change in
 * the hash, the serialisation or the byte order shows up. The derived id covers the element's
 * whole text, attributes included, so it has to be taken before the element is modified. The tests
 * share no state and can run in any order.
 */
#include "presets/PresetIdentity.h"
#include "presets/PresetTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{
using test::attributeNames;
using test::xml;

TEST (PresetIdentity, UuidForm)
{
    struct Case { const char* text; bool isUuid; };
    // The refused texts each break one rule: lower case only, hyphens in fixed places, exact
    // length, hex digits only, not all zeros. The sixth has the right length of 36 but a digit at
    // the end in place of the last hyphen, so a check of length alone would accept it.
    const Case cases[] = {
        { "c8951212-1b45-4bf3-a808-fc275637b06a", true },
        { "5a5c631b-7d96-4d84-945c-99db5f7b7860", true },
        { "C8951212-1B45-4BF3-A808-FC275637B06A", false },
        { "c8951212-1b45-4bf3-a808-fc275637B06a", false },
        { "c89512121b45-4bf3-a808-fc275637b06a", false },
        { "c8951212-1b45-4bf3-a808fc275637b06a0", false },
        { "c8951212-1b45-4bf3-a808-fc275637b06a ", false },
        { "c8951212-1b45-4bf3-a808-fc275637b06", false },
        { "00000000-0000-0000-0000-000000000000", false },
        { "g8951212-1b45-4bf3-a808-fc275637b06a", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (isPresetUuid (c.text), c.isUuid);
    }

    const auto fresh = makeRandomPresetUuid();
    EXPECT_TRUE (isPresetUuid (fresh)) << fresh;
    // Two calls in a row must differ, which a generator seeded the same way on each call would
    // fail.
    EXPECT_NE (fresh, makeRandomPresetUuid());
}

TEST (PresetIdentity, LegacyIdFollowsTheParsedElement)
{
    const auto base = xml ("<PARAMETERS name=\"Warm\" category=\"Pads\"><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"2\"/></PARAMETERS>");
    // Differs from base only in the declaration, the line breaks and the spacing. Parsing drops
    // these, so the id must come from the element written out again and not from the file's bytes.
    const auto spaced = xml ("<?xml version=\"1.0\"?>\n<PARAMETERS name=\"Warm\"   category=\"Pads\">\n\t<PARAM id=\"a\" value=\"1\" />\n\n  <PARAM id=\"b\" value=\"2\"/>\n</PARAMETERS>\n");
    const auto otherValue = xml ("<PARAMETERS name=\"Warm\" category=\"Pads\"><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"3\"/></PARAMETERS>");
    // Swaps only the two attributes. Attribute order survives parsing and is part of the hashed
    // text, so code that reorders attributes also changes the derived id.
    const auto otherOrder = xml ("<PARAMETERS category=\"Pads\" name=\"Warm\"><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"2\"/></PARAMETERS>");

    const auto id = makeLegacyPresetId (*base);
    EXPECT_EQ (id, makeLegacyPresetId (*base));
    EXPECT_EQ (id, makeLegacyPresetId (*spaced));
    EXPECT_NE (id, makeLegacyPresetId (*otherValue));
    EXPECT_NE (id, makeLegacyPresetId (*otherOrder));

    // Favourites and the current preset refer to stored presets by this id: it must not
    // change between versions of the program. Worked out by hand from the element's default
    // serialisation (declaration, CR LF, two-space indent) with the 101-multiplier hash.
    EXPECT_EQ (id, "3a7887d5-3ac5-5a1c-adb0-57d224881e23");

    for (const auto* element : { base.get(), otherValue.get(), otherOrder.get() })
    {
        const auto derived = makeLegacyPresetId (*element);
        SCOPED_TRACE (derived);
        EXPECT_TRUE (isPresetUuid (derived));
        // Counting hyphens, index 14 starts the third group, the UUID version digit, and index 19
        // starts the fourth, whose top two bits are the variant: binary 10 leaves only 8, 9, a or
        // b.
        EXPECT_EQ (derived[14], '5');
        EXPECT_TRUE (juce::String ("89ab").containsChar (derived[19]));
    }
}

// As earlier versions made the id: JUCE's 64-bit hash of the element's default text, and of
// "legacy-preset:" and that text, in the bytes of a name-based UUID.
juce::String legacyIdAsMadeBefore (const juce::XmlElement& element)
{
    const auto text = element.toString (juce::XmlElement::TextFormat());
    // The hash is signed. As an unsigned value its right shift brings in zeros, whatever the top
    // bit is.
    const auto h1 = static_cast<std::uint64_t> (text.hashCode64());
    const auto h2 = static_cast<std::uint64_t> (("legacy-preset:" + text).hashCode64());
    juce::String hex;

    for (int i = 0; i < 16; ++i)
    {
        // Takes the lowest byte first: bytes 0 to 7 come from h1 and 8 to 15 from h2, with the
        // shift starting again at 0 for i = 8. The id 3a7887d5-... above therefore means that h1
        // ends in the byte 3a.
        auto byte = static_cast<std::uint8_t> ((i < 8 ? h1 : h2) >> (8 * (i % 8)));
        // Byte 6 keeps its low four bits under version 5 and byte 8 its low six bits under the
        // variant. In the id above, byte 6 is 5a: the 5 is fixed and the a is from the hash.
        byte = i == 6 ? static_cast<std::uint8_t> (0x50 | (byte & 0x0f)) : i == 8 ? static_cast<std::uint8_t> (0x80 | (byte & 0x3f)) : byte;
        // Hyphens go before bytes 4, 6, 8 and 10, which gives groups of 8-4-4-4-12 digits. The
        // padding keeps a byte such as 0x0a two digits wide; without it the text would shrink and
        // later groups would shift.
        hex << (i == 4 || i == 6 || i == 8 || i == 10 ? "-" : "") << juce::String::toHexString (byte).paddedLeft ('0', 2);
    }

    return hex;
}

// Every preset stored without an id keeps the one earlier versions gave it, whatever its texts
// hold: characters of every size, line ends, text elements, a text of megabytes.
TEST (PresetIdentity, LegacyIdsAreTheIdsEarlierVersionsMade)
{
    // Three characters that take four, two and three bytes in UTF-8, so a hash that works on bytes
    // instead of characters gives a different id.
    const auto wide = juce::String::charToString (0x10fffd) + juce::String::charToString (0xe9) + juce::String::charToString (0x4e2d);
    std::vector<std::unique_ptr<juce::XmlElement>> elements;
    elements.push_back (xml ("<PARAMETERS/>"));
    elements.push_back (xml ("<PARAMETERS name=\"Warm\" category=\"Pads\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>"));
    elements.push_back (xml ("<PARAMETERS name=\"a&#10;b&#13;&amp;&lt;&quot;\">text<PARAM id=\"x\" value=\"0.5\"/>more</PARAMETERS>"));

    auto large = std::make_unique<juce::XmlElement> ("PARAMETERS");
    // Set directly and not parsed, because XML text cannot hold the character 0x01.
    large->setAttribute ("name", wide + "\r\n\t\x01");
    large->setAttribute ("description", juce::String::repeatedString (wide + " <&> ", 60000));
    for (int i = 0; i < 3000; ++i)
    {
        auto* param = large->createNewChildElement ("PARAM");
        param->setAttribute ("id", "p" + juce::String (i) + wide);
        param->setAttribute ("value", i * 0.25);
    }
    elements.push_back (std::move (large));

    for (const auto& element : elements)
    {
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (makeLegacyPresetId (*element), legacyIdAsMadeBefore (*element));
    }
}

TEST (PresetIdentity, EnsureCompletesMissingIdentity)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool factory;
        // When true, the expected id is the one derived from the element and presetId below is
        // null and unused.
        bool derivedId;
        const char* presetId;
        const char* bankId;
        const char* bank;
        // Follows the form of the resulting preset id, not whether anything was added: the
        // upper-case case gains bankId and bank and still expects false.
        bool result;
        // Attribute names in their final order. Missing ones are appended as presetId, bankId,
        // bank, while a blank one is refilled where it stands.
        const char* order;
    };

    const Case cases[] = {
        { "factory file", "<PARAMETERS name=\"A\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", true, true, nullptr,
          "c8951212-1b45-4bf3-a808-fc275637b06a", "Factory", true, "name presetId bankId bank" },
        { "user file", "<PARAMETERS name=\"A\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>", false, true, nullptr,
          "5a5c631b-7d96-4d84-945c-99db5f7b7860", "User", true, "name presetId bankId bank" },
        { "ids kept, blank bank replaced in place", "<PARAMETERS bank=\"  \" presetId=\"0f8fad5b-d9cb-469f-a165-70867728950e\" bankId=\"7c9e6679-7425-40de-944b-e07fc1f90ae7\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>",
          true, false, "0f8fad5b-d9cb-469f-a165-70867728950e", "7c9e6679-7425-40de-944b-e07fc1f90ae7", "Factory", true, "bank presetId bankId" },
        { "ids not in UUID form kept", "<PARAMETERS presetId=\"warm-pad\" bankId=\"MyBank\" bank=\"Mine\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>",
          false, false, "warm-pad", "MyBank", "Mine", false, "presetId bankId bank" },
        { "upper-case preset id", "<PARAMETERS presetId=\"0F8FAD5B-D9CB-469F-A165-70867728950E\"><PARAM id=\"a\" value=\"1\"/></PARAMETERS>",
          false, false, "0F8FAD5B-D9CB-469F-A165-70867728950E", "5a5c631b-7d96-4d84-945c-99db5f7b7860", "User", false, "presetId bankId bank" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto element = xml (c.text);
        ASSERT_NE (element, nullptr);
        // Has to come before ensurePresetIdentity, which adds attributes to the same element and
        // so changes the text the id is derived from.
        const auto derived = makeLegacyPresetId (*element);

        EXPECT_EQ (ensurePresetIdentity (*element, c.factory), c.result);
        EXPECT_EQ (element->getStringAttribute ("presetId"), c.derivedId ? derived : juce::String (c.presetId));
        EXPECT_EQ (element->getStringAttribute ("bankId"), c.bankId);
        EXPECT_EQ (element->getStringAttribute ("bank"), c.bank);
        EXPECT_EQ (attributeNames (*element).joinIntoString (" "), c.order);
    }
}

} // namespace
} // namespace zarvo
