#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The inside of the notices page, in the page's own coordinates: the back button, the two
// tabs side by side, the picture and the text below. A missing button or tab is skipped.
// Every size is clipped to what is left, so a tiny page gives empty children, never
// negative ones.
void layoutNoticesPage (juce::Component& page, juce::Component* backButton, juce::Component* productTab,
                        juce::Component* thirdPartyTab, juce::Component& picture, juce::Component& text);

} // namespace zarvo
