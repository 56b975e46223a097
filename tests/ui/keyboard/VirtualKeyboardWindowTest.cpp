#include "ui/keyboard/KeyboardTestSupport.h"

#include "support/DisplayCheck.h"

#include <memory>

namespace zarvo
{
namespace
{

using test::Messages;

// A window on the desktop holding the keyboard and a focusable "page" beside it, as the
// editor holds its pages; a second window stands for another application taking the focus.
struct WindowRig
{
    WindowRig()
    {
        window.setBounds (40, 40, 1000, 400);
        page.setWantsKeyboardFocus (true);
        page.setBounds (0, 360, 1000, 40);
        window.addAndMakeVisible (page);
        window.addAndMakeVisible (keyboard);
        keyboard.setBounds (0, 0, 1000, 320);
        keyboard.onMidiMessage = [this] (const juce::MidiMessage& message) { sent.push_back (test::describe (message)); };
        keyboard.isComputerKeyDown = makeFocusBoundKeyState (keyboard, [this] (int keyCode) { return keysDown.count (keyCode) != 0; });
        keyboard.hasComputerKey = [] (int) { return true; };
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);

        elsewhere.setWantsKeyboardFocus (true);
        otherApplication.setBounds (1100, 40, 200, 200);
        otherApplication.addAndMakeVisible (elsewhere);
        elsewhere.setBounds (0, 0, 200, 200);
        otherApplication.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        otherApplication.setVisible (true);
    }

    ~WindowRig()
    {
        window.removeFromDesktop();
        otherApplication.removeFromDesktop();
    }

    Messages take()
    {
        auto result = std::move (sent);
        sent.clear();
        return result;
    }

    juce::Component window, page, otherApplication, elsewhere;
    VirtualKeyboard keyboard { juce::Colour (0xffff9a2f) };
    std::set<int> keysDown;
    Messages sent;
};

TEST (VirtualKeyboardWindow, PointerZeroThroughTheWindowsMouseEvents)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    WindowRig rig;
    rig.keyboard.setPlayingEnabled (true);
    rig.take();

    const auto rows = VirtualKeyboard::getRowAreas (rig.keyboard.getKeyboardArea());
    const auto& z = VirtualKeyboard::lowerRowKeys[0];
    const auto& x = VirtualKeyboard::lowerRowKeys[2];
    const juce::Point<float> start (VirtualKeyboard::getKeyCentre (z, rows.lower), (float) rows.lower.getBottom() - 6.0f);
    const juce::Point<float> bent (VirtualKeyboard::getKeyCentre (x, rows.lower), start.y);

    auto* peer = rig.window.getPeer();
    ASSERT_NE (peer, nullptr);
    auto time = juce::Time::currentTimeMillis();
    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 20);
    };

    event (start, {});
    event (start, juce::ModifierKeys::leftButtonModifier);
    event (bent, juce::ModifierKeys::leftButtonModifier);
    event (bent, {});

    EXPECT_EQ (rig.take(), (Messages { "B0 4A 00", "90 3C 60", "E0 7F 7F", "B0 4A 00", "B0 4A 00", "E0 00 40", "80 3C 00" }));
    EXPECT_EQ (juce::Desktop::getInstance().getMainMouseSource().getIndex(), 0);
}

TEST (VirtualKeyboardWindow, ListensToItsWindowsKeysOnlyWhileOnAndVisible)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    WindowRig rig;
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), nullptr) << "off";

    rig.keyboard.setPlayingEnabled (true);
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), &rig.window);

    // Keys typed while the page has the focus reach the keyboard through the window.
    rig.page.grabKeyboardFocus();
    rig.take();
    rig.keysDown = { 'z' };
    auto* peer = rig.window.getPeer();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('z', {}, 'z')));
    rig.keysDown.clear();
    EXPECT_FALSE (peer->handleKeyUpOrDown (false));
    EXPECT_EQ (rig.take(), (Messages { "90 3C 60", "80 3C 00" }));

    rig.keyboard.setVisible (false);
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), nullptr) << "hidden";
    rig.keyboard.setVisible (true);
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), &rig.window);

    // Fullscreen in the standalone program moves the keyboard onto another top-level component.
    rig.otherApplication.addAndMakeVisible (rig.keyboard);
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), &rig.otherApplication);
    rig.window.addAndMakeVisible (rig.keyboard);
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), &rig.window);

    rig.keyboard.setPlayingEnabled (false);
    EXPECT_EQ (rig.keyboard.getKeyListenerHost(), nullptr);
}

TEST (VirtualKeyboardWindow, ComputerKeysSoundOnlyWhileTheWindowHasTheFocus)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    WindowRig rig;
    rig.keyboard.setPlayingEnabled (true);
    rig.take();
    rig.keysDown = { 'z' };

    // The poll's ticks below are called directly: running the message loop would also
    // deliver X focus events, which other test processes on the same display make unpredictable.
    EXPECT_TRUE (rig.keyboard.isKeyPollTicking());
    EXPECT_EQ (rig.keyboard.getKeyPollInterval(), 16);

    // Typed while another application is in front: nothing, though the key is a row key.
    rig.elsewhere.grabKeyboardFocus();
    EXPECT_TRUE (rig.keyboard.handlePlayingKey (juce::KeyPress ('z', {}, 'z')));
    EXPECT_FALSE (rig.keyboard.handlePlayingKeyState (true));
    EXPECT_TRUE (rig.take().empty());

    // The window gets the focus: the key sounds; the window loses it while the page has the
    // focus (so the keyboard hears no focus loss of its own): the next poll ends the note.
    rig.page.grabKeyboardFocus();
    rig.keyboard.pollComputerKeyboard();
    EXPECT_EQ (rig.take(), (Messages { "90 3C 60" }));
    rig.elsewhere.grabKeyboardFocus();
    rig.keyboard.pollKeysTick();
    EXPECT_EQ (rig.take(), (Messages { "80 3C 00" })) << "the keyboard's own poll";

    // With the keyboard itself focused, its focus loss ends the note at once. The key reads
    // as up on the timer's ticks while the window is in the background; only then may it
    // sound again.
    rig.keyboard.grabKeyboardFocus();
    rig.keyboard.pollComputerKeyboard();
    rig.elsewhere.grabKeyboardFocus();
    EXPECT_EQ (rig.take(), (Messages { "90 3C 60", "80 3C 00" }));
    rig.keyboard.pollKeysTick();
    rig.keyboard.pollKeysTick();

    // Hidden, the keyboard plays only what the editor forwards, yet a focus loss still ends it.
    rig.keyboard.setVisible (false);
    rig.page.grabKeyboardFocus();
    EXPECT_TRUE (rig.keyboard.handlePlayingKeyState (true));
    rig.elsewhere.grabKeyboardFocus();
    rig.keyboard.pollKeysTick();
    EXPECT_EQ (rig.take(), (Messages { "90 3C 60", "80 3C 00" }));
}

TEST (VirtualKeyboardWindow, DestructionLeavesTheWindowAndSendsNothing)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    juce::Component window;
    window.setBounds (40, 40, 600, 300);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    Messages sent;
    {
        auto keyboard = std::make_unique<VirtualKeyboard> (juce::Colours::orange);
        keyboard->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*keyboard);
        keyboard->onMidiMessage = [&sent] (const juce::MidiMessage& message) { sent.push_back (test::describe (message)); };
        keyboard->isComputerKeyDown = [] (int keyCode) { return keyCode == 'z'; };
        keyboard->setPlayingEnabled (true);
        keyboard->pollComputerKeyboard();
        ASSERT_EQ (keyboard->getKeyListenerHost(), &window);
        sent.clear();
    }
    EXPECT_TRUE (sent.empty());

    // Had the keyboard stayed a key listener, the window would hand this key to a dead object.
    window.grabKeyboardFocus();
    EXPECT_FALSE (window.getPeer()->handleKeyPress (juce::KeyPress ('z', {}, 'z')));
    window.removeFromDesktop();
}

} // namespace
} // namespace zarvo
