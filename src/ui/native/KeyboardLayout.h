#pragma once

#include <memory>

namespace zarvo
{

// Which characters the computer keyboard's current layout has a key for.
//
// JUCE reads a character key's state through the key the layout gives that character. On X11
// it asks the display for the key code of the character's keysym (a Latin-1 character is its
// own keysym); a layout without the character answers key code 0, and JUCE then reads a bit
// of its key table that no key owns and that a keymap refresh or a synthetic event can leave
// set. Asking the same question here tells such characters apart, so they are never taken
// for a held key. Layout changes are followed as the display announces them: every answer
// reflects the layout of that moment.
//
// Where the platform cannot tell (no X display to ask, or another platform), every character
// counts as present and the key state is taken as it stands.
//
// One display connection of its own, opened at the first question and closed with the
// object. Message thread only.
class KeyboardLayout
{
public:
    KeyboardLayout();
    ~KeyboardLayout();

    bool hasKeyFor (int character);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    bool triedToConnect = false;
};

} // namespace zarvo
