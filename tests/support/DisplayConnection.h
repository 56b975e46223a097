#pragma once

#include <juce_core/juce_core.h>

// Xlib's display type, declared here so that tests which do not include Xlib can hold one.
struct _XDisplay;

// Connections of a test's own to the X display that DISPLAY names. Tests run side by side on
// one virtual display, which may refuse or drop a connection at the moment it starts: a bare
// virtual X server resets itself whenever its last client leaves, and drops the clients that
// were still connecting then (their setup write meets a closed socket and raises SIGPIPE).
// Each connection here is retried until it holds or the time is up, and says why it failed.
namespace zarvo::test
{

class DisplayConnection
{
public:
    // Connects, trying again until the display answers or the time is up.
    explicit DisplayConnection (int patienceMs = 20000);
    ~DisplayConnection();

    // Null when no connection was made.
    _XDisplay* get() const noexcept { return display; }
    // Why there is no connection ("no DISPLAY", "no answer from :99 within 20 s"); empty when connected.
    const juce::String& getProblem() const noexcept { return problem; }

    DisplayConnection (const DisplayConnection&) = delete;
    DisplayConnection& operator= (const DisplayConnection&) = delete;

private:
    _XDisplay* display = nullptr;
    juce::String problem;
    int owner = 0;  // the process that made the connection
};

// The test program's own connection, made before anything else of the program reaches the
// display and held until it ends (the test main): while it holds, the server counts a client
// of this process and cannot reset under the program's other connections. Nothing happens
// without DISPLAY.
void holdDisplayForTheRun();
void releaseDisplayForTheRun();
// After DISPLAY changed (support/OwnDisplay.h): the program's own connection goes to the display
// it names now; the one made first is still held, so that the first display cannot reset.
void moveDisplayForTheRun();
// That connection, for requests of the test's own that must not wait for a connection of
// their own; null when there is none. Message thread only.
_XDisplay* displayForTheRun();
// Why the program's own connection failed; empty when it holds or no display was named.
juce::String displayProblemForTheRun();

} // namespace zarvo::test
