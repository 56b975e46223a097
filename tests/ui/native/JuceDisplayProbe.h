#pragma once

// What the tests need of JUCE's own X11 connection, kept apart from them: JUCE's X11
// declarations come with Xlib's macros, which clash with the other headers a test includes.
namespace zarvo::test
{

// JUCE's display connection (an Xlib Display*); null before JUCE has opened one.
void* getJuceDisplay();

// JUCE's question, when its window loses the keyboard focus, whether the window now holding
// the focus lies inside its own: asked about a destroyed window, JUCE's connection meets an
// error about the request. The windows are X11 window ids.
bool juceAsksWhetherInside (unsigned long window, unsigned long possibleChild);

// Runs the message loop until JUCE has taken every event the display owes its connection for
// what happened so far (the focus, exposure and placing of a window it just showed, and the
// events its own requests bring): JUCE's requests are seen through first, then an event of
// no meaning to JUCE is sent to the window, and once JUCE's connection holds nothing unread,
// JUCE has handled that and everything before it. The window is JUCE's X11 window id. True
// when there is no display or once JUCE is through; false when the time is up first.
bool waitUntilJuceTookDisplayEvents (unsigned long window);

} // namespace zarvo::test
