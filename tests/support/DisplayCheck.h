#pragma once

#include "support/DisplayConnection.h"
#include "support/OwnDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace zarvo::test
{

namespace detail
{
// JUCE sets its own (ignoring) X error handler only in a standalone application; a test
// process keeps Xlib's default, which ends the process at the first error. A bare virtual
// display has no window manager, so the atoms JUCE sets on a new window may not exist yet.
inline void ignoreXErrors()
{
   #if JUCE_LINUX || JUCE_BSD
    static const bool installed = []
    {
        // JUCE has loaded the library by now; take it only if it is there.
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return false;

        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        auto* setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler"));
        if (setHandler != nullptr)
            setHandler ([] (void*, void*) { return 0; });
        dlclose (library);
        return setHandler != nullptr;
    }();
    juce::ignoreUnused (installed);
   #endif
}
} // namespace detail

// Whether windows can be put on screen here (an X display, real or virtual). The first time,
// the program moves to a display of its own (support/OwnDisplay.h): a test asks this before
// it puts anything on screen.
inline bool isDisplayAvailable()
{
    moveToDisplayOfOwn();
    const auto* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0 || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

    detail::ignoreXErrors();
    return true;
}

// ZARVO_REQUIRE_DISPLAY=1 turns a missing display into a failure instead of a skip.
inline bool isDisplayRequired()
{
    const auto* required = std::getenv ("ZARVO_REQUIRE_DISPLAY");
    return required != nullptr && juce::String (required) == "1";
}

// For helpers that cannot skip by themselves: whether a window can be opened here. When it
// cannot, says so (or fails under ZARVO_REQUIRE_DISPLAY=1) and returns false, so the caller skips:
//     if (! displayAvailableOrSkip()) GTEST_SKIP() << "no display";
inline bool displayAvailableOrSkip()
{
    if (isDisplayAvailable())
        return true;

    if (isDisplayRequired())
        ADD_FAILURE() << "ZARVO_REQUIRE_DISPLAY=1 but no display can be opened (run under xvfb-run): "
                      << displayProblemForTheRun();
    return false;
}

} // namespace zarvo::test

// Use first in a test (or its SetUp) that needs a window on screen.
#define ZARVO_SKIP_WITHOUT_DISPLAY()                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        if (! zarvo::test::isDisplayAvailable())                                                                       \
        {                                                                                                              \
            if (zarvo::test::isDisplayRequired())                                                                      \
                FAIL() << "no display, and ZARVO_REQUIRE_DISPLAY=1: " << zarvo::test::displayProblemForTheRun();       \
            GTEST_SKIP() << "needs a display (run under xvfb-run)";                                                    \
        }                                                                                                              \
    } while (false)
