/*
 * Turns incoming MIDI into per-channel values and into the pressure, slide and bend targets of the
 * engine's voices. handleMidiInput takes one message at a time, stores its value in the
 * processor's channelTables and passes it on through the helpers above it, which differ in the
 * voices they reach. While the arpeggiator or the sequencer is on, notes on channels other than 16
 * feed held keys instead, and one shared pressure and slide serve the generated notes. A changed
 * setting affects messages only once applyExpressionSettings has stored it in appliedExpression.
 */
#pragma once

#include "processor/ExpressionInput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace zarvo
{

// The MIDI input's work on a processor's state. Audio thread only; nothing here allocates.
// The processor's members of the same names delegate here; its note hooks (requestNoteOn,
// releaseNote, stopAllNotes, the held-note lists, the expression tracker) are called on the
// processor type given, so a test may stand in its own.

template <typename Processor>
void forEachSoundingVoice (Processor& processor, int channel, bool addressedOnly, double SynthVoice::*target, double value) noexcept
{
    const auto& settings = processor.appliedExpression;
    for (auto& voice : processor.engine.voices)
    {
        // A released voice keeps its last target, so expression sent after the key is up does not
        // alter its tail.
        if (! voice.active || voice.released)
            continue;
        if (addressedOnly && ! isVoiceAddressed (processor.mpeZoneLayout, settings.expressionMode, channel, voice.channel))
            continue;
        voice.*target = value;
    }
}

// Voices reached by the addressing rule for a message on the channel.
template <typename Processor>
void setAddressedVoiceTargets (Processor& processor, int channel, double SynthVoice::*target, double value) noexcept
{
    forEachSoundingVoice (processor, channel, true, target, value);
}

// Reaches sounding voices on every channel; the 0 passed as channel is not read, because the
// addressing test is switched off.
template <typename Processor>
void setSoundingVoiceTargets (Processor& processor, double SynthVoice::*target, double value) noexcept
{
    forEachSoundingVoice (processor, 0, false, target, value);
}

// The notes of the arpeggiator and the sequencer play on channel 16.
template <typename Processor>
void setGeneratedVoiceTargets (Processor& processor, double SynthVoice::*target, double value) noexcept
{
    // Compares the channel directly, because the message that brings the value usually comes from
    // a player's channel, which need not address channel 16.
    for (auto& voice : processor.engine.voices)
        if (voice.active && ! voice.released && voice.channel == numMidiChannels)
            voice.*target = value;
}

// Every active voice, released ones included, follows the bend tables again.
template <typename Processor>
void refreshVoicePitchBends (Processor& processor) noexcept
{
    for (auto& voice : processor.engine.voices)
        if (voice.active)
            voice.bendTarget = processor.computeVoicePitchBend (voice);
}

// The slide reference taken when a note begins, in the two slide modes that measure from it.
template <typename Processor>
void captureSlideReference (Processor& processor, int channel) noexcept
{
    const auto mode = processor.appliedExpression.slideMode;
    if (mode != slideModeAppUni && mode != slideModeAppRelativeBi)
        return;

    auto& tables = processor.channelTables;
    const auto index = channelIndex (channel);
    // A slide value that came ahead of the note is its reference: after a 40, the reference is 40
    // and counts as set. With none seen, it counts as unset, and the first slide value to follow
    // takes its place in handleMidiInput.
    tables.slideReference[index] = tables.slideValue[index];
    tables.slideReferenceSet[index] = tables.slideSeen[index];
    // Cleared so that the next note needs a slide value of its own.
    tables.slideSeen[index] = false;
    tables.slide[index] = slideRestValue (mode);
    setAddressedVoiceTargets (processor, channel, &SynthVoice::slideTarget, slideRestValue (mode));
}

// Pressure rests at 0 in every mode, while the slide's rest depends on the slide mode, so this
// reads the settings as applied now.
template <typename Processor>
void resetGeneratedNoteExpression (Processor& processor) noexcept
{
    processor.generatedNotePressure = 0.0;
    processor.generatedNoteSlide = slideRestValue (processor.appliedExpression.slideMode);
}

// A player's note while the arpeggiator or the sequencer is on feeds their held keys.
template <typename Processor>
void captureGeneratedNote (Processor& processor, const juce::MidiMessage& message, int channel) noexcept
{
    const auto key = message.getNoteNumber();
    const auto isNoteOn = message.isNoteOn();

    if (isNoteOn)
    {
        // The capture may put tables.slide back to rest, so it has to come before the line that
        // reads that table.
        processor.captureSlideReference (channel);
        processor.generatedNoteSlide = processor.initialChannelValue (processor.channelTables.slide, channel);
    }

    bool nowEmpty = false;
    if (processor.expressionCells.isArpeggiatorOn())
    {
        // A note-on with velocity 0 does not count as isNoteOn here and takes the removal branch,
        // so a held note has a velocity of at least 1.
        if (isNoteOn)
            processor.addArpeggiatorHeldNote (key, juce::jlimit (1, 127, static_cast<int> (message.getVelocity())));
        else
            processor.removeArpeggiatorHeldNote (key);
        nowEmpty = processor.arpeggiator.heldCount == 0;
    }
    else
    {
        if (isNoteOn)
            processor.pushSequencerHeldKey (key);
        else
            processor.removeSequencerHeldKey (key);
        nowEmpty = processor.sequencer.heldKeyCount == 0;
    }

    // The shared expression lasts as long as any key is held: with 60 and 64 down, releasing 60
    // keeps it and releasing 64 then clears it, so the next phrase starts at rest.
    if (nowEmpty)
        resetGeneratedNoteExpression (processor);
}

// The steps run in a fixed order and the first that matches ends the handling, so the
// resets (120, 121, 123) win over the slide controller, which wins over the mod wheel.
template <typename Processor>
void handleMidiInput (Processor& processor, const juce::MidiMessage& message, bool fromKeyboard) noexcept
{
    auto& settings = processor.appliedExpression;
    auto& tables = processor.channelTables;
    const auto channel = clampChannel (message.getChannel());
    const auto index = channelIndex (channel);
    const auto mode = settings.expressionMode;
    const auto generatedNoteMode = processor.expressionCells.isGeneratedNoteMode();
    const auto isController = message.isController();
    // -1 matches none of the controller numbers tested below.
    const auto controller = isController ? message.getControllerNumber() : -1;

    // Comes before every return, so the tracker is given each message, including those a later
    // step ends.
    processor.trackExpression (message);

    if (mode == expressionModeMpeLower || mode == expressionModeMpeUpper || mode == expressionModeMpeBoth)
    {
        // The controller may reconfigure the zones (RPN 6) or their bend ranges (RPN 0).
        processor.mpeZoneLayout.processNextMidiEvent (message);
        if (isController)
        {
            // An RPN is spread over several controller messages, so the limits and the bends are
            // brought up to date after each controller rather than after a recognised sequence.
            limitZoneBendRanges (processor.mpeZoneLayout);
            refreshVoicePitchBends (processor);
        }
    }

    if (controller == 123 || controller == 120)
    {
        // Unlike controller 121, this leaves the channel tables as they are.
        resetGeneratedNoteExpression (processor);
        processor.stopAllNotes();
        return;
    }

    if (message.isAftertouch())
    {
        const auto value = message.getAfterTouchValue();
        if (generatedNoteMode)
        {
            // The keys a player presses are not the notes that sound in this mode, so pressure on
            // any one key drives all sounding voices.
            processor.generatedNotePressure = juce::jmin (value, 127) / 127.0;
            setSoundingVoiceTargets (processor, &SynthVoice::pressureTarget, processor.generatedNotePressure);
            return;
        }

        const auto pressure = juce::jlimit (0, 127, value) / 127.0;
        const auto key = message.getNoteNumber();
        // Key pressure needs the exact key and channel, not the addressing rule, and is not stored
        // in the tables.
        for (auto& voice : processor.engine.voices)
            if (voice.active && ! voice.released && voice.noteNumber == key && voice.channel == channel)
                voice.pressureTarget = pressure;
        return;
    }

    if (message.isChannelPressure())
    {
        const auto pressure = juce::jmin (message.getChannelPressureValue(), 127) / 127.0;
        // Stored in both modes, so the channel's value is current when generated notes are
        // switched off.
        tables.pressure[index] = pressure;
        if (generatedNoteMode)
        {
            processor.generatedNotePressure = pressure;
            setSoundingVoiceTargets (processor, &SynthVoice::pressureTarget, pressure);
        }
        else
        {
            setAddressedVoiceTargets (processor, channel, &SynthVoice::pressureTarget, pressure);
        }
        return;
    }

    if (message.isPitchWheel())
    {
        // The centre 8192 gives 0.0, the lowest value 0 gives -1.0, and the highest, 16383, gives
        // 8191 / 8192, just under 1.0.
        const auto bend = (message.getPitchWheelValue() - 8192) / 8192.0;
        tables.channelBend[index] = bend;
        // Slot 0 holds the latest bend, whichever channel sent it.
        tables.channelBend[0] = bend;
        processor.lastPitchBend = bend;
        refreshVoicePitchBends (processor);
        return;
    }

    if (controller == 121)
    {
        const auto rest = slideRestValue (settings.slideMode);
        tables.channelBend[index] = 0.0;
        tables.pressure[index] = 0.0;
        tables.slideValue[index] = 0;
        tables.slideReference[index] = 0;
        tables.slideReferenceSet[index] = false;
        tables.slideSeen[index] = false;
        tables.slide[index] = rest;
        // Slot 0 is shared by the channels, so outside standard mode one channel's reset leaves it
        // alone.
        if (mode == expressionModeStandard)
        {
            tables.channelBend[0] = 0.0;
            processor.lastPitchBend = 0.0;
        }

        setAddressedVoiceTargets (processor, channel, &SynthVoice::pressureTarget, 0.0);
        setAddressedVoiceTargets (processor, channel, &SynthVoice::slideTarget, rest);

        // Must precede the lines below, which hand the reset slide to the generated voices.
        resetGeneratedNoteExpression (processor);
        if (generatedNoteMode)
        {
            setGeneratedVoiceTargets (processor, &SynthVoice::pressureTarget, 0.0);
            setGeneratedVoiceTargets (processor, &SynthVoice::slideTarget, processor.generatedNoteSlide);
        }

        refreshVoicePitchBends (processor);
        return;
    }

    // With true, a note-on of velocity 0 counts as a note-off, so it is a release everywhere
    // below.
    const auto isNoteOff = message.isNoteOff (true);
    // Slide values from before this release no longer count as the next note's reference.
    if (isNoteOff)
        tables.slideSeen[index] = false;

    if (isController && controller == settings.slideController)
    {
        const auto value = message.getControllerValue();
        tables.slideValue[index] = value;
        tables.slideSeen[index] = true;
        // Only the first value after an unset reference is taken: 64 followed by 80 leaves the
        // reference at 64. It is set before normaliseSlide is called.
        if (! tables.slideReferenceSet[index]
            && (settings.slideMode == slideModeAppUni || settings.slideMode == slideModeAppRelativeBi))
        {
            tables.slideReference[index] = value;
            tables.slideReferenceSet[index] = true;
        }

        // The on-screen keyboards send an absolute slide whatever the mode.
        const auto slide = fromKeyboard ? value / 127.0 : processor.normaliseSlide (channel);
        tables.slide[index] = slide;
        setAddressedVoiceTargets (processor, channel, &SynthVoice::slideTarget, slide);

        if (generatedNoteMode)
        {
            processor.generatedNoteSlide = slide;
            setGeneratedVoiceTargets (processor, &SynthVoice::slideTarget, slide);
        }
        return;
    }

    // When the slide controller is itself 1, the step above has already taken the message.
    if (controller == 1)
        return;

    const auto isNoteOn = message.isNoteOn();
    // A note on channel 16, where generated notes play, is not captured as a held key but goes on
    // to the release or start below.
    if (generatedNoteMode && (isNoteOn || isNoteOff) && channel != numMidiChannels)
    {
        captureGeneratedNote (processor, message, channel);
        return;
    }

    if (isNoteOff)
    {
        processor.releaseNote (message.getNoteNumber(), channel);
        return;
    }

    if (isNoteOn)
    {
        // The on-screen keyboards' absolute slide needs no reference. For other notes the capture
        // runs before the voice is requested, so the tables are ready for it.
        if (! fromKeyboard)
            processor.captureSlideReference (channel);
        processor.requestNoteOn (static_cast<int> (message.getVelocity()), message.getNoteNumber(), channel);
    }
}

// Brings the applied settings, the zones and the voices up to date; the per-block
// parameter update calls it first.
template <typename Processor>
void applyExpressionSettings (Processor& processor) noexcept
{
    auto& applied = processor.appliedExpression;
    auto next = readExpressionSettings (processor.expressionCells);
    processor.slideBipolar = next.slideMode == slideModeAppRelativeBi;

    // The applied flag makes the first call go through even if the settings read equal the
    // defaults.
    if (applied.applied && expressionSettingsMatch (applied, next))
        return;

    constexpr double tolerance = 0.0001;
    // The differences are taken before next overwrites applied, after which they could no longer
    // be seen.
    const auto slideModeChanged = next.slideMode != applied.slideMode;
    const auto slideRangeChanged = std::abs (next.slideRange - applied.slideRange) >= tolerance;
    const auto tuneLockChanged = std::abs (next.tuneLock - applied.tuneLock) >= tolerance;

    next.applied = true;
    applied = next;

    if (slideModeChanged)
    {
        auto& tables = processor.channelTables;
        for (int channel = 1; channel <= numMidiChannels; ++channel)
        {
            // A reference taken under the old mode is dropped, but the raw slideValue stays, so
            // each channel's slide is worked out again from its last controller value.
            tables.slideReferenceSet[channelIndex (channel)] = false;
            tables.slide[channelIndex (channel)] = processor.normaliseSlide (channel);
        }
        for (auto& voice : processor.engine.voices)
            if (voice.active)
                voice.slideTarget = processor.initialChannelValue (tables.slide, voice.channel);
    }

    // Bend targets of sounding voices follow a new layout only at the next bend, reset or
    // (MPE) controller message.
    rebuildZoneLayout (processor.mpeZoneLayout, applied);

    // A lock going from 0.0 to 0.5 clears bendLatch on every active voice, released ones included;
    // going back to 0.0 sets it. Either way the bends are then refreshed.
    if (tuneLockChanged)
    {
        for (auto& voice : processor.engine.voices)
            if (voice.active)
                voice.bendLatch = applied.tuneLock <= 0.0;
    }
    else if (! slideRangeChanged && ! slideModeChanged)
    {
        return;
    }

    refreshVoicePitchBends (processor);
}

} // namespace zarvo
