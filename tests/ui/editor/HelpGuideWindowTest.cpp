// The guide and the fullscreen visualisation in a real window, clicked through it, each
// state kept as a PNG (editor-snapshots beside the test program) for a person to look at.

#include "ui/editor/EditorWindowFixture.h"

#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
juce::Point<int> centreInWindow (EditorWindow& window, juce::Component& component)
{
    // getLocalArea walks through all the parents in between, so the component may sit at any depth
    // under the window; the result is in the window's own coordinates.
    return window.window->getLocalArea (&component, component.getLocalBounds()).getCentre();
}

// The click's own work is done on the spot or posted; either has run on return.
void clickAndSettle (EditorWindow& window, juce::Component& component)
{
    window.click (centreInWindow (window, component));
    runPostedMessages();
}
} // namespace

TEST (HelpGuideWindow, ThreePagesThroughTheTabAndTheArrows)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    auto* helpTab = editor.pageBar[PageNavBar::helpTab];
    ASSERT_NE (helpTab, nullptr);
    // The guide view exists before the Help tab is first clicked, so the reference can be taken
    // here and stays the same one through all the pages.
    auto& guide = *editor.helpTutorial;

    clickAndSettle (window, *helpTab);
    ASSERT_TRUE (guide.isShowing());
    EXPECT_EQ (guide.getPage(), 0);
    EditorWindow::savePng (window.snapshot(), "help-guide-page-1");

    clickAndSettle (window, guide.nextButton);
    EXPECT_EQ (guide.getPage(), 1);
    EditorWindow::savePng (window.snapshot(), "help-guide-page-2");

    clickAndSettle (window, guide.nextButton);
    EXPECT_EQ (guide.getPage(), 2);
    EditorWindow::savePng (window.snapshot(), "help-guide-page-3");

    // Disabled at the end: the click changes nothing.
    clickAndSettle (window, guide.nextButton);
    EXPECT_EQ (guide.getPage(), 2);
    // One step back must land on page 1. Had the click at the end been counted unseen, as a page
    // 3, the step back would give 2.
    clickAndSettle (window, guide.previousButton);
    EXPECT_EQ (guide.getPage(), 1);
}

TEST (HelpGuideWindow, ClosingTheGuideLeavesOnlyTheNewPagesTabLit)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    auto* helpTab = editor.pageBar[PageNavBar::helpTab];
    ASSERT_NE (helpTab, nullptr);

    // A page tab, the Effects tab (its own path) and the settings button, which has no tab.
    const std::pair<juce::Component*, PageNavButton*> closers[] = {
        { editor.pageBar[PageNavBar::mainTab], editor.pageBar[PageNavBar::mainTab] },
        { editor.pageBar[PageNavBar::effectsTab], editor.pageBar[PageNavBar::effectsTab] },
        { editor.header.settingsButton.get(), nullptr },
    };
    // Each round opens the guide again from where the round before ended: the second from the main
    // page, the third from the Effects page.
    for (const auto& [closer, litTab] : closers)
    {
        ASSERT_NE (closer, nullptr);
        clickAndSettle (window, *helpTab);
        ASSERT_TRUE (editor.helpVisible);
        // Asserted before the guide is closed, so that an unlit Help tab afterwards is the closing
        // click's doing and not a tab that was never lit.
        ASSERT_TRUE (helpTab->selected);

        clickAndSettle (window, *closer);
        EXPECT_FALSE (editor.helpVisible);
        for (auto* tab : editor.pageBar.getTabButtons())
        {
            if (tab != nullptr)
            {
                // For the settings button litTab is null, and no tab reaching this line is null,
                // so the comparison is false for each and all of them must be unlit. For the other
                // two closers exactly the clicked tab must be lit.
                EXPECT_EQ (tab->selected, tab == litTab) << "kind " << tab->pageKind;
            }
        }
    }
    EditorWindow::savePng (window.snapshot(), "help-guide-closed");
}

// Every text of the guide whole and every picture inside it, at the editor's first size.
TEST (HelpGuideInEditor, TextsAndPicturesAreWholeAtTheFirstSize)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorRig rig (standalone);
        auto& editor = rig.open();
        editor.openHelpTutorial();
        auto& guide = *editor.helpTutorial;
        ASSERT_TRUE (guide.isVisible());

        for (int page = 0; page < HelpTutorialView::numPages; ++page)
        {
            SCOPED_TRACE ("page " + juce::String (page));
            // The page is set directly, without a click, so this test needs no real window and
            // runs without a display as well.
            guide.setPage (page);

            // Shrunk at most to a readable size, and then whole in its box.
            constexpr float readable = 10.0f;
            // The height is the one the guide reports for itself. The first check bounds the
            // shrinking at 10, the second fits the text at that height, the third keeps the box
            // inside the guide; a text could pass two of them and still be cut off.
            auto checkText = [&] (const juce::String& text, juce::Rectangle<int> box, float fontHeight)
            {
                EXPECT_GE (fontHeight, readable) << text;
                EXPECT_TRUE (guideTextFits (text, box, fontHeight)) << text << " in " << box.toString();
                EXPECT_TRUE (guide.getLocalBounds().contains (box)) << text;
            };
            // The paragraph and the badge rows are checked for the first page alone; the text rows
            // below are asked for on every page.
            if (page == 0)
            {
                checkText (guide.getParagraphText(), guide.getParagraphArea(), guide.getParagraphFontHeight());
                for (const auto& row : guide.getBadgeRows())
                    checkText (row.text, row.description, row.descriptionHeight);
            }
            for (const auto& row : guide.getTextRows())
                checkText (row.text, row.area, row.fontHeight);

            for (auto* child : guide.getChildren())
            {
                if (! child->isVisible())
                    continue;
                EXPECT_TRUE (guide.getLocalBounds().contains (child->getBoundsInParent())) << child->getBoundsInParent().toString();
                if (auto* tab = dynamic_cast<PageNavButton*> (child))
                {
                    // The parent check above places the tab inside the guide; this one, in the
                    // tab's own coordinates, places the drawn face inside the tab, where it would
                    // otherwise be clipped.
                    EXPECT_TRUE (tab->getLocalBounds().toFloat().contains (tab->getFaceArea())) << "kind " << tab->pageKind;
                }
            }

            // Scale 1 gives one pixel per unit of the layout whatever the screen's scale, so the
            // picture's size can match the stored reference.
            const auto image = guide.createComponentSnapshot (guide.getLocalBounds(), true, 1.0f);
            // Reference pictures are compared in the standalone form alone; the plug-in form has
            // the checks of text and bounds. Files count from 1, so page 0 is compared with
            // guide-page-1.
            if (standalone)
            {
                EXPECT_TRUE (matchesReference (image, "ui/help/reference/guide-page-" + juce::String (page + 1)));
            }
        }
    }
}

TEST (HelpGuideWindow, FullscreenVisualisationEnteredByClickAndLeftWithEscape)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    ASSERT_NE (editor.scopeFullscreenButton, nullptr);

    clickAndSettle (window, *editor.scopeFullscreenButton);
    ASSERT_TRUE (editor.visualisationFullscreen);
    EXPECT_TRUE (editor.oscilloscope->isShowing());
    EXPECT_FALSE (editor.mainLayer.isVisible());
    // Some frames drawn for the picture: the visualisation's own timer ticks in between.
    for (int i = 0; i < 10; ++i)
    {
        editor.pollNow();
        runTimersDueWithin (20);
    }
    EditorWindow::savePng (window.snapshot(), "visualisation-fullscreen");

    // The peer hands a key to the component with the keyboard focus and from there up its parents,
    // so the editor needs the focus before Escape is sent.
    ASSERT_TRUE (window.waitForEditorFocus());
    window.window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (waitFor ([&editor] { return ! editor.visualisationFullscreen; }, "Escape left the fullscreen visualisation"));
    EXPECT_TRUE (editor.mainLayer.isVisible());
    // isVisible reads the component's own flag. The isShowing check on entry asked for more: that
    // every parent is visible too.
    EXPECT_FALSE (editor.oscilloscope->isVisible());
    EditorWindow::savePng (window.snapshot(), "visualisation-left");
}

} // namespace zarvo::test
