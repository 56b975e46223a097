#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace zarvo::test
{

#if JUCE_LINUX
// Xlib's default error handler ends the process at the first error. JUCE puts its own in place
// (one that goes on) only inside a JUCE application, so a test program opening windows on a
// bare X server without a window manager, where JUCE names atoms no one has created yet, would
// die at its first window. The test program gets the handler a JUCE application has.
inline void continueAfterXErrors()
{
    static const bool installed = []
    {
        static juce::DynamicLibrary x11;
        if (! x11.open ("libX11.so.6"))
            return false;

        struct ErrorEvent;
        using Handler = int (*) (void*, ErrorEvent*);
        using SetHandler = Handler (*) (Handler);

        auto* setHandler = reinterpret_cast<SetHandler> (x11.getFunction ("XSetErrorHandler"));
        if (setHandler == nullptr)
            return false;

        setHandler ([] (void*, ErrorEvent*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (installed);
}
#endif

// Whether a window can be opened here. When it cannot, says so and returns false, so the
// caller skips: a developer's plain ctest run without a display still passes. Under
// scripts/test (ZARVO_REQUIRE_DISPLAY=1, with a virtual display) a missing display is a
// failure instead, so such tests can never pass by being skipped.
//     if (! displayAvailableOrSkip()) GTEST_SKIP() << "no display";
inline bool displayAvailableOrSkip()
{
    const auto* displayName = std::getenv ("DISPLAY");
    const auto hasDisplay = displayName != nullptr && *displayName != 0
                            && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (hasDisplay)
    {
       #if JUCE_LINUX
        continueAfterXErrors();
       #endif
        return true;
    }

    const auto* required = std::getenv ("ZARVO_REQUIRE_DISPLAY");
    if (required != nullptr && juce::String (required).trim() == "1")
        ADD_FAILURE() << "ZARVO_REQUIRE_DISPLAY=1 but no display can be opened (run under xvfb-run)";
    else
        std::cout << "No display can be opened: this test needs a window and is skipped.\n";
    return false;
}

} // namespace zarvo::test
