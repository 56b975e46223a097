#include "ui/keyboard/KeyboardTestSupport.h"

#include "support/DisplayCheck.h"
#include "support/DisplayConnection.h"
#include "support/MessageLoop.h"
#include "ui/native/KeyboardLayout.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD

// Last: Xlib's macros would clash with the headers above. The two event types are taken
// before XlibLibrary.h takes back the worst of the macros, KeyPress among them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/X11KeyEvent.h"

namespace zarvo::x11test
{
constexpr int keyPressEvent = KeyPress;
constexpr int keyReleaseEvent = KeyRelease;
} // namespace zarvo::x11test

#include "ui/native/XlibLibrary.h"

namespace zarvo
{
namespace
{

using test::Messages;
using x11test::keyPressEvent;
using x11test::keyReleaseEvent;

// The test's own connection to the display: it types on the real keyboard path (the
// display's key events, JUCE's key table), edits the keymap and sends events of its own.
class TestDisplay
{
public:
    ::Display* get() const { return display; }
    juce::String problem() const { return connection.getProblem(); }

    KeyCode keyFor (KeySym symbol) const { return XKeysymToKeycode (display, symbol); }

    bool isViewable (::Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // Presses and lets go of a key with the input focus on the window. The server is held
    // meanwhile: other test processes on the same display cannot take the focus in between.
    void typeInto (::Window window, KeyCode key) const
    {
        XGrabServer (display);
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XTestFakeKeyEvent (display, key, 1, CurrentTime);
        XTestFakeKeyEvent (display, key, 0, CurrentTime);
        XUngrabServer (display);
        XSync (display, 0);
    }

    // A key event of the test's own making sent to the window, whatever has the focus.
    void sendKeyEvent (::Window window, int type, unsigned int keyCode) const
    {
        test::sendKeyEvent (display, window, type, keyCode);
        XSync (display, 0);
    }

    // A key code with no symbol at all, or 0.
    KeyCode unusedKey() const
    {
        int first = 0, last = 0, perKey = 0;
        XDisplayKeycodes (display, &first, &last);
        auto* symbols = XGetKeyboardMapping (display, (KeyCode) first, last - first + 1, &perKey);
        if (symbols == nullptr)
            return 0;

        KeyCode found = 0;
        for (int key = first; key <= last && found == 0; ++key)
        {
            const auto* row = symbols + (key - first) * perKey;
            if (std::all_of (row, row + perKey, [] (KeySym symbol) { return symbol == NoSymbol; }))
                found = (KeyCode) key;
        }
        XFree (symbols);
        return found;
    }

    void mapKey (KeyCode key, KeySym symbol) const
    {
        XChangeKeyboardMapping (display, key, 1, &symbol, 1);
        XSync (display, 0);
    }

private:
    test::DisplayConnection connection;
    ::Display* display = connection.get();
};

// A window on the display holding a switched-on keyboard that records what it sends.
struct X11Rig
{
    X11Rig()
    {
        window.setBounds (40, 40, 1000, 320);
        keyboard.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (keyboard);
        keyboard.onMidiMessage = [this] (const juce::MidiMessage& message) { sent.push_back (test::describe (message)); };
        keyboard.setPlayingEnabled (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    ~X11Rig() { window.removeFromDesktop(); }

    ::Window nativeWindow() const { return (::Window) window.getPeer()->getNativeHandle(); }

    Messages take()
    {
        auto result = std::move (sent);
        sent.clear();
        return result;
    }

    juce::Component window;
    VirtualKeyboard keyboard { juce::Colour (0xffff9a2f) };
    Messages sent;
};

class VirtualKeyboardX11 : public ::testing::Test
{
protected:
    // The test's connection below is made with the fixture, before SetUp: the program moves
    // to a display of its own first, where its windows will be.
    static void SetUpTestSuite() { test::moveToDisplayOfOwn(); }

    void SetUp() override
    {
        ZARVO_SKIP_WITHOUT_DISPLAY();
        ASSERT_NE (x.get(), nullptr) << x.problem();
    }

    // The keymap tests take turns: one maps a key to "ö" for a while, and the other needs the
    // display's keymap without it throughout. A turn ends with its test. (On a display of the
    // program's own, the turn is the display's own too.)
    bool takeKeymapTurn() { return keymapTurn.enter (300000); }

    TestDisplay x;
    juce::InterProcessLock keymapTurn { "zarvo-keymap-" + juce::String (std::getenv ("DISPLAY")).retainCharacters ("0123456789") };
};

TEST_F (VirtualKeyboardX11, RealKeyEventsPlayAndEndANote)
{
    const auto z = x.keyFor (XK_z);
    if (z == 0)
        GTEST_SKIP() << "this display's layout has no z";

    X11Rig rig;
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return x.isViewable (rig.nativeWindow()); }));
    rig.take();

    // Another test process may take the focus before the key arrives; then nothing sounds at
    // all, and the key is typed again.
    Messages sent;
    for (int attempt = 0; attempt < 5 && sent.empty(); ++attempt)
    {
        // The keyboard takes the focus once its window has the display's, which every window
        // another test shows takes: asked for again now and then.
        juce::uint32 lastAsked = 0;
        test::runMessageLoopUntil ([&]
        {
            if (const auto now = juce::Time::getMillisecondCounter(); now - lastAsked >= 250)
            {
                rig.keyboard.grabKeyboardFocus();
                lastAsked = now;
            }
            return rig.keyboard.hasKeyboardFocus (false);
        });
        x.typeInto (rig.nativeWindow(), z);
        test::runMessageLoopUntil ([&] { return rig.sent.size() >= 2; });
        test::runPostedMessages();
        sent = rig.take();
    }

    EXPECT_EQ (sent, (Messages { "90 3C 60", "80 3C 00" }));
}

// The fault a player met: on a layout without "ö" JUCE reads its key table's bit of key
// code 0 for it, a bit no key owns. A keymap refresh after a keyboard grab can leave it set
// (Xlib leaves that byte of the event as it found it) and nothing clears it; a key event
// with key code 0 sets it here.
TEST_F (VirtualKeyboardX11, AKeyTheLayoutLacksNeverSounds)
{
    ASSERT_TRUE (takeKeymapTurn());
    if (x.keyFor (XK_odiaeresis) != 0)
        GTEST_SKIP() << "this display's layout has o with diaeresis";

    X11Rig rig;
    // JUCE's own key table without the window's focus test, so that a focus taken by
    // another test process changes nothing here.
    rig.keyboard.isComputerKeyDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return x.isViewable (rig.nativeWindow()); }));

    struct StrayBit
    {
        StrayBit (const TestDisplay& d, ::Window w) : display (d), window (w) { display.sendKeyEvent (window, keyPressEvent, 0); }
        ~StrayBit()
        {
            display.sendKeyEvent (window, keyReleaseEvent, 0);
            test::runMessageLoopUntil ([] { return ! juce::KeyPress::isKeyCurrentlyDown (0xf6); });
        }
        const TestDisplay& display;
        ::Window window;
    } strayBit (x, rig.nativeWindow());

    ASSERT_TRUE (test::runMessageLoopUntil ([] { return juce::KeyPress::isKeyCurrentlyDown (0xf6); }))
        << "JUCE's key table reads the key the layout lacks as down";

    // The keyboard's own polls of the computer keys run meanwhile, and one more here.
    rig.take();
    test::runTimersDueWithin (100);
    rig.keyboard.pollComputerKeyboard();
    EXPECT_TRUE (rig.take().empty());

    rig.keyboard.setPlayingEnabled (false);
    rig.keyboard.setPlayingEnabled (true);
    rig.take();
    test::runTimersDueWithin (100);
    EXPECT_TRUE (rig.take().empty());
}

TEST_F (VirtualKeyboardX11, TheLayoutFollowsKeymapChanges)
{
    ASSERT_TRUE (takeKeymapTurn());
    if (x.keyFor (XK_odiaeresis) != 0)
        GTEST_SKIP() << "this display's layout has o with diaeresis";
    const auto spare = x.unusedKey();
    if (spare == 0)
        GTEST_SKIP() << "this display's keymap has no unused key code";

    KeyboardLayout layout;
    EXPECT_TRUE (layout.hasKeyFor ('z'));
    EXPECT_FALSE (layout.hasKeyFor (0xf6));

    struct KeymapEdit
    {
        KeymapEdit (const TestDisplay& d, KeyCode k) : display (d), key (k) { display.mapKey (key, XK_odiaeresis); }
        ~KeymapEdit() { display.mapKey (key, NoSymbol); }
        const TestDisplay& display;
        KeyCode key;
    };

    {
        KeymapEdit edit (x, spare);
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return layout.hasKeyFor (0xf6); })) << "mapped";
    }
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! layout.hasKeyFor (0xf6); })) << "unmapped again";
}

} // namespace
} // namespace zarvo

#endif
