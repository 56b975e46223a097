// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (tests/CMakeLists.txt).

#include "ui/native/JuceDisplayProbe.h"

#include "support/DisplayConnection.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/ioctl.h>
#endif

namespace zarvo::test
{

#if JUCE_LINUX || JUCE_BSD

void* getJuceDisplay()
{
    // Asking for the instance without creating one keeps this a mere look: called too early, it
    // gives null and does not make JUCE open a connection as a side effect.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

bool juceAsksWhetherInside (unsigned long window, unsigned long possibleChild)
{
    return juce::XWindowSystem::getInstance()->isParentWindowOf ((::Window) window, (::Window) possibleChild);
}

bool waitUntilJuceTookDisplayEvents (unsigned long window)
{
    auto* display = static_cast<::Display*> (getJuceDisplay());
    auto* sender = displayForTheRun();
    if (display == nullptr || sender == nullptr || window == 0)
        return true;

    auto& x = *juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // Waits until the display has worked through JUCE's requests, so that their events are
        // sent before the marker, which goes out on another connection.
        x.xSync (display, False);
    }

    // Events reach a client in the order the display made them: the marker comes after every
    // event JUCE's requests above brought about.
    XEvent marker {};
    marker.xclient.type = ClientMessage;
    marker.xclient.window = (::Window) window;
    marker.xclient.message_type = x.xInternAtom (sender, "ZARVO_TEST_MARKER", False);
    marker.xclient.format = 32;
    // With an empty event mask the display hands the event to the client that created the window,
    // whatever events that client selected.
    x.xSendEvent (sender, (::Window) window, False, NoEventMask, &marker);
    x.xSync (sender, False);

    const auto connection = ConnectionNumber (display);
    return runMessageLoopUntil ([&]
    {
        // Events can wait in two places: as bytes in the socket and in Xlib's own queue. Both must
        // be empty, and QueuedAlready looks at the queue without reading from the socket.
        int unread = 0;
        ioctl (connection, FIONREAD, &unread);
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return unread == 0 && x.xEventsQueued (display, QueuedAlready) == 0;
    });
}

#else

void* getJuceDisplay() { return nullptr; }
bool juceAsksWhetherInside (unsigned long, unsigned long) { return false; }
bool waitUntilJuceTookDisplayEvents (unsigned long) { return true; }

#endif

} // namespace zarvo::test
