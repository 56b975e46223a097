/*
 * Paints the editor's icon buttons into images to check single pixels, and checks their geometry,
 * names and click routing through getters and simulated clicks. Look flags are public fields set
 * straight on a button, so a test changes one and then paints or asks again. The pixel checks rely
 * on paintButtonImage leaving unpainted pixels transparent: alpha 0 means that nothing was drawn
 * there. Sizes are set before an image or an area is asked for, since both depend on them.
 */
#include "ui/widgets/IconButtons.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Palettes.h"

namespace zarvo
{
namespace
{
namespace iconButtonsTest
{

using test::paintButtonImage;
using test::pixelNear;

const juce::Colour accent (0xffff9a2f);

bool isDark (juce::Colour colour)
{
    // The alpha test keeps out transparent pixels, whose brightness can be 0 as well.
    return colour.getAlpha() > 200 && colour.getBrightness() < 0.25f;
}

TEST (IconButtons, EveryButtonPaintsInEveryState)
{
    // One sheet of all thirteen, each in idle, hover, pressed and its look flags; kept as a
    // snapshot when asked for.
    std::vector<std::unique_ptr<juce::Component>> buttons;
    // The list takes ownership, yet the concrete type is handed back so that the caller can set
    // flags the base class doesn't have. The pointers stay good while the list grows, because only
    // the unique_ptrs move.
    const auto add = [&buttons] (auto* button, int width, int height)
    {
        button->setSize (width, height);
        buttons.emplace_back (button);
        return button;
    };

    add (new MinimalCloseButton (accent), 24, 24);
    add (new MinimalCloseButton (accent), 24, 24)->discStyle = true;
    add (new MinimalPowerButton (accent), 24, 24);
    add (new MinimalPowerButton (accent), 24, 24)->showsOn = false;
    add (new MinimalDiceButton (accent), 31, 31);
    add (new MinimalDiceButton (accent), 31, 31)->stacked = true;
    add (new MinimalAddButton (accent), 24, 24);
    add (new MinimalAddButton (accent), 24, 24)->faceStyle = true;
    add (new MinimalAddButton (accent), 24, 24)->discStyle = true;
    add (new CardInfoButton (accent), 14, 14);
    add (new MasterLimiterButton (accent), 28, 16)->setToggleState (true, juce::dontSendNotification);
    add (new MasterLimiterButton (accent), 28, 16);
    add (new MinimalSettingsButton (accent), 31, 31);
    add (new MinimalSettingsButton (accent), 31, 31)->active = true;
    for (const auto kind : { 0, 1, 2, 3, 4, 8, 11, 12, 14 })
        add (new PageNavButton (kind, accent), 31, 31)->selected = kind == 1;
    for (const auto placement : { 0, 1, 2 })
    {
        // Placement 0 has the chevron above the face, so the tab is tall; 1 and 2 have it at the
        // side, so the tab is wide. Either way 46 - 31 = 15 pixels are left beyond the square
        // face.
        auto* tab = add (new PageNavButton (2, accent), placement == 0 ? 31 : 46, placement == 0 ? 46 : 31);
        tab->chevronPlacement = placement;
        tab->enableChevron();
        tab->chevronExpanded = placement == 2;
    }
    add (new PageNavButton (3, accent), 31, 31)->lit = false;
    add (new MinimalMenuButton (accent), 24, 24);
    add (new MinimalSaveButton (accent), 31, 31);
    add (new MinimalSaveButton (accent), 31, 31)->plain = true;
    for (const auto kind : { 0, 1, 2, 3, 4 })
        add (new PresetFileIconButton (kind, accent), 31, 31)->on = kind == 2;
    add (new PresetFileIconButton (2, accent), 31, 31)->plain = true;
    add (new MinimalCaretButton (true, accent), 24, 24);
    add (new MinimalCaretButton (false, accent), 24, 24)->discStyle = true;
    add (new MinimalCaretButton (false, accent), 24, 24)->pointsLeft = true;
    add (new MinimalCaretButton (false, accent), 24, 24)->pointsRight = true;
    add (new PresetActionButton ("PRESET", accent), 90, 24);
    add (new PresetActionButton ("SELECTED", accent), 90, 24)->on = true;
    add (new PresetActionButton ("<", accent), 24, 24)->arrowDirection = -1;
    auto* arrow = add (new PresetActionButton (">", accent), 24, 24);
    arrow->arrowDirection = 1;
    arrow->textOnly = true;
    add (new PresetActionButton (juce::String(), accent), 0, 0); // degenerate size

    // Three buttons a row, each idle, hovered and pressed, drawn twice as large.
    constexpr int cell = 98, rowHeight = 54, columns = 3, scale = 2;
    const auto rows = ((int) buttons.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::ARGB, scale * cell * 3 * columns, scale * rowHeight * rows, true);
    juce::Graphics g (sheet);
    g.fillAll (getSynthPalette().windowBackground);
    g.addTransform (juce::AffineTransform::scale ((float) scale));

    for (size_t index = 0; index < buttons.size(); ++index)
    {
        auto& button = dynamic_cast<juce::Button&> (*buttons[index]);
        const auto column = (int) index % columns, row = (int) index / columns;
        for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            juce::Graphics::ScopedSaveState saved (g);
            // The state's enum value, 0 to 2, picks the cell within a button's group of three. For
            // index 4, hovered, that is x = 4 + (3 + 1) * 98 = 396 and y = 4 + 54 = 58, before the
            // doubling.
            g.setOrigin (4 + (column * 3 + (int) state) * cell, 4 + row * rowHeight);
            // Clips after the origin has moved, in the cell's own coordinates, so paint that
            // strays outside a button can't reach the next cell.
            g.reduceClipRegion (0, 0, cell - 4, rowHeight - 4);
            button.setState (state);
            button.paintEntireComponent (g, false);
        }
        button.setState (juce::Button::buttonNormal);
    }
    test::keepSnapshot (sheet, "icon-buttons");
}

TEST (IconButtons, FileButtonNamesItself)
{
    // Kind 7 stands for numbers without a name of their own, which fall back to the name of kinds
    // 0 and 1.
    const std::pair<int, const char*> rows[] { { 0, "Preset files" }, { 1, "Preset files" }, { 2, "Favourite" },
                                              { 3, "Edit preset" }, { 4, "Delete preset" }, { 7, "Preset files" } };
    for (const auto& [kind, name] : rows)
        EXPECT_EQ (PresetFileIconButton (kind, accent).getName(), name) << kind;

    EXPECT_TRUE (MinimalCloseButton (accent).getName().isEmpty());
    EXPECT_TRUE (MasterLimiterButton (accent).getClickingTogglesState());
}

TEST (IconButtons, DiceFacesAndPips)
{
    MinimalDiceButton dice (accent);
    dice.setSize (62, 62);
    EXPECT_EQ (dice.getFace(), 5);

    const std::pair<int, int> clamps[] { { 0, 1 }, { -3, 1 }, { 9, 6 }, { 4, 4 } };
    for (const auto& [asked, shown] : clamps)
    {
        dice.setFace (asked);
        EXPECT_EQ (dice.getFace(), shown) << asked;
    }

    for (int face = 1; face <= 6; ++face)
    {
        dice.setFace (face);
        EXPECT_EQ ((int) dice.getPipCentres().size(), face) << face;
    }

    // Face 5 has its centre pip and no middle-left one; face 6 the other way round.
    const auto pipArea = juce::Rectangle<float> (0.0f, 0.0f, 62.0f, 62.0f - 0.3f * 62.0f);
    // Maps fractions of the pip area, the top 70 percent of the button, to a pixel: 0.28 and 0.5
    // of 62 by 43.4 give (17, 21).
    const auto at = [&pipArea] (float column, float row)
    { return juce::Point<float> (column * pipArea.getWidth(), row * pipArea.getHeight()).toInt(); };

    for (const auto face : { 5, 6 })
    {
        dice.setFace (face);
        const auto image = paintButtonImage (dice);
        test::keepSnapshot (image, "dice-face-" + juce::String (face));
        for (const auto& centre : dice.getPipCentres())
            EXPECT_TRUE (isDark (image.getPixelAt ((int) centre.x, (int) centre.y))) << face << " " << centre.toString();

        const auto centre = at (0.5f, 0.5f), middleLeft = at (0.28f, 0.5f);
        EXPECT_EQ (isDark (image.getPixelAt (centre.x, centre.y)), face == 5);
        EXPECT_EQ (isDark (image.getPixelAt (middleLeft.x, middleLeft.y)), face == 6);
    }
}

TEST (IconButtons, PageTabFaceAndChevronGeometry)
{
    PageNavButton tab (2, accent);
    tab.setSize (46, 31);
    EXPECT_EQ (tab.getFaceArea(), juce::Rectangle<float> (0, 0, 46, 31));

    tab.enableChevron();
    struct Row
    {
        int placement, width, height;
        juce::Rectangle<float> face, chevron, hit;
    };
    // At the side, the face is a square of the tab's height and the hit area is what remains, 46 -
    // 31 = 15 wide. Above, the hit area is the chevron grown by 3 on each side, so it starts at y
    // = -2. In the last row the tab is narrower than its face square, and the hit width stops at 0
    // instead of going negative.
    const Row rows[] {
        { 1, 46, 31, { 0, 0, 31, 31 }, { 34, 10.5f, 11, 10 }, { 31, 0, 15, 31 } },
        { 2, 46, 31, { 15, 0, 31, 31 }, { 1, 8.5f, 15.4f, 14 }, { 0, 0, 15, 31 } },
        { 0, 31, 46, { 0, 15, 31, 31 }, { 10, 1, 11, 10 }, { 7, -2, 17, 16 } },
        { 1, 20, 31, { 0, 0, 31, 31 }, { 8, 10.5f, 11, 10 }, { 31, 0, 0, 31 } },
    };

    for (const auto& row : rows)
    {
        tab.chevronPlacement = row.placement;
        tab.setSize (row.width, row.height);
        EXPECT_EQ (tab.getFaceArea(), row.face) << row.placement;
        EXPECT_EQ (tab.getChevronArea(), row.chevron) << row.placement;
        EXPECT_EQ (tab.getChevronHitArea(), row.hit) << row.placement;
    }
}

TEST (IconButtons, PageTabPaintsItsFaceOnlyWhereTheFaceIs)
{
    PageNavButton tab (99, accent); // a kind without a glyph: only the face is drawn
    tab.setSize (46, 31);
    const auto idleFace = makeShadeSet (accent).darker;

    auto image = paintButtonImage (tab);
    EXPECT_TRUE (pixelNear (image, 42, 15, idleFace, 6));

    tab.chevronPlacement = 1;
    tab.enableChevron();
    image = paintButtonImage (tab);
    test::keepSnapshot (image, "page-tab-pinned");
    EXPECT_TRUE (pixelNear (image, 15, 15, idleFace, 6));
    // Both points lie right of the face square and clear of the chevron, which covers x 34 to 45
    // and y 10.5 to 20.5, so nothing may be painted there.
    EXPECT_EQ (image.getPixelAt (33, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (44, 28).getAlpha(), 0);
}

TEST (IconButtons, PinReleaseReportsOnlyThePinClick)
{
    PageNavButton tab (2, accent);
    tab.setSize (46, 31);
    tab.setVisible (true);
    tab.chevronPlacement = 1;
    tab.enableChevron();

    int pageClicks = 0, pinClicks = 0;
    bool pageClickBackDuringPinClick = false;
    tab.onClick = [&pageClicks] { ++pageClicks; };
    tab.onChevronClick = [&]
    {
        ++pinClicks;
        // Records whether the page callback is set while the pin callback runs; a tab that takes
        // it out to silence the page click must have put it back by then.
        pageClickBackDuringPinClick = tab.onClick != nullptr;
        tab.selected = true; // the pin's action changes the page
    };

    test::click (tab, { 40.0f, 15.0f });
    EXPECT_EQ (pinClicks, 1);
    EXPECT_EQ (pageClicks, 0);
    EXPECT_TRUE (pageClickBackDuringPinClick);

    // x = 31.5 misses the drawn chevron, which starts at 34, but lies in the hit area that begins
    // at 31.
    test::click (tab, { 31.5f, 2.0f }); // anywhere right of the face square
    test::click (tab, { 15.0f, 15.0f });
    EXPECT_EQ (pinClicks, 2);
    EXPECT_EQ (pageClicks, 1);

    tab.onChevronClick = nullptr; // without a pin callback the whole tab is a page click
    test::click (tab, { 40.0f, 15.0f });
    EXPECT_EQ (pageClicks, 2);
}

TEST (IconButtons, PowerImageOpacity)
{
    MinimalPowerButton power (accent);
    power.setSize (20, 20);
    juce::Image white (juce::Image::ARGB, 10, 10, true);
    white.clear (white.getBounds(), juce::Colours::white);
    power.setIconImage (white);
    power.setClickingTogglesState (true);

    struct Row
    {
        bool toggled, highlighted, down;
        float opacity;
    };
    // Off wins over hover and press, hence 0.28 with both set. Once on, a press gives 0.78, hover
    // 1.0 and idle 0.92. The image is opaque white, so 0.28 shows up as an alpha of about 71.
    const Row rows[] { { false, true, true, 0.28f }, { true, false, true, 0.78f }, { true, true, false, 1.0f },
                       { true, false, false, 0.92f } };
    for (const auto& row : rows)
    {
        power.setToggleState (row.toggled, juce::dontSendNotification);
        const auto image = paintButtonImage (power, row.highlighted, row.down);
        EXPECT_NEAR (image.getPixelAt (10, 10).getAlpha(), row.opacity * 255.0f, 1.5f) << row.opacity;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "clipped to a rounded square";
    }

    // Without toggling, the owner's flag decides; without an image the glyph is drawn.
    power.setClickingTogglesState (false);
    // The toggle state is still true from the last row, so 0.28 can come only from showsOn.
    power.showsOn = false;
    EXPECT_NEAR (paintButtonImage (power).getPixelAt (10, 10).getAlpha(), 0.28f * 255.0f, 1.5f);
    power.setIconImage ({});
    EXPECT_TRUE (pixelNear (paintButtonImage (power), 10, 4, getGreyPalette()[1], 40));
}

TEST (IconButtons, FileButtonTurnsGreyInADisabledParent)
{
    juce::Component parent;
    PresetFileIconButton favourite (2, accent);
    parent.addAndMakeVisible (favourite);
    favourite.setSize (31, 31);

    // The colour expected at mid height, halfway between a slightly brighter and a slightly darker
    // shade; row 15 is the middle of 31.
    const auto faceAt = [] (juce::Colour colour)
    { return makeShadeSet (colour).darker.brighter (0.06f).interpolatedWith (makeShadeSet (colour).darker.darker (0.06f), 0.5f); };

    EXPECT_TRUE (pixelNear (paintButtonImage (favourite), 3, 15, faceAt (accent), 3));
    // Only the parent is disabled: JUCE's isEnabled takes the parents into account, so the
    // button's own flag stays untouched.
    parent.setEnabled (false);
    const auto image = paintButtonImage (favourite);
    test::keepSnapshot (image, "favourite-disabled");
    EXPECT_TRUE (pixelNear (image, 3, 15, faceAt (getGreyPalette()[1]), 3));
}

TEST (IconButtons, ActionButtonTextStaysLeftOfItsIcons)
{
    PresetActionButton button ("A LONG PRESET NAME THAT DOES NOT FIT", accent);
    button.setSize (100, 30);
    // Without a face behind it, only the text can count in the painted bounds; the plain icon
    // components paint nothing.
    button.textOnly = true;
    button.setIcons (std::make_unique<juce::Component>(), std::make_unique<juce::Component>());

    // Each icon gets a square of the button's height from the right, less 5 on each side: 70 to
    // 100 becomes x = 75, width 20. Two such squares leave the text 100 - 60 = 40.
    EXPECT_EQ (button.getFirstIcon()->getBounds(), juce::Rectangle<int> (75, 5, 20, 20));
    EXPECT_EQ (button.getSecondIcon()->getBounds(), juce::Rectangle<int> (45, 5, 20, 20));
    EXPECT_EQ (button.getTextArea(), juce::Rectangle<float> (0, 0, 40, 30));

    const auto image = paintButtonImage (button);
    test::keepSnapshot (image, "action-button-icons");
    const auto painted = test::paintedBounds (image);
    EXPECT_FALSE (painted.isEmpty());
    EXPECT_LE (painted.getRight(), 40);

    // One icon (only the second) takes the rightmost square; the inset moves the text.
    button.setIcons (nullptr, std::make_unique<juce::Component>());
    button.textInset = 12.0f;
    EXPECT_EQ (button.getSecondIcon()->getBounds(), juce::Rectangle<int> (75, 5, 20, 20));
    // The inset shifts the area without narrowing it: the width stays 100 - 30 = 70.
    EXPECT_EQ (button.getTextArea(), juce::Rectangle<float> (12, 0, 70, 30));

    button.setSize (20, 30); // narrower than its height
    // The square is cut to the button's width, so the icon is 20 - 10 = 10 wide, while its height
    // stays 30 - 10 = 20.
    EXPECT_EQ (button.getSecondIcon()->getBounds(), juce::Rectangle<int> (5, 5, 10, 20));
}

TEST (IconButtons, ActionButtonArrowReplacesTheText)
{
    PresetActionButton button ("NEXT", accent);
    button.setSize (40, 30);
    button.textOnly = true;
    button.arrowDirection = 1;

    const auto painted = test::paintedBounds (paintButtonImage (button), 100);
    // u = 5.1, v = 3.06 around the centre (20, 15), stroke 2.7.
    EXPECT_TRUE (juce::Rectangle<int> (14, 7, 12, 16).contains (painted)) << painted.toString();
    EXPECT_GE (painted.getWidth(), 5);
}

TEST (IconButtons, CornerButtonPlacement)
{
    juce::Component parent, info, other;
    parent.addChildComponent (info);
    parent.addChildComponent (other);
    placeCornerButton (info, { 100, 50, 80, 40 });
    // The button sits over the top right corner, 3 pixels beyond both edges: x = 180 + 3 - 14 =
    // 169 and y = 50 - 3 = 47.
    EXPECT_EQ (info.getBounds(), juce::Rectangle<int> (169, 47, 14, 14));
    EXPECT_TRUE (info.isVisible());
    // Child order is paint order, so the last index, 1 of two children, is in front; info was
    // added first and started at 0.
    EXPECT_EQ (parent.getIndexOfChildComponent (&info), 1) << "brought to the front";
}

} // namespace iconButtonsTest
} // namespace
} // namespace zarvo
