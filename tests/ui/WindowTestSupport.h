#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>

// Tests that open windows, move the keyboard focus or route real mouse events need a display
// (scripts/test runs them under a virtual X server when there is none). Without one they skip
// with a message, unless ZARVO_REQUIRE_DISPLAY=1 (scripts/test sets it) turns that into a failure.
namespace zarvo::test
{

// True when a display answers. Call it before the first window opens: on Linux it also keeps
// an X error from ending the test process (see the source).
bool canOpenWindows();

inline bool isDisplayRequired()
{
    const auto* value = std::getenv ("ZARVO_REQUIRE_DISPLAY");
    return value != nullptr && std::strcmp (value, "1") == 0;
}

// Runs the message loop (timers, asynchronous updates, window events) for a while.
void pumpMessages (int milliseconds);


} // namespace zarvo::test

// First statement of a test body that needs a display.
#define ZARVO_NEEDS_DISPLAY()                                                                               \
    do                                                                                                      \
    {                                                                                                       \
        if (! ::zarvo::test::canOpenWindows())                                                              \
        {                                                                                                   \
            if (::zarvo::test::isDisplayRequired())                                                         \
                FAIL() << "no display could be opened, but ZARVO_REQUIRE_DISPLAY=1 requires one";           \
            GTEST_SKIP() << "no display could be opened (run under xvfb-run -a)";                          \
        }                                                                                                   \
    } while (false)
