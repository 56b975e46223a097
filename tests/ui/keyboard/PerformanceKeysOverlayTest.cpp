/*
 * Pins down the overlay's geometry, its range controls and the exact bytes it sends, by driving it
 * with pointer calls and comparing the messages the rig has recorded. A press is answered by what
 * lies under it: a key starts a note owned by that pointer's source, a strip starts a strip drag,
 * and a range cell changes the range. rig.take() hands over the messages since its last call, so a
 * test often calls it once to drop those of its setup and again for the step it is about. Messages
 * are written as hex, where the low digit of the first byte is the channel minus one.
 */
#include "ui/keyboard/PerformanceKeysOverlayTestSupport.h"

#include "ui/UiTestSupport.h"

#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{

using test::Messages;
using test::OverlayRig;
using test::pitchBendBytes;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

void expectRectangle (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f);
}

TEST (PerformanceKeysOverlay, AreasFollowTheSize)
{
    struct Case
    {
        int width, height;
        float strips;
        juce::Rectangle<float> noteBox, up, fullRange, keys;
        float whiteKey;
    };
    const Case cases[] {
        // 224 wide strips at most; the side column 48 wide at most, its note box 30 high.
        { 1280, 220, 224.0f, { 238, 6, 48, 30 }, { 238, 36, 48, 44.5f }, { 238, 169.5f, 48, 44.5f }, { 292, 6, 982, 208 }, 982.0f / 29.0f },
        // 0.28 of the width; the side column 32 wide at least.
        { 400, 100, 108.64f, { 122.64f, 6, 32, 15.84f }, { 122.64f, 21.84f, 32, 18.04f }, { 122.64f, 75.96f, 32, 18.04f },
          { 160.64f, 6, 233.36f, 88 }, 233.36f / 29.0f },
        // Too small for anything but the column's minimum width: every area is empty.
        { 10, 10, 0.0f, { 14, 6, 32, 0 }, { 14, 6, 32, 0 }, { 14, 6, 32, 0 }, { 52, 6, 0, 0 }, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        OverlayRig rig (c.width, c.height);
        const auto& overlay = rig.overlay;
        EXPECT_NEAR (overlay.stripsPanelWidth(), c.strips, 0.01f);
        EXPECT_NEAR (overlay.stripColumnWidth(), c.strips / 7.0f, 0.01f);
        expectRectangle (overlay.noteBoxArea(), c.noteBox, "note box");
        expectRectangle (overlay.rangeButtonAreas().up, c.up, "up arrow");
        expectRectangle (overlay.rangeButtonAreas().fullRange, c.fullRange, "88 button");
        expectRectangle (overlay.keysArea(), c.keys, "keys");
        EXPECT_NEAR (overlay.whiteKeyWidth(), c.whiteKey, 0.001f);
    }
}

// Positions are counted in white keys from the left edge of the keys. Note 48 is the centre of the
// first, 0.5, and the black 49 the border to the second, 1.0; pitches between notes are
// interpolated, so 48.5 lands at 0.75. Pitches outside the range stick to the centre of the first
// or last key, as 30 and 120 do.
TEST (PerformanceKeysOverlay, PitchesSitOnWhiteKeyCentresAndBlackKeysBetweenThem)
{
    struct Case
    {
        bool fullRange;
        float pitch;
        float whiteKeysFromLeft;
    };
    const Case cases[] {
        { false, 48.0f, 0.5f },  { false, 49.0f, 1.0f },  { false, 48.5f, 0.75f }, { false, 60.0f, 7.5f },
        { false, 96.0f, 28.5f }, { false, 30.0f, 0.5f },  { false, 120.0f, 28.5f }, { true, 21.0f, 0.5f },
        { true, 22.0f, 1.0f },   { true, 108.0f, 51.5f },
    };
    OverlayRig rig;
    auto& overlay = rig.overlay;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitch) + (c.fullRange ? " in 88 keys" : " from 48"));
        overlay.setRange (c.fullRange, 48);
        // Read again after each setRange, because the same width is shared by 29 white keys from
        // 48 to 96 but by 52 in the full range.
        const auto ww = overlay.whiteKeyWidth();
        EXPECT_NEAR (overlay.xForPitch (c.pitch), overlay.keysArea().getX() + c.whiteKeysFromLeft * ww, 0.01f);
    }

    overlay.setRange (false, 48);
    const auto ww = overlay.whiteKeyWidth();
    const auto black = overlay.keyBounds (49);
    // Keys are drawn 1.5 narrower than their share. With a white key of 33.86 the black one is
    // 19.64 - 1.5 = 18.14 wide, and 0.62 * 208 = 128.96 high.
    EXPECT_NEAR (black.getWidth(), 0.58f * ww - 1.5f, 0.01f);
    EXPECT_NEAR (black.getHeight(), 0.62f * 208.0f, 0.01f);
    EXPECT_NEAR (black.getCentreX(), overlay.xForPitch (49.0f), 0.01f);
    EXPECT_NEAR (overlay.keyBounds (48).getWidth(), ww - 1.5f, 0.01f);
    EXPECT_EQ (overlay.keyBounds (48).getHeight(), 208.0f);
}

// The base note is the value rounded down to a multiple of 12 and held between 24 and 60: 59 gives
// 48, 35 gives 24 and 127 gives 60. The short range then covers four octaves and ends on base +
// 48, while the full range runs from 21 to 108 whatever the value.
TEST (PerformanceKeysOverlay, RangeValueChoosesTheBaseNote)
{
    const std::pair<int, int> cases[] { { -5, 24 }, { 0, 24 }, { 35, 24 }, { 36, 36 }, { 47, 36 },
                                        { 48, 48 }, { 59, 48 }, { 60, 60 }, { 127, 60 } };
    OverlayRig rig;
    for (const auto& [value, base] : cases)
    {
        rig.overlay.setRange (false, value);
        EXPECT_EQ (rig.overlay.getBaseNote(), base) << "value " << value;
        EXPECT_EQ (rig.overlay.getFirstNote(), base);
        EXPECT_EQ (rig.overlay.getLastNote(), base + 48);
    }
    rig.overlay.setRange (true, 48);
    EXPECT_EQ (rig.overlay.getFirstNote(), 21);
    EXPECT_EQ (rig.overlay.getLastNote(), 108);
}

TEST (PerformanceKeysOverlay, RangeControlsMoveByOctavesAndToggle88Keys)
{
    // The order must match that of the areas array in the loop below, which is indexed with these
    // values.
    enum Cell { up, label, down, eightyEight, noteBox };
    struct Case
    {
        const char* name;
        int startBase;
        std::vector<Cell> clicks;
        int base;
        bool full;
        // Each expected call as (full range, base note). A click that changes nothing must not be
        // reported, so the second "up" at 60 adds no entry.
        std::vector<std::pair<bool, int>> calls;
    };
    const Case cases[] {
        { "up to 60, then no further", 48, { up, up }, 60, false, { { false, 60 } } },
        { "down to 24, then no further", 36, { down, down }, 24, false, { { false, 24 } } },
        { "88 keys ignore the arrows and toggle back", 36, { eightyEight, up, down, eightyEight }, 36, false,
          { { true, 36 }, { false, 36 } } },
        { "label and note box do nothing", 48, { label, noteBox }, 48, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OverlayRig rig;
        auto& overlay = rig.overlay;
        overlay.setRange (false, c.startBase);
        std::vector<std::pair<bool, int>> calls;
        // Attached after setRange, so the list holds nothing but the effects of the clicks.
        overlay.onRangeChanged = [&calls] (bool full, int base) { calls.emplace_back (full, base); };

        for (const auto cell : c.clicks)
        {
            const auto cells = overlay.rangeButtonAreas();
            const juce::Rectangle<float> areas[] { cells.up, cells.octaveLabel, cells.down, cells.fullRange,
                                                   overlay.noteBoxArea() };
            overlay.pointerPressed (0, areas[cell].getCentre());
            overlay.pointerReleased (0, areas[cell].getCentre());
        }
        EXPECT_EQ (overlay.getBaseNote(), c.base);
        EXPECT_EQ (overlay.isFullRange(), c.full);
        EXPECT_EQ (calls, c.calls);
        EXPECT_TRUE (rig.take().empty());
    }
}

// The held note must be ended while the old range is still the one reported. A listener that
// reacts to the new range would otherwise find a note still sounding.
TEST (PerformanceKeysOverlay, ARangeChangeEndsTheOverlaysNotesFirst)
{
    OverlayRig rig;
    auto& overlay = rig.overlay;
    overlay.pointerPressed (2, rig.onKey (60, 0.5f));
    // Writes into the same list as the MIDI messages, which makes the order of the callback and
    // the note-off visible.
    overlay.onRangeChanged = [&rig] (bool, int) { rig.sent.push_back ("range changed"); };
    rig.take();

    // The press alone changes the range; no release is needed. The note belongs to pointer 2 and
    // is ended although another pointer made the change.
    overlay.pointerPressed (0, overlay.rangeButtonAreas().up.getCentre());
    EXPECT_EQ (rig.take(), (Messages { "80 3C 00", "E0 00 40", "range changed" }));
    EXPECT_TRUE (overlay.getPointerNotes().empty());
}

TEST (PerformanceKeysOverlay, APressPlaysTheNoteUnderItWithVelocityFromItsDepth)
{
    struct Case
    {
        const char* name;
        bool fullRange;
        int note;      // the key pressed at its centre, or -1 for the point below
        float depth;   // 0..1 of the key's height
        juce::Point<float> offset;
        int expectedNote;
        int velocity;  // 0: nothing is played
    };
    const Case cases[] {
        { "white key at its top", false, 48, 0.0f, {}, 48, 35 },
        { "white key near its bottom", false, 48, 0.999f, {}, 48, 127 },
        { "white key between two black keys", false, 50, 0.25f, {}, 50, 58 },
        { "black key", false, 49, 0.5f, {}, 49, 64 },  // 0.5 of a black key is 0.31 of the keys
        { "beside a black key is its white neighbour", false, 49, 0.3f, { 0.3f * 33.862f, 0.0f }, 50, 52 },
        { "88 keys, the lowest", true, 21, 0.5f, {}, 21, 81 },
        { "88 keys, the highest", true, 108, 0.5f, {}, 108, 81 },
        { "left of the keys", false, 48, 0.5f, { -20.0f, 0.0f }, -1, 0 },
        { "below the keys", false, 48, 1.0f, { 0.0f, 2.0f }, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OverlayRig rig;
        rig.overlay.setRange (c.fullRange, 48);
        const auto point = rig.onKey (c.note, c.depth) + c.offset;

        EXPECT_EQ (rig.overlay.noteAt (point), c.expectedNote);
        rig.overlay.pointerPressed (0, point);
        if (c.velocity == 0)
        {
            EXPECT_TRUE (rig.take().empty());
            EXPECT_EQ (rig.overlay.getShownNote(), -1);
            continue;
        }
        // The slide controller is set to its middle, 64, before the note-on, so the note starts
        // from a known slide. The value is the same at any depth: slide is measured from where the
        // press began.
        EXPECT_EQ (rig.take(), (Messages { "B0 4A 40", test::describe (juce::MidiMessage::noteOn (1, c.expectedNote, (juce::uint8) c.velocity)) }));
        EXPECT_EQ (rig.overlay.getShownNote(), c.expectedNote);
    }
}

// The callback may return any integer; the result is held between 1 and 16, and channel 1 is used
// when no callback is set. Press and release must agree on the channel, or the note would hang.
TEST (PerformanceKeysOverlay, PointerChannelsAreClampedToMidiChannels)
{
    struct Case
    {
        std::function<int (int)> channelForPointer;
        int expected;
    };
    const Case cases[] {
        { nullptr, 1 },
        { [] (int source) { return source + 2; }, 5 },  // source 3
        { [] (int) { return 0; }, 1 },
        { [] (int) { return 17; }, 16 },
        { [] (int) { return -40; }, 1 },
    };
    for (const auto& c : cases)
    {
        OverlayRig rig;
        rig.overlay.channelForPointer = c.channelForPointer;
        rig.overlay.pointerPressed (3, rig.onKey (60, 0.0f));
        rig.overlay.pointerReleased (3, rig.onKey (60, 0.0f));
        EXPECT_EQ (rig.take(), (Messages { test::describe (juce::MidiMessage::controllerEvent (c.expected, 74, 64)),
                                           test::describe (juce::MidiMessage::noteOn (c.expected, 60, (juce::uint8) 35)),
                                           test::describe (juce::MidiMessage::noteOff (c.expected, 60, (juce::uint8) 0)),
                                           pitchBendBytes (c.expected, 8192) }));
    }
}

// With nobody to send to, a press must not leave a pointer note behind or show a note that was
// never played.
TEST (PerformanceKeysOverlay, WithoutAReceiverKeysChangeNothing)
{
    OverlayRig rig;
    rig.overlay.onMidiMessage = nullptr;
    rig.overlay.pointerPressed (0, rig.onKey (60, 0.5f));
    EXPECT_EQ (rig.overlay.getShownNote(), -1);
    EXPECT_TRUE (rig.overlay.getPointerNotes().empty());
}

// Bend is 8192 + 8191 * semitones / range. One white key at range 48 gives 8192 + 292.5, so 8485,
// and at range 2 it gives 15213. At range 1 the 1.71 semitones exceed the range and stop at 16383.
// Slide is 64 + 127 * the share of the keys' height moved up, so a quarter gives 95.75, rounded to
// 96.
TEST (PerformanceKeysOverlay, DraggingAPointerBendsAndSlidesItsNote)
{
    struct Case
    {
        const char* name;
        std::function<int()> bendRange;
        std::function<int()> slideController;
        float whiteKeysAcross;
        float keysHeightsUp;
        int bend;
        int controller;
        int slide;
    };
    const auto returns = [] (int value) { return [value] { return value; }; };
    const Case cases[] {
        // One white key is 12/7 semitones; 48 semitones when the range is unset.
        { "one white key right, a quarter up", nullptr, nullptr, 1.0f, 0.25f, 8485, 74, 96 },
        { "range 2", returns (2), nullptr, 1.0f, 0.0f, 15213, 74, 64 },
        { "range 1 saturates", returns (1), nullptr, 1.0f, 0.0f, 16383, 74, 64 },
        { "range 0 counts as 1", returns (0), nullptr, -1.0f, 0.0f, 1, 74, 64 },
        { "clamped to the left edge and the bottom", nullptr, nullptr, -40.0f, -3.0f, 5998, 74, 13 },
        { "slide controller's low 7 bits", nullptr, returns (200), 0.0f, 0.1f, 8192, 72, 77 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OverlayRig rig;
        auto& overlay = rig.overlay;
        overlay.pointerBendRange = c.bendRange;
        overlay.slideControllerNumber = c.slideController;
        overlay.channelForPointer = [] (int) { return 3; };
        const auto start = rig.onKey (60, 0.6f);
        overlay.pointerPressed (4, start);
        rig.take();

        const auto keys = overlay.keysArea();
        // Screen y grows downwards, so moving up is negative.
        const auto to = start + juce::Point<float> (c.whiteKeysAcross * overlay.whiteKeyWidth(), -c.keysHeightsUp * keys.getHeight());
        overlay.pointerDragged (4, to);
        EXPECT_EQ (rig.take(), (Messages { pitchBendBytes (3, c.bend),
                                           test::describe (juce::MidiMessage::controllerEvent (3, c.controller, c.slide)) }));

        // The stored position is the clamped one, so a pointer that leaves the keys stays at their
        // edge.
        const auto& pointer = overlay.getPointerNotes().at (4);
        EXPECT_EQ (pointer.currentX, juce::jlimit (keys.getX(), keys.getRight(), to.x));
        EXPECT_EQ (pointer.currentY, juce::jlimit (keys.getY(), keys.getBottom(), to.y));

        // The release centres the bend; the slide stays where it was.
        overlay.pointerReleased (4, to);
        EXPECT_EQ (rig.take(), (Messages { "82 3C 00", "E2 00 40" }));
    }
}

// A strip maps its height to 0..1 and sends it as 7 bits, or as 14 for BEND: 0.75 gives 95 = 5F
// and 0.25 gives 32 = 20. Letting go centres BEND, while strips 1 to 4 keep their value and send
// nothing more. Strips 5 and 6 cannot be grabbed, so a press there starts no drag.
TEST (PerformanceKeysOverlay, StripsSendOnChannelOne)
{
    struct Case
    {
        const char* name;
        int strip;
        float value;
        Messages pressed;
        Messages released;
        float kept;
    };
    const Case cases[] {
        { "BEND at the top, centred on release", 0, 1.0f, { "E0 7F 7F" }, { "E0 00 40" }, 0.5f },
        { "BEND at its centre", 0, 0.5f, { "E0 00 40" }, { "E0 00 40" }, 0.5f },
        { "WHL keeps its value", 1, 1.0f, { "B0 01 7F" }, {}, 1.0f },
        { "EXP at the bottom", 2, 0.0f, { "B0 0B 00" }, {}, 0.0f },
        { "PRS as two bytes", 3, 0.75f, { "D0 5F" }, {}, 0.75f },
        { "SLD on the slide controller", 4, 0.25f, { "B0 4A 20" }, {}, 0.25f },
        { "LFO only shows", 5, 1.0f, {}, {}, 0.0f },
        { "SWL only shows", 6, 1.0f, {}, {}, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OverlayRig rig;
        auto& overlay = rig.overlay;
        overlay.pointerPressed (0, rig.onStrip (c.strip, c.value));
        EXPECT_EQ (rig.take(), c.pressed);
        EXPECT_EQ (overlay.getActiveStrip(), c.strip < 5 ? c.strip : -1);
        overlay.pointerReleased (0, rig.onStrip (c.strip, c.value));
        EXPECT_EQ (rig.take(), c.released);
        EXPECT_EQ (overlay.getActiveStrip(), -1);
        EXPECT_NEAR (overlay.getStripValue (c.strip), c.kept, 0.001f);
    }

    // A strip drag follows the pointer up and down, wherever it goes.
    OverlayRig rig;
    rig.overlay.slideControllerNumber = [] { return 2; };
    rig.overlay.pointerPressed (0, rig.onStrip (4, 0.0f));
    // 600 to the right is well over the keys, yet the drag still belongs to the strip and plays no
    // note. The next drag aims above the top and is held at 127.
    rig.overlay.pointerDragged (0, rig.onStrip (4, 0.5f) + juce::Point<float> (600.0f, 0.0f));
    rig.overlay.pointerDragged (0, rig.onStrip (4, 2.0f));
    EXPECT_EQ (rig.take(), (Messages { "B0 02 00", "B0 02 40", "B0 02 7F" }));
}

// Source 3 is pressed before source 1, yet source 1 is ended first: the order follows the source
// number, not the time of the press. Each note is ended on its own channel, source + 1, and the
// strip comes last on channel 1.
TEST (PerformanceKeysOverlay, ReleaseAllEndsPointersInSourceOrderAndRestsTheDraggedStrip)
{
    for (const auto strip : { 0, 3 })
    {
        OverlayRig rig;
        auto& overlay = rig.overlay;
        overlay.channelForPointer = [] (int source) { return source + 1; };
        overlay.pointerPressed (3, rig.onKey (64, 0.5f));
        overlay.pointerPressed (1, rig.onKey (60, 0.5f));
        overlay.pointerPressed (0, rig.onStrip (strip, 0.8f));
        rig.take();

        overlay.releaseAllNotes();
        Messages expected { "81 3C 00", "E1 00 40", "83 40 00", "E3 00 40" };
        // Unlike an ordinary release, which leaves the pressure strip where it is, this sends its
        // pressure back to 0.
        expected.push_back (strip == 0 ? "E0 00 40" : "D0 00");
        EXPECT_EQ (rig.take(), expected);
        EXPECT_TRUE (overlay.getPointerNotes().empty());
        EXPECT_EQ (overlay.getActiveStrip(), -1);

        // A second call finds nothing held and must stay silent, so it can be repeated at will.
        overlay.releaseAllNotes();
        EXPECT_TRUE (rig.take().empty());
    }
}

// A source holds one note at a time. The old note-off and the centred bend go out before the new
// note starts; otherwise note 60 would have no pointer left to end it.
TEST (PerformanceKeysOverlay, ASourcePressedAgainEndsItsEarlierNote)
{
    OverlayRig rig;
    rig.overlay.pointerPressed (0, rig.onKey (60, 0.0f));
    rig.overlay.pointerPressed (0, rig.onKey (62, 0.0f));
    EXPECT_EQ (rig.take(), (Messages { "B0 4A 40", "90 3C 23", "80 3C 00", "E0 00 40", "B0 4A 40", "90 3E 23" }));
    EXPECT_EQ (rig.overlay.getPointerNotes().at (0).note, 62);
}

// The mouse is pointer source 0. A drag sends both bend and slide even if one is unchanged, hence
// the second B0 4A 40 after a purely sideways move. The shown note stays at 60 after the release.
TEST (PerformanceKeysOverlay, PointerZeroPlaysThroughMouseEvents)
{
    OverlayRig rig;
    auto& overlay = rig.overlay;
    const auto start = rig.onKey (60, 0.5f);
    const auto moved = start + juce::Point<float> (overlay.whiteKeyWidth(), 0.0f);

    test::MouseEventOptions drag;
    drag.downPosition = start;
    drag.dragged = true;
    overlay.mouseDown (test::makeMouseEvent (overlay, start));
    overlay.mouseDrag (test::makeMouseEvent (overlay, moved, drag));
    overlay.mouseUp (test::makeMouseEvent (overlay, moved, drag));

    EXPECT_EQ (rig.take(), (Messages { "B0 4A 40", "90 3C 51", pitchBendBytes (1, 8485), "B0 4A 40", "80 3C 00", "E0 00 40" }));
    EXPECT_EQ (overlay.getShownNote(), 60);
}

// The shown note changes when a voice becomes audible or its rounded note moves: 60.4 still rounds
// to 60, 61.4 does not. Audible means a finite level above 0.001. If several voices start in one
// snapshot, the last in voice order wins, even if its note is lower, as with 62 after 67.
TEST (PerformanceKeysOverlay, SnapshotsSetTheShownNoteForVoicesThatStartOrMove)
{
    using test::makeSnapshot;
    struct Case
    {
        const char* name;
        PerformanceVoiceSnapshot before, after;
        int shown;  // 50 was pressed between the two copies
    };
    const Case cases[] {
        { "a voice starts", {}, makeSnapshot ({ { 0, 60.0f } }), 60 },
        { "it keeps sounding", makeSnapshot ({ { 0, 60.0f } }), makeSnapshot ({ { 0, 60.0f } }), 50 },
        { "a bend within the note", makeSnapshot ({ { 0, 60.0f } }), makeSnapshot ({ { 0, 60.4f } }), 50 },
        { "its rounded note moves", makeSnapshot ({ { 0, 60.0f } }), makeSnapshot ({ { 0, 61.4f } }), 61 },
        { "the last voice in order wins", {}, makeSnapshot ({ { 2, 64.0f }, { 5, 67.0f }, { 9, 62.0f } }), 62 },
        { "a level of 0.001 is silent", {}, makeSnapshot ({ { 0, 60.0f, 0.001f } }), 50 },
        { "it starts again after silence", makeSnapshot ({ { 0, 60.0f, 0.0f } }), makeSnapshot ({ { 0, 60.0f } }), 60 },
        { "a NaN level is silent", {}, makeSnapshot ({ { 0, 60.0f, nan } }), 50 },
        { "an infinite level is silent", {}, makeSnapshot ({ { 0, 60.0f, infinity } }), 50 },
        { "a NaN note is not shown", {}, makeSnapshot ({ { 0, nan } }), 50 },
        { "notes above 127 clamp", {}, makeSnapshot ({ { 0, 140.0f } }), 127 },
        { "notes below 0 clamp", {}, makeSnapshot ({ { 0, -5.0f } }), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OverlayRig rig;
        rig.overlay.setRange (true, 48);
        rig.overlay.updateFromProcessor (c.before);
        // Sets the shown note to 50 between the two snapshots. A final 50 thus means that the
        // second one changed nothing, and any other value must have come from it.
        rig.overlay.pointerPressed (0, rig.onKey (50, 0.5f));
        rig.overlay.pointerReleased (0, rig.onKey (50, 0.5f));
        rig.overlay.updateFromProcessor (c.after);
        EXPECT_EQ (rig.overlay.getShownNote(), c.shown);
        // The snapshot is kept as it came, even if the shown note ignores it. Voice 9 has no NaN
        // note in these cases; NaN would fail the comparison, as it never equals itself.
        EXPECT_EQ (rig.overlay.getSnapshot().voices[9].noteNumber, c.after.voices[9].noteNumber);
    }
}

// An opaque component promises to paint its whole area, since JUCE then skips what lies behind it.
// Neither the overlay nor its button may take the keyboard focus, so a click on them leaves it
// with the component that has it.
TEST (PerformanceKeysOverlay, IsAnOpaqueComponentThatTakesNoFocus)
{
    OverlayRig rig;
    EXPECT_EQ (rig.overlay.getComponentID(), "performanceKeys");
    EXPECT_TRUE (rig.overlay.isOpaque());
    EXPECT_FALSE (rig.overlay.getWantsKeyboardFocus());
    EXPECT_FALSE (rig.overlay.getMouseClickGrabsKeyboardFocus());

    KeysToggleButton button (juce::Colour (0xffff9a2f));
    EXPECT_EQ (button.getName(), "Performance keyboard");
    EXPECT_EQ (button.getTooltip(), "Show / hide expression keyboard: each played note's position, bend, slide and pressure");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

} // namespace
} // namespace zarvo
