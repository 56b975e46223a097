#pragma once

namespace zarvo
{

// Keeps the X errors of JUCE's own display connection away from a host's error handler while
// an editor is open in that host.
//
// Xlib has one error handler for the whole process. JUCE installs its own, which ignores
// errors, only in a standalone program; inside a host, the host's handler also receives the
// errors of JUCE's connection, and hosts commonly end the process there. JUCE's connection
// raises such errors whenever the host destroys a window that JUCE still asks about (the window
// around the editor, or the one holding the keyboard focus): the host's connection destroys it,
// JUCE hears of it later. While any guard is held, a handler chained in front of the host's
// drops the errors of JUCE's connection and hands every other error to the handler that was
// installed before it.
//
// The first guard chains the handler in. After the last one goes, on the next turn of the
// message loop (JUCE's window around the editor outlives the editor object, and the host may
// have destroyed it already), JUCE's connection is drained while the handler still drops its
// errors, and then the handler is taken out if it is still the installed one. One installed on
// top of it since may hand errors on to it, so in that case it stays in that chain, and is not
// chained in a second time, not even after JUCE has shut down and started again. JUCE's
// shut-down takes it out too, before JUCE closes its connection.
//
// Message thread only. Elsewhere than on X11 it does nothing.
class DisplayErrorGuard
{
public:
    // Holds nothing outside a host: the standalone program has JUCE's own handler.
    explicit DisplayErrorGuard (bool inHost);
    ~DisplayErrorGuard();

    DisplayErrorGuard (const DisplayErrorGuard&) = delete;
    DisplayErrorGuard& operator= (const DisplayErrorGuard&) = delete;

private:
    [[maybe_unused]] bool holding = false;
};

} // namespace zarvo
