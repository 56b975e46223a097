#include "ui/native/KeyboardLayout.h"

#include "ui/native/XlibLibrary.h"

#include <cstdlib>

namespace zarvo
{

#if JUCE_LINUX || JUCE_BSD

struct KeyboardLayout::Connection
{
    // A connection that uses the keyboard extension (Xlib turns it on at the first keysym
    // question) hears of a keymap change only as that extension's events, and only once it has
    // asked for them: the core MappingNotify is then withheld, so a connection that waits for
    // it alone can keep a stale map for good. Both kinds are asked for and followed here.
    Connection (const XlibLibrary& xlib, ::Display* d) : x (xlib), display (d)
    {
        int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (x.xkbQueryExtension (display, &opcode, &xkbEventType, &errorBase, &major, &minor) == 0)
        {
            xkbEventType = -1;
            return;
        }
        constexpr unsigned long keymapEvents = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        x.xkbSelectEvents (display, XkbUseCoreKbd, keymapEvents, keymapEvents);
    }

    ~Connection() { x.closeDisplay (display); }

    // Xlib's own copy of the map is refreshed as the news is read.
    void followLayoutChanges()
    {
        while (x.pending (display) > 0)
        {
            XEvent event {};
            x.nextEvent (display, &event);
            if (event.type == MappingNotify)
                x.refreshKeyboardMapping (&event.xmapping);
            else if (event.type == xkbEventType)
                x.xkbRefreshKeyboardMapping (&reinterpret_cast<XkbEvent&> (event).map);
        }
    }

    const XlibLibrary& x;
    ::Display* display;
    int xkbEventType = -1;  // the keyboard extension's event code; -1 without it
};

bool KeyboardLayout::hasKeyFor (int character)
{
    if (! triedToConnect)
    {
        triedToConnect = true;
        if (const auto* x = XlibLibrary::get())
        {
            // The display JUCE opens.
            const auto* name = std::getenv ("DISPLAY");
            if (auto* display = x->openDisplay (name != nullptr && *name != 0 ? name : ":0.0"))
                connection = std::make_unique<Connection> (*x, display);
        }
    }

    if (connection == nullptr)
        return true;

    connection->followLayoutChanges();
    return connection->x.keysymToKeycode (connection->display, (KeySym) character) != 0;
}

#else

struct KeyboardLayout::Connection
{
};

bool KeyboardLayout::hasKeyFor (int) { return true; }

#endif

KeyboardLayout::KeyboardLayout() = default;
KeyboardLayout::~KeyboardLayout() = default;

} // namespace zarvo
