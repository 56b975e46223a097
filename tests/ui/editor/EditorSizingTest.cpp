/*
 * Checks how the editor picks its first window size, turns later window sizes into a layout scale,
 * and places its pages and overlays. The table tests open an editor through EditorRig, which fixes
 * the wrapper type, the settings folder and the main display, then change the size or a field and
 * read back bounds. Window sizes are in pixels while the bounds of child components are in layout
 * units, 726 across at the fitted width; uiScale links the two. Fields written directly take
 * effect through a following resized(), so the order of write, resized() and check matters. The
 * constrainer test needs no editor and calls EditorBoundsConstrainer on its own.
 */
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// An empty optional has to be passed explicitly to mean no main display, because leaving out
// EditorRig's argument selects testDisplayArea instead. The editor then sizes itself as if the
// display were 1280 x 800.
const std::optional<juce::Rectangle<int>> noDisplay;

// One opening of the editor: the wrapper and display going in, the window size in pixels and the
// scale coming out.
struct FirstSizeCase
{
    const char* name;
    bool standalone;
    std::optional<juce::Rectangle<int>> display;
    int width;
    int height;
    float scale;  // what the pass after the first sizing makes of it
};
} // namespace

//==============================================================================
TEST (EditorSizing, FirstSizeComesFromTheMainDisplay)
{
    // Height is limited to the display's height less 60, but not below the bar plus 100. With a
    // display 500 high that gives 440; with 150 it would give 90, so the bar decides: 81 + 100 =
    // 181 in the plug-in and 95 + 100 = 195 in the standalone program. The width stays 726
    // throughout.
    const FirstSizeCase cases[] = {
        { "plug-in", false, testDisplayArea, 726, 513, 1.0f },
        { "standalone", true, testDisplayArea, 726, 527, 1.0f },
        { "plug-in without a main display (1280 x 800)", false, noDisplay, 726, 513, 1.0f },
        { "standalone without a main display", true, noDisplay, 726, 527, 1.0f },
        { "plug-in on a low display", false, juce::Rectangle<int> (0, 0, 1280, 500), 726, 440, 1.0f },
        { "standalone on a low display", true, juce::Rectangle<int> (0, 0, 1280, 500), 726, 440, 440.0f / 527.0f },
        { "never below bar + 100", false, juce::Rectangle<int> (0, 0, 1280, 150), 726, 181, 1.0f },
        { "standalone never below bar + 100", true, juce::Rectangle<int> (0, 0, 1280, 150), 726, 195, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig for each row, since the first size is taken on opening. Its destructor
        // removes the display override, so rigs must not overlap: the one destroyed first would
        // take the other's display away.
        EditorRig rig (c.standalone, c.display);
        auto& editor = rig.open();
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        // The plug-in's scale comes from the width alone, so a cut height leaves it at 1. The
        // standalone program also looks at the height: 440 of 527 gives about 0.835, while 195 of
        // 527 would give 0.37 and is held at 0.5.
        EXPECT_NEAR (editor.uiScale, c.scale, 1.0e-6f);
        EXPECT_TRUE (editor.aspectLocked);
        ASSERT_NE (editor.getConstrainer(), nullptr);
        // The ratio is that of the size really reached, so on the low display it is 726 / 440 and
        // not the uncut 726 / 513.
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), (double) c.width / (double) c.height);
    }
}

TEST (EditorSizing, FitToDisplayTable)
{
    // Input to a direct fitToDisplay() call and the window size it must leave, in pixels.
    struct Case
    {
        const char* name;
        bool standalone;
        std::optional<juce::Rectangle<int>> display;
        // Layout units added to the height before scaling; 110 is the keys strip, taking the
        // standalone height from 527 to 637.
        int extraHeight;
        float scale;
        int width;
        int height;
    };
    // The scale applies first and the display limit cuts the pixel height afterwards. At scale 2
    // the plug-in wants 1452 x 1026, and 1024 - 60 = 964 shortens the height without narrowing the
    // width. At 1.5 the height is 769.5, rounded to 770; at the floor of 0.25 the size 181.5 x
    // 128.25 becomes 182 x 128.
    const Case cases[] = {
        { "keys strip shown", true, testDisplayArea, 110, 1.0f, 726, 637 },
        { "scale 2, display 1024 high: (1024 - 60) / 2", false, testDisplayArea, 0, 2.0f, 1452, 964 },
        { "scale 2, no main display: (800 - 60) / 2", false, noDisplay, 0, 2.0f, 1452, 740 },
        { "scale 1.5", false, testDisplayArea, 0, 1.5f, 1089, 770 },
        { "scale below 0.25 counts as 0.25", false, testDisplayArea, 0, 0.1f, 182, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (c.standalone, c.display);
        auto& editor = rig.open();
        juce::Component content;
        // The page's own size at scale 1. The rest of the height comes from the frame: 73 units in
        // the plug-in (513) and 87 in the standalone program (527).
        content.setSize (726, 440);
        editor.fitToDisplay (content, 0, c.extraHeight, c.standalone, c.scale);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
    }

    EXPECT_FLOAT_EQ (scaleForSizeOption (0), 1.0f);
    EXPECT_FLOAT_EQ (scaleForSizeOption (1), 1.5f);
    EXPECT_FLOAT_EQ (scaleForSizeOption (2), 2.0f);
    // Options outside 0 to 2, on either side, fall back to scale 1.
    EXPECT_FLOAT_EQ (scaleForSizeOption (3), 1.0f);
    EXPECT_FLOAT_EQ (scaleForSizeOption (-1), 1.0f);
}

TEST (EditorSizing, ScaleFollowsTheWindow)
{
    struct Case
    {
        const char* name;
        bool standalone;
        int width;
        int height;
        float scale;
        // Pixels left free on each side when the height decides the scale and the window is wider
        // than the layout needs.
        int inset;
        juce::Rectangle<int> layer;  // main layer bounds in layout units
    };
    // The plug-in divides the width by 726; the standalone program takes the smaller of width /
    // 726 and height / 527, but at least 0.5. For 2000 x 600 the scale is 600 / 527 = 1.1385, the
    // layout is about 826.6 pixels wide, and half the remainder gives an inset of 586. Back in
    // layout units that is x = 515, and the remaining 828 pixels make a width of 727, one over 726
    // through rounding.
    const Case cases[] = {
        { "plug-in at twice the width", false, 1452, 1026, 2.0f, 0, { 0, 0, 726, 513 } },
        { "plug-in keeps the width's scale", false, 1089, 600, 1.5f, 0, { 0, 0, 726, 400 } },
        { "standalone, wide: height decides", true, 2000, 600, 600.0f / 527.0f, 586, { 515, 0, 727, 527 } },
        { "standalone, height ratio below 0.5", true, 2000, 200, 0.5f, 818, { 1636, 0, 728, 400 } },
        { "standalone, tall: width decides", true, 600, 2000, 600.0f / 726.0f, 0, { 0, 0, 726, 2420 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (c.standalone);
        auto& editor = rig.open();
        // Read before setSize(), so the last check of the loop can show that a resize does not
        // lock the ratio anew.
        const auto lockedRatio = editor.getConstrainer()->getFixedAspectRatio();
        editor.setSize (c.width, c.height);

        EXPECT_NEAR (editor.uiScale, c.scale, 1.0e-6f);
        EXPECT_EQ (editor.horizontalInset, c.inset);
        EXPECT_EQ (editor.mainLayer.getBounds(), c.layer);
        EXPECT_NEAR (editor.mainLayer.getTransform().mat00, c.scale, 1.0e-6f);
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), lockedRatio) << "locked at the first size";
    }

    // A zero size after the first sizing leaves the scale as it was.
    EditorRig rig (false);
    // Starts from a scale other than 1, so a reset to the default would be told apart from a scale
    // that was kept.
    auto& editor = rig.open();
    editor.setSize (1452, 1026);
    editor.setSize (0, 0);
    EXPECT_FLOAT_EQ (editor.uiScale, 2.0f);
}

TEST (EditorSizing, ResizingIsTheStandaloneProgramsOnly)
{
    {
        EditorRig rig (false);
        auto& editor = rig.open();
        EXPECT_FALSE (editor.isResizable());
        // The corner grip is a direct child of the editor, so looking through the children is
        // enough to show whether one was made.
        for (auto* child : editor.getChildren())
            EXPECT_EQ (dynamic_cast<juce::ResizableCornerComponent*> (child), nullptr);
    }
    {
        EditorRig rig (true);
        auto& editor = rig.open();
        EXPECT_TRUE (editor.isResizable());
        auto corners = 0;
        for (auto* child : editor.getChildren())
            corners += dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr ? 1 : 0;
        EXPECT_EQ (corners, 1);
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // The same limits are given to the constrainer by hand in the next test; change both
        // together.
        EXPECT_EQ (constrainer->getMinimumWidth(), 600);
        EXPECT_EQ (constrainer->getMinimumHeight(), 400);
        EXPECT_EQ (constrainer->getMaximumWidth(), 4096);
        EXPECT_EQ (constrainer->getMaximumHeight(), 2160);
    }
}

// Requests to the standalone editor's constrainer at a ratio of 1.5, with the display allowing
// 2000 x 1100: inside the area asked for, or, for a drag of one edge, as JUCE grows it (the
// other axis centred where it was), and never past the display unless the smallest size
// allowed is larger.
TEST (EditorSizing, BoundsConstrainerAnswersInsideTheRequestAndTheDisplay)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> request;
        // The edges being dragged, in the order checkBounds() takes them. With none set, the
        // request is a plain change of bounds.
        bool top, left, bottom, right;
        juce::Rectangle<int> expected;
    };
    // Centre at (550, 400), right edge at 1000: the anchors for the rows that drag one edge.
    const juce::Rectangle<int> previous (100, 100, 900, 600);
    // At a ratio of 1.5, a display of 2000 x 1100 leaves room for 1650 x 1100. Dragging the bottom
    // edge to a height of 800 needs a width of 1200, centred on x = 550, hence a left edge of 550
    // - 600 = -50. Dragging the left edge too far keeps the right edge at 1000, so x is 1000 -
    // 1650 = -650, and the height of 1100 centred on y = 400 starts at -150.
    const Case cases[] = {
        { "filling a wide screen", { 0, 0, 1920, 1080 }, false, false, true, true, { 0, 0, 1620, 1080 } },
        { "a tall request", { 0, 0, 1200, 1200 }, false, false, true, true, { 0, 0, 1200, 800 } },
        { "set without an edge", { 100, 100, 3000, 1000 }, false, false, false, false, { 100, 100, 1500, 1000 } },
        { "the bottom edge dragged", { 100, 100, 900, 800 }, false, false, true, false, { -50, 100, 1200, 800 } },
        { "the bottom edge dragged past the display", { 100, 100, 900, 1400 }, false, false, true, false, { -275, 100, 1650, 1100 } },
        { "the left edge dragged past the display", { -1200, 100, 2200, 600 }, false, true, false, false, { -650, -150, 1650, 1100 } },
        { "larger than the display", { 0, 0, 4000, 3000 }, false, false, true, true, { 0, 0, 1650, 1100 } },
        { "below the smallest size", { 0, 0, 500, 300 }, false, false, true, true, { 0, 0, 600, 400 } },
    };

    EditorBoundsConstrainer constrainer;
    constrainer.setSizeLimits (600, 400, 4096, 2160);
    constrainer.setFixedAspectRatio (1.5);
    // Supplies the display's limit through a callback, so the result does not depend on the
    // machine's real screen.
    constrainer.largestSize = [] { return std::optional<juce::Point<int>> ({ 2000, 1100 }); };
    for (const auto& c : cases)
    {
        // checkBounds() rewrites the rectangle it is given, so it works on a copy of the request.
        auto bounds = c.request;
        constrainer.checkBounds (bounds, previous, {}, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ (bounds, c.expected) << c.name;
    }

    // Without a ratio a request passes as JUCE's constrainer lets it.
    constrainer.setFixedAspectRatio (0.0);
    auto free = juce::Rectangle<int> (0, 0, 1920, 1080);
    // 1920 x 1080 lies within the size limits and the display, so with the ratio off nothing is
    // left to change it; at 1.5 the same request became 1620 wide.
    constrainer.checkBounds (free, previous, {}, false, false, true, true);
    EXPECT_EQ (free, juce::Rectangle<int> (0, 0, 1920, 1080));
}

TEST (EditorSizing, KeysStripToggleResizesTheStandaloneWindow)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool show;
        int expectedHeight;
    };
    // The strip's 110 units are multiplied by the current scale: 1054 + 2 * 110 = 1274, and back
    // again when hidden. In the window 150 high, even the smallest scale of 0.5 takes off 55 and
    // leaves 95, which is raised to 100.
    const Case cases[] = {
        { "shown at scale 1", 726, 527, true, 637 },
        { "shown at scale 2", 1452, 1054, true, 1274 },
        { "hidden at scale 2", 1452, 1274, false, 1054 },
        { "hidden in a window 150 high: never below 100", 726, 150, false, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig (true);
        auto& editor = rig.open();
        ASSERT_NE (editor.performanceKeys, nullptr);
        // The window height changes when the strip's visibility differs from that of the previous
        // resized(). A row that hides the strip must therefore first have a pass with it shown.
        // The setSize() below then replaces the height this pass produced.
        if (! c.show)
        {
            editor.performanceKeys->setVisible (true);
            editor.resized();
        }
        editor.setSize (c.width, c.height);

        editor.performanceKeys->setVisible (c.show);
        editor.resized();

        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.expectedHeight);
        EXPECT_EQ (editor.lastKeysStripVisible, c.show);
        // Unlike an ordinary resize, the toggle locks the ratio anew, to the window's new shape.
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), (double) c.width / c.expectedHeight);

        // A second pass changes nothing more.
        editor.resized();
        // lastKeysStripVisible now matches the strip, so its height is not added or taken off
        // twice.
        EXPECT_EQ (editor.getHeight(), c.expectedHeight);
    }

    // The plug-in has no strip: nothing to toggle.
    EditorRig rig (false);
    auto& editor = rig.open();
    EXPECT_FALSE (editor.isKeysStripVisible());
}

//==============================================================================
TEST (EditorFrame, PageAreaSitsBelowTheBar)
{
    struct Case
    {
        // The page to show, then the top of its viewport in layout units for each wrapper.
        int page;
        int pluginTop;
        int standaloneTop;
    };
    // In the plug-in no page reaches up under the tab rows (bottom 79): the page area starts at 85.
    const Case cases[] = {
        { EditorPage::main, 85, 79 },     { EditorPage::instrument, 85, 79 }, { EditorPage::modulation, 85, 79 },
        { EditorPage::effects, 85, 86 },  { EditorPage::keyboard, 85, 66 },   { EditorPage::arp, 85, 80 },
        { EditorPage::sequencer, 85, 80 }, { EditorPage::settings, 85, 95 },  { EditorPage::browse, 85, 84 },
    };

    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorRig rig (standalone);
        auto& editor = rig.open();
        // The help must be out of the way for the page layout to be what is measured.
        editor.helpVisible = false;

        for (const auto& c : cases)
        {
            editor.currentPage = c.page;
            editor.resized();
            const auto expectedTop = standalone ? c.standaloneTop : c.pluginTop;
            const auto height = editor.getLayoutArea().getHeight();
            EXPECT_EQ (editor.getLayoutArea().getWidth(), 726);
            // The viewport runs down to the bottom of the layout: on the main page 513 - 85 = 428
            // high in the plug-in and 527 - 79 = 448 in the standalone program.
            EXPECT_EQ (editor.pageViewport.getBounds(), juce::Rectangle<int> (0, expectedTop, 726, height - expectedTop)) << c.page;

            // Browse: below the bar or the header (82 with the version label), whichever is lower.
            const auto bar = standalone ? 95 : 81;
            EXPECT_EQ (editor.browsePage.getY(), editor.pageTopAdjust() + juce::jmax (bar, 82)) << c.page;
            EXPECT_EQ (editor.browsePage.getHeight(), height - editor.browsePage.getY());

            // Overlay pages start 6 below the tab rows, never above the bar's end.
            const auto overlayTop = standalone ? 95 : 85;
            EXPECT_EQ (editor.shortcutPanel.getBounds(), juce::Rectangle<int> (0, overlayTop, 726, height - overlayTop));
            EXPECT_EQ (editor.noticesPage.getBounds(), editor.shortcutPanel.getBounds());

            EXPECT_TRUE (editor.secondPageViewport.getBounds().isEmpty());
            EXPECT_FALSE (editor.secondPageViewport.isVisible());
        }

        editor.currentPage = EditorPage::browse;
        editor.resized();
        // Fixed numbers beside the formula above, which uses the editor's own pageTopAdjust() and
        // would follow a mistake in it. The plug-in's 86 is 82 + 4, as the header ends below its
        // bar of 81; the standalone program's 84 is 95 - 11.
        EXPECT_EQ (editor.browsePage.getY(), standalone ? 84 : 86);
    }
}

TEST (EditorFrame, ContentSlightlyTallerThanThePageAreaIsShrunk)
{
    struct Case
    {
        const char* name;
        int height;  // plug-in editor height at scale 1; the page area is height - 85
        int contentHeight;
        bool scrollBar;
    };
    // The content is 440 high by nature. Up to 16 units too many are taken off it: 509 - 85 = 424
    // still fits without a scroll bar. At 508 the area is 423, 17 short, so the content returns to
    // 440 and scrolls. A taller area of 445 does not stretch it.
    const Case cases[] = {
        { "12 units over (the first size)", 513, 428, false },
        { "10 units over", 515, 430, false },
        { "16 units over", 509, 424, false },
        { "17 units over: scrolls", 508, 440, true },
        { "25 units over: scrolls", 500, 440, true },
        { "shorter than the page area", 530, 440, false },
    };

    // One editor serves all rows, so the later ones also show that content shrunk earlier gets its
    // full height back.
    EditorRig rig (false);
    auto& editor = rig.open();
    editor.helpVisible = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.setSize (726, c.height);
        EXPECT_EQ (editor.pageViewport.getHeight(), c.height - 85);
        // The width stays 726 even with the vertical scroll bar showing, and this must not bring
        // up a horizontal one.
        EXPECT_EQ (editor.contentComponent.getBounds(), juce::Rectangle<int> (0, 0, 726, c.contentHeight));
        EXPECT_EQ (editor.pageViewport.getVerticalScrollBar().isVisible(), c.scrollBar);
        EXPECT_FALSE (editor.pageViewport.getHorizontalScrollBar().isVisible());
    }
}

TEST (EditorFrame, SettingsContentFillsTheSettingsPage)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorRig rig (standalone);
        auto& editor = rig.open();
        editor.helpVisible = false;
        editor.currentPage = EditorPage::settings;
        editor.resized();

        EXPECT_TRUE (editor.settingsViewport.isVisible());
        const auto height = editor.getLayoutArea().getHeight();
        // The standalone page starts 12 below the tab rows (79).
        const auto top = standalone ? 91 : 85;
        EXPECT_EQ (editor.settingsViewport.getBounds(), juce::Rectangle<int> (0, top, 726, height - top));
        // Content and viewport have the same height, so the settings page has nothing to scroll at
        // this size.
        EXPECT_EQ (editor.settingsContent.getBounds(), juce::Rectangle<int> (0, 0, 726, height - top));
    }
}

} // namespace zarvo::test
