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

} // namespace zarvo::test
