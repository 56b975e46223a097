#pragma once

// Included after <X11/Xlib.h> and before anything that takes back Xlib's KeyPress and
// KeyRelease macros: Xlib's declarations stay out of the headers a test includes otherwise.

namespace zarvo::test
{

// A key event of the test's own making (KeyPress or KeyRelease) sent to the window, whatever
// has the focus: the program takes it as the display's own.
inline void sendKeyEvent (::Display* display, ::Window window, int type, unsigned int keyCode)
{
    XEvent event {};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow (display);
    event.xkey.keycode = keyCode;
    event.xkey.same_screen = True;
    XSendEvent (display, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

} // namespace zarvo::test
