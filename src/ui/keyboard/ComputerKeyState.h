#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zarvo
{

// Whether the computer key that types a character (its lower-case character code) is down.
using ComputerKeyDownFunction = std::function<bool (int keyCode)>;

// The key state of the window a component sits in, and only while that window holds the
// keyboard focus. JUCE's key state is fed by the window's own key events, so keys typed into
// another application never count; and a window that lost the focus may never see the
// release of a key that was down, so nothing counts as down until the focus comes back.
// The raw state is JUCE's unless a test puts its own in. The component must outlive the
// returned function. Message thread only.
ComputerKeyDownFunction makeFocusBoundKeyState (const juce::Component& component,
                                                ComputerKeyDownFunction rawKeyState = nullptr);

// Whether the current keyboard layout has a key that types a character (its lower-case
// character code). A character without one has no key state of its own to read.
using ComputerKeyLayoutFunction = std::function<bool (int keyCode)>;

// The layout of the display the program runs on (KeyboardLayout), shared by every keyboard
// of the process; answers follow layout changes. Message thread only.
ComputerKeyLayoutFunction makeDisplayKeyLayout();

} // namespace zarvo
