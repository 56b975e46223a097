/*
 * Checks the typeface, pictures and legal texts the editor takes from its assets. The typeface
 * test looks at glyph outlines first, then installs the face as JUCE's process-wide default and
 * takes it out again if it was not there before. The other tests only load an asset and look at
 * its size, pixels or wording.
 */
#include "ui/assets/EditorAssets.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// Every character of the editor's fixed texts: printable ASCII and the "§" of the shortcut list.
juce::Array<juce::juce_wchar> editorCharacters()
{
    juce::Array<juce::juce_wchar> characters;

    // Runs from ! to ~, 94 characters. The space is left out because its outline is empty, which
    // the glyph test treats as a failure.
    for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
        characters.add (c);

    characters.add (0xa7);
    return characters;
}

TEST (EditorAssets, TypefaceHasEveryEditorGlyphAndBecomesTheDefaultForPlainAndBold)
{
    const auto typeface = getEditorTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Inter");
    EXPECT_EQ (getEditorTypeface(), typeface) << "made once per process";

    // A character the face lacks gets its "missing glyph" box; no editor character may.
    juce::Path missingGlyph;
    // A private-use code point stands in for a character the face lacks; its outline is the box
    // the others are compared with.
    typeface->getOutlineForGlyph (0x10fffd, missingGlyph);

    for (auto c : editorCharacters())
    {
        juce::Path outline;
        typeface->getOutlineForGlyph ((int) c, outline);
        EXPECT_FALSE (outline.isEmpty()) << "U+" << juce::String::toHexString ((int) c);
        EXPECT_NE (outline.toString(), missingGlyph.toString()) << "U+" << juce::String::toHexString ((int) c);
    }

    // Asked before installing, since afterwards the answer would no longer tell whether the
    // cleanup at the end is this test's job.
    const juce::Font probe (13.0f);
    const bool installedBefore = probe.getTypefacePtr() == typeface;
    installEditorTypeface();

    // JUCE 7 resolves plain and bold default fonts to the one installed face.
    for (auto style : { juce::Font::plain, juce::Font::bold })
    {
        const juce::Font font (20.0f, style);
        EXPECT_EQ (font.getTypefacePtr(), typeface);
        // Twelve characters between 100 and 200 wide average about 8.3 to 16.7 each at height 20,
        // a range that does not depend on exact metrics.
        const auto width = font.getStringWidthFloat ("ZARVO KESTAN");
        EXPECT_GT (width, 100.0f);
        EXPECT_LT (width, 200.0f);
    }

    if (! installedBefore)
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
}

TEST (EditorAssets, PicturesDecodeOnceAtTheirSizes)
{
    struct Case
    {
        const char* name;
        juce::Image (*load)();
        int width, height;
    };

    const Case cases[] = { { "logo", loadLogoImage, 512, 512 }, { "notices picture", loadNoticesImage, 481, 309 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = c.load();
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height / 2).getAlpha(), 255) << "drawn, not blank";
        EXPECT_EQ (c.load().getPixelData(), image.getPixelData()) << "the image cache decodes it once";
    }
}

TEST (EditorAssets, NoticesNameWhatTheBuildContainsAndNothingItLeavesOut)
{
    const auto notices = getThirdPartyNotices();

    for (auto* named : { "JUCE 7.0.5", "juce-modules-source", "GNU General Public License, version 3",
                         "VST 3 SDK", "Steinberg Media Technologies GmbH", "Inter Semi Bold",
                         "SIL OPEN FONT LICENSE Version 1.1", "Independent JPEG Group", "libpng", "zlib" })
        EXPECT_TRUE (notices.contains (named)) << named;

    // Letter case is ignored here so that another spelling of an absent library is caught too,
    // while the names above must match exactly.
    for (auto* notLinked : { "HarfBuzz", "SheenBidi", "Vorbis", "FLAC" })
        EXPECT_FALSE (notices.containsIgnoreCase (notLinked)) << notLinked;
}

TEST (EditorAssets, OwnLicenceIsStoredWithTheSiblingNameAndShownWithTheProductName)
{
    const auto stored = getStoredLicenceText();
    // Both spellings occur in the stored text, so the replacement has to handle capitals and mixed
    // case alike; the check for the old name below ignores case to catch a leftover of either.
    EXPECT_TRUE (stored.contains ("ZARVO DRAVIK"));
    EXPECT_TRUE (stored.contains ("Zarvo Dravik"));

    const auto shown = getLicenceText (JucePlugin_Name);
    EXPECT_TRUE (shown.startsWith ("ZARVO KESTAN\n"));
    EXPECT_TRUE (shown.contains ("Zarvo Kestan is free software"));
    EXPECT_FALSE (shown.containsIgnoreCase ("Dravik"));
    EXPECT_TRUE (shown.contains ("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"));
    EXPECT_TRUE (shown.contains ("END OF TERMS AND CONDITIONS")) << "the licence's whole text";
}

} // namespace
} // namespace zarvo
