// The editor's tooltip window in a real window on the display: the mouse reaches the controls
// through the window's peer, as the system's mouse would, and the tip is read from what the
// tooltip window draws.

#include "ui/editor/EditorWindowFixture.h"

#include "ui/UiTestSupport.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/look/Palettes.h"
#include "ui/rack/EffectPicker.h"

#include <gtest/gtest.h>

#include <functional>

namespace zarvo::test
{
namespace
{
namespace editorTooltipWindowTest
{
// The editor's look, keeping the text of the last tip it drew.
struct TipRecorder : RoundedTextBoxLookAndFeel
{
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override
    {
        drawn = text;
        RoundedTextBoxLookAndFeel::drawTooltip (g, text, width, height);
    }

    juce::String drawn;
};

// The editor in its window with the tooltip window drawn through a recorder. The recorder is
// declared first: it outlives the window that uses it.
struct TipRig
{
    explicit TipRig (bool standalone) : window (standalone)
    {
        recorder.applyAccentColours (window.editor().accent);
        tips().setLookAndFeel (&recorder);
    }

    ~TipRig()
    {
        if (window.editor().tooltipWindow != nullptr)
            tips().setLookAndFeel (nullptr);
    }

    SubtractiveEditor& editor() { return window.editor(); }
    EditorTooltipWindow& tips() { return *window.editor().tooltipWindow; }

    // The mouse moved onto the middle of the component, no button held.
    void hover (juce::Component& target)
    {
        hoverAt (window.window->getLocalArea (&target, target.getLocalBounds()).getCentre());
    }

    void hoverAt (juce::Point<int> positionInWindow)
    {
        lastHover = positionInWindow;
        window.window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow.toFloat(),
                                                    juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                                    juce::MouseInputSource::defaultOrientation,
                                                    juce::Time::currentTimeMillis());
    }

    // The text the tooltip window draws; empty while it is hidden.
    juce::String shownTip()
    {
        if (! tips().isVisible())
            return {};
        recorder.drawn = {};
        paintComponentImage (tips());
        return recorder.drawn;
    }

    // Keeps the mouse where it is (tests beside this one may move the display's pointer) until
    // the tip shows the text, or the time is up.
    bool waitForTip (const juce::String& text, int timeoutMs = waitLimitMs)
    {
        auto lastMove = juce::Time::getMillisecondCounter();
        return runMessageLoopUntil ([&]
                                    {
                                        if (juce::Time::getMillisecondCounter() - lastMove > 200)
                                        {
                                            hoverAt (lastHover);
                                            lastMove = juce::Time::getMillisecondCounter();
                                        }
                                        return shownTip() == text;
                                    },
                                    timeoutMs);
    }

    bool waitForNoTip (int timeoutMs = waitLimitMs)
    {
        return runMessageLoopUntil ([this] { return ! tips().isVisible(); }, timeoutMs);
    }

    // Whether any tip shows while the mouse stays (and, when given, while the condition holds)
    // until the tooltip window's own timer has run through the time, hover delay included.
    bool anyTipWithin (int milliseconds, const std::function<bool()>& whileTrue = [] { return true; })
    {
        const TimerMark mark (milliseconds);
        runMessageLoopUntil ([&] { return mark.passed() || (whileTrue() && shownTip().isNotEmpty()); });
        return whileTrue() && shownTip().isNotEmpty();
    }

    // Makes the rest of a test quicker once the usual delay has been shown to hold.
    void shortenDelay() { tips().setMillisecondsBeforeTipAppears (100); }

    TipRecorder recorder;
    EditorWindow window;
    juce::Point<int> lastHover;
};

// The moment, on the millisecond counter, at which the component first shows after this is
// made; 0 until then.
struct FirstShowing : juce::ComponentListener
{
    explicit FirstShowing (juce::Component& c) : component (c) { component.addComponentListener (this); }
    ~FirstShowing() override { component.removeComponentListener (this); }

    void componentVisibilityChanged (juce::Component& c) override
    {
        if (c.isVisible() && shownAt == 0)
            shownAt = juce::Time::getMillisecondCounter();
    }

    juce::Component& component;
    juce::uint32 shownAt = 0;
};

void showPage (SubtractiveEditor& editor, int page)
{
    editor.showPage (page);
    runPostedMessages();
}
} // namespace editorTooltipWindowTest
} // namespace

using namespace editorTooltipWindowTest;

// One tooltip window per editor, its child, shows the controls' own texts after the usual
// hover delay: header, visualisation, browser, rack and keyboard, where a read-out that lets
// clicks through still gives its tip.
TEST (EditorTooltipWindow, ShowsTheControlsTextsAfterTheHoverDelayOnEveryPage)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    TipRig rig (true);
    ASSERT_TRUE (rig.window.showing);
    auto& editor = rig.editor();
    ASSERT_NE (editor.tooltipWindow, nullptr);
    EXPECT_EQ (rig.tips().getParentComponent(), &editor);
    EXPECT_TRUE (rig.tips().isAlwaysOnTop());

    ASSERT_NE (editor.header.randomSoundButton, nullptr);
    ASSERT_FALSE (rig.tips().isVisible());
    // The tip's own showing is the event: it comes no sooner than the hover delay after the
    // mouse came. (The tooltip window counts from when its timer first sees the control, which
    // is later still, by the approximate counter, which the counter read here brings up to now.)
    const FirstShowing tipShowing (rig.tips());
    const auto hoveredAt = juce::Time::getMillisecondCounter();
    rig.hover (*editor.header.randomSoundButton);
    ASSERT_TRUE (rig.waitForTip ("New random sound"));
    ASSERT_NE (tipShowing.shownAt, 0u);
    EXPECT_GE (tipShowing.shownAt - hoveredAt, static_cast<juce::uint32> (EditorTooltipWindow::hoverDelayMs))
        << "not before the hover delay";
    const auto tipArea = rig.tips().getBounds();
    EXPECT_TRUE (editor.getLocalBounds().contains (tipArea)) << tipArea.toString();
    EditorWindow::savePng (rig.window.snapshot(), "tooltip-header-dice");

    rig.shortenDelay();

    editor.setVisualisationFullscreen (true);
    runPostedMessages();
    ASSERT_EQ (editor.sceneButtons.size(), 12u);
    for (const auto& [button, text] : { std::pair { editor.sceneButtons[2].get(), "Display 3" },
                                        std::pair { editor.sceneButtons.back().get(), "Random display" } })
    {
        ASSERT_TRUE (button->isShowing());
        rig.hover (*button);
        EXPECT_TRUE (rig.waitForTip (text));
    }
    editor.setVisualisationFullscreen (false);
    runPostedMessages();

    showPage (editor, EditorPage::browse);
    ASSERT_TRUE (editor.importBankButton->isShowing());
    rig.hover (*editor.importBankButton);
    EXPECT_TRUE (rig.waitForTip ("Import user bank (ZIP)"));

    ASSERT_TRUE (editor.getSynthProcessor().setEffectType (0, static_cast<int> (InstrumentEffectType::Delay)));
    editor.rebuildEffectRack();
    showPage (editor, EditorPage::effects);
    ASSERT_FALSE (editor.effectGroups.empty());
    auto& insert = *editor.effectGroups.front()->insertBeforeButton;
    ASSERT_TRUE (insert.isShowing());
    rig.hover (insert);
    EXPECT_TRUE (rig.waitForTip ("Insert an effect before this one"));
    auto& presetSelector = *editor.effectGroups.front()->presetSelector;
    ASSERT_NE (presetSelector.nextButton, nullptr);
    rig.hover (*presetSelector.nextButton);
    EXPECT_TRUE (rig.waitForTip ("Next effect preset"));

    // Inside the effect picker, a call-out that is modal over the editor.
    editor.openEffectPicker();
    EffectPickerPanel* picker = nullptr;
    runMessageLoopUntil ([&]
    {
        for (auto* child : editor.getChildren())
            if (auto* callout = dynamic_cast<juce::CallOutBox*> (child))
                for (auto* inside : callout->getChildren())
                    if (auto* panel = dynamic_cast<EffectPickerPanel*> (inside))
                        picker = panel;
        return picker != nullptr;
    });
    ASSERT_NE (picker, nullptr);
    ASSERT_FALSE (picker->presetMenuButtons.empty());
    rig.hover (*picker->presetMenuButtons.front());
    EXPECT_TRUE (rig.waitForTip ("Choose an effect preset"));
    const juce::Component::SafePointer<juce::Component> pickerShown (picker);
    picker->dismissCallout();
    EXPECT_TRUE (waitFor ([&] { return pickerShown == nullptr || ! pickerShown->isShowing(); }, "the picker closed"));

    showPage (editor, EditorPage::keyboard);
    auto& lastNote = editor.virtualKeyboard->getWidgets().upper.lastNote;
    ASSERT_TRUE (lastNote.isShowing());
    rig.hover (lastNote);
    EXPECT_TRUE (rig.waitForTip ("Last MIDI note played on this virtual-keyboard row"));
    auto& hold = editor.virtualKeyboard->getWidgets().hold;
    rig.hover (hold);
    EXPECT_TRUE (rig.waitForTip (hold.getTooltip()));
    EXPECT_TRUE (hold.getTooltip().startsWith ("Hold - latches"));
}

// Nothing shows under the save-as form or an open pop-up menu; a tip goes when the mouse
// leaves the control or a click comes.
TEST (EditorTooltipWindow, NothingShowsUnderTheSaveAsFormOrAMenuAndATipGoesOnLeaveOrClick)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    TipRig rig (true);
    ASSERT_TRUE (rig.window.showing);
    auto& editor = rig.editor();
    rig.shortenDelay();
    auto& dice = *editor.header.randomSoundButton;

    rig.hover (dice);
    ASSERT_TRUE (rig.waitForTip ("New random sound"));
    rig.hoverAt ({ -40, -40 });
    EXPECT_TRUE (rig.waitForNoTip()) << "the mouse left the window";

    // The form opens over a tip that shows: the tip goes, and the covered controls give none.
    rig.hover (dice);
    ASSERT_TRUE (rig.waitForTip ("New random sound"));
    editor.showSaveAsOverlay();
    PresetSaveAsOverlay* form = nullptr;
    for (auto* child : editor.mainLayer.getChildren())
        if (auto* found = dynamic_cast<PresetSaveAsOverlay*> (child))
            form = found;
    ASSERT_NE (form, nullptr);
    EXPECT_TRUE (rig.waitForNoTip());
    EXPECT_EQ (rig.tips().getTipFor (dice), "");
    rig.hover (dice);
    EXPECT_FALSE (rig.anyTipWithin (800));
    const juce::Component::SafePointer<juce::Component> formShown (form);
    form->finish (false);
    EXPECT_TRUE (waitFor ([&] { return formShown == nullptr || ! formShown->isShowing(); }, "the form closed"));
    EXPECT_EQ (rig.tips().getTipFor (dice), "New random sound");

    // A click takes the tip away.
    auto& limiter = editor.masterLimiterButton;
    rig.hover (limiter);
    ASSERT_TRUE (rig.waitForTip ("Adaptive master limiter"));
    rig.window.click (rig.window.window->getLocalArea (&limiter, limiter.getLocalBounds()).getCentre());
    EXPECT_TRUE (rig.waitForNoTip());

    // An open menu leaves the controls beside it silent, and itself gives none.
    showPage (editor, EditorPage::sequencer);
    auto& pattern = editor.sequencerPanel->presetButton;
    rig.hover (pattern);
    ASSERT_TRUE (rig.waitForTip ("Load a pattern, enable the sequencer and hold a note to play it."));
    const auto before = editor.getChildren();
    // A menu stays open only while the window has the focus, which a test beside this one may
    // take: the click is tried again with the focus back, and only what shows while the menu
    // is open counts.
    const auto menuOpen = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
    for (int attempt = 0; attempt < 5 && ! menuOpen(); ++attempt)
    {
        // The page's viewport, not the editor, holds the focus once the page shows.
        rig.window.waitForFocus (rig.editor(), true);
        rig.window.click (rig.window.window->getLocalArea (&pattern, pattern.getLocalBounds()).getCentre());
        EXPECT_TRUE (rig.waitForNoTip());
        // A window that lost the display's focus has no focused component left.
        runMessageLoopUntil ([&] { return menuOpen() || ! rig.window.window->hasKeyboardFocus (true); });
    }
    ASSERT_TRUE (menuOpen()) << "the pattern menu opened";
    EXPECT_EQ (rig.tips().getTipFor (dice), "");
    rig.hover (dice);
    EXPECT_FALSE (rig.anyTipWithin (800, menuOpen)) << rig.shownTip();
    for (auto* child : editor.getChildren())
        if (! before.contains (child) && child->isVisible() && child != &rig.tips())
        {
            rig.hover (*child);
            EXPECT_FALSE (rig.anyTipWithin (400, menuOpen)) << "over the menu: " << rig.shownTip();
        }
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (waitFor ([&] { return ! menuOpen(); }, "the menu closed"));
    rig.hover (dice);
    EXPECT_TRUE (rig.waitForTip ("New random sound"));
}

// In the plug-in the tooltip window is the editor's child too, drawn in the editor's look: a
// dark panel with light text inside an outline in the accent's dark shade.
TEST (EditorTooltipWindow, PlugInEditorShowsTipsInItsOwnLook)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    TipRig rig (false);
    ASSERT_TRUE (rig.window.showing);
    auto& editor = rig.editor();
    EXPECT_EQ (rig.tips().getParentComponent(), &editor);
    rig.shortenDelay();

    auto& limiter = editor.masterLimiterButton;
    ASSERT_TRUE (limiter.isShowing());
    rig.hover (limiter);
    ASSERT_TRUE (rig.waitForTip ("Adaptive master limiter"));

    // Drawn by the editor's own look (the recorder is that look).
    rig.tips().setLookAndFeel (nullptr);
    EXPECT_EQ (&rig.tips().getLookAndFeel(), &editor.lookAndFeel);
    const auto image = paintComponentImage (rig.tips());
    keepSnapshot (image, "tooltip-plug-in");
    const auto middleY = image.getHeight() / 2;
    EXPECT_TRUE (pixelNear (image, 3, middleY, getSynthPalette().panelBackground, 3)) << "panel";
    EXPECT_TRUE (pixelNear (image, image.getWidth() / 2, 0, makeShadeSet (editor.accent.accent).dark, 3)) << "outline";
    auto textPixels = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        if (coloursNear (image.getPixelAt (x, middleY), getSynthPalette().primaryText, 40))
            ++textPixels;
    EXPECT_GT (textPixels, 0) << "light text across the middle";
    rig.tips().setLookAndFeel (&rig.recorder);
}

} // namespace zarvo::test
