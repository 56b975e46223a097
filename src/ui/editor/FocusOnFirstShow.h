#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Gives a component the keyboard focus the first time it is on screen. JUCE focuses only a
// component that is showing, and an editor is built before its window exists; the window would
// otherwise keep the focus itself and no key would reach the editor. Message thread only.
class FocusOnFirstShow : private juce::ComponentMovementWatcher
{
public:
    explicit FocusOnFirstShow (juce::Component& componentToFocus)
        : juce::ComponentMovementWatcher (&componentToFocus)
    {
        focusIfShowing();
    }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { focusIfShowing(); }
    void componentVisibilityChanged() override { focusIfShowing(); }

    void focusIfShowing()
    {
        auto* watched = getComponent();
        if (focused || watched == nullptr || ! watched->isShowing())
            return;
        focused = true;
        watched->grabKeyboardFocus();
    }

    bool focused = false;
};

} // namespace zarvo
