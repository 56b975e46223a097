#include "support/DisplayInput.h"

#include "support/DisplayConnection.h"

#include <vector>

#if JUCE_LINUX || JUCE_BSD

namespace zarvo::test
{
namespace
{
// Before Xlib, whose KeyPress macro would take JUCE's class name.
bool isDownInJucesKeyTable (int juceKeyCode)
{
    return juce::KeyPress::isKeyCurrentlyDown (juceKeyCode);
}
} // namespace
} // namespace zarvo::test

// Last: Xlib's macros would clash with the headers above. This source is never batched.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "support/X11KeyEvent.h"

namespace zarvo::test
{

struct DisplayInput::Connection
{
    DisplayConnection connection;
    ::Display* display = connection.get();
    ::Window watched = 0;
    bool focusLeft = false;
};

namespace
{
::Window windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}
} // namespace

DisplayInput::DisplayInput() : connection (std::make_unique<Connection>()) {}

DisplayInput::~DisplayInput() = default;

bool DisplayInput::isKeyDownInProgram (const char* keyName)
{
    const auto symbol = XStringToKeysym (keyName);
    if (symbol == NoSymbol)
        return false;

    // JUCE's key codes on X11: the function keys' symbols (0xff..) carry its extended-key bit
    // instead of their high byte; a character's symbol is its code. JUCE turns the code back
    // into the symbol and looks the key up in the table it keeps from the key events.
    constexpr int juceExtendedKey = 0x10000000;
    const auto code = (symbol & 0xff00) == 0xff00 ? juceExtendedKey | static_cast<int> (symbol & 0xff) : static_cast<int> (symbol);
    return isDownInJucesKeyTable (code);
}

juce::String DisplayInput::getProblem() const
{
    if (connection->display == nullptr)
        return connection->connection.getProblem();
    return isAvailable() ? juce::String() : "the display has no XTest extension";
}

bool DisplayInput::isAvailable() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return connection->display != nullptr
           && XTestQueryExtension (connection->display, &event, &error, &major, &minor) != 0;
}

bool DisplayInput::holdsFocus (const juce::Component& component) const
{
    auto* display = connection->display;
    if (display == nullptr)
        return false;
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus (display, &focused, &revert);
    return focused != 0 && focused == windowOf (component);
}

bool DisplayInput::typeKey (const juce::Component& component, const char* keyName,
                            std::initializer_list<const char*> modifiers, const std::function<void()>& whileDown) const
{
    auto* display = connection->display;
    const auto keyFor = [display] (const char* name) { return XKeysymToKeycode (display, XStringToKeysym (name)); };
    const auto window = windowOf (component);
    const auto holdsFocus = [display, window]
    {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        return focused != 0 && focused == window;
    };

    XGrabServer (display);
    if (! holdsFocus())
    {
        XUngrabServer (display);
        XSync (display, 0);
        return false;
    }

    for (const auto* modifier : modifiers)
        XTestFakeKeyEvent (display, keyFor (modifier), 1, CurrentTime);
    XTestFakeKeyEvent (display, keyFor (keyName), 1, CurrentTime);
    XUngrabServer (display);
    XSync (display, 0);

    if (whileDown != nullptr)
        whileDown();

    XGrabServer (display);
    const auto releasesReachWindow = holdsFocus();
    std::vector<KeyCode> released { keyFor (keyName) };
    for (const auto* modifier : modifiers)
        released.push_back (keyFor (modifier));
    for (const auto keyCode : released)
        XTestFakeKeyEvent (display, keyCode, 0, CurrentTime);
    XUngrabServer (display);

    // Releases that went to the window which took the focus meanwhile would leave the program
    // believing the keys held (a later R would read as Ctrl+R): it is told of them itself.
    if (! releasesReachWindow)
        for (const auto keyCode : released)
            sendKeyEvent (display, window, KeyRelease, keyCode);
    XSync (display, 0);
    return true;
}

void DisplayInput::watchFocus (const juce::Component& component)
{
    auto* display = connection->display;
    connection->watched = windowOf (component);
    connection->focusLeft = false;
    if (connection->watched == 0)
        return;
    // The program's own connection selects its events apart: this one's choice leaves them be.
    XSelectInput (display, connection->watched, FocusChangeMask);
    XSync (display, 0);
    // What came before the watch does not count.
    XEvent event;
    while (XCheckWindowEvent (display, connection->watched, FocusChangeMask, &event))
    {
    }
}

bool DisplayInput::focusLeftWatchedWindow()
{
    auto* display = connection->display;
    if (connection->watched == 0)
        return false;
    XSync (display, 0);
    XEvent event;
    while (XCheckWindowEvent (display, connection->watched, FocusChangeMask, &event))
        if (event.type == FocusOut && event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer)
            connection->focusLeft = true;
    return connection->focusLeft;
}

} // namespace zarvo::test

#endif
