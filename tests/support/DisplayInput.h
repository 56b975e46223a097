#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>

// Keys typed through the display itself (XTest): a key goes the whole way a user's does, through
// the X server to the window with the input focus, then through JUCE's event handling to the
// component with the keyboard focus. Xlib's declarations stay in the source, away from the
// headers a test includes.
namespace zarvo::test
{

class DisplayInput
{
public:
    DisplayInput();
    ~DisplayInput();

    // Whether the program (JUCE's own table of keys) holds the key of the X key name down: it
    // has taken the key's press, and what the press made it do is done.
    static bool isKeyDownInProgram (const char* keyName);

    // Whether the test's own display connection opened and the display has XTest.
    bool isAvailable() const;
    // Why not; empty when it is.
    juce::String getProblem() const;

    // Presses the key of the X key name ("space", "Left", "r"), with the modifier keys
    // ("Control_L", "Shift_L") held around it, when the component's window holds the display's
    // input focus; runs `whileDown` (where the caller lets the program take the key: JUCE reads
    // the modifiers' state when it takes a key after a change of focus) and lets go of them all;
    // when the window lost the focus meanwhile, the program is told of the releases itself.
    // False, and nothing typed, when another window holds the focus (a test process beside this
    // one took it). The focus is never moved here: a window given the focus would hand it on
    // inside itself. The server is held from the look at the focus to the last press, so that
    // the focus cannot change in between.
    bool typeKey (const juce::Component& component, const char* keyName, std::initializer_list<const char*> modifiers,
                  const std::function<void()>& whileDown) const;

    // Whether the component's window holds the display's input focus, as the display tells this
    // connection of the test's own. (Asking through JUCE's connection, as its peer's isFocused
    // does, takes the events waiting there off it, where JUCE's loop does not see them until
    // more arrive: a test that keeps asking so starves the program of its own events.)
    bool holdsFocus (const juce::Component& component) const;

    // From now on, notes each time the display's input focus leaves the component's window
    // (for another window; not for one inside it).
    void watchFocus (const juce::Component& component);
    // Whether the focus left the watched window since watchFocus: a key typed meanwhile may
    // have gone to another window, or have come while the program had no focused component.
    bool focusLeftWatchedWindow();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace zarvo::test
