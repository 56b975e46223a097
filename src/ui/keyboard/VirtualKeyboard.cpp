/*
 * Turns pointer presses and computer-key states into MIDI messages and keeps the records that let
 * a started note get its matching note-off. Pointer events and the key poll both end in pressNote,
 * which stores the key in heldKeys with its note and channel; endHeldKey later sends the note-off
 * through releaseNote or, with hold on, moves the key to latchedKeys. Computer-key events start no
 * note themselves: they and a timer run the same poll, which compares the keys that read down with
 * computerHeldKeys. Keys in keysAwaitingRelease stay silent until they have been seen up. Octaves
 * and velocities can be bound to four parameters and affect only notes pressed later.
 */
#include "ui/keyboard/VirtualKeyboard.h"

#include "ui/keyboard/KeyCharacters.h"

#include <cmath>
#include <vector>

namespace zarvo
{

namespace
{
constexpr int keyPollIntervalMs = 16;
constexpr int defaultSlideController = 74;
constexpr int defaultBendRange = 2;
constexpr int wheelController = 1;
constexpr int expressionController = 11;

// Halves round away from zero, so 63.5 becomes 64.
int nearestInt (double value) { return static_cast<int> (std::lround (value)); }

// MIDI channels count from 1 to 16 here, as juce::MidiMessage expects them.
int clampChannel (int channel) { return juce::jlimit (1, 16, channel); }

// Maps -1..1 to the 14-bit wheel with 0 exactly on the centre: -1 gives 1, 0 gives 8192 and 1
// gives 16383. Scaling by 8192 instead would push the top to 16384, one past the range.
int bendValue (double amount) { return juce::jlimit (0, 16383, nearestInt (amount * 8191.0 + 8192.0)); }

// Maps 0..1 to 0..127; half way, 63.5, gives 64.
int controllerValue (double amount) { return juce::jlimit (0, 127, nearestInt (amount * 127.0)); }

// The release methods erase from the very set that names the keys to release, so callers walk this
// copy instead. Both sets are ordered, which makes the note-offs go out by ascending key code.
template <typename Container>
std::vector<int> ascendingCopy (const Container& keys)
{
    return { keys.begin(), keys.end() };
}
} // namespace

//==============================================================================
VirtualKeyboard::VirtualKeyboard (juce::Colour accent)
    : accentColour (accent),
      widgets (std::make_unique<Widgets> (accent))
{
    isComputerKeyDown = makeFocusBoundKeyState (*this);
    hasComputerKey = makeDisplayKeyLayout();

    auto& w = *widgets;
    w.power.onClick = [this] { setPlayingEnabled (! playingEnabled); };
    w.hold.onClick = [this] { setHoldEnabled (! hold); };
    w.fullscreen.onClick = [this] { setFullscreen (! fullscreen); };

    // The steppers pass unchecked values; the setters limit them. A velocity of 125 stepped up
    // asks for 129 and becomes 127, and the next step down gives 123.
    w.upper.octaveUp.onClick = [this] { setUpperOctave (upperOctave + 1); };
    w.upper.octaveDown.onClick = [this] { setUpperOctave (upperOctave - 1); };
    w.lower.octaveUp.onClick = [this] { setLowerOctave (lowerOctave + 1); };
    w.lower.octaveDown.onClick = [this] { setLowerOctave (lowerOctave - 1); };
    w.upper.velocityUp.onClick = [this] { setUpperVelocity (upperVelocity + 4); };
    w.upper.velocityDown.onClick = [this] { setUpperVelocity (upperVelocity - 4); };
    w.lower.velocityUp.onClick = [this] { setLowerVelocity (lowerVelocity + 4); };
    w.lower.velocityDown.onClick = [this] { setLowerVelocity (lowerVelocity - 4); };

    configureStrip (w.bend, -1.0, 1.0, 0.0);
    configureStrip (w.wheel, 0.0, 1.0, 0.0);
    configureStrip (w.expression, 0.0, 1.0, 0.0);
    w.bend.setLookAndFeel (&wheelLookAndFeel);

    // The strips send on channel 1, the channel computer keys play on. The check comes first so
    // that no message is built when nobody receives it.
    w.bend.onValueChange = [this]
    {
        if (onMidiMessage)
            send (juce::MidiMessage::pitchWheel (1, bendValue (widgets->bend.getValue())));
    };
    // The bend springs back when let go; the asynchronous change sends the centred bend.
    w.bend.onDragEnd = [this] { widgets->bend.setValue (0.0, juce::sendNotificationAsync); };
    w.wheel.onValueChange = [this]
    {
        if (onMidiMessage)
            send (juce::MidiMessage::controllerEvent (1, wheelController, controllerValue (widgets->wheel.getValue())));
    };
    w.expression.onValueChange = [this]
    {
        if (onMidiMessage)
            send (juce::MidiMessage::controllerEvent (1, expressionController,
                                                      controllerValue (widgets->expression.getValue())));
    };

    for (auto* child : std::initializer_list<juce::Component*> {
             &w.power, &w.hold, &w.title, &w.help, &w.fullscreen,
             &w.upper.octaveUp, &w.upper.octaveValue, &w.upper.octaveDown, &w.upper.lastNote,
             &w.upper.velocityUp, &w.upper.velocityValue, &w.upper.velocityDown,
             &w.lower.octaveUp, &w.lower.octaveValue, &w.lower.octaveDown, &w.lower.lastNote,
             &w.lower.velocityUp, &w.lower.velocityValue, &w.lower.velocityDown,
             &w.bendLabel, &w.bend, &w.wheelLabel, &w.wheel, &w.expressionLabel, &w.expression })
    {
        // Clicking a control of the keyboard keeps the focus (and so the held keys) on the
        // keyboard itself.
        child->setWantsKeyboardFocus (false);
        addAndMakeVisible (child);
    }

    updateOctaveLabels();
    updateVelocityLabels();
    applyEnabledColours();

    setWantsKeyboardFocus (true);
    // Lets the poll go on for a hidden keyboard as long as a computer key still has to be ended or
    // seen up.
    keyPoll.keepTickingOffScreen = [this] { return ! computerHeldKeys.empty() || ! keysAwaitingRelease.empty(); };
}

VirtualKeyboard::~VirtualKeyboard()
{
    // The timer's callback reads members that are destroyed before keyPoll, which is declared
    // first, so it has to stop before any of them goes.
    keyPoll.stop();
    // The window may be gone already; the safe pointer then reads null and there is nothing to
    // unregister from.
    if (auto* host = keyListenerHost.getComponent())
        host->removeKeyListener (this);

    widgets->bend.setLookAndFeel (nullptr);
}

// Once onMidiMessage is unset, releasing a key still updates the records but sends no note-off,
// which is why sounding notes have to be ended before this call.
void VirtualKeyboard::clearCallbacks()
{
    onMidiMessage = nullptr;
    onEnabledChanged = nullptr;
    onFullscreenChanged = nullptr;
    channelForPointer = nullptr;
    pointerBendRange = nullptr;
    slideControllerNumber = nullptr;
    isKeyTakenByOwner = nullptr;
}

//==============================================================================
void VirtualKeyboard::attachRowParameters (juce::AudioProcessorValueTreeState& tree)
{
    // The parameter field points at the member pointer itself, so the loop below can fill in the
    // member that the matching setter writes through.
    struct Binding
    {
        const char* id;
        juce::RangedAudioParameter** parameter;
        std::function<void (float)> onValue;
    };

    // These callbacks store and show the value without calling the setters, so a value coming from
    // a parameter is not written back to it. The order of the entries decides which attachment
    // slot each one takes, and there must be as many entries as slots.
    const Binding bindings[] {
        { "virtualKeyboardUpperOctave", &upperOctaveParameter,
          [this] (float value)
          {
              upperOctave = juce::jlimit (0, 8, nearestInt (value));
              updateOctaveLabels();
              repaint();
          } },
        { "virtualKeyboardLowerOctave", &lowerOctaveParameter,
          [this] (float value)
          {
              lowerOctave = juce::jlimit (0, 8, nearestInt (value));
              updateOctaveLabels();
              repaint();
          } },
        { "virtualKeyboardUpperVelocity", &upperVelocityParameter,
          [this] (float value)
          {
              upperVelocity = juce::jlimit (1, 127, nearestInt (value));
              updateVelocityLabels();
          } },
        { "virtualKeyboardLowerVelocity", &lowerVelocityParameter,
          [this] (float value)
          {
              lowerVelocity = juce::jlimit (1, 127, nearestInt (value));
              updateVelocityLabels();
          } },
    };

    for (size_t i = 0; i < attachments.size(); ++i)
    {
        const auto& binding = bindings[i];
        // A second call may bind another tree, so the old attachment goes before its parameter
        // pointer is replaced.
        attachments[i].reset();
        *binding.parameter = tree.getParameter (binding.id);
        // The member is null now, which makes writeParameter skip it; the setter still changes the
        // keyboard's own value.
        if (*binding.parameter == nullptr)
            continue;

        attachments[i] = std::make_unique<PolledParameterAttachment> (**binding.parameter, binding.onValue);
        attachments[i]->sendInitialUpdate();
    }
}

void VirtualKeyboard::writeParameter (juce::RangedAudioParameter* parameter, int value)
{
    // A null parameter means that this value is not bound to the tree.
    if (parameter == nullptr)
        return;

    // The gesture brackets one single change, so a host recording automation sees a complete edit.
    // The host side works with 0..1, hence the conversion from the plain value.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    parameter->endChangeGesture();
}

// The member, label and painting change here directly, so the control also works with no parameter
// bound. Notes already sounding keep their pitch, because pressNote stored the note number that
// their note-off will use.
void VirtualKeyboard::setUpperOctave (int octave)
{
    upperOctave = juce::jlimit (0, 8, octave);
    updateOctaveLabels();
    repaint();
    writeParameter (upperOctaveParameter, upperOctave);
}

void VirtualKeyboard::setLowerOctave (int octave)
{
    lowerOctave = juce::jlimit (0, 8, octave);
    updateOctaveLabels();
    repaint();
    writeParameter (lowerOctaveParameter, lowerOctave);
}

void VirtualKeyboard::setUpperVelocity (int velocity)
{
    // The lower limit is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    upperVelocity = juce::jlimit (1, 127, velocity);
    updateVelocityLabels();
    writeParameter (upperVelocityParameter, upperVelocity);
}

void VirtualKeyboard::setLowerVelocity (int velocity)
{
    lowerVelocity = juce::jlimit (1, 127, velocity);
    updateVelocityLabels();
    writeParameter (lowerVelocityParameter, lowerVelocity);
}

void VirtualKeyboard::updateOctaveLabels()
{
    widgets->upper.octaveValue.setText (juce::String (upperOctave), juce::dontSendNotification);
    widgets->lower.octaveValue.setText (juce::String (lowerOctave), juce::dontSendNotification);
}

void VirtualKeyboard::updateVelocityLabels()
{
    widgets->upper.velocityValue.setText (juce::String (upperVelocity), juce::dontSendNotification);
    widgets->lower.velocityValue.setText (juce::String (lowerVelocity), juce::dontSendNotification);
}

//==============================================================================
void VirtualKeyboard::setPlayingEnabled (bool shouldBeOn)
{
    if (shouldBeOn == playingEnabled)
        return;

    // The new state is stored first because updateKeyListenerHost below reads it to decide whether
    // to listen to the window.
    playingEnabled = shouldBeOn;
    if (playingEnabled)
        keyPoll.start (keyPollIntervalMs);
    else
        keyPoll.stop();
    widgets->power.showsOn = playingEnabled;
    widgets->power.repaint();
    applyEnabledColours();
    if (! playingEnabled)
    {
        // The order matters: releaseAllNotes empties computerHeldKeys, from which holdBackDownKeys
        // learns which keys were sounding. The keys held back stay so while playing is off, so a
        // key still down at the next switch-on does not start a note.
        holdBackDownKeys();
        releaseAllNotes();
    }
    updateKeyListenerHost();

    // Told last, so the owner finds the notes ended and the key listener already moved.
    if (onEnabledChanged)
        onEnabledChanged (playingEnabled);
}

void VirtualKeyboard::setHoldEnabled (bool shouldHold)
{
    if (shouldHold == hold)
        return;

    hold = shouldHold;
    widgets->hold.on = hold;
    widgets->hold.repaint();
    // Only latched keys end here; keys still pressed sound on until they are let go, and then end
    // normally because hold is off.
    if (! hold)
        releaseLatchedNotes();
}

void VirtualKeyboard::setFullscreen (bool shouldBeFullscreen)
{
    if (shouldBeFullscreen == fullscreen)
        return;

    fullscreen = shouldBeFullscreen;
    widgets->fullscreen.active = fullscreen;
    resized();
    repaint();

    // The layout has already been redone for the new mode when the owner hears of it.
    if (onFullscreenChanged)
        onFullscreenChanged (fullscreen);
}

//==============================================================================
int VirtualKeyboard::noteForKey (int keyCode) const noexcept
{
    // With lower octave 4, 'z' gives 0 + 48 + 12 = 60. The highest key at octave 8 gives 16 + 96 +
    // 12 = 124, so the result stays within MIDI's 127.
    for (const auto& key : lowerRowKeys)
        if (key.keyCode == keyCode)
            return key.semitone + 12 * lowerOctave + 12;

    // The upper table counts its semitones from 12, which is taken off again so that both rows
    // mean the same by an octave number: 'q' at octave 5 gives 12 - 12 + 60 + 12 = 72.
    for (const auto& key : upperRowKeys)
        if (key.keyCode == keyCode)
            return key.semitone - 12 + 12 * upperOctave + 12;

    return -1;
}

int VirtualKeyboard::velocityForKey (int keyCode) const noexcept
{
    // A code that is in neither row also gets the lower velocity; pressNote has turned such codes
    // away before it asks.
    return findRowTable (keyCode) == &upperRowKeys ? upperVelocity : lowerVelocity;
}

void VirtualKeyboard::send (const juce::MidiMessage& message)
{
    if (onMidiMessage)
        onMidiMessage (message);
}

int VirtualKeyboard::slideController() const
{
    // Asked anew for each message, so a changed controller number takes effect in the middle of a
    // drag.
    return slideControllerNumber ? juce::jlimit (0, 127, slideControllerNumber()) : defaultSlideController;
}

void VirtualKeyboard::sendSlide (const PointerNote& note, float y)
{
    if (! onMidiMessage || note.row.isEmpty())
        return;

    // Rises from 0 at the press point to full at the row's top or bottom edge.
    const auto distance = note.startY - y;
    // Moving up and moving down both raise the value, each measured against its own distance to
    // the edge. Pressed at 60 in a row whose top is 20, a move to 40 gives 20 / 40 = 0.5, sent as
    // 64. The minimum of 1 avoids dividing by zero for a press right on an edge; beyond the edge
    // the fraction is limited to 1.
    const auto fraction = distance >= 0.0f ? distance / juce::jmax (note.startY - (float) note.row.getY(), 1.0f)
                                           : -distance / juce::jmax ((float) note.row.getBottom() - note.startY, 1.0f);
    send (juce::MidiMessage::controllerEvent (clampChannel (note.channel), slideController(),
                                              controllerValue (juce::jlimit (0.0f, 1.0f, fraction))));
}

// Starts the note of a key and records what is needed to end it. With hold on and 'z' and 'c'
// latched, pressing 'x' ends both before it sounds; pressing 'v' while 'x' is still down joins 'x'
// instead, since heldKeys is no longer empty.
void VirtualKeyboard::pressNote (int keyCode, int channel)
{
    // One key has at most one note: a key that is already held, by a pointer or by the computer
    // keyboard, is not struck a second time.
    const auto note = noteForKey (keyCode);
    if (heldKeys.count (keyCode) != 0 || note < 0)
        return;

    // A latched key struck again ends its sounding note first, so no note is left without
    // its note-off.
    if (latchedKeys.count (keyCode) != 0)
        releaseNote (keyCode);

    auto& controls = findRowTable (keyCode) == &upperRowKeys ? widgets->upper : widgets->lower;
    controls.lastNote.setText (juce::String (note), juce::dontSendNotification);

    // A fresh chord, begun after every key was let go, replaces the latched one.
    if (hold && heldKeys.empty() && ! latchedKeys.empty())
        releaseLatchedNotes();

    // Note and channel are stored as sent. The octave may change while the key is down, and a
    // note-off worked out afresh would then miss the sounding note.
    heldKeys.insert (keyCode);
    noteForHeldKey[keyCode] = note;
    channelForHeldKey[keyCode] = clampChannel (channel);

    if (onMidiMessage)
        send (juce::MidiMessage::noteOn (channelForHeldKey[keyCode], note, (juce::uint8) velocityForKey (keyCode)));

    repaint();
}

int VirtualKeyboard::channelOfHeldKey (int keyCode) const
{
    // Channel 1 is the fallback for a key without a record.
    const auto found = channelForHeldKey.find (keyCode);
    return found != channelForHeldKey.end() ? found->second : 1;
}

// The shared end of a pressed key, whoever pressed it: the note stops or, with hold on, becomes
// latched.
void VirtualKeyboard::endHeldKey (int keyCode)
{
    const auto wasBent = bentKeys.erase (keyCode) != 0;
    heldKeys.erase (keyCode);
    computerHeldKeys.erase (keyCode);

    // The bend is centred before the note ends or is latched, so a latched note does not stay
    // bent. This has to precede releaseNote, which erases the stored channel.
    if (wasBent && onMidiMessage)
        send (juce::MidiMessage::pitchWheel (channelOfHeldKey (keyCode), pitchBendCentre));

    if (hold)
    {
        // The stored note and channel stay in place; releaseLatchedNotes needs them to send the
        // note-off later.
        latchedKeys.insert (keyCode);
        repaint();
    }
    else
    {
        releaseNote (keyCode);
    }
}

void VirtualKeyboard::releaseMouseNote (int keyCode)
{
    // The key may have been ended while its pointer was still down, for example by a loss of
    // focus; the late release then does nothing.
    if (heldKeys.count (keyCode) == 0)
        return;

    endHeldKey (keyCode);
}

void VirtualKeyboard::releaseNote (int keyCode)
{
    // An entry in noteForHeldKey stands for a note that still needs its note-off. The entry is
    // erased below, so a second call for the same key sends nothing. The key's place in heldKeys
    // is left to the callers.
    const auto found = noteForHeldKey.find (keyCode);
    if (found == noteForHeldKey.end())
        return;

    if (onMidiMessage)
        send (juce::MidiMessage::noteOff (channelOfHeldKey (keyCode), found->second, (juce::uint8) 0));

    noteForHeldKey.erase (found);
    channelForHeldKey.erase (keyCode);
    latchedKeys.erase (keyCode);
    repaint();
}

void VirtualKeyboard::releaseLatchedNotes()
{
    for (const auto keyCode : ascendingCopy (latchedKeys))
        releaseNote (keyCode);
}

// Goes through endHeldKey, so with hold on the keys become latched rather than silent.
void VirtualKeyboard::releaseHeldKeys()
{
    for (const auto keyCode : ascendingCopy (heldKeys))
        releaseMouseNote (keyCode);
}

void VirtualKeyboard::releaseAllNotes()
{
    // Bends and slides go back to rest on the pointers' own channels while pointerNotes still
    // names them, before the note-offs.
    if (onMidiMessage)
        for (const auto& [sourceIndex, note] : pointerNotes)
        {
            send (juce::MidiMessage::pitchWheel (clampChannel (note.channel), pitchBendCentre));
            if (! note.row.isEmpty())
                send (juce::MidiMessage::controllerEvent (clampChannel (note.channel), slideController(), 0));
        }

    // This does not go through endHeldKey, which would only latch the keys while hold is on.
    for (const auto keyCode : ascendingCopy (heldKeys))
    {
        heldKeys.erase (keyCode);
        bentKeys.erase (keyCode);
        releaseNote (keyCode);
    }

    releaseLatchedNotes();
    computerHeldKeys.clear();

    // Sent directly because the strip's own centred bend comes from an asynchronous change: it
    // arrives later, when the callbacks may be unset, and not at all if the strip already stands
    // at 0.
    if (onMidiMessage)
        send (juce::MidiMessage::pitchWheel (1, pitchBendCentre));

    // A pointer that is still down has no entry from here on, so its later drags and release are
    // ignored.
    pointerNotes.clear();
    widgets->bend.setValue (0.0, juce::sendNotificationAsync);
}

//==============================================================================
void VirtualKeyboard::pointerPressed (int sourceIndex, juce::Point<float> position)
{
    // Source indices run from 0 to 9, and a source that already has a note cannot start another
    // before it is released.
    if (! playingEnabled || ! juce::isPositiveAndBelow (sourceIndex, maxPointers)
        || pointerNotes.count (sourceIndex) != 0 || (int) pointerNotes.size() >= maxPointers
        || keyboardArea.isEmpty())
        return;

    const auto rows = getRowAreas (keyboardArea);
    int keyCode = 0;
    if (rows.upper.toFloat().contains (position))
        keyCode = hitTestKey (upperRowKeys, rows.upper, position);
    else if (rows.lower.toFloat().contains (position))
        keyCode = hitTestKey (lowerRowKeys, rows.lower, position);

    // A key held by another pointer or by the computer keyboard gives this pointer no note and no
    // entry.
    if (keyCode == 0 || heldKeys.count (keyCode) != 0)
        return;

    // Row, start position, channel and bend range are fixed at the press, so a new layout or a
    // changed setting does not make the sounding note jump.
    PointerNote note;
    note.key = keyCode;
    note.startX = position.x;
    note.startY = position.y;
    note.row = findRowTable (keyCode) == &upperRowKeys ? rows.upper : rows.lower;
    note.startPosition = keyPositionAt (keyCode, note.row, position.x);
    note.channel = channelForPointer ? channelForPointer (sourceIndex) : 1;
    note.bendRange = pointerBendRange ? pointerBendRange() : defaultBendRange;
    pointerNotes[sourceIndex] = note;

    // The channel may still carry the slide of an earlier note; resetting it before the note-on
    // makes the new note begin at rest.
    if (onMidiMessage && ! note.row.isEmpty())
        send (juce::MidiMessage::controllerEvent (clampChannel (note.channel), slideController(), 0));
    pressNote (keyCode, note.channel);
}

void VirtualKeyboard::pointerDragged (int sourceIndex, juce::Point<float> position)
{
    const auto found = pointerNotes.find (sourceIndex);
    if (! playingEnabled || found == pointerNotes.end() || found->second.row.isEmpty())
        return;

    const auto& note = found->second;
    if (onMidiMessage)
    {
        const auto pitch = keyPositionAt (note.key, note.row, position.x);
        // The movement in semitones is divided by the bend range: from 4.0 to 5.0 with a range of
        // 2 gives 0.5, sent as 12288. A range below 1 counts as 1, which also avoids a division by
        // zero.
        const auto bend = juce::jlimit (-1.0f, 1.0f, (pitch - note.startPosition) / (float) juce::jmax (note.bendRange, 1));
        send (juce::MidiMessage::pitchWheel (clampChannel (note.channel), bendValue (bend)));
    }

    // Remembered so that endHeldKey knows it has to centre the bend on this key's channel.
    bentKeys.insert (note.key);
    sendSlide (note, position.y);
}

void VirtualKeyboard::pointerReleased (int sourceIndex, juce::Point<float> position)
{
    const auto found = pointerNotes.find (sourceIndex);
    if (found == pointerNotes.end())
        return;

    // The messages below run the owner's callback, so the note is copied and erased by its index
    // rather than through the iterator found above.
    const auto note = found->second;
    sendSlide (note, position.y);
    releaseMouseNote (note.key);
    pointerNotes.erase (sourceIndex);
}

void VirtualKeyboard::mouseDown (const juce::MouseEvent& event)
{
    pointerPressed (event.source.getIndex(), event.position);
}

void VirtualKeyboard::mouseDrag (const juce::MouseEvent& event)
{
    pointerDragged (event.source.getIndex(), event.position);
}

void VirtualKeyboard::mouseUp (const juce::MouseEvent& event)
{
    pointerReleased (event.source.getIndex(), event.position);
}

//==============================================================================
bool VirtualKeyboard::handlePlayingKey (const juce::KeyPress& key)
{
    // Returning false leaves the key to whoever else may want it.
    if (! playingEnabled)
        return false;

    // Shift does not matter: an upper-case character is its lower-case key.
    const auto keyCode = (int) toLowerKeyCharacter (key.getTextCharacter());
    const auto isGapKey = std::find (gapKeys.begin(), gapKeys.end(), keyCode) != gapKeys.end();
    if (findRowTable (keyCode) == nullptr && ! isGapKey)
        return false;

    // The event only prompts a look at the key states. An auto-repeated press therefore starts no
    // second note, as the key is already in computerHeldKeys.
    pollComputerKeyboard();
    return true;
}

// The direction of the change is ignored, since the poll finds both presses and releases. The
// event counts as used while a row or gap key is still down.
bool VirtualKeyboard::handlePlayingKeyState (bool)
{
    if (! playingEnabled)
        return false;

    pollComputerKeyboard();
    return isRowOrGapKeyDown();
}

bool VirtualKeyboard::isPlayableKeyDown (int keyCode) const
{
    // Only a key that reads as down is looked up: the look-up reads the display connection.
    return isComputerKeyDown && isComputerKeyDown (keyCode) && (! hasComputerKey || hasComputerKey (keyCode));
}

bool VirtualKeyboard::isRowOrGapKeyDown() const
{
    for (const auto* table : { &lowerRowKeys, &upperRowKeys })
        for (const auto& key : *table)
            if (isPlayableKeyDown (key.keyCode))
                return true;

    for (const auto keyCode : gapKeys)
        if (isPlayableKeyDown (keyCode))
            return true;

    return false;
}

void VirtualKeyboard::holdBackDownKeys()
{
    // A key state that missed a release (the release went to another window, or the state is
    // simply wrong) would start the note again at once and for good: the keys that sound or
    // read as down now must first be seen up before they play again, so a note the computer
    // keyboard started can always be stopped by switching off or moving the focus.
    for (const auto keyCode : computerHeldKeys)
        keysAwaitingRelease[keyCode] = 0;
    // Keys that read down without sounding are held back too, and assigning 0 restarts the count
    // of keys that were already waiting.
    for (const auto* table : { &lowerRowKeys, &upperRowKeys })
        for (const auto& key : *table)
            if (isPlayableKeyDown (key.keyCode))
                keysAwaitingRelease[key.keyCode] = 0;
}

void VirtualKeyboard::pollComputerKeyboard()
{
    // Key events can come in quick succession, so they do not advance the count of ticks seen up;
    // only pollKeysTick does.
    pollComputerKeys (false);
}

// Takes one reading of all row keys, then updates the keys held back, holds back those the owner
// claims, starts new notes and ends old ones. The claims have to come before the starts, or a
// claimed key would sound first.
void VirtualKeyboard::pollComputerKeys (bool onTimerTick)
{
    if (! playingEnabled)
        return;

    std::set<int> down;
    for (const auto* table : { &lowerRowKeys, &upperRowKeys })
        for (const auto& key : *table)
            if (isPlayableKeyDown (key.keyCode))
                down.insert (key.keyCode);

    // Seen up means up on two timer ticks in a row, 16 ms apart: on X11 a key held down reads
    // up for an instant now and then, where JUCE takes an auto-repeat for a release.
    constexpr int ticksSeenUp = 2;
    // Read as up, down, up, up on four ticks, a key counts 1, 0, 1, 2 and is let go only at the
    // last. A poll from a key event leaves an up count unchanged but still resets it when the key
    // reads down.
    for (auto it = keysAwaitingRelease.begin(); it != keysAwaitingRelease.end();)
    {
        auto& ticksUp = it->second;
        ticksUp = down.count (it->first) != 0 ? 0 : ticksUp + (onTimerTick ? 1 : 0);
        it = ticksUp >= ticksSeenUp ? keysAwaitingRelease.erase (it) : std::next (it);
    }

    // The owner is asked only about keys that are not sounding from the computer keyboard, so a
    // claim does not cut off a running note.
    for (const auto keyCode : down)
        if (computerHeldKeys.count (keyCode) == 0 && isKeyTakenByOwner != nullptr && isKeyTakenByOwner (keyCode))
            keysAwaitingRelease.emplace (keyCode, 0);

    // A key held by a pointer is passed over here. If the pointer lets go while the computer key
    // is still down, a later poll starts it as a computer note.
    for (const auto keyCode : down)
        if (computerHeldKeys.count (keyCode) == 0 && heldKeys.count (keyCode) == 0
            && keysAwaitingRelease.count (keyCode) == 0)
        {
            pressNote (keyCode, 1);
            computerHeldKeys.insert (keyCode);
        }

    // Only keys started by the computer keyboard are ended here; a pointer's key reads up all the
    // time and must sound on.
    for (const auto keyCode : ascendingCopy (computerHeldKeys))
        if (down.count (keyCode) == 0 && heldKeys.count (keyCode) != 0)
            endHeldKey (keyCode);

    // A hidden keyboard's poll has paused: the keys the editor forwarded need it to end them,
    // and the keys held back need it to be seen up.
    if (! computerHeldKeys.empty() || ! keysAwaitingRelease.empty())
        keyPoll.wake();
}

// These two are called when the keyboard itself gets the key event; the two with a component
// argument below serve it as key listener of its window.
bool VirtualKeyboard::keyPressed (const juce::KeyPress& key)
{
    return handlePlayingKey (key);
}

bool VirtualKeyboard::keyStateChanged (bool isKeyDown)
{
    return handlePlayingKeyState (isKeyDown);
}

// Both routes may report the same key. That starts no second note, because the poll compares
// states instead of counting events.
bool VirtualKeyboard::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handlePlayingKey (key);
}

bool VirtualKeyboard::keyStateChanged (bool isKeyDown, juce::Component*)
{
    return handlePlayingKeyState (isKeyDown);
}

void VirtualKeyboard::focusLost (FocusChangeType)
{
    // Holding back comes first because releaseHeldKeys empties computerHeldKeys. Keys held by
    // pointers are released as well.
    holdBackDownKeys();
    releaseHeldKeys();
}

void VirtualKeyboard::pollKeysTick()
{
    // A hidden keyboard plays only from the key events its editor forwards; it still looks
    // while computer keys sound, so a key let go or a focus lost without a key event to
    // tell ends its note, and while keys are held back, so they are seen up.
    if (playingEnabled && (isVisible() || ! computerHeldKeys.empty() || ! keysAwaitingRelease.empty()))
        pollComputerKeys (true);
}

//==============================================================================
void VirtualKeyboard::visibilityChanged()
{
    // Visibility decides whether the window's keys are listened to, so the registration is checked
    // again before the poll is woken.
    updateKeyListenerHost();
    keyPoll.wake();
}

void VirtualKeyboard::parentHierarchyChanged()
{
    // A new parent can mean a different window, and the listener has to move there with the
    // keyboard.
    updateKeyListenerHost();
    keyPoll.wake();
}

void VirtualKeyboard::updateKeyListenerHost()
{
    // Key presses anywhere in the window reach the keyboard while it is on and visible. On
    // its own, the keyboard is its window and gets the keys anyway.
    auto* top = getTopLevelComponent();
    auto* wanted = playingEnabled && isVisible() && top != this ? top : nullptr;
    // Called on many occasions, so an unchanged host is left alone and the listener is registered
    // just once.
    if (wanted == keyListenerHost.getComponent())
        return;

    // Leaving the old window first keeps the keyboard registered with at most one. A window
    // deleted in the meantime reads as null here.
    if (auto* old = keyListenerHost.getComponent())
        old->removeKeyListener (this);

    keyListenerHost = wanted;
    if (wanted != nullptr)
        wanted->addKeyListener (this);
}

} // namespace zarvo
