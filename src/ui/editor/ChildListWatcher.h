/*
 * Registers itself with one component for its own lifetime and turns each change of that
 * component's children into a call of the function it was given.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// Calls back whenever the watched component gains or loses a child. Message thread only.
class ChildListWatcher : private juce::ComponentListener
{
public:
    ChildListWatcher (juce::Component& component, std::function<void()> onChildrenChanged)
        : watched (&component), callback (std::move (onChildrenChanged))
    {
        component.addComponentListener (this);
    }

    ~ChildListWatcher() override
    {
        // The component may be deleted first; the pointer is then null and there is nothing left
        // to leave.
        if (auto* component = watched.getComponent())
            component->removeComponentListener (this);
    }

private:
    void componentChildrenChanged (juce::Component&) override
    {
        if (callback != nullptr)
            callback();
    }

    juce::Component::SafePointer<juce::Component> watched;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (ChildListWatcher)
};

} // namespace zarvo
