#include "ui/native/KeyboardLayout.h"

#include "ui/native/XlibLibrary.h"

#include <cstdlib>

namespace zarvo
{

#if JUCE_LINUX || JUCE_BSD

struct KeyboardLayout::Connection
{
    Connection (const XlibLibrary& xlib, ::Display* d) : x (xlib), display (d) {}
    ~Connection() { x.closeDisplay (display); }

    // The display sends every client the news of a keymap change, wanted or not; a connection
    // that selects nothing else receives only that. Xlib's own copy of the map is refreshed
    // as the news is read.
    void followLayoutChanges()
    {
        while (x.pending (display) > 0)
        {
            XEvent event {};
            x.nextEvent (display, &event);
            if (event.type == MappingNotify)
                x.refreshKeyboardMapping (&event.xmapping);
        }
    }

    const XlibLibrary& x;
    ::Display* display;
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
