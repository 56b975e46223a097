// The expression keys overlay's geometry, playing and state; the drawing is in
// PerformanceKeysOverlayLook.cpp.

#include "ui/keyboard/PerformanceKeysOverlay.h"

#include "ui/keyboard/PerformanceKeysOverlayValues.h"

#include <cmath>

namespace zarvo
{
namespace
{
// Splits the component into three regions side by side (controller strips, side column, piano
// keys) and turns pointer input in them into MIDI. A press goes to the region it lands in; a press
// on a key starts a note in pointerNotes, which later drags bend and slide until its release. The
// hit tests and the painting use the same geometry methods, computed afresh from size and range,
// so what is drawn and what reacts stay aligned. Voice snapshots only feed the display: no message
// is sent because of one.
constexpr float margin = 6.0f;
constexpr float columnGap = 8.0f;  // between the strips panel and the side column

// White notes in [0, n) for n >= 0.
int whiteNotesBelow (int note) noexcept
{
    static constexpr int whitesBeforeInOctave[12] { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };
    // Seven for each full octave plus the white notes passed in the current one: 61 gives 7 * 5 +
    // 1 = 36.
    return 7 * (note / 12) + whitesBeforeInOctave[note % 12];
}

// Half-open, so a point on the border of two adjacent cells belongs to the second one only, and an
// empty cell contains nothing.
bool inside (float value, float start, float length) noexcept
{
    return value >= start && value < start + length;
}
} // namespace

PerformanceKeysOverlay::PerformanceKeysOverlay (juce::Colour accent) : accentColour (accent)
{
    setComponentID ("performanceKeys");
    // An opaque component must fill its whole area itself; paint() does so with its background
    // fill.
    setOpaque (true);
    setWantsKeyboardFocus (false);
    // A click on the keys leaves the keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
}

bool PerformanceKeysOverlay::isBlackNote (int note) noexcept
{
    // The double modulo keeps negative notes in 0 to 11: -2 becomes 10, a black note.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

//==============================================================================
float PerformanceKeysOverlay::stripsPanelWidth() const noexcept
{
    const auto availableWidth = juce::jmax (static_cast<float> (getWidth()) - 2.0f * margin, 0.0f);
    return juce::jmax (juce::jmin (0.28f * availableWidth, 224.0f), 0.0f);
}

float PerformanceKeysOverlay::sideColumnWidth() const noexcept
{
    const auto availableHeight = juce::jmax (static_cast<float> (getHeight()) - 2.0f * margin, 0.0f);
    return juce::jlimit (32.0f, 48.0f, 0.32f * availableHeight);
}

juce::Rectangle<float> PerformanceKeysOverlay::noteBoxArea() const noexcept
{
    const auto availableHeight = juce::jmax (static_cast<float> (getHeight()) - 2.0f * margin, 0.0f);
    return { stripsPanelWidth() + margin + columnGap, margin, sideColumnWidth(),
             juce::jmax (juce::jmin (0.18f * availableHeight, 30.0f), 0.0f) };
}

PerformanceKeysOverlay::RangeButtonAreas PerformanceKeysOverlay::rangeButtonAreas() const noexcept
{
    const auto availableHeight = juce::jmax (static_cast<float> (getHeight()) - 2.0f * margin, 0.0f);
    const auto box = noteBoxArea();
    // The box starts at the margin, so this is its bottom edge. The rest of the column is split
    // evenly: at height 212 the box is 30 high, top is 36 and each cell is (206 - 36) / 4 = 42.5.
    const auto top = box.getHeight() + margin;
    const auto cell = juce::jmax (availableHeight + margin - top, 0.0f) * 0.25f;
    const auto at = [&] (int index) { return juce::Rectangle<float> (box.getX(), top + cell * (float) index, box.getWidth(), cell); };
    return { at (0), at (1), at (2), at (3) };
}

juce::Rectangle<float> PerformanceKeysOverlay::keysArea() const noexcept
{
    const auto x = stripsPanelWidth() + margin + columnGap + sideColumnWidth() + margin;
    const auto right = juce::jmax (margin, keysRightClearance);
    return { x, margin, juce::jmax (static_cast<float> (getWidth()) - right - x, 0.0f),
             juce::jmax (static_cast<float> (getHeight()) - 2.0f * margin, 0.0f) };
}

void PerformanceKeysOverlay::setKeysRightClearance (float width)
{
    if (juce::approximatelyEqual (width, keysRightClearance))
        return;
    keysRightClearance = width;
    repaint();
}

float PerformanceKeysOverlay::whiteKeyWidth() const noexcept
{
    // The range is inclusive, hence the + 1: 48 to 96 gives 57 - 28 = 29 white keys.
    const auto whites = whiteNotesBelow (getLastNote() + 1) - whiteNotesBelow (getFirstNote());
    return keysArea().getWidth() / static_cast<float> (juce::jmax (whites, 1));
}

// Horizontal position in white key widths from the left edge of the keys. A white note sits at the
// middle of its key, a black one on the border between its neighbours: from base 48, note 48 is at
// 0.5, 49 at 1.0 and 50 at 1.5.
float PerformanceKeysOverlay::whitePosition (int note) const noexcept
{
    return static_cast<float> (whiteNotesBelow (note) - whiteNotesBelow (getFirstNote()))
           + (isBlackNote (note) ? 0.0f : 0.5f);
}

float PerformanceKeysOverlay::xForPitch (float pitch) const noexcept
{
    const auto first = getFirstNote();
    const auto last = getLastNote();
    // Pitches beyond the range stick to its end notes, and a non-finite one falls back to the
    // first note, because the cast to int below needs a finite value.
    const auto clamped = std::isfinite (pitch) ? juce::jlimit ((float) first, (float) last, pitch) : (float) first;
    const auto below = static_cast<int> (std::floor (clamped));
    // Interpolates between the centres of neighbouring notes: from base 48, pitch 48.5 lies at
    // 0.75 widths. The spacing is uneven, since E to F spans a whole white key and other semitones
    // half of one. At the last note both ends are the same, so nothing past the range is looked
    // up.
    const auto position = whitePosition (below)
                          + (whitePosition (juce::jmin (below + 1, last)) - whitePosition (below)) * (clamped - (float) below);
    return keysArea().getX() + position * whiteKeyWidth();
}

juce::Rectangle<float> PerformanceKeysOverlay::keyBounds (int note) const noexcept
{
    const auto keys = keysArea();
    const auto ww = whiteKeyWidth();
    const auto black = isBlackNote (note);
    // The 1.5 pixels taken off leave a gap between neighbouring white keys. It is only visual, as
    // noteAt gives white notes their full width.
    const auto width = black ? 0.58f * ww - 1.5f : ww - 1.5f;
    const auto height = black ? 0.62f * keys.getHeight() : keys.getHeight();
    return { xForPitch ((float) note) - width / 2.0f, keys.getY(), width, height };
}

float PerformanceKeysOverlay::labelBandHeight() const noexcept
{
    const auto availableHeight = juce::jmax (static_cast<float> (getHeight()) - 2.0f * margin, 0.0f);
    return juce::jmin (0.2f * availableHeight, 22.0f, availableHeight);
}

juce::Rectangle<float> PerformanceKeysOverlay::stripArea (int strip) const noexcept
{
    const auto availableHeight = juce::jmax (static_cast<float> (getHeight()) - 2.0f * margin, 0.0f);
    const auto cw = stripColumnWidth();
    const auto band = labelBandHeight();
    // The bar takes the middle 40 % of its column. Its top and height don't depend on the strip,
    // which is what lets stripValueAt measure against strip 0 for any of them.
    return { margin + (float) strip * cw + 0.3f * cw, band + 8.0f, juce::jmax (0.4f * cw, 0.0f),
             juce::jmax (availableHeight - band - 4.0f, 0.0f) };
}

float PerformanceKeysOverlay::stripValueAt (float y) const noexcept
{
    const auto bar = stripArea (0);
    // Heights above or below the bar are held at 1 and 0, so a drag may leave the strip without
    // going out of range.
    return juce::jlimit (0.0f, 1.0f, (bar.getBottom() - y) / juce::jmax (bar.getHeight(), 1.0f));
}

int PerformanceKeysOverlay::noteAt (juce::Point<float> point) const noexcept
{
    const auto first = getFirstNote();
    const auto last = getLastNote();
    // Black keys overlap the white ones and are drawn on top, so they must be tested first.
    for (int note = first; note <= last; ++note)
        if (isBlackNote (note))
        {
            const auto key = keyBounds (note);
            if (inside (point.x, key.getX(), key.getWidth()) && inside (point.y, key.getY(), key.getHeight()))
                return note;
        }

    const auto keys = keysArea();
    if (! inside (point.y, keys.getY(), keys.getHeight()))
        return -1;

    const auto ww = whiteKeyWidth();
    for (int note = first; note <= last; ++note)
        if (! isBlackNote (note) && inside (point.x, xForPitch ((float) note) - ww / 2.0f, ww))
            return note;
    return -1;
}

//==============================================================================
void PerformanceKeysOverlay::setRange (bool shouldShowFullRange, int value)
{
    fullRange = shouldShowFullRange;
    const auto octave = value / 12;
    // Snaps to one of four bases: 50 / 12 is 4 and gives 48. Neither releases notes nor calls
    // onRangeChanged; pressRangeColumn does both around this call.
    baseNote = octave <= 2 ? 24 : (octave == 3 ? 36 : (octave == 4 ? 48 : 60));
    repaint();
}

void PerformanceKeysOverlay::updateFromProcessor (const PerformanceVoiceSnapshot& newSnapshot)
{
    for (std::size_t v = 0; v < newSnapshot.voices.size(); ++v)
    {
        const auto& now = newSnapshot.voices[v];
        if (! overlayvalues::sounds (now))
            continue;

        const auto& before = snapshot.voices[v];
        const auto note = overlayvalues::roundedNote (now.noteNumber);
        // A voice counts as started when it was silent in the previous snapshot or sounded another
        // note. This needs the old snapshot, so it is replaced only after the loop. If several
        // voices start at once, the last one in the array is shown.
        if (! overlayvalues::sounds (before) || overlayvalues::roundedNote (before.noteNumber) != note)
            lastNote = note;
    }
    snapshot = newSnapshot;
    repaint();
}

void PerformanceKeysOverlay::send (const juce::MidiMessage& message)
{
    if (onMidiMessage)
        onMidiMessage (message);
}

int PerformanceKeysOverlay::slideController() const
{
    return slideControllerNumber ? (slideControllerNumber() & 0x7f) : 74;
}

void PerformanceKeysOverlay::setStripValue (int strip, float value)
{
    if (strip < 0 || strip >= numStrips)
        return;

    // Stored as given, even with no receiver; only the value that is sent gets limited to 0 to 1.
    // The two display-only strips are stored as well but match no case below and send nothing.
    stripValues[static_cast<std::size_t> (strip)] = value;
    repaint();
    if (! onMidiMessage)
        return;

    const auto v = juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f);
    const auto seven = juce::jlimit (0, 127, juce::roundToInt (v * 127.0f));
    switch (strip)
    {
        // The rest value 0.5 gives 8191.5, which rounds to 8192, the same centre that
        // releasePointerNote sends. Strips always send on channel 1, whichever channels the
        // pointer notes use.
        case bendStrip: send (juce::MidiMessage::pitchWheel (1, juce::jlimit (0, 16383, juce::roundToInt (v * 16383.0f)))); break;
        case wheelStrip: send (juce::MidiMessage::controllerEvent (1, 1, seven)); break;
        case expressionStrip: send (juce::MidiMessage::controllerEvent (1, 11, seven)); break;
        case pressureStrip: send (juce::MidiMessage::channelPressureChange (1, seven)); break;
        case slideStrip: send (juce::MidiMessage::controllerEvent (1, slideController(), seven)); break;
        default: break;
    }
}

void PerformanceKeysOverlay::releasePointerNote (const OverlayPointerNote& pointer)
{
    // The note ends before the bend is centred, so it doesn't jump back to its unbent pitch while
    // held. The centring can't be dropped: pointerPressed sends no pitch wheel, so the next note
    // on this channel would start bent.
    send (juce::MidiMessage::noteOff (pointer.channel, pointer.note, static_cast<juce::uint8> (0)));
    send (juce::MidiMessage::pitchWheel (pointer.channel, pitchBendCentre));
}

void PerformanceKeysOverlay::releaseAllNotes()
{
    for (const auto& [source, pointer] : pointerNotes)
        releasePointerNote (pointer);
    pointerNotes.clear();

    // Here every strip returns to rest, whereas pointerReleased resets only the bend strip and
    // leaves the others where they were let go.
    if (activeStrip >= 0)
        setStripValue (activeStrip, activeStrip == bendStrip ? 0.5f : 0.0f);
    activeStrip = -1;
    repaint();
}

//==============================================================================
void PerformanceKeysOverlay::pressRangeColumn (float y)
{
    // Only the height is tested; pointerPressed has already checked the column. The note box and
    // the octave label match no branch and change nothing, and the octave steps are ignored in
    // full range.
    const auto cells = rangeButtonAreas();
    auto newFullRange = fullRange;
    auto newBase = baseNote;
    if (inside (y, cells.up.getY(), cells.up.getHeight()) && ! fullRange)
        newBase = juce::jmin (baseNote + 12, highestBaseNote);
    else if (inside (y, cells.down.getY(), cells.down.getHeight()) && ! fullRange)
        newBase = juce::jmax (baseNote - 12, lowestBaseNote);
    else if (inside (y, cells.fullRange.getY(), cells.fullRange.getHeight()))
        newFullRange = ! fullRange;

    // A press that changes nothing, such as up at base 60, leaves held notes sounding and doesn't
    // call back.
    if (newFullRange == fullRange && newBase == baseNote)
        return;

    // Released before the keys move, so no drag goes on from a start position measured on the old
    // layout.
    releaseAllNotes();
    setRange (newFullRange, newBase);
    // Called through a copy, which stays alive even if the callback replaces onRangeChanged.
    if (auto callback = onRangeChanged)
        callback (fullRange, baseNote);
}

void PerformanceKeysOverlay::pointerPressed (int sourceIndex, juce::Point<float> position)
{
    const auto availableHeight = keysArea().getHeight();
    const auto panel = stripsPanelWidth();
    const auto columnX = panel + margin + columnGap;

    if (inside (position.x, columnX, sideColumnWidth()) && inside (position.y, margin, availableHeight))
    {
        pressRangeColumn (position.y);
        return;
    }

    if (inside (position.x, margin, panel) && inside (position.y, margin, availableHeight))
    {
        // With columns 32 wide, x = 106 gives 100 / 32 = 3, the pressure strip. The limit catches
        // rounding at the right edge.
        const auto strip = juce::jmin (static_cast<int> ((position.x - margin) / stripColumnWidth()), numStrips - 1);
        if (strip >= numPlayableStrips)
        {
            activeStrip = -1;
            return;
        }
        activeStrip = strip;
        setStripValue (strip, stripValueAt (position.y));
        return;
    }

    const auto note = noteAt (position);
    // Without a receiver no note is recorded either, so pointerNotes holds only notes whose
    // note-on was sent.
    if (note < 0 || ! onMidiMessage)
        return;

    // A source pressed again without its release would otherwise leave its note hanging.
    if (const auto previous = pointerNotes.find (sourceIndex); previous != pointerNotes.end())
    {
        releasePointerNote (previous->second);
        pointerNotes.erase (previous);
    }

    lastNote = note;
    repaint();

    const auto channel = juce::jlimit (1, 16, channelForPointer ? channelForPointer (sourceIndex) : 1);
    const auto keys = keysArea();
    // Velocity grows from 35 at the top of the keys to 127 at the bottom, and is 81 halfway. Depth
    // is measured over the full height, so a black key, ending at 62 %, reaches only 92.
    const auto depth = juce::jlimit (0.0f, 1.0f, (position.y - keys.getY()) / juce::jmax (keys.getHeight(), 1.0f));
    // Sent ahead of the note-on so that the note starts with slide at 64, the value pointerDragged
    // computes for no vertical movement.
    send (juce::MidiMessage::controllerEvent (channel, slideController(), 64));
    send (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (juce::jlimit (1, 127, juce::roundToInt (depth * 92.0f + 35.0f)))));
    pointerNotes[sourceIndex] = { note, channel, position.x, position.y, position.x, position.y };
}

void PerformanceKeysOverlay::pointerDragged (int sourceIndex, juce::Point<float> position)
{
    if (activeStrip >= 0)
    {
        setStripValue (activeStrip, stripValueAt (position.y));
        return;
    }

    const auto found = pointerNotes.find (sourceIndex);
    if (found == pointerNotes.end() || ! onMidiMessage)
        return;

    auto& pointer = found->second;
    const auto keys = keysArea();
    // Bend and slide use the limited position, so they stop changing once the pointer leaves the
    // keys.
    pointer.currentX = juce::jlimit (keys.getX(), keys.getRight(), position.x);
    pointer.currentY = juce::jlimit (keys.getY(), keys.getBottom(), position.y);
    repaint();

    // An octave is 7 white keys and 12 semitones, so a semitone is 7/12 of a key on average: 14
    // pixels for keys 24 wide. A drag of 28 pixels is 2 semitones, which at range 48 sends 2 / 48
    // * 8191 + 8192, rounded to 8533.
    const auto semitones = (pointer.currentX - pointer.startX) / juce::jmax (whiteKeyWidth() * 7.0f / 12.0f, 1.0f);
    const auto asked = pointerBendRange ? pointerBendRange() : 48;
    const auto range = static_cast<float> (asked < 2 ? 1 : asked);
    const auto bend = juce::roundToInt (juce::jlimit (-1.0f, 1.0f, semitones / range) * 8191.0f + 8192.0f);
    send (juce::MidiMessage::pitchWheel (pointer.channel, juce::jlimit (0, 16383, bend)));

    // Relative to the press height, upwards being more: a quarter of the keys height adds 31.75
    // and sends 96.
    const auto slide = juce::roundToInt ((pointer.startY - pointer.currentY) / juce::jmax (keys.getHeight(), 1.0f) * 127.0f + 64.0f);
    send (juce::MidiMessage::controllerEvent (pointer.channel, slideController(), juce::jlimit (0, 127, slide)));
}

void PerformanceKeysOverlay::pointerReleased (int sourceIndex, juce::Point<float>)
{
    if (activeStrip >= 0)
    {
        if (activeStrip == bendStrip)
            setStripValue (bendStrip, 0.5f);
        activeStrip = -1;
        return;
    }

    const auto found = pointerNotes.find (sourceIndex);
    if (found == pointerNotes.end())
        return;

    // Must be a copy: erasing the entry would leave a reference dangling before the note-off is
    // sent.
    const auto pointer = found->second;
    pointerNotes.erase (found);
    releasePointerNote (pointer);
    repaint();
}

void PerformanceKeysOverlay::mouseDown (const juce::MouseEvent& event)
{
    // JUCE numbers each touching finger as its own source, so several can hold notes at once.
    pointerPressed (event.source.getIndex(), event.position);
}

void PerformanceKeysOverlay::mouseDrag (const juce::MouseEvent& event)
{
    pointerDragged (event.source.getIndex(), event.position);
}

void PerformanceKeysOverlay::mouseUp (const juce::MouseEvent& event)
{
    pointerReleased (event.source.getIndex(), event.position);
}

} // namespace zarvo
