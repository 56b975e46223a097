#pragma once

// A virtual X server of the test program's own. Every window test of a run shares the display
// that DISPLAY names, where each window that shows, and each component that takes the keyboard
// focus, takes the display's input focus from the window of whichever test holds it; menus,
// call-out boxes and tooltips close or never show in a program without it, and keys typed
// through the display go to another test's window. A test program that is about to put windows
// on screen moves to a server of its own instead, before JUCE opens its connection: nothing
// else runs there.
namespace zarvo::test
{

// Starts the program's own virtual server (Xvfb, found on the PATH) and points DISPLAY and the
// program's own connection at it, the first time it is called while DISPLAY names a display and
// JUCE has no connection yet; later calls change nothing. True while the program is on its own
// display. False, and DISPLAY left as it was, when there is no DISPLAY, when JUCE already talks
// to that display (the program stays with it), or when no server could be started (said once
// on the error output). The server ends with the program.
bool moveToDisplayOfOwn();

// Whether the program runs on its own display.
bool isOnDisplayOfOwn();

// Ends the program's own server, if any; the test main calls it at the end.
void endDisplayOfOwn();

} // namespace zarvo::test
