#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>

// Xlib's macros collide with JUCE's names; only the types and constants above are used.
#undef Bool
#undef Status
#undef None
#undef KeyPress
#undef Success

namespace zarvo
{

// The Xlib calls the program makes of its own (the start-up window, the keyboard layout
// query), loaded at run time as JUCE loads Xlib itself: the program then needs no link-time X
// library, and a machine without one runs on without a splash. Loaded once per process; the
// table is immutable afterwards and may be used from any thread (Xlib serialises per display
// once XInitThreads has run).
struct XlibLibrary
{
    decltype (&::XInitThreads) initThreads = nullptr;
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XCreateSimpleWindow) createSimpleWindow = nullptr;
    decltype (&::XDestroyWindow) destroyWindow = nullptr;
    decltype (&::XMapWindow) mapWindow = nullptr;
    decltype (&::XStoreName) storeName = nullptr;
    decltype (&::XInternAtom) internAtom = nullptr;
    decltype (&::XSetWMProtocols) setWMProtocols = nullptr;
    decltype (&::XSetWMNormalHints) setWMNormalHints = nullptr;
    decltype (&::XSelectInput) selectInput = nullptr;
    decltype (&::XPending) pending = nullptr;
    decltype (&::XNextEvent) nextEvent = nullptr;
    decltype (&::XFlush) flush = nullptr;
    decltype (&::XSync) sync = nullptr;
    decltype (&::XAllocColor) allocColor = nullptr;
    decltype (&::XCreateGC) createGC = nullptr;
    decltype (&::XFreeGC) freeGC = nullptr;
    decltype (&::XSetForeground) setForeground = nullptr;
    decltype (&::XSetFont) setFont = nullptr;
    decltype (&::XFillRectangle) fillRectangle = nullptr;
    decltype (&::XDrawString) drawString = nullptr;
    decltype (&::XLoadQueryFont) loadQueryFont = nullptr;
    decltype (&::XFreeFont) freeFont = nullptr;
    decltype (&::XTextWidth) textWidth = nullptr;
    decltype (&::XKeysymToKeycode) keysymToKeycode = nullptr;
    decltype (&::XRefreshKeyboardMapping) refreshKeyboardMapping = nullptr;
    decltype (&::XkbQueryExtension) xkbQueryExtension = nullptr;
    decltype (&::XkbSelectEvents) xkbSelectEvents = nullptr;
    decltype (&::XkbRefreshKeyboardMapping) xkbRefreshKeyboardMapping = nullptr;

    // Null when libX11 or one of the calls above cannot be found.
    static const XlibLibrary* get();
};

} // namespace zarvo

#endif
