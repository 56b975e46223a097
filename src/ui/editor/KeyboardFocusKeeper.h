#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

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
// open, and when it goes JUCE hands the focus on: to nobody (an alert answered with a click
// leaves no component with the focus), and the window's keys reach nothing; or, when a piece
// that held it leaves a layer of the component, to whichever of the layer's children comes
// first in the focus order (a page tab, which Return would then click). So the focus comes back
// whenever it has gone nowhere while the component's window is the active one and nothing modal
// stands over the component, and a layer that is to pass the focus on passes it to the
// component (the component hands out the keeper's traverser), however the piece was closed. A
// child of the component that takes the focus on purpose (a text field being edited, a button
// clicked, a dialog's first button) keeps it; a window that another program or window took the
// focus from is left alone. Message thread only.
class KeyboardFocusKeeper : private juce::ComponentMovementWatcher,
                            private juce::FocusChangeListener
{
public:
    // The layers are the component's children that the pieces it opens live on.
    KeyboardFocusKeeper (juce::Component& componentToFocus, std::initializer_list<const juce::Component*> layersOfPieces)
        : juce::ComponentMovementWatcher (&componentToFocus),
          target (componentToFocus),
          layers (layersOfPieces)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        focusIfShowing();
    }

    ~KeyboardFocusKeeper() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    // What the component's createKeyboardFocusTraverser returns: JUCE's own traverser, except
    // that a layer asked for the child to take the focus answers the component itself.
    std::unique_ptr<juce::ComponentTraverser> createTraverser() const { return std::make_unique<Traverser> (*this); }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { focusIfShowing(); }
    void componentVisibilityChanged() override { focusIfShowing(); }

    // JUCE reports focus changes asynchronously, once they have settled: a dialog that took
    // the focus is gone by the time its going is reported, and a component that took the
    // focus on purpose since holds it.
    void globalFocusChanged (juce::Component* focused) override
    {
        if (focused == nullptr)
            returnFocus();
        else if (focused->isParentOf (&target))
            focusIfShowing();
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

    struct Traverser : juce::KeyboardFocusTraverser
    {
        explicit Traverser (const KeyboardFocusKeeper& k) : keeper (k) {}

        juce::Component* getDefaultComponent (juce::Component* parent) override
        {
            if (std::find (keeper.layers.begin(), keeper.layers.end(), parent) != keeper.layers.end())
                return &keeper.target;
            return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
        }

        const KeyboardFocusKeeper& keeper;
    };

    juce::Component& target;
    std::vector<const juce::Component*> layers;
};

} // namespace zarvo
