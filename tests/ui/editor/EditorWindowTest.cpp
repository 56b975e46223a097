// The editor in a real window on the display (virtual under scripts/test).

#include "ui/editor/EditorWindowFixture.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Palettes.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// The background gradient's two ends for the default accent.
juce::Colour gradientStart()
{
    // The result lies 11 % of the way from the window background to the accent's dark shade, so it
    // changes with either colour.
    return getSynthPalette().windowBackground.interpolatedWith (AccentColours().accentDark, 0.11f);
}

// Each colour channel is scaled down by the same factor and cut to a whole number, while alpha
// stays as it is: a channel of 100 gives 89.29 and so 89, and 255 gives 227.
juce::Colour gradientEnd()
{
    const auto c = getSynthPalette().windowBackground;
    auto scale = [] (juce::uint8 v) { return (juce::uint8) ((float) v * 0.89285713f); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}
} // namespace

// Each case builds its own window, which goes at the end of its round, so the second size is not
// influenced by the first.
TEST (EditorWindow, OpensAtItsFirstSizeWithTheKeyboardFocus)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    struct Case
    {
        const char* name;
        bool standalone;
        int height;
    };
    // The width is the same for both, but the standalone editor is 14 pixels taller (527 against
    // 513).
    for (const auto& c : { Case { "plug-in", false, 513 }, Case { "standalone", true, 527 } })
    {
        SCOPED_TRACE (c.name);
        EditorWindow window (c.standalone);
        ASSERT_TRUE (window.showing);
        auto& editor = window.editor();

        EXPECT_EQ (editor.getWidth(), 726);
        EXPECT_EQ (editor.getHeight(), c.height);
        // The editor itself has to hold the focus here; a focused child does not count. On failure
        // the message gives the focused component's dynamic type, after a null check because
        // nothing may be focused.
        EXPECT_TRUE (window.waitForEditorFocus()) << "focused: "
                                                      << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                                              ? typeid (*juce::Component::getCurrentlyFocusedComponent()).name()
                                                              : "nothing");

        const auto image = window.snapshot();
        const auto file = EditorWindow::savePng (image, juce::String ("editor-") + c.name);
        EXPECT_TRUE (file.existsAsFile());

        // The snapshot covers the whole window, title bar included, at scale 1, so the editor's
        // corners must be turned into window coordinates before pixels are read there.
        const auto area = window.editorArea();
        EXPECT_TRUE (pixelNear (image, area.getX(), area.getY(), gradientStart(), 3)) << "top-left corner";
        // Just above the standalone program's corner resizer.
        EXPECT_TRUE (pixelNear (image, area.getRight() - 1, area.getBottom() - 24, gradientEnd(), 3)) << "bottom-right corner";
    }
}

TEST (EditorWindow, ToastCardShowsAndTakesClicks)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();

    // A component under the card, which must not see a click on the card.
    struct Beneath : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    } beneath;
    // Filling the whole layer makes this component count any press that nothing above it takes. It
    // lives on the stack and the layer does not own it.
    editor.mainLayer.addAndMakeVisible (beneath);
    beneath.setBounds (editor.mainLayer.getLocalBounds());

    editor.showToast ("Preset saved", "\"Warm Pad\" is now in the bank User.");
    ASSERT_TRUE (waitFor ([&editor] { return editor.activeToast != nullptr && editor.activeToast->isShowing(); },
                          "the toast showed"));
    runPostedMessages();

    auto* toast = editor.activeToast.get();
    const auto card = window.window->getLocalArea (toast, toast->getLocalBounds());
    // The topmost component at the card's centre must be the toast itself, not a child of it, or
    // the click below would test something else.
    EXPECT_EQ (window.window->getComponentAt (card.getCentre()), toast);

    const auto image = window.snapshot();
    EditorWindow::savePng (image, "editor-toast");
    EXPECT_TRUE (pixelNear (image, card.getCentreX(), card.getBottom() - 8, getSynthPalette().panelBackground, 3));

    // The toast is only dropped once the message loop runs again, so its pointer must not be used
    // after the wait. The card's area was copied earlier and still serves for the second click.
    window.click (card.getCentre());
    EXPECT_TRUE (waitFor ([&editor] { return editor.activeToast == nullptr; }, "the clicked toast went on the next tick"));
    EXPECT_EQ (beneath.presses, 0);

    // With the card gone, the same click reaches what lies beneath.
    window.click (card.getCentre());
    // The click is delivered synchronously, so the count can be read at once. Exactly one press
    // also shows that the first click was not passed on late.
    EXPECT_EQ (beneath.presses, 1);
    editor.mainLayer.removeChildComponent (&beneath);
}

TEST (EditorWindow, OpenAlertWindowsGoWithTheEditor)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    auto* alert = new juce::AlertWindow ("Delete preset", "Delete \"Warm Pad\"?", juce::MessageBoxIconType::QuestionIcon);
    window.editor().openDialogs.emplace_back (alert);
    const juce::Component::SafePointer<juce::Component> alertAlive (alert);

    // The window only refers to the editor, so it has to let go of it before the rig closes it.
    // The fixture's destructor keeps the same order.
    window.window->clearContentComponent();
    window.rig.close();
    // No message loop runs in between, so the alert must be deleted during the close itself and
    // not by a posted message.
    EXPECT_EQ (alertAlive.getComponent(), nullptr);
}

// The Arp page's mode menu and the Sequencer page's PRESET menu open at the button clicked,
// not at the page-wide panel's edge.
TEST (EditorWindow, PatternMenusOpenAtTheirButtons)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    ASSERT_NE (editor.arpPanel, nullptr);
    ASSERT_NE (editor.sequencerPanel, nullptr);

    const std::pair<int, juce::Component*> cases[] = { { EditorPage::arp, &editor.arpPanel->modeButton },
                                                       { EditorPage::sequencer, &editor.sequencerPanel->presetButton } };
    for (const auto& [page, button] : cases)
    {
        SCOPED_TRACE (page);
        editor.showPage (page);
        ASSERT_TRUE (waitFor ([button] { return button->isShowing(); }, "the page's button showed"));

        // A menu stays open only while its window has the focus, which another test's window
        // may take (every window that shows takes it): then the menu closes, and the click is
        // made again with the focus back.
        juce::Component::SafePointer<juce::Component> menu;
        // A round that fails to get the focus uses up an attempt too. The safe pointer turns null
        // if the menu is deleted, which also leads to another try.
        for (int attempt = 0; attempt < 10 && menu == nullptr; ++attempt)
        {
            // The window's focus is what the menu needs, wherever inside the editor it is (a
            // closed menu hands it to the page's first child).
            if (! window.waitForFocus (editor, true))
                continue;
            // The menu is recognised as a visible child that was not there before the click, so
            // this list has to be taken anew on each attempt.
            const auto before = editor.getChildren();
            window.click (window.window->getLocalArea (button, button->getLocalBounds()).getCentre());
            // Lost focus ends the wait as well; otherwise a menu that closed early would cost the
            // full time limit before the retry.
            runMessageLoopUntil ([&]
                                 {
                                     for (auto* child : editor.getChildren())
                                         if (! before.contains (child) && child->isVisible())
                                             menu = child;
                                     return menu != nullptr || ! window.window->hasKeyboardFocus (true);
                                 });
            runPostedMessages();
        }
        ASSERT_NE (menu, nullptr) << "the menu opens inside the editor";
        EditorWindow::savePng (window.snapshot(), page == EditorPage::arp ? "arp-mode-menu" : "sequencer-pattern-menu");

        // The menu is the editor's child, so its bounds are in editor coordinates and the button's
        // area must be converted to match.
        const auto buttonArea = editor.getLocalArea (button, button->getLocalBounds());
        // Growing the menu by 6 pixels on each side allows a small gap: with the button ending at
        // y 100, a menu starting at 105 grows to 99 and passes, while one at 106 only touches and
        // fails.
        EXPECT_TRUE (menu->getBounds().expanded (6).intersects (buttonArea))
            << menu->getBounds().toString() << " beside " << buttonArea.toString();
        // This catches a menu that overlaps the button but starts far to its left, as one aligned
        // to the panel's edge could.
        EXPECT_GE (menu->getX(), buttonArea.getX() - 6);

        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (waitFor ([&menu] { return menu == nullptr || ! menu->isVisible(); }, "the menu closed"));
    }
}

TEST (EditorWindow, KeysStripTakesItsHeightFromThePagesInAFullScreenOrKioskWindow)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    for (const auto kiosk : { false, true })
    {
        SCOPED_TRACE (kiosk ? "kiosk mode" : "full screen");
        EditorWindow window (true);
        ASSERT_TRUE (window.showing);
        auto& editor = window.editor();

        if (kiosk)
            juce::Desktop::getInstance().setKioskModeComponent (window.window.get(), false);
        else
            window.window->setFullScreen (true);
        // The display may apply the new state later, so the height is read only after the window
        // reports it and the posted messages have run.
        ASSERT_TRUE (waitFor ([&] { return kiosk ? window.window->isKioskMode() : window.window->isFullScreen(); },
                              "the window filled the screen"));
        runPostedMessages();

        const auto height = editor.getHeight();
        editor.performanceKeys->setVisible (true);
        // The editor's own size does not change when the strip shows, so the layout is asked for
        // directly.
        editor.resized();
        EXPECT_EQ (editor.getHeight(), height);
        EXPECT_TRUE (editor.lastKeysStripVisible);
        // The layout area is in unscaled units: with a height of 1080 and a scale of 1.5 the strip
        // takes 165 pixels, and the remaining 915 divided by 1.5 give 610.
        EXPECT_EQ (editor.getLayoutArea().getHeight(),
                   juce::roundToInt ((float) (height - juce::roundToInt (110.0f * editor.uiScale)) / editor.uiScale));

        // The desktop is shared by the whole process and refers to this window, so kiosk mode ends
        // before the window is destroyed.
        if (kiosk)
            juce::Desktop::getInstance().setKioskModeComponent (nullptr);
    }
}

} // namespace zarvo::test
