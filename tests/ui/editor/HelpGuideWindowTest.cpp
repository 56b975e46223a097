// The guide and the fullscreen visualisation in a real window, clicked through it, each
// state kept as a PNG (editor-snapshots beside the test program) for a person to look at.

#include "ui/editor/EditorWindowFixture.h"

#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
juce::Point<int> centreInWindow (EditorWindow& window, juce::Component& component)
{
    return window.window->getLocalArea (&component, component.getLocalBounds()).getCentre();
}

void clickAndSettle (EditorWindow& window, juce::Component& component)
{
    window.click (centreInWindow (window, component));
    runMessageLoopFor (80);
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
    clickAndSettle (window, guide.previousButton);
    EXPECT_EQ (guide.getPage(), 1);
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
    for (int i = 0; i < 10; ++i)
    {
        editor.pollNow();
        runMessageLoopFor (20);
    }
    EditorWindow::savePng (window.snapshot(), "visualisation-fullscreen");

    ASSERT_TRUE (window.waitForEditorFocus());
    window.window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoopFor (50);
    EXPECT_FALSE (editor.visualisationFullscreen);
    EXPECT_TRUE (editor.mainLayer.isVisible());
    EXPECT_FALSE (editor.oscilloscope->isVisible());
    EditorWindow::savePng (window.snapshot(), "visualisation-left");
}

} // namespace zarvo::test
