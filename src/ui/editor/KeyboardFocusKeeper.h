#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Keeps the keyboard focus on a component (the editor), whose key handling is the program's
// shortcuts and computer-keyboard playing.
//
// JUCE focuses only a component that is showing, and an editor is built before its window
// exists: the focus is taken when the component first shows. A window that becomes active, or
// is brought to the front after losing the focus, takes the focus for itself: it is taken
// back whenever an enclosing component claims it.
//
// Every dialog, alert, form, menu or picker the component opens takes the focus while it is
// open, and JUCE gives it to nobody, or to whichever neighbour comes first in the focus order,
// when the piece that held it goes: an alert answered with a click leaves no component focused,
// and the window's keys reach nothing. So the focus comes back whenever it has gone nowhere,
// or its holder has left the component or stopped showing, while the component's window is
// the active one and nothing modal stands over the component; however the piece was closed.
// A child of the component that takes the focus (a text field being edited, a button clicked)
// keeps it. Message thread only.
class KeyboardFocusKeeper : private juce::ComponentMovementWatcher,
                            private juce::FocusChangeListener
{
public:
    explicit KeyboardFocusKeeper (juce::Component& componentToFocus)
        : juce::ComponentMovementWatcher (&componentToFocus),
          target (componentToFocus)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        focusIfShowing();
    }

    ~KeyboardFocusKeeper() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { focusIfShowing(); }
    void componentVisibilityChanged() override { focusIfShowing(); }

    // JUCE reports focus changes asynchronously, once they have settled: a dialog that took
    // the focus is gone by the time its going is reported.
    void globalFocusChanged (juce::Component* focused) override
    {
        const auto holderLeft = lastHolder != nullptr && lastHolder != focused
                                && (! target.isParentOf (lastHolder) || ! lastHolder->isShowing());
        const auto holderDeleted = hadHolderInside && lastHolder == nullptr;
        lastHolder = focused;
        hadHolderInside = focused != nullptr && target.isParentOf (focused);

        if (focused != nullptr && focused->isParentOf (&target))
            focusIfShowing();
        else if (focused == nullptr || ((holderLeft || holderDeleted) && target.isParentOf (focused)))
            returnFocus();
    }

    void focusIfShowing()
    {
        if (target.isShowing())
            target.grabKeyboardFocus();
    }

    // Only into the window the user is working in, never taking the system's focus from
    // another window, and never from under an open dialog.
    void returnFocus()
    {
        auto* peer = target.getPeer();
        if (target.isShowing() && peer != nullptr && peer->isFocused()
            && ! target.isCurrentlyBlockedByAnotherModalComponent())
            target.grabKeyboardFocus();
    }

    juce::Component& target;
    // The component that held the focus when last reported, and whether it lay inside the
    // target then.
    juce::Component::SafePointer<juce::Component> lastHolder;
    bool hadHolderInside = false;
};

} // namespace zarvo
