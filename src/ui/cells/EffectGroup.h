#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarvo
{

// Stand-in for the set of components that shows one effect slot, until the knob cells and
// effect groups land in this file: the editor owns, re-parents and deletes groups, nothing more.
struct EffectGroup
{
    void addToParent (juce::Component&) {}
    void setVisible (bool) {}
};

inline std::unique_ptr<EffectGroup> makeEffectGroup()
{
    return std::make_unique<EffectGroup>();
}

} // namespace zarvo
