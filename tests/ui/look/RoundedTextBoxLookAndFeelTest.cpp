/*
 * Checks the look and feel's fonts, colour table and label drawing, and the helpers that create or
 * style caption labels. Label tests paint a real label and compare it with a reference image drawn
 * directly through juce::Graphics, so both sides use the same font rendering and no stored picture
 * is needed. The path under test is shrink first, then squeeze: shrinkFontToFit picks a height,
 * and drawFittedText narrows whatever is still too wide. The shrinking has its own test, and the
 * drawing tests rely on its result.
 */
#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Fonts.h"

namespace zarvo
{
namespace
{

using test::paintWith;

// The look and feel is declared before the label and therefore outlives it, and the destructor
// detaches it from the label first.
struct LabelFixture : ::testing::Test
{
    LabelFixture()
    {
        label.setLookAndFeel (&lookAndFeel);
        label.setSize (100, 20);
        label.setFont (makeFont (15.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        // With background and outline transparent, the text is the only thing painted, which the
        // image comparisons and the alpha scan depend on.
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    }
    ~LabelFixture() override { label.setLookAndFeel (nullptr); }

    juce::Image paintLabel() { return test::paintComponentImage (label); }

    // Draws the label's text into the area inside its border. The fitted form may squeeze the text
    // down to the label's minimum scale on one line. The other keeps the full width, without an
    // ellipsis, so long text is cut off at the image edge.
    juce::Image reference (const juce::Font& font, bool fitted)
    {
        return paintWith (label.getWidth(), label.getHeight(), [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            if (fitted)
                g.drawFittedText (label.getText(), area, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
            else
                g.drawText (label.getText(), area.toFloat(), label.getJustificationType(), false);
        });
    }

    // A text at least as wide as the given width in the font.
    static juce::String textOfWidth (const juce::Font& font, float width)
    {
        const juce::String words ("Resonance cutoff drive ");
        juce::String text;
        // Characters are added one at a time, starting the words again at their end, so the result
        // passes the wanted width by no more than the last character.
        for (int i = 0; measureTextWidth (font, text) < width; ++i)
            text << words[i % words.length()];
        return text;
    }

    RoundedTextBoxLookAndFeel lookAndFeel;
    juce::Label label;
};

TEST (RoundedTextBoxLookAndFeel, FontSizes)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    juce::TextButton button;
    // The height is 0.6 of the button's, at most 16: a button of 40 would give 24 and is capped,
    // while one of 20 gives 12.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 17.0f);

    juce::ComboBox box;
    box.setSize (80, 16);
    // Combo boxes use 0.85 of their height with the same cap: 0.85 x 16 = 13.6, but 0.85 x 30 =
    // 25.5 becomes 16.
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 13.6f);
    box.setSize (80, 30);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 16.0f);
    EXPECT_FALSE (lookAndFeel.getComboBoxFont (box).isBold());
    EXPECT_FALSE (lookAndFeel.isPixelAppearance());
}

TEST (RoundedTextBoxLookAndFeel, ComboPopupOpensInsideTheTopLevelComponent)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    juce::Component top, middle;
    juce::ComboBox box;
    juce::Label label;
    // Two levels of nesting tell the top-level component from the box's direct parent.
    top.addChildComponent (middle);
    middle.addChildComponent (box);
    box.setSize (120, 24);

    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getParentComponent(), &top);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 120);
}

TEST (RoundedTextBoxLookAndFeel, ColourTableFromTheAccent)
{
    RoundedTextBoxLookAndFeel lookAndFeel;
    // The caption colour must stay unset until accents are applied, because createCaptionLabel has
    // a fallback colour for that case.
    EXPECT_FALSE (lookAndFeel.isColourSpecified (captionColourId));
    lookAndFeel.applyAccentColours (AccentColours {});

    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xffff9a2fu);
    EXPECT_EQ (lookAndFeel.findColour (captionColourId).getARGB(), 0xff8a4b16u);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff22262cu);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId).getARGB(), 0xffffb96fu);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xffc77824u);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xffffc990u);
}

TEST (RoundedTextBoxLookAndFeel, ShrinkStepsByPointNineFourDownToThreeQuarters)
{
    const auto font = makeFont (15.0f);
    const auto text = LabelFixture::textOfWidth (font, 130.0f);
    // Each height is 0.94 of the one before. The next would be about 11.009, below the floor of
    // 0.75 x 15 = 11.25, so the list ends here.
    const float steps[] { 15.0f, 14.1f, 13.254f, 12.45876f, 11.7112344f };

    // A width that the text just fits at each step stops the shrinking exactly there.
    auto height = 15.0f;
    for (const auto step : steps)
    {
        EXPECT_NEAR (height, step, 1.0e-4f);
        const auto width = measureTextWidth (font.withHeight (height), text);
        // The comparison is exact, so the height has to be reached by the same repeated float
        // multiplication as below. Computing a power of 0.94 could differ in the last bit.
        EXPECT_EQ (RoundedTextBoxLookAndFeel::shrinkFontToFit (font, text, width).getHeight(), height);
        height *= 0.94f;
    }

    // Nothing fits into 10 pixels, so the floor is returned although the text is still too wide.
    // The caller has to squeeze or clip it.
    EXPECT_FLOAT_EQ (RoundedTextBoxLookAndFeel::shrinkFontToFit (font, text, 10.0f).getHeight(), 11.25f);
    EXPECT_FLOAT_EQ (RoundedTextBoxLookAndFeel::shrinkFontToFit (font, "Cut", 100.0f).getHeight(), 15.0f);
    // juce::Font does not go below a height of 0.1, so shrinking makes no progress from here. That
    // the call returns at all is part of the check.
    EXPECT_GT (RoundedTextBoxLookAndFeel::shrinkFontToFit (makeFont (0.1f), text, 1.0f).getHeight(), 0.0f)
        << "ends at the smallest height";
}

TEST_F (LabelFixture, LongTextShrinksThenSqueezesOnOneLine)
{
    label.setText (textOfWidth (label.getFont(), 130.0f), juce::dontSendNotification);
    label.setMinimumHorizontalScale (0.5f);
    // JUCE's default label border takes 5 pixels from each side, which leaves 90 of the 100.
    const auto areaWidth = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
    const auto expected = RoundedTextBoxLookAndFeel::shrinkFontToFit (label.getFont(), label.getText(), areaWidth);
    // A text 130 wide at height 15 is still about 97 wide at 11.25, more than the 90 available.
    // Without this, the comparison below could pass with no squeezing involved.
    ASSERT_FLOAT_EQ (expected.getHeight(), 11.25f) << "the text must not fit at any step";

    const auto image = paintLabel();
    test::keepSnapshot (image, "label-shrunk");
    EXPECT_TRUE (test::imagesEqual (image, reference (expected, true)));
    // Shows that squeezing alone, without shrinking first, gives a different picture.
    EXPECT_FALSE (test::imagesEqual (image, reference (label.getFont(), true)));
}

TEST_F (LabelFixture, FixedFontSizeDrawsAtTheLabelsFont)
{
    label.setText (textOfWidth (label.getFont(), 130.0f), juce::dontSendNotification);
    // This property turns off both steps, so the expected image uses the label's own font and the
    // unfitted drawing.
    label.getProperties().set ("fixedFontSize", true);
    EXPECT_TRUE (test::imagesEqual (paintLabel(), reference (label.getFont(), false)));
}

TEST_F (LabelFixture, DisabledLabelDrawsHalfAlphaText)
{
    juce::Component parent;
    // The label is never disabled itself: it takes the state from its parent, so it has to be a
    // child of it.
    parent.addAndMakeVisible (label);
    label.setText ("CUTOFF", juce::dontSendNotification);

    // Antialiased glyph edges have lower alpha, so the maximum over the image gives the alpha of
    // fully covered text pixels.
    const auto maximumAlpha = [this]
    {
        const auto image = paintLabel();
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    EXPECT_EQ (maximumAlpha(), 255);
    parent.setEnabled (false);
    // Half of 255 is 127.5, rounded up to 128.
    EXPECT_EQ (maximumAlpha(), 128);
}

TEST_F (LabelFixture, BackgroundIsRoundedAndOnlyWhenVisible)
{
    // The label has no text yet, so a transparent background leaves the image empty.
    EXPECT_TRUE (test::paintedBounds (paintLabel()).isEmpty());

    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    const auto image = paintLabel();
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_TRUE (test::pixelNear (image, 50, 10, juce::Colours::red, 0));
    // Close to the left edge at mid height the fill is already solid, so only the corners are cut
    // away.
    EXPECT_TRUE (test::pixelNear (image, 2, 10, juce::Colours::red, 0));
}

TEST (CaptionLabels, CaptionColourComesFromTheGivenColourOrTheLookAndFeel)
{
    RoundedTextBoxLookAndFeel withCaption, withoutCaption;
    withCaption.applyAccentColours (AccentColours {});

    juce::Component outer, inner;
    outer.addChildComponent (inner);

    struct Row
    {
        juce::LookAndFeel* outerLookAndFeel;
        juce::uint32 given, expected;
    };
    // A given colour counts only if it is not fully transparent: 0x00123456 has colour bits but
    // alpha 0 and is ignored. Next comes the caption colour of the look and feel in force, and
    // 0xff9096a1 if that has none.
    const Row rows[] {
        { &withCaption, 0xff123456, 0xff123456 },
        { &withCaption, 0x00123456, 0xff8a4b16 },   // found on an ancestor
        { &withoutCaption, 0x00000000, 0xff9096a1 },
        { nullptr, 0x00000000, 0xff9096a1 },
    };

    for (const auto& row : rows)
    {
        // Set on the outer component only, so the inner one has to find it through its parent.
        // With nullptr the default look and feel applies.
        outer.setLookAndFeel (row.outerLookAndFeel);
        auto label = createCaptionLabel (inner, "Filter", juce::Colour (row.given));
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), row.expected);
        EXPECT_EQ (label->getParentComponent(), &inner);
        EXPECT_TRUE (label->isVisible());
        EXPECT_EQ (label->getText(), "Filter");
        EXPECT_TRUE (label->getName().isEmpty());
        EXPECT_TRUE (label->getFont().isBold());
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.0f);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);
    }
    outer.setLookAndFeel (nullptr);
}

TEST (CaptionLabels, SecondaryStyleSendsNoNotification)
{
    juce::Label label;
    int changes = 0;
    // The label starts empty, so "ARP" is a real change and a notifying setText would raise the
    // count before the check below.
    label.onTextChange = [&changes] { ++changes; };
    styleSecondaryLabel (label, "ARP");

    EXPECT_EQ (changes, 0);
    EXPECT_EQ (label.getText(), "ARP");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), getSynthPalette().secondaryText);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.0f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
}

} // namespace
} // namespace zarvo
