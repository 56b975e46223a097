#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zarvo
{

// Whether the peer's native window and all its ancestors are mapped, asked of the window
// system. A failed query counts as viewable, so a caller never stops for a window that
// cannot be asked about; on platforms without such a query every window counts as viewable.
// Window events the question takes off JUCE's connection are handed to JUCE's loop afterwards.
// Message thread only.
bool isNativeWindowViewable (const juce::ComponentPeer& peer);

// Where the peer's native window stands on the screen as the window system has it now (its
// top-left, in JUCE's logical pixels), once it and all its ancestors are mapped; nothing before
// then or when the window system cannot be asked. JUCE's own idea of the position follows the
// window system's events and may lag behind them; on platforms where it cannot lag, that idea
// is the answer. Window events the question takes off JUCE's connection are handed to JUCE's
// loop afterwards. Message thread only.
std::optional<juce::Point<int>> getMappedWindowPosition (const juce::ComponentPeer& peer);

// Whether the window manager has told the peer's native window the size of the frame it puts
// around it (as the window system has it now, which JUCE learns of later, from an event). False
// where nothing can be asked or no such thing is told. Message thread only.
bool hasFrameSizeBeenTold (const juce::ComponentPeer& peer);

} // namespace zarvo
