// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (CMakeLists.txt), which gives JUCE's
// X11 declarations; their macros (None, Status, Bool ...) stay inside this file.

#include "ui/native/NativeWindow.h"

#if (JUCE_LINUX || JUCE_BSD) && ! JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #error "NativeWindow.cpp needs JUCE_GUI_BASICS_INCLUDE_XHEADERS=1"
#endif

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace zarvo
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// JUCE's loop reads its display connection when the socket has data. A round trip reads every
// event that came before the reply into Xlib's queue, and the socket then looks empty: an
// exposure taken off that way (a host showing its window again) would wait for the next event
// of any kind. This hands what waits in the queue to JUCE's loop.
void dispatchQueuedWindowEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    int connection = -1;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (x11->xEventsQueued (display, QueuedAlready) == 0)
            return;
        connection = x11->xConnectionNumber (display);
    }
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}
} // namespace
#endif

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Runs `ask (display, window, x11)` on the peer's window through JUCE's own connection and lock
// (the window is one of its windows); false, with nothing asked, when there is no connection or
// no window. Window events the question takes off the connection go to JUCE's loop afterwards.
template <typename Ask>
bool askThroughJucesConnection (const juce::ComponentPeer& peer, Ask&& ask)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || window == 0)
        return false;

    auto* display = windowSystem->getDisplay();
    auto eventsTakenOff = false;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        ask (display, window, *x11);
        eventsTakenOff = x11->xEventsQueued (display, QueuedAlready) > 0;
    }
    // Later, not inside the question: what the events do may reach the asker itself.
    if (eventsTakenOff)
        juce::MessageManager::callAsync (dispatchQueuedWindowEvents);
    return true;
}

struct WindowQuery
{
    bool answered = false;
    XWindowAttributes attributes {};
    int rootX = 0, rootY = 0;
};

// The window's attributes and its top-left in the root window's coordinates; nothing answered
// when nothing can be asked.
WindowQuery askWindowSystem (const juce::ComponentPeer& peer, bool withPosition)
{
    WindowQuery query;
    askThroughJucesConnection (peer, [&] (::Display* display, ::Window window, juce::X11Symbols& x11)
    {
        query.answered = x11.xGetWindowAttributes (display, window, &query.attributes) != 0;
        if (query.answered && withPosition)
        {
            ::Window child = 0;
            query.answered = x11.xTranslateCoordinates (display, window, query.attributes.root, 0, 0, &query.rootX,
                                                        &query.rootY, &child)
                             != 0;
        }
    });
    return query;
}
} // namespace
#endif

bool isNativeWindowViewable (const juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto query = askWindowSystem (peer, false);
    return ! query.answered || query.attributes.map_state == IsViewable;
   #else
    juce::ignoreUnused (peer);
    return true;
   #endif
}

std::optional<juce::Point<int>> getMappedWindowPosition (const juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto query = askWindowSystem (peer, true);
    if (! query.answered || query.attributes.map_state != IsViewable)
        return std::nullopt;
    // Converted as JUCE converts the bounds it reads from the window system.
    const juce::Rectangle<int> physical (query.rootX, query.rootY, juce::jmax (1, query.attributes.width),
                                         juce::jmax (1, query.attributes.height));
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical).getPosition();
   #else
    return peer.getBounds().getPosition();
   #endif
}

bool hasFrameSizeBeenTold (const juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    auto told = false;
    askThroughJucesConnection (peer, [&] (::Display* display, ::Window window, juce::X11Symbols& x11)
    {
        const auto extents = x11.xInternAtom (display, "_NET_FRAME_EXTENTS", True);
        if (extents == None)
            return;

        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (x11.xGetWindowProperty (display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &remaining,
                                    &data)
            == Success)
            told = type == XA_CARDINAL && format == 32 && items == 4;
        if (data != nullptr)
            x11.xFree (data);
    });
    return told;
   #else
    juce::ignoreUnused (peer);
    return false;
   #endif
}

} // namespace zarvo
