/*
 * Checks the effect selector, a name button that can carry a previous and a next arrow, and the
 * card that frames an effect under its title. The tables pin face colour, text area, font and
 * arrow rectangles to exact values, while the mouse tests drive the handlers and then read the
 * control's public fields. Arrows and label style interact: when a selector has both, the arrows
 * decide the text area and the font. Painting is checked on single pixels first and then as whole
 * pictures against stored references.
 */
#include "ui/rack/EffectSelectorControl.h"

#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"
#include "ui/assets/EditorAssets.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{
namespace effectSelectorControlTest
{
using test::makeMouseEvent;

constexpr juce::uint32 accent = 0xff2f9aff;

// One state of the control and the ARGB value its face must have. Pressed accent: red 47 x
// 0.8474576 = 39.8, cut to 39 (0x27). Hovered accent: red 255 - 208 x 0.89285713 = 69.3, cut to 69
// (0x45).
struct FaceRow
{
    juce::uint32 colour;
    bool useOwnColour, hovered, pressed;
    juce::uint32 expected;
};

// Pressed: each channel x 0.8474576; hovered: 255 - (255 - c) x 0.89285713; both truncated,
// alpha kept; a press wins over hover; the greyed face (0xff45484d) takes the same factors.
const FaceRow faceRows[] {
    { accent, true, false, false, 0xff2f9aff },     { accent, true, false, true, 0xff2782d8 },
    { accent, true, true, false, 0xff45a4ff },      { accent, true, true, true, 0xff2782d8 },
    { 0x802f9aff, true, false, true, 0x802782d8 },  { 0x802f9aff, true, true, false, 0x8045a4ff },
    { accent, false, false, false, 0xff45484d },    { accent, false, false, true, 0xff3a3d41 },
    { accent, false, true, false, 0xff585b60 },     { accent, false, true, true, 0xff3a3d41 },
    { 0xffffffff, true, true, true, 0xffd8d8d8 },   { 0xff000000, true, true, false, 0xff1b1b1b },
};

TEST (EffectSelectorControl, FaceColourFollowsHoverPressAndGreying)
{
    for (const auto& row : faceRows)
    {
        EffectSelectorControl selector ("X", juce::Colour (row.colour));
        selector.setSize (120, 20);
        selector.useOwnColour = row.useOwnColour;
        selector.hovered = row.hovered;
        selector.pressed = row.pressed;
        SCOPED_TRACE (juce::String::toHexString ((int) row.colour) + " own " + juce::String ((int) row.useOwnColour)
                      + " hovered " + juce::String ((int) row.hovered) + " pressed " + juce::String ((int) row.pressed));

        EXPECT_EQ (selector.getFaceColour().getARGB(), row.expected);

        // The face is what paint fills (left of the one centred glyph, on an empty canvas).
        const auto image = test::paintWith (120, 20, [&selector] (juce::Graphics& g) { selector.paint (g); });
        EXPECT_TRUE (test::pixelNear (image, 12, 10, juce::Colour (row.expected)));
    }
}

// With arrows the text starts at 29, one pixel after the previous arrow (12 + 16 = 28), and ends
// one pixel before the next one, so its width is the control's minus 58: 120 gives 62, 59 gives 1,
// and from 58 down it stays 0 instead of going negative.
struct TextAreaRow
{
    int width;
    bool arrows, labelStyle;
    juce::Rectangle<int> area;
    float fontHeight;
};

// Height 20; label style takes the border (1, 2, 3, 4) and a 9 px font unless there are arrows.
const TextAreaRow textAreaRows[] {
    { 120, false, false, { 0, 0, 120, 20 }, 13.2f }, { 40, false, false, { 0, 0, 40, 20 }, 13.2f },
    { 120, true, false, { 29, 0, 62, 20 }, 10.0f },  { 59, true, false, { 29, 0, 1, 20 }, 10.0f },
    { 58, true, false, { 29, 0, 0, 20 }, 10.0f },    { 30, true, false, { 29, 0, 0, 20 }, 10.0f },
    { 120, false, true, { 2, 1, 114, 16 }, 9.0f },   { 120, true, true, { 29, 0, 62, 20 }, 10.0f },
};

TEST (EffectSelectorControl, TextAreaAndFont)
{
    juce::Label label;
    label.setFont (makeFont (9.0f));
    // BorderSize takes top, left, bottom, right, so the area loses 2 + 4 = 6 px of width and 1 + 3
    // = 4 px of height: 120 x 20 becomes 114 x 16 at (2, 1).
    label.setBorderSize ({ 1, 2, 3, 4 });

    for (const auto& row : textAreaRows)
    {
        SCOPED_TRACE ("width " + juce::String (row.width) + " arrows " + juce::String ((int) row.arrows) + " label "
                      + juce::String ((int) row.labelStyle));
        EffectSelectorControl selector ("PRESET", juce::Colour (accent));
        if (row.arrows)
            makeEffectSelectorArrows (selector);
        if (row.labelStyle)
            selector.matchLabelStyle (label);
        selector.setSize (row.width, 20);

        EXPECT_EQ (selector.getTextArea(), row.area);
        EXPECT_FLOAT_EQ (selector.getTextFont().getHeight(), row.fontHeight);
        // Bold is the default; only a label style without arrows takes over the label's plain
        // weight.
        EXPECT_EQ (selector.getTextFont().isBold(), ! row.labelStyle || row.arrows);
    }
}

// At 56 px the arrows and their margins, 58 px together, leave no room for text, so paint must
// leave the name out and not squeeze it in.
TEST (EffectSelectorControl, NarrowSelectorWithArrowsDrawsNoText)
{
    EffectSelectorControl selector ("PRESET", juce::Colour (accent));
    makeEffectSelectorArrows (selector);
    selector.setSize (56, 20);

    // Its own paint only (the arrows are children): nothing but the face.
    const auto image = test::paintWith (56, 20, [&selector] (juce::Graphics& g) { selector.paint (g); });
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 56; ++x)
        {
            // Edge pixels of the face may be only partly covered. Skipping them leaves the
            // interior, where a glyph drawn over the face would show as another colour.
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                ASSERT_TRUE (test::pixelNear (image, x, y, juce::Colour (accent)));
            }
        }
}

// The previous arrow takes its 16 px first and the next one gets what is left. Width 50 has 26 px
// inside, so the next arrow is 10 px wide; width 40 has 16 and leaves it 0; width 30 has 6, which
// the previous arrow uses up.
struct ArrowRow
{
    int width;
    juce::Rectangle<int> previous, next;
};

// Inner width = width - 24 (at least 0); 16 px each at its ends, the previous arrow first.
const ArrowRow arrowRows[] {
    { 120, { 12, 0, 16, 20 }, { 92, 0, 16, 20 } }, { 50, { 12, 0, 16, 20 }, { 28, 0, 10, 20 } },
    { 40, { 12, 0, 16, 20 }, { 28, 0, 0, 20 } },   { 30, { 12, 0, 6, 20 }, { 18, 0, 0, 20 } },
    { 10, { 12, 0, 0, 20 }, { 12, 0, 0, 20 } },
};

TEST (EffectSelectorControl, ArrowsSitAtTheEnds)
{
    for (const auto& row : arrowRows)
    {
        SCOPED_TRACE ("width " + juce::String (row.width));
        EffectSelectorControl selector ("PRESET", juce::Colour (accent));
        selector.setSize (row.width, 20);
        makeEffectSelectorArrows (selector); // lays them out at once
        EXPECT_EQ (selector.previousButton->getBounds(), row.previous);
        EXPECT_EQ (selector.nextButton->getBounds(), row.next);

        // JUCE does not call resized() when the size is unchanged, so one step away and back
        // forces a new layout at the tested width.
        selector.setSize (row.width + 1, 20);
        selector.setSize (row.width, 20);
        EXPECT_EQ (selector.nextButton->getBounds(), row.next);
    }
}

TEST (EffectSelectorControl, ArrowButtonsAreChevronsWithTooltips)
{
    EffectSelectorControl selector ("PRESET", juce::Colour (accent));
    makeEffectSelectorArrows (selector);
    // A SafePointer turns null when its component is deleted, which shows that a second call
    // destroys the old pair and does not just hide it.
    juce::Component::SafePointer<juce::Component> firstPrevious (selector.previousButton.get());
    makeEffectSelectorArrows (selector); // replaces the first pair
    EXPECT_EQ (firstPrevious, nullptr);
    EXPECT_EQ (selector.getNumChildComponents(), 2);

    const struct
    {
        PresetActionButton* button;
        const char* glyph;
        int direction;
        const char* tooltip;
    } arrows[] { { selector.previousButton.get(), "<", -1, "Previous effect preset" },
                 { selector.nextButton.get(), ">", 1, "Next effect preset" } };
    for (const auto& arrow : arrows)
    {
        EXPECT_EQ (arrow.button->getButtonText(), arrow.glyph);
        EXPECT_EQ (arrow.button->arrowDirection, arrow.direction);
        EXPECT_TRUE (arrow.button->textOnly);
        EXPECT_EQ (arrow.button->getTooltip(), arrow.tooltip);
        EXPECT_EQ (arrow.button->accentColour, juce::Colour (accent));
        EXPECT_TRUE (arrow.button->isVisible());
        EXPECT_EQ (arrow.button->getParentComponent(), &selector);
    }
}

TEST (EffectSelectorControl, ArrowClicksRunTheirCallbacks)
{
    auto selector = std::make_unique<EffectSelectorControl> ("PRESET", juce::Colour (accent));
    selector->setSize (120, 20);
    makeEffectSelectorArrows (*selector);

    // Empty callbacks: a click does nothing.
    test::click (*selector->previousButton, { 8.0f, 10.0f });
    test::click (*selector->nextButton, { 8.0f, 10.0f });

    // The name counter is there to show that a click on an arrow does not also count as a click on
    // the name.
    int previous = 0, next = 0, name = 0;
    selector->onPreviousClicked = [&previous] { ++previous; };
    selector->onNameClicked = [&name] { ++name; };
    test::click (*selector->previousButton, { 8.0f, 10.0f });
    EXPECT_EQ (previous, 1);
    EXPECT_EQ (name, 0);

    // A callback that deletes the selector (a rack rebuild) runs to its end on its own copy.
    bool ranToEnd = false;
    selector->onNextClicked = [&selector, &next, &ranToEnd]
    {
        // Destroys the control, its arrows and the stored callback while that callback is still
        // running. The two lines below use its captures, which are still alive only because the
        // caller runs a copy.
        selector.reset();
        ++next;
        ranToEnd = true;
    };
    test::click (*selector->nextButton, { 8.0f, 10.0f });
    EXPECT_TRUE (ranToEnd);
    EXPECT_EQ (next, 1);
    EXPECT_EQ (selector, nullptr);
}

TEST (EffectSelectorControl, MouseStatesAndNameClick)
{
    EffectSelectorControl selector ("REVERB", juce::Colour (accent));
    selector.setSize (120, 20);
    int clicks = 0;
    const auto inside = makeMouseEvent (selector, { 60.0f, 10.0f });
    const auto outside = makeMouseEvent (selector, { 200.0f, 40.0f }, { juce::ModifierKeys::leftButtonModifier, 1,
                                                                         { 60.0f, 10.0f }, true });

    // Release without a callback: nothing to run.
    selector.mouseDown (inside);
    // Calling an empty std::function throws, so the release has to test onNameClicked first, and
    // it still has to clear the pressed flag.
    selector.mouseUp (inside);
    EXPECT_FALSE (selector.pressed);

    selector.onNameClicked = [&clicks] { ++clicks; };
    selector.mouseEnter (inside);
    EXPECT_TRUE (selector.hovered);
    EXPECT_EQ (selector.getFaceColour().getARGB(), 0xff45a4ffu);

    selector.mouseDown (inside);
    EXPECT_TRUE (selector.pressed);
    EXPECT_EQ (selector.getFaceColour().getARGB(), 0xff2782d8u); // pressed and hovered: darkened

    selector.mouseUp (inside);
    EXPECT_FALSE (selector.pressed);
    EXPECT_EQ (clicks, 1);

    // Press, drag off (the exit clears both flags), release elsewhere: still a click.
    selector.mouseDown (inside);
    selector.mouseDrag (outside);
    // The exit drops pressed as well as hovered, so the release cannot rely on pressed to decide
    // whether to report the click.
    selector.mouseExit (outside);
    EXPECT_FALSE (selector.hovered);
    EXPECT_FALSE (selector.pressed);
    selector.mouseUp (outside);
    EXPECT_EQ (clicks, 2);
    EXPECT_EQ (selector.getFaceColour(), juce::Colour (accent));
}

TEST (EffectSelectorControl, LabelStyleCopiesTheLabel)
{
    juce::LookAndFeel_V4 lookAndFeel;
    // At first the colour is set only in the look-and-feel, so copying it needs a lookup that
    // falls back from the label to its look-and-feel.
    lookAndFeel.setColour (juce::Label::textColourId, juce::Colour (0xff123456));
    juce::Label label;
    label.setLookAndFeel (&lookAndFeel);
    label.setFont (makeFont (11.0f, juce::Font::italic));
    label.setBorderSize ({ 2, 3, 4, 5 });

    EffectSelectorControl selector ("PRESET", juce::Colour (accent));
    selector.matchLabelStyle (label);
    EXPECT_TRUE (selector.labelStyle);
    EXPECT_EQ (selector.labelTextColour, juce::Colour (0xff123456)); // the look-and-feel's
    EXPECT_EQ (selector.labelFont, label.getFont());
    EXPECT_EQ (selector.labelBorder, label.getBorderSize());

    label.setColour (juce::Label::textColourId, juce::Colour (0xff654321));
    // labelTextColour is a stored copy, so a later change to the label needs another call.
    selector.matchLabelStyle (label);
    EXPECT_EQ (selector.labelTextColour, juce::Colour (0xff654321)); // its own
    label.setLookAndFeel (nullptr);

    // No face: only the text shows, in the label's colour.
    selector.setSize (120, 20);
    // Hover would brighten a face if one were drawn, and a face would span nearly the full 120 px.
    // Painted bounds strictly inside 20 to 100 leave only the centred text.
    selector.hovered = true;
    const auto image = test::paintWith (120, 20, [&selector] (juce::Graphics& g) { selector.paint (g); });
    const auto painted = test::paintedBounds (image, 128);
    EXPECT_GT (painted.getX(), 20);
    EXPECT_LT (painted.getRight(), 100);
}

TEST (EffectSelectorCard, ClicksPassThroughToWhatLiesBelow)
{
    juce::Component parent, below;
    parent.setSize (200, 100);
    // getComponentAt finds nothing in an invisible component, and a new JUCE component starts
    // invisible.
    parent.setVisible (true);
    below.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (below);
    EffectSelectorCard card ("DELAY", juce::Colour (accent));
    card.setBounds (10, 10, 120, 60);
    parent.addAndMakeVisible (card);

    bool self = true, children = true;
    card.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    // (50, 30) is inside the card, which lies in front, yet the lookup falls through to the
    // sibling behind it.
    EXPECT_EQ (parent.getComponentAt (50, 30), &below);
}

TEST (EffectSelectorCard, TitleAreaAndFace)
{
    EffectSelectorCard card ("DELAY", juce::Colour (accent));
    // The title keeps 22 px free on each side and is at most 18 px high: 114 - 44 = 70, while
    // widths of 40 and 44 leave nothing and a card 12 px high cuts the height to 12.
    const struct
    {
        int width, height;
        juce::Rectangle<int> area;
    } rows[] { { 114, 115, { 22, 0, 70, 18 } }, { 40, 12, { 22, 0, 0, 12 } }, { 44, 30, { 22, 0, 0, 18 } } };
    for (const auto& row : rows)
    {
        card.setSize (row.width, row.height);
        EXPECT_EQ (card.getTextArea(), row.area);
    }

    card.setSize (114, 115);
    const auto image = test::paintComponentImage (card);
    EXPECT_TRUE (test::pixelNear (image, 57, 60, getSynthPalette().insetBackground));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    // The title in the accent within the top 18 px.
    int accentPixels = 0;
    // Accent pixels in the title strip count 1 and those below it 1000, so a single stray pixel
    // from y 18 down breaks the upper limit, while the lower limit still proves that a title was
    // drawn.
    for (int y = 0; y < 115; ++y)
        for (int x = 0; x < 114; ++x)
            if (test::coloursNear (image.getPixelAt (x, y), juce::Colour (accent), 40))
                accentPixels += y < 18 ? 1 : 1000;
    EXPECT_GT (accentPixels, 20);
    EXPECT_LT (accentPixels, 1000);
}

//==============================================================================
// Snapshots in the editor's typeface, compared with the committed pictures.
struct SelectorSnapshots : ::testing::Test
{
    SelectorSnapshots() { installEditorTypeface(); }

    static ::testing::AssertionResult matches (juce::Component& component, const juce::String& name)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        test::keepSnapshot (image, name);
        return test::matchesReference (image, "ui/rack/reference/" + name);
    }
};

TEST_F (SelectorSnapshots, SelectorStates)
{
    EffectSelectorControl plain ("CHORUS", juce::Colour (accent));
    plain.setSize (106, 18);
    EXPECT_TRUE (matches (plain, "selector-plain"));

    juce::Label title;
    title.setFont (makeFont (8.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, juce::Colour (0xff164b8a));

    // As a card shows its preset selector: label style, the chevrons in the accent.
    EffectSelectorControl arrows ("VINTAGE WARMTH", juce::Colour (accent));
    arrows.setSize (160, 16);
    makeEffectSelectorArrows (arrows);
    arrows.matchLabelStyle (title);
    EXPECT_TRUE (matches (arrows, "selector-arrows"));
    EffectSelectorControl label ("PRESET", juce::Colour (accent));
    label.setSize (106, 10);
    label.matchLabelStyle (title);
    EXPECT_TRUE (matches (label, "selector-label"));

    EffectSelectorControl greyed ("FLANGER", juce::Colour (accent));
    greyed.setSize (106, 18);
    greyed.useOwnColour = false;
    EXPECT_TRUE (matches (greyed, "selector-greyed"));

    EffectSelectorControl pressed ("PHASER", juce::Colour (accent));
    pressed.setSize (106, 18);
    pressed.hovered = pressed.pressed = true;
    EXPECT_TRUE (matches (pressed, "selector-pressed"));
}

TEST_F (SelectorSnapshots, Card)
{
    EffectSelectorCard card ("DUAL ROTARY", juce::Colour (accent));
    card.setSize (114, 115);
    EXPECT_TRUE (matches (card, "card"));
}

} // namespace effectSelectorControlTest
} // namespace
} // namespace zarvo
