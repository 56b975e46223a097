/*
 * Tests what the keyboard sends when it is played. A rig records each outgoing message as text,
 * and the expected lists are compared byte for byte and in order. The table of sequences covers
 * pointers, HOLD, computer keys, focus loss and power off; separate tests cover ten pointers, the
 * strips, teardown and the row parameters. Pointer notes use the channel, bend range and slide
 * controller supplied by callbacks, whereas computer keys and strips send on channel 1. Strip
 * spring-back is asynchronous, so those tests deliver pending messages before they look for it.
 */
#include "ui/keyboard/KeyboardTestSupport.h"

#include "ui/UiTestSupport.h"
#include "support/ParameterTreeProcessor.h"

#include <functional>

namespace zarvo
{
namespace
{

using test::KeyboardRig;
using test::Messages;

// Pointer 0 goes through the component's own mouse overrides with events of the main
// mouse source; the other pointers through the same entry points with their source index.
void mouse (KeyboardRig& rig, void (juce::Component::*handler) (const juce::MouseEvent&), juce::Point<float> at)
{
    (rig.keyboard.*handler) (test::makeMouseEvent (rig.keyboard, at));
}

// One scenario: act plays on a fresh rig, and expected is the complete list of messages it must
// produce, in hex. The low digit of the first byte is the channel minus one, so 91 3C 60 is a
// note-on on channel 2 for note 60 with velocity 96.
struct SequenceCase
{
    const char* name;
    std::function<void (KeyboardRig&)> act;
    Messages expected;
};

// GoogleTest finds this through the argument's namespace and prints the readable name when a case
// fails.
void PrintTo (const SequenceCase& c, std::ostream* os) { *os << c.name; }

const SequenceCase sequenceCases[] {
    { "pointer 0 with the default callbacks: press, bend up and past the end, back, slide to both edges, release",
      [] (KeyboardRig& rig)
      {
          const auto start = rig.pointOn ('z');
          const auto row = rig.rowOf ('z');
          // The member pointer names juce::Component's virtual function, and the call through it
          // still reaches the keyboard's override.
          mouse (rig, &juce::Component::mouseDown, start);
          mouse (rig, &juce::Component::mouseDrag, rig.besideKey (start, 'x'));
          // Far past the last key the position is extrapolated, so the bend asked for is well
          // beyond the range. It stays at 7F 7F, which is 16383, the highest pitch-bend value.
          mouse (rig, &juce::Component::mouseDrag, { 5000.0f, start.y });
          mouse (rig, &juce::Component::mouseDrag, start);
          mouse (rig, &juce::Component::mouseDrag, { start.x, (float) row.getY() });
          // Slide grows with the distance from where the pointer went down, in either direction:
          // the top and the bottom edge of the row both give 127.
          mouse (rig, &juce::Component::mouseDrag, { start.x, (float) row.getBottom() });
          mouse (rig, &juce::Component::mouseUp, start);
      },
      { "B0 4A 00", "90 3C 60",
        "E0 7F 7F", "B0 4A 00",
        "E0 7F 7F", "B0 4A 00",
        "E0 00 40", "B0 4A 00",
        "E0 00 40", "B0 4A 7F",
        "E0 00 40", "B0 4A 7F",
        "B0 4A 00", "E0 00 40", "80 3C 00" } },

    { "bending down past the range stops at the lowest value; a quarter of the way up slides a quarter",
      [] (KeyboardRig& rig)
      {
          const auto start = rig.pointOn ('c');
          const auto row = rig.rowOf ('c');
          rig.keyboard.pointerPressed (0, start);
          // A quarter of the way from the start to the row's top gives 0.25 * 127 = 31.75, sent as
          // 32, or 20 in hex. The lowest bend is 1 rather than 0, as far below the centre 8192 as
          // 16383 is above it.
          const auto quarterUp = start.y - 0.25f * (start.y - (float) row.getY());
          rig.keyboard.pointerDragged (0, { rig.besideKey (start, 'z').x - 200.0f, quarterUp });
      },
      { "B0 4A 00", "90 40 60", "E0 01 00", "B0 4A 20" } },

    { "two pointers on the channels and with the bend range the owner gives",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.channelForPointer = [] (int source) { return 2 + source; };
          rig.keyboard.pointerBendRange = [] { return 4; };
          rig.press (0, 'z');
          rig.press (1, 'q');
          // One semitone out of a range of four is a quarter of the upward bend: 8192 + 2048 =
          // 10240, sent as 00 50. Pointer 0 was never dragged, so its release sends slide and
          // note-off without re-centring the bend.
          const auto bent = rig.besideKey (rig.pointOn ('q'), '2');
          rig.keyboard.pointerDragged (1, bent);
          rig.release (0, 'z');
          rig.keyboard.pointerReleased (1, bent);
      },
      { "B1 4A 00", "91 3C 60",
        "B2 4A 00", "92 48 60",
        "E2 00 50", "B2 4A 00",
        "B1 4A 00", "81 3C 00",
        "B2 4A 00", "E2 00 40", "82 48 00" } },

    { "channels and controller numbers outside their ranges are clamped, bend ranges below 1 count as 1",
      [] (KeyboardRig& rig)
      {
          // Channel 20 becomes 16 and -3 becomes 1; controller 200 becomes 127 and -5 becomes 0.
          // With the range raised from 0 to 1, a single semitone already gives the full bend.
          rig.keyboard.channelForPointer = [] (int source) { return source == 0 ? 20 : -3; };
          rig.keyboard.pointerBendRange = [] { return 0; };
          rig.keyboard.slideControllerNumber = [] { return 200; };
          rig.press (0, 'z');
          rig.keyboard.pointerDragged (0, rig.besideKey (rig.pointOn ('z'), 's'));
          // Replaced between two presses to show that the next message uses the new number.
          rig.keyboard.slideControllerNumber = [] { return -5; };
          rig.press (1, 'x');
      },
      { "BF 7F 00", "9F 3C 60", "EF 7F 7F", "BF 7F 00", "B0 00 00", "90 3E 60" } },

    { "HOLD: released keys keep sounding, a fresh chord replaces them, more keys join a held chord, HOLD off ends them",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.setHoldEnabled (true);
          rig.press (0, 'z');
          rig.release (0, 'z');
          // No key is down at this point, so x begins a fresh chord and the latched z ends just
          // before x starts. The c that follows finds x still held and joins it.
          rig.press (0, 'x');
          rig.press (1, 'c');
          rig.release (0, 'x');
          rig.release (1, 'c');
          rig.keyboard.setHoldEnabled (false);
      },
      { "B0 4A 00", "90 3C 60", "B0 4A 00",
        "B0 4A 00", "80 3C 00", "90 3E 60",
        "B0 4A 00", "90 40 60",
        "B0 4A 00", "B0 4A 00",
        "80 40 00", "80 3E 00" } },

    { "a latched key struck again ends its note on its stored channel before it starts again",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.channelForPointer = [] (int source) { return 2 + source; };
          rig.keyboard.setHoldEnabled (true);
          rig.press (0, 'x');
          // x stays held throughout, so striking z again does not count as a fresh chord and only
          // z's own latched note ends. That note-off goes to channel 3, where pointer 1 started
          // it, while the new note starts on pointer 2's channel 4.
          rig.press (1, 'z');
          rig.release (1, 'z');
          rig.press (2, 'z');
          rig.release (2, 'z');
          rig.release (0, 'x');
          rig.keyboard.setHoldEnabled (false);
      },
      { "B1 4A 00", "91 3E 60",
        "B2 4A 00", "92 3C 60", "B2 4A 00",
        "B3 4A 00", "82 3C 00", "93 3C 60",
        "B3 4A 00", "B1 4A 00",
        "81 3E 00", "83 3C 00" } },

    { "an octave change while a note sounds: its note-off carries the note it started with",
      [] (KeyboardRig& rig)
      {
          rig.press (0, 'z');
          // In octave 6 z plays 12 * (6 + 1) = 84, or 54 in hex. The note-off must still carry 60,
          // otherwise the first note would hang.
          rig.keyboard.setLowerOctave (6);
          rig.release (0, 'z');
          rig.press (0, 'z');
      },
      { "B0 4A 00", "90 3C 60", "B0 4A 00", "80 3C 00", "B0 4A 00", "90 54 60" } },

    { "focus loss ends pointer and computer keys (a bent one re-centred first); the pointer's release then only slides",
      [] (KeyboardRig& rig)
      {
          rig.press (0, 'z');
          rig.keyboard.pointerDragged (0, rig.besideKey (rig.pointOn ('z'), 'x'));
          rig.keyDown ('q');
          rig.keyboard.focusLost (juce::Component::focusChangedDirectly);
          // Focus loss ends the note but keeps the pointer as down, so its release still resets
          // the slide, with no second note-off.
          rig.release (0, 'z');
      },
      { "B0 4A 00", "90 3C 60", "E0 7F 7F", "B0 4A 00", "90 48 60",
        "80 48 00", "E0 00 40", "80 3C 00",
        "B0 4A 00" } },

    { "power off ends pointer, computer and latched notes, keeps HOLD, and ignores what follows",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.channelForPointer = [] (int source) { return 2 + source; };
          rig.keyboard.setHoldEnabled (true);
          rig.press (0, 'z');
          rig.press (2, 'c');
          rig.release (2, 'c');
          rig.keyDown ('q');
          // Pointer 2 was lifted earlier, so only pointer 0 gets its bend and slide reset.
          // Note-offs follow for the held q and z, then for the latched c, each on the channel it
          // started on; q was played on the computer keyboard and so uses channel 1.
          rig.keyboard.setPlayingEnabled (false);
          EXPECT_TRUE (rig.keyboard.isHoldEnabled());

          rig.press (1, 'x');
          rig.keyboard.pointerDragged (0, rig.pointOn ('x'));
          rig.release (0, 'z');
          rig.keyDown ('w');
          // Returning false leaves the key unhandled, so it can go on to other components.
          EXPECT_FALSE (rig.keyboard.handlePlayingKey (juce::KeyPress ('w', {}, 'w')));
          EXPECT_FALSE (rig.keyboard.handlePlayingKeyState (true));
      },
      { "B1 4A 00", "91 3C 60",
        "B3 4A 00", "93 40 60", "B3 4A 00",
        "90 48 60",
        "E1 00 40", "B1 4A 00",
        "80 48 00", "81 3C 00", "83 40 00",
        "E0 00 40" } },

    { "releaseAllNotes: per pointer a centred bend and slide 0, held then latched note-offs, a centred bend on channel 1",
      [] (KeyboardRig& rig)
      {
          rig.keyboard.channelForPointer = [] (int source) { return 2 + source; };
          rig.keyboard.setHoldEnabled (true);
          rig.press (1, 'x');
          rig.press (0, 'z');
          // One semitone is half of the default range of two: 8192 + 4096 = 12288, sent as 00 60.
          rig.keyboard.pointerDragged (0, rig.besideKey (rig.pointOn ('z'), 's'));
          rig.press (2, 'c');
          rig.release (2, 'c');
          rig.keyDown ('q');
          // Unlike a plain release, this centres the bend even of pointer 1, which was never
          // dragged. The held notes end in the order q, x, z although they were pressed as x, z,
          // q.
          rig.keyboard.releaseAllNotes();

          EXPECT_TRUE (rig.keyboard.getPointerNotes().empty());
          EXPECT_TRUE (rig.keyboard.getComputerHeldKeys().empty());
          EXPECT_TRUE (rig.keyboard.isHoldEnabled());
          // The pointers are already forgotten, so these releases add nothing to the list, not
          // even a slide reset as after focus loss.
          rig.release (0, 'z');
          rig.release (1, 'x');
      },
      { "B2 4A 00", "92 3E 60",
        "B1 4A 00", "91 3C 60", "E1 00 60", "B1 4A 00",
        "B3 4A 00", "93 40 60", "B3 4A 00",
        "90 48 60",
        "E1 00 40", "B1 4A 00", "E2 00 40", "B2 4A 00",
        "80 48 00", "82 3E 00", "81 3C 00",
        "83 40 00",
        "E0 00 40" } },

    { "a key another pointer or the computer keyboard holds does nothing, nor does that pointer's release",
      [] (KeyboardRig& rig)
      {
          rig.press (0, 'z');
          rig.press (1, 'z');
          rig.release (1, 'z');
          // The computer key sends its note-on alone, without the slide reset that comes before a
          // pointer's note.
          rig.keyDown ('x');
          rig.press (2, 'x');
          rig.release (2, 'x');
      },
      { "B0 4A 00", "90 3C 60", "90 3E 60" } },

    { "without onMidiMessage nothing is sent, but a note started then still ends",
      [] (KeyboardRig& rig)
      {
          auto recorder = std::move (rig.keyboard.onMidiMessage);
          // A moved-from std::function is left in an unspecified state, so the callback is cleared
          // explicitly.
          rig.keyboard.onMidiMessage = nullptr;
          rig.press (0, 'z');
          rig.keyboard.pointerDragged (0, rig.besideKey (rig.pointOn ('z'), 'x'));
          rig.keyboard.onMidiMessage = std::move (recorder);
          // The keyboard tracked the note and its bend while nothing was listening, so the release
          // still sends slide, centred bend and note-off.
          rig.release (0, 'z');
      },
      { "B0 4A 00", "E0 00 40", "80 3C 00" } },

    { "gaps between keys and rows, places outside the keys and source indexes above 9 press nothing",
      [] (KeyboardRig& rig)
      {
          const auto z = VirtualKeyboard::getKeyRectangle (KeyboardRig::rowKey ('z'), rig.rowOf ('z'));
          const auto lower = rig.rowOf ('z');
          const auto upper = rig.rowOf ('q');
          // The first four points fall between two white keys, between the rows, below the lower
          // row and left of it. The last two lie on a key but use indexes outside 0 to 9.
          rig.keyboard.pointerPressed (0, { z.getRight() + 1.0f, z.getBottom() - 2.0f });
          rig.keyboard.pointerPressed (0, { z.getCentreX(), (float) upper.getBottom() + 2.0f });
          rig.keyboard.pointerPressed (0, { z.getCentreX(), (float) lower.getBottom() + 2.0f });
          rig.keyboard.pointerPressed (0, { (float) lower.getX() - 20.0f, z.getCentreY() });
          rig.keyboard.pointerPressed (10, rig.pointOn ('z'));
          rig.keyboard.pointerPressed (-1, rig.pointOn ('z'));
      },
      {} },
};

class VirtualKeyboardSequence : public ::testing::TestWithParam<SequenceCase>
{
};

TEST_P (VirtualKeyboardSequence, SendsExactlyTheseBytes)
{
    KeyboardRig rig;
    // Drops whatever the rig sent while it was being set up, so the comparison starts empty.
    rig.take();
    GetParam().act (rig);
    EXPECT_EQ (rig.take(), GetParam().expected);
}

// Test names may hold only letters, digits and underscores, so cases are numbered by position.
// Inserting one in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P (EventTables, VirtualKeyboardSequence, ::testing::ValuesIn (sequenceCases),
                          [] (const auto& param) { return "case" + std::to_string (param.index); });

//==============================================================================
TEST (VirtualKeyboardPointers, TenPointersPlayAtOnceAndAPointerAlreadyDownStartsNothingMore)
{
    KeyboardRig rig;
    rig.keyboard.channelForPointer = [] (int source) { return 2 + source; };
    const int keys[] { 'z', 's', 'x', 'd', 'c', 'v', 'g', 'b', 'h', 'n' };
    for (int source = 0; source < 10; ++source)
        rig.press (source, keys[source]);

    EXPECT_EQ (rig.keyboard.getHeldKeys().size(), 10u);
    // Each press sends a slide reset and a note-on. Each release below sends a slide reset and a
    // note-off, without a bend because no pointer was dragged.
    EXPECT_EQ (rig.take().size(), 20u);

    rig.press (3, 'j');  // source 3 is already down
    rig.press (10, 'j');
    EXPECT_TRUE (rig.take().empty());

    for (int source = 0; source < 10; ++source)
        rig.release (source, keys[source]);
    EXPECT_TRUE (rig.keyboard.getHeldKeys().empty());
    EXPECT_EQ (rig.take().size(), 20u);
}

TEST (VirtualKeyboardPointers, AnEmptyKeyAreaIgnoresPresses)
{
    for (const bool fullscreen : { false, true })
    {
        KeyboardRig rig (30, 20);
        rig.keyboard.setFullscreen (fullscreen);
        rig.take();
        EXPECT_TRUE (rig.keyboard.getKeyboardArea().isEmpty());
        // A grid of presses over the whole component, with pointer 0 never released. The first one
        // to reach a key would show up in the record.
        for (float x = 0.0f; x < 30.0f; x += 3.0f)
            for (float y = 0.0f; y < 20.0f; y += 3.0f)
                rig.keyboard.pointerPressed (0, { x, y });
        EXPECT_TRUE (rig.take().empty());
    }
}

//==============================================================================
TEST (VirtualKeyboardStrips, BendSpringsBackAsynchronouslyWheelAndExpressionStay)
{
    KeyboardRig rig;
    auto& w = rig.keyboard.getWidgets();

    w.bend.setValue (0.5, juce::sendNotificationSync);
    w.bend.setValue (-1.0, juce::sendNotificationSync);
    w.wheel.setValue (1.0, juce::sendNotificationSync);
    w.expression.setValue (0.25, juce::sendNotificationSync);
    // Bend 0.5 is 12288 (00 60) and -1 is 1 (01 00). The wheel sends controller 1 and expression
    // controller 11, where 0.25 * 127 is rounded to 32, or 20 in hex.
    EXPECT_EQ (rig.take(), (Messages { "E0 00 60", "E0 01 00", "B0 01 7F", "B0 0B 20" }));

    w.bend.onDragEnd();
    EXPECT_TRUE (rig.take().empty()) << "the spring-back is asynchronous";
    test::deliverPendingMessages();
    EXPECT_EQ (rig.take(), (Messages { "E0 00 40" }));
    EXPECT_EQ (w.bend.getValue(), 0.0);
    EXPECT_EQ (w.wheel.getValue(), 1.0);
    EXPECT_EQ (w.expression.getValue(), 0.25);

    // releaseAllNotes puts BEND back too, the same way.
    w.bend.setValue (0.75, juce::sendNotificationSync);
    rig.take();
    rig.keyboard.releaseAllNotes();
    test::deliverPendingMessages();
    // Two centred bends: releaseAllNotes sends one directly, and the strip sends the other when
    // its spring-back is delivered.
    EXPECT_EQ (rig.take(), (Messages { "E0 00 40", "E0 00 40" }));
}

// The editor's teardown: end the notes, then drop the callbacks. Nothing reaches the old
// callback afterwards, not even BEND's asynchronous spring-back.
TEST (VirtualKeyboardTeardown, ReleaseAllNotesThenClearCallbacksSendsNothingLater)
{
    auto rig = std::make_unique<KeyboardRig>();
    rig->keyboard.getWidgets().bend.setValue (0.5, juce::sendNotificationSync);
    rig->press (0, 'z');
    rig->take();

    // Set so that the check below proves clearCallbacks emptied it.
    rig->keyboard.isKeyTakenByOwner = [] (int) { return false; };
    rig->keyboard.releaseAllNotes();
    // The spring-back queued by releaseAllNotes is still pending here. When it is delivered below,
    // the strip returns to 0 but has no callback left to send through.
    rig->keyboard.clearCallbacks();
    EXPECT_EQ (rig->take(), (Messages { "E0 00 40", "B0 4A 00", "80 3C 00", "E0 00 40" }));
    EXPECT_FALSE (rig->keyboard.onMidiMessage || rig->keyboard.channelForPointer || rig->keyboard.pointerBendRange
                  || rig->keyboard.slideControllerNumber || rig->keyboard.onEnabledChanged
                  || rig->keyboard.onFullscreenChanged || rig->keyboard.isKeyTakenByOwner);

    test::deliverPendingMessages();
    EXPECT_TRUE (rig->take().empty());
    EXPECT_EQ (rig->keyboard.getWidgets().bend.getValue(), 0.0);
    rig.reset();
    // Anything still queued for the destroyed keyboard would run here.
    test::deliverPendingMessages();
}

//==============================================================================
// A parameter tree with the keyboard's four parameters (or without them) and one unrelated one.
juce::AudioProcessorValueTreeState::ParameterLayout makeRowLayout (bool withKeyboardParameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("other", 1), "Other", 0.0f, 1.0f, 0.5f));
    if (withKeyboardParameters)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("virtualKeyboardUpperOctave", 1), "U", 0, 8, 5));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("virtualKeyboardLowerOctave", 1), "L", 0, 8, 4));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("virtualKeyboardUpperVelocity", 1), "UV", 1, 127, 96));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("virtualKeyboardLowerVelocity", 1), "LV", 1, 127, 96));
    }
    return layout;
}

// Counts the begin and end calls of change gestures, so a test can tell that a button press wrote
// exactly one complete gesture.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends) += 1; }
    int begins = 0, ends = 0;
};

// Sets a parameter in its own units. The host-facing call takes 0..1, so octave 7 in the range 0
// to 8 is passed as 0.875. The id must exist in the tree, because getParameter returns null for an
// unknown one.
void setPlain (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float plainValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    return tree.getParameter (id)->convertFrom0to1 (tree.getParameter (id)->getValue());
}

TEST (VirtualKeyboardRowParameters, FollowTheTreeAndWriteOneGesturePerButtonPress)
{
    test::ParameterTreeProcessor processor (makeRowLayout (true));
    // Changed before the keyboard is attached, so the values 7 and 50 can reach it only through
    // the initial update.
    setPlain (processor.tree, "virtualKeyboardUpperOctave", 7.0f);
    setPlain (processor.tree, "virtualKeyboardLowerVelocity", 50.0f);

    KeyboardRig rig;
    rig.keyboard.attachRowParameters (processor.tree);
    EXPECT_EQ (rig.keyboard.getUpperOctave(), 7) << "initial update";
    EXPECT_EQ (rig.keyboard.getLowerVelocity(), 50);
    EXPECT_EQ (rig.keyboard.getWidgets().upper.octaveValue.getText(), "7");
    EXPECT_EQ (rig.keyboard.getWidgets().lower.velocityValue.getText(), "50");

    setPlain (processor.tree, "virtualKeyboardLowerOctave", 2.0f);
    EXPECT_EQ (rig.keyboard.getLowerOctave(), 2) << "host change";

    GestureCounter gestures;
    for (const auto* id : { "virtualKeyboardUpperOctave", "virtualKeyboardLowerOctave", "virtualKeyboardUpperVelocity",
                            "virtualKeyboardLowerVelocity" })
        processor.tree.getParameter (id)->addListener (&gestures);

    auto& w = rig.keyboard.getWidgets();
    struct Step
    {
        juce::Button* button;
        const char* id;
        float expected;
    };
    // The steps build on each other and on the values set above: the upper octave goes from 7 to 8
    // and stays there, and velocities move by 4, so the lower one drops from 50 to 46. Reordering
    // them changes the expected values.
    const Step steps[] {
        { &w.upper.octaveUp, "virtualKeyboardUpperOctave", 8.0f },
        { &w.upper.octaveUp, "virtualKeyboardUpperOctave", 8.0f },   // clamped, still one gesture
        { &w.lower.octaveDown, "virtualKeyboardLowerOctave", 1.0f },
        { &w.upper.velocityUp, "virtualKeyboardUpperVelocity", 100.0f },
        { &w.lower.velocityDown, "virtualKeyboardLowerVelocity", 46.0f },
        { &w.upper.velocityDown, "virtualKeyboardUpperVelocity", 96.0f },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.id);
        const auto before = gestures.begins;
        step.button->onClick();
        EXPECT_EQ (gestures.begins, before + 1);
        EXPECT_EQ (gestures.ends, gestures.begins);
        EXPECT_EQ (plainValue (processor.tree, step.id), step.expected);
    }

    rig.take();
    rig.press (0, 'q');
    rig.press (1, 'z');
    EXPECT_EQ (rig.take(), (Messages { "B0 4A 00", "90 6C 60", "B0 4A 00", "90 18 2E" }))
        << "upper octave 8 plays q as 108, lower octave 1 plays z as 24 with velocity 46";

    // The counter is destroyed before the processor, so the parameters must not keep a pointer to
    // it.
    for (const auto* id : { "virtualKeyboardUpperOctave", "virtualKeyboardLowerOctave", "virtualKeyboardUpperVelocity",
                            "virtualKeyboardLowerVelocity" })
        processor.tree.getParameter (id)->removeListener (&gestures);
}

TEST (VirtualKeyboardRowParameters, AMissingParameterKeepsTheValueInTheKeyboardWithClamping)
{
    test::ParameterTreeProcessor processor (makeRowLayout (false));
    KeyboardRig rig;
    rig.keyboard.attachRowParameters (processor.tree);

    struct Case
    {
        std::function<void (VirtualKeyboard&, int)> set;
        std::function<int (const VirtualKeyboard&)> get;
        int value, expected;
    };
    const Case cases[] {
        { &VirtualKeyboard::setUpperOctave, &VirtualKeyboard::getUpperOctave, 9, 8 },
        { &VirtualKeyboard::setUpperOctave, &VirtualKeyboard::getUpperOctave, -1, 0 },
        { &VirtualKeyboard::setLowerOctave, &VirtualKeyboard::getLowerOctave, 3, 3 },
        { &VirtualKeyboard::setUpperVelocity, &VirtualKeyboard::getUpperVelocity, 200, 127 },
        { &VirtualKeyboard::setLowerVelocity, &VirtualKeyboard::getLowerVelocity, 0, 1 },
    };
    for (const auto& c : cases)
    {
        c.set (rig.keyboard, c.value);
        EXPECT_EQ (c.get (rig.keyboard), c.expected) << "set " << c.value;
    }

    // Octaves 0 and 8 are the ends: every note of both rows stays within 12..124.
    rig.keyboard.setLowerOctave (0);
    // The first key of a row plays 12 * (octave + 1), so z is 12 in octave 0 and q is 108 in
    // octave 8. p lies 16 semitones above q, which gives 124, still within MIDI's 0 to 127.
    rig.keyboard.setUpperOctave (8);
    EXPECT_EQ (rig.keyboard.noteForKey ('z'), 12);
    EXPECT_EQ (rig.keyboard.noteForKey ('p'), 124);
    // A key that belongs to neither row gives -1.
    EXPECT_EQ (rig.keyboard.noteForKey ('a'), -1);
}

TEST (VirtualKeyboardNotes, DefaultOctavesPlayZAt60QAt72AndOdiaeresisAt75)
{
    const VirtualKeyboard keyboard (juce::Colours::orange);
    EXPECT_EQ (keyboard.noteForKey ('z'), 60);
    EXPECT_EQ (keyboard.noteForKey ('q'), 72);
    // The code 0xf6 is the Latin-1 value of o with diaeresis. The lower row runs on past its
    // second C, so its last keys play the same notes as the first keys of the upper row.
    EXPECT_EQ (keyboard.noteForKey (0xf6), 75);
    EXPECT_EQ (keyboard.noteForKey ('-'), 76);
    EXPECT_EQ (keyboard.noteForKey ('p'), 88);

    for (const auto* table : { &VirtualKeyboard::lowerRowKeys, &VirtualKeyboard::upperRowKeys })
    {
        int whites = 0;
        for (const auto& key : *table)
            whites += key.black ? 0 : 1;
        // Ten white keys per row make a white key a tenth of the row's width, which the geometry
        // of both rows relies on.
        EXPECT_EQ (whites, 10);
    }
}

} // namespace
} // namespace zarvo
