/*
 * Plays a virtual keyboard from simulated computer keys and compares the MIDI it sends, byte for
 * byte and in order. Each table entry pairs a function that acts on a fresh KeyboardRig with the
 * messages expected from it, and one parameterised test runs them all. The rig's keysDown stands
 * for the physical key state: changing it directly does nothing until a poll, tick or key event
 * looks at it, while the rig's keyDown and keyUp take effect at once. Entries that stop with keys
 * still down expect no closing note-offs.
 */
#include "ui/keyboard/KeyboardTestSupport.h"

#include <functional>

namespace zarvo
{
namespace
{

using test::KeyboardRig;
using test::Messages;

// Uses the character as both key code and text, so a shifted letter arrives as 'Z' even where the
// key state lists 'z'.
juce::KeyPress typed (juce::juce_wchar character, juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress ((int) character, modifiers, character);
}

struct ComputerKeyCase
{
    const char* name;
    std::function<void (KeyboardRig&)> act;
    // Hex bytes of each message: 90 is note on, 80 note off, B0 a controller and E0 pitch bend,
    // all on channel 1. "90 3C 60" is note 60 at velocity 96, and "E0 00 40" is the bend at its
    // centre.
    Messages expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. It puts the entry's sentence into failure reports, as the test's own name holds only an
// index.
void PrintTo (const ComputerKeyCase& c, std::ostream* os) { *os << c.name; }

const ComputerKeyCase computerKeyCases[] {
    { "keys going down in one poll start in ascending code order on channel 1 with their row's velocity",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.setUpperVelocity (100);
          // Set without a poll in between, so one poll finds all three new. They start by code, q,
          // x, z, as notes 72, 62, 60, not in the order listed; only q's row has the changed
          // velocity, 100 or hex 64.
          rig.keysDown = { 'z', 'q', 'x' };
          rig.keyboard.pollComputerKeyboard();
          rig.keyUp ('x');
          rig.keysDown.clear();
          rig.keyboard.pollComputerKeyboard();
      },
      { "90 48 64", "90 3E 60", "90 3C 60", "80 3E 00", "80 48 00", "80 3C 00" } },

    { "a key event looks at the key state: Shift does not matter, O with diaeresis plays 75",
      [] (KeyboardRig& rig)
      {
          rig.keysDown = { 'z' };
          EXPECT_TRUE (rig.keyboard.handlePlayingKey (typed ('Z', juce::ModifierKeys::shiftModifier)));
          // The event carries the capital, 0xd6, while the key state has 0xf6; the note comes from
          // the state. The z already sounding is not struck again.
          rig.keysDown = { 'z', 0xf6 };
          EXPECT_TRUE (rig.keyboard.handlePlayingKey (typed (0xd6, juce::ModifierKeys::shiftModifier)));
          rig.keysDown.clear();
          // With no key left down the call still sends both note-offs, but reports the change as
          // not taken.
          EXPECT_FALSE (rig.keyboard.handlePlayingKeyState (false));
      },
      { "90 3C 60", "90 4B 60", "80 3C 00", "80 4B 00" } },

    { "gap keys are taken and play nothing; other keys are not taken",
      [] (KeyboardRig& rig)
      {
          for (const auto gap : VirtualKeyboard::gapKeys)
          {
              rig.keysDown = { gap };
              EXPECT_TRUE (rig.keyboard.handlePlayingKey (typed ((juce::juce_wchar) gap))) << (char) gap;
              EXPECT_TRUE (rig.keyboard.handlePlayingKeyState (true)) << (char) gap;
          }

          rig.keysDown = { '/' };
          EXPECT_FALSE (rig.keyboard.handlePlayingKey (typed ('/')));
          EXPECT_FALSE (rig.keyboard.handlePlayingKey (typed (';')));
          EXPECT_FALSE (rig.keyboard.handlePlayingKey (juce::KeyPress (juce::KeyPress::F1Key)));
          EXPECT_FALSE (rig.keyboard.handlePlayingKeyState (true));

          // The state change alone starts the note, with no key event. This being the only
          // expected message also proves that the keys before it sent nothing.
          rig.keysDown = { 'p' };
          EXPECT_TRUE (rig.keyboard.handlePlayingKeyState (true));
      },
      { "90 58 60" } },

    { "HOLD: a let-go key keeps sounding, the next key after all were let go ends it first, HOLD off ends the rest",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.setHoldEnabled (true);
          rig.keyDown ('z');
          rig.keyUp ('z');
          // Every earlier key is up, so the latched 60 ends before 62 starts. The c that follows
          // joins instead, because x is still down.
          rig.keyDown ('x');
          rig.keyDown ('c');
          rig.keyUp ('x');
          rig.keyUp ('c');
          // The remaining notes end by key code, c before x, so 64 stops before 62.
          rig.keyboard.setHoldEnabled (false);
      },
      { "90 3C 60", "80 3C 00", "90 3E 60", "90 40 60", "80 40 00", "80 3E 00" } },

    { "a latched key struck again while another is down ends its note before it starts again",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.setHoldEnabled (true);
          rig.keyDown ('x');
          // The x stays down throughout, so striking z again does not clear the latched notes;
          // only z's own note is ended and restarted.
          rig.keyDown ('z');
          rig.keyUp ('z');
          rig.keyDown ('z');
      },
      { "90 3E 60", "90 3C 60", "80 3C 00", "90 3C 60" } },

    { "a key the layout lacks never plays nor counts as down, whatever the key state says, on and after power on; a pointer still plays it",
      [] (KeyboardRig& rig)
      {
          rig.missingFromLayout = { 0xf6, 'k' };
          rig.keysDown = { 0xf6, 'k' };
          rig.keyboard.pollComputerKeyboard();
          // The event is taken although nothing plays, whereas the state change below is not
          // taken, since neither key counts as down.
          EXPECT_TRUE (rig.keyboard.handlePlayingKey (typed (0xf6)));
          EXPECT_FALSE (rig.keyboard.handlePlayingKeyState (true));
          rig.keyboard.setPlayingEnabled (false);
          rig.keyboard.setPlayingEnabled (true);
          rig.keyboard.pollComputerKeyboard();

          rig.keyDown ('z');
          // The pointer can play this note because the key does not count as holding it. For the
          // same reason the later poll does not start it again after the release, although
          // keysDown still contains it.
          rig.press (0, 0xf6);
          rig.release (0, 0xf6);
          rig.keysDown.clear();
          rig.keyboard.pollComputerKeyboard();
      },
      { "E0 00 40", "90 3C 60", "B0 4A 00", "90 4B 60", "B0 4A 00", "80 4B 00", "80 3C 00" } },

    { "a key stuck down across power off and on stays silent until two timer ticks have seen it up, then plays again",
      [] (KeyboardRig& rig)
      {
          rig.keyDown ('z');
          rig.keyboard.setPlayingEnabled (false);
          rig.keyboard.setPlayingEnabled (true);
          // The z is still down from before the switch, so neither this tick nor the key event
          // below may restart it. The x was not down then and plays straight away.
          rig.keyboard.pollKeysTick();
          EXPECT_TRUE (rig.keyboard.handlePlayingKey (typed ('z')));
          rig.keyDown ('x');

          // Up for an instant, as X11 auto-repeat reads: still held back.
          rig.keyUp ('z');
          rig.keyboard.pollKeysTick();
          rig.keyDown ('z');
          rig.keyboard.pollKeysTick();

          // Now two ticks in a row find the key up, which frees it, so the next press sounds.
          // Before, one tick was not enough.
          rig.keyUp ('z');
          rig.keyboard.pollKeysTick();
          rig.keyboard.pollKeysTick();
          rig.keyDown ('z');
      },
      { "90 3C 60", "80 3C 00", "E0 00 40", "90 3E 60", "90 3C 60" } },

    { "after a focus loss the keys that sounded wait until seen up; a key pressed afterwards plays at once",
      [] (KeyboardRig& rig)
      {
          rig.keyDown ('z');
          rig.keyDown ('q');
          // Ends both notes by key code, q before z. The two keys remain in keysDown, as if still
          // physically held, and the following tick must not restart them.
          rig.keyboard.focusLost (juce::Component::focusChangedDirectly);
          rig.keyboard.pollKeysTick();
          rig.keyDown ('x');
          rig.keyUp ('q');
          rig.keyboard.pollKeysTick();
          rig.keyboard.pollKeysTick();
          rig.keyDown ('q');
          // The z was never seen up, so it stayed silent since the focus loss and has no note to
          // end here; only q and x send note-offs.
          rig.keysDown.clear();
          rig.keyboard.pollComputerKeyboard();
      },
      { "90 3C 60", "90 48 60", "80 48 00", "80 3C 00", "90 3E 60", "90 48 60", "80 48 00", "80 3E 00" } },

    { "a key a pointer holds is skipped; when the pointer lets go first, the next poll starts it from the key",
      [] (KeyboardRig& rig)
      {
          rig.press (0, 'z');
          rig.keyDown ('z');
          rig.release (0, 'z');
          // The key went down while the pointer held the note and so sent nothing. Once the
          // pointer has let go, this poll finds the key still down with no note sounding and
          // starts it.
          rig.keyboard.pollComputerKeyboard();
          rig.keyUp ('z');
      },
      { "B0 4A 00", "90 3C 60", "B0 4A 00", "80 3C 00", "90 3C 60", "80 3C 00" } },
};

class ComputerKeyboardPlaying : public ::testing::TestWithParam<ComputerKeyCase>
{
};

TEST_P (ComputerKeyboardPlaying, SendsExactlyTheseBytes)
{
    KeyboardRig rig;
    // Drops whatever setting up the rig has sent, so that only the entry's own messages are
    // compared.
    rig.take();
    GetParam().act (rig);
    EXPECT_EQ (rig.take(), GetParam().expected);
}

// GoogleTest allows only letters, digits and underscores in these names, so the entry's sentence
// cannot serve. The index follows the table's order, so inserting an entry renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P (KeyStateTables, ComputerKeyboardPlaying, ::testing::ValuesIn (computerKeyCases),
                          [] (const auto& param) { return "case" + std::to_string (param.index); });

TEST (ComputerKeyboardPlayingSwitchedOff, KeysAreNeitherTakenNorPlayed)
{
    KeyboardRig rig;
    rig.keyboard.setPlayingEnabled (false);
    // Taken after switching off, so that messages sent by the switch itself do not count against
    // the keys.
    rig.take();
    rig.keysDown = { 'z', 'a' };

    EXPECT_FALSE (rig.keyboard.handlePlayingKey (typed ('z')));
    EXPECT_FALSE (rig.keyboard.handlePlayingKeyState (true));
    EXPECT_FALSE (rig.keyboard.keyPressed (typed ('a')));
    rig.keyboard.pollComputerKeyboard();
    EXPECT_TRUE (rig.take().empty());
}

} // namespace
} // namespace zarvo
