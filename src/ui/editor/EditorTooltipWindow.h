#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// The editor's one tooltip window. A child of the editor, so tips show inside a host's window
// as well as in the standalone program, drawn by the editor's look-and-feel after the usual
// hover delay; a click or the mouse leaving the control takes the tip away. Message thread only.
class EditorTooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr int hoverDelayMs = 700;

    explicit EditorTooltipWindow (juce::Component& parent);

    // Whether something open over the editor (a form, an alert) hides the component. Unset:
    // nothing does.
    std::function<bool (const juce::Component&)> isCoveredByOverlay;

    // The tip of the component under the mouse. None while a mouse button is held, and none
    // for what lies under a pop-up menu, an alert or a form. A read-out that lets clicks through
    // to its parent (a label over a panel) still gives its tip where the mouse is over it.
    //
    // Unlike JUCE's own rule, a window without the keyboard focus shows tips too: an editor
    // embedded in a host's window seldom has the focus the window system counts, and the mouse
    // over the editor is what matters.
    juce::String getTipFor (juce::Component& component) override;

    // Global mouse moves: where the mouse was last seen, for the read-outs above.
    void mouseMove (const juce::MouseEvent& event) override;

private:
    juce::String getClickThroughTip (juce::Component& component) const;

    juce::Point<int> lastMousePosition;  // screen

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTooltipWindow)
};

} // namespace zarvo
