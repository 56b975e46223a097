/*
 * Checks what the reader of a preset's first bytes concludes, first from byte strings in memory,
 * then from paths on disk. Both tests pass the resulting head through one helper that flattens it
 * to a line of text, so a single comparison covers the outcome and the three attributes together.
 * A head ends up as "not listable", as "unknown", or as the attribute values found.
 */
#include "presets/PresetFileHead.h"

#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
namespace presetFileHeadTest
{

juce::String describe (const PresetFileHead& head)
{
    // Tested before known, so a head with both flags false reads "not listable" and the expected
    // texts rely on that order.
    if (! head.listable)
        return "not listable";
    if (! head.known)
        return "unknown";

    // An absent attribute prints as none and an empty one as [], so the two cannot be confused.
    const auto field = [] (const char* label, const std::optional<juce::String>& value)
    { return juce::String (label) + "=" + (value.has_value() ? "[" + *value + "]" : juce::String ("none")); };
    return field ("name", head.name) + " " + field ("presetId", head.presetId) + " " + field ("bankId", head.bankId);
}

// What a search may skip on the strength of a file's first bytes, and what only a full read
// can tell.
TEST (PresetFileHead, TellsTheRootAttributesOrSaysItCannot)
{
    // The root's name matches in either case (parameters passes), but attribute names must match
    // exactly: Name and xname both leave name=none.
    const struct
    {
        const char* form;
        // Holds raw bytes, since one row contains \xff, which is not valid UTF-8.
        std::string text;
        const char* expected;
    } cases[] = {
        { "plain", R"(<?xml version="1.0"?><PARAMETERS name="Lead" presetId="p1" bankId="b1"><PARAM id="a" value="1"/>)",
          "name=[Lead] presetId=[p1] bankId=[b1]" },
        { "byte-order mark, comment, odd spacing and quotes",
          "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!-- <PARAMETERS name=\"Decoy\"> -->\n<parameters\n  bankId = 'b2'\tname='Pad'/>",
          "name=[Pad] presetId=none bankId=[b2]" },
        { "names only look like ours inside other values", R"(<PARAMETERS description="name='Decoy'" Name="Other" xname="x">)",
          "name=none presetId=none bankId=none" },
        { "non-ASCII name", "<PARAMETERS name=\"Pad \xc3\xa9t\xc3\xa9\">", "name=[Pad \xc3\xa9t\xc3\xa9] presetId=none bankId=none" },
        { "entity in the name", R"(<PARAMETERS name="Pads &amp; Keys">)", "unknown" },
        { "entity elsewhere", R"(<PARAMETERS description="Pads &amp; Keys" name="Lead">)", "name=[Lead] presetId=none bankId=none" },
        { "name given twice", R"(<PARAMETERS name="A" name="B">)", "unknown" },
        { "start tag beyond the bytes read", R"(<PARAMETERS name="Lead" descr)", "unknown" },
        { "declaration the reading checks refuse", R"(<!DOCTYPE x><PARAMETERS name="Lead">)", "unknown" },
        { "attribute without a value", R"(<PARAMETERS checked name="Lead">)", "unknown" },
        { "empty file", "", "unknown" },
        { "another root", R"(<FAVOURITES name="Lead">)", "not listable" },
        { "name that is not UTF-8", "<PARAMETERS name=\"Le\xff\">", "not listable" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.form);
        // The size goes along with the pointer, so the row cut off inside descr ends there and
        // gives "unknown" although name was already complete.
        EXPECT_EQ (describe (readPresetFileHead (c.text.data(), c.text.size())), c.expected);
    }
}

TEST (PresetFileHead, ReadsTheStartOfRegularFilesOnly)
{
    test::TemporaryFolder folder;
    const auto file = folder.folder.getChildFile ("long.xml");
    // Far longer than the start that is read: only the start tag matters.
    file.replaceWithText (R"(<PARAMETERS name="Long">)" + juce::String::repeatedString (R"(<PARAM id="a" value="1"/>)", 20000)
                          + "</PARAMETERS>");
    // The body adds 20000 elements of 25 characters, about 500,000 in all, yet the result is the
    // same as for the start tag alone.
    EXPECT_EQ (describe (readPresetFileHead (file)), "name=[Long] presetId=none bankId=none");
    // Unlike the empty buffer above, which is "unknown", a path with no file behind it is ruled
    // out.
    EXPECT_EQ (describe (readPresetFileHead (folder.folder.getChildFile ("missing.xml"))), "not listable");
    // The folder does exist, so this shows that existing is not enough.
    EXPECT_EQ (describe (readPresetFileHead (folder.folder)), "not listable");
}

} // namespace presetFileHeadTest
} // namespace
} // namespace zarvo
