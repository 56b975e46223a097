// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (CMakeLists.txt), which gives JUCE's
// X11 declarations; their macros (None, Status, Bool ...) stay inside this file.

#include "ui/widgets/OnScreenTimer.h"

#if (JUCE_LINUX || JUCE_BSD) && ! JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #error "OnScreenCheck.cpp needs JUCE_GUI_BASICS_INCLUDE_XHEADERS=1"
#endif

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace zarvo
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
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
#endif

// Whether the window and all its ancestors are mapped. A failed query counts as viewable, so a
// timer never stops for a window that cannot be asked about.
bool isNativeWindowViewable (const juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || window == 0)
        return true;

    XWindowAttributes attributes {};
    Status answered = 0;
    auto eventsTakenOff = false;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        answered = x11->xGetWindowAttributes (windowSystem->getDisplay(), window, &attributes);
        eventsTakenOff = x11->xEventsQueued (windowSystem->getDisplay(), QueuedAlready) > 0;
    }
    // Later, not inside the question: what the events do may reach the asker itself.
    if (eventsTakenOff)
        juce::MessageManager::callAsync (dispatchQueuedWindowEvents);
    return answered == 0 || attributes.map_state == IsViewable;
   #else
    juce::ignoreUnused (peer);
    return true;
   #endif
}
} // namespace

bool isOnScreen (const juce::Component& component)
{
    if (! component.isShowing())
        return false;
    const auto* peer = component.getPeer();
    return peer != nullptr && isNativeWindowViewable (*peer);
}

} // namespace zarvo
