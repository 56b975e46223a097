#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Gives a component the keyboard focus once it is on screen. JUCE focuses only a component
// that is showing, and an editor is built before its window exists; a window that becomes
// active, or is brought to the front after losing the focus, takes the focus for itself, and no
// key would reach the editor. So the focus is taken when the component first shows, and taken
// back whenever an enclosing component claims it for itself. A child of the component (a text
// field being edited) keeps the focus it takes. Message thread only.
class FocusOnFirstShow : private juce::ComponentMovementWatcher,
                         private juce::FocusChangeListener
{
public:
    explicit FocusOnFirstShow (juce::Component& componentToFocus)
        : juce::ComponentMovementWatcher (&componentToFocus),
          target (componentToFocus)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        focusIfShowing();
    }

    ~FocusOnFirstShow() override { stopListening(); }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { focusIfShowing(); }
    void componentVisibilityChanged() override { focusIfShowing(); }

    void globalFocusChanged (juce::Component* focused) override
    {
        if (focused != nullptr && focused->isParentOf (&target))
            focusIfShowing();
    }

    void focusIfShowing()
    {
        if (listening && target.isShowing())
            target.grabKeyboardFocus();
    }

    void stopListening()
    {
        if (listening)
            juce::Desktop::getInstance().removeFocusChangeListener (this);
        listening = false;
    }

    juce::Component& target;
    bool listening = true;
};

} // namespace zarvo
