#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// Whether the peer's native window and all its ancestors are mapped, asked of the window
// system. A failed query counts as viewable, so a caller never stops for a window that
// cannot be asked about; on platforms without such a query every window counts as viewable.
// Window events the question takes off JUCE's connection are handed to JUCE's loop afterwards.
// Message thread only.
bool isNativeWindowViewable (const juce::ComponentPeer& peer);

} // namespace zarvo
