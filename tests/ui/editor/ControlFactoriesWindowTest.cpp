// The info buttons, the Effects tab and the add-effect button clicked through a window on the
// display, as a musician's mouse reaches them. Snapshots go to the editor snapshot folder.

#include "ui/editor/EditorWindowFixture.h"
#include "ui/rack/EffectPicker.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
juce::Point<int> centreInWindow (EditorWindow& window, juce::Component& component)
{
    return window.window->getLocalPoint (&component, component.getLocalBounds().getCentre());
}

EffectPickerPanel* findOpenPicker (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            for (auto* inside : box->getChildren())
                if (auto* panel = dynamic_cast<EffectPickerPanel*> (inside))
                    return panel;
    return nullptr;
}

TEST (ControlFactoriesWindow, CutoffInfoEffectsTabAndAddButtonThroughTheWindow)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    auto& processor = *window.rig.processor;

    // The Cutoff cell's "i" lives on the Instrument page.
    editor.showPage (EditorPage::instrument);
    ASSERT_TRUE (waitFor ([&editor] { return editor.cutoffInfoButton.isShowing(); }, "the Instrument page showed"));
    window.click (centreInWindow (window, editor.cutoffInfoButton));
    ASSERT_TRUE (runMessageLoopUntil ([&editor] { return editor.activeToast != nullptr; }));
    EXPECT_EQ (editor.activeToast->getTitle(), "Filter Cutoff");
    EXPECT_EQ (editor.activeToast->getMessage(), "The filter's cutoff frequency - how bright or dark the sound is.");
    runPostedMessages();
    EditorWindow::savePng (window.snapshot(), "info-toast-cutoff");
    editor.activeToast.reset();

    // The Effects tab: the page first, then the rack's switch, each press one flip.
    auto* effectsTab = editor.pageBar[PageNavBar::effectsTab];
    auto* enabled = processor.getParameterTree().getParameter ("effectsEnabled");
    ASSERT_NE (enabled, nullptr);
    const struct { int page; float enabled; } presses[] = {
        { EditorPage::effects, 1.0f }, { EditorPage::effects, 0.0f }, { EditorPage::effects, 1.0f } };
    for (const auto& press : presses)
    {
        window.click (centreInWindow (window, *effectsTab));
        runPostedMessages();
        EXPECT_EQ (editor.currentPage, press.page);
        EXPECT_EQ (enabled->getValue(), press.enabled);
    }

    // An empty rack shows only the add button; it offers the thirteen curated types.
    ASSERT_TRUE (editor.effectGroups.empty());
    ASSERT_TRUE (editor.addEffectButton->isShowing());
    window.click (centreInWindow (window, *editor.addEffectButton));
    ASSERT_TRUE (runMessageLoopUntil ([&editor] { return findOpenPicker (editor) != nullptr; }));
    auto* picker = findOpenPicker (editor);
    std::vector<int> offered;
    for (auto type : picker->getTypes())
        offered.push_back (static_cast<int> (type));
    EXPECT_EQ (offered, (std::vector<int> { 1, 2, 3, 4, 5, 7, 8, 9, 11, 17, 20, 22, 30 }));
    for (auto& button : picker->presetMenuButtons)
        EXPECT_TRUE (button->isEnabled()) << "the preset choice is offered too";
    runPostedMessages();
    EditorWindow::savePng (window.snapshot(), "effects-add-picker");

    // REVERB, the second type, lands in the first slot and is selected.
    window.click (centreInWindow (window, *picker->typeButtons[1]));
    ASSERT_TRUE (runMessageLoopUntil ([&editor] { return findOpenPicker (editor) == nullptr; }));
    EXPECT_EQ (processor.getEffectSlotType (0), static_cast<int> (InstrumentEffectType::Reverb));
    EXPECT_EQ (editor.selectedEffectSlot, 0);
    ASSERT_EQ (editor.effectGroups.size(), 1u);
    EXPECT_FALSE (editor.addEffectButton->isVisible()) << "the button shows only while the rack is empty";
    runPostedMessages();
    EditorWindow::savePng (window.snapshot(), "effects-after-add");
}

} // namespace
} // namespace zarvo::test
