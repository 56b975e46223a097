#pragma once

#include "processor/voice/ExpressionInput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace zarvo
{

// The MIDI input's work on the engine's state. Audio thread only; nothing here allocates.
// The engine's members of the same names delegate here; its note hooks (requestNoteOn,
// releaseNote, stopAllNotes, the held-note lists, the expression tracker) are called on the
// engine type given, so a test may stand in its own.

template <typename Synth>
void forEachSoundingVoice (Synth& synth, int channel, bool addressedOnly, double SynthVoice::*target, double value) noexcept
{
    const auto& settings = synth.appliedExpression;
    for (auto& voice : synth.engine.voices)
    {
        if (! voice.active || voice.released)
            continue;
        if (addressedOnly && ! isVoiceAddressed (synth.mpeZoneLayout, settings.expressionMode, channel, voice.channel))
            continue;
        voice.*target = value;
    }
}

// Voices reached by the addressing rule for a message on the channel.
template <typename Synth>
void setAddressedVoiceTargets (Synth& synth, int channel, double SynthVoice::*target, double value) noexcept
{
    forEachSoundingVoice (synth, channel, true, target, value);
}

template <typename Synth>
void setSoundingVoiceTargets (Synth& synth, double SynthVoice::*target, double value) noexcept
{
    forEachSoundingVoice (synth, 0, false, target, value);
}

// The notes of the arpeggiator and the sequencer play on channel 16.
template <typename Synth>
void setGeneratedVoiceTargets (Synth& synth, double SynthVoice::*target, double value) noexcept
{
    for (auto& voice : synth.engine.voices)
        if (voice.active && ! voice.released && voice.channel == numMidiChannels)
            voice.*target = value;
}

// Every active voice, released ones included, follows the bend tables again.
template <typename Synth>
void refreshVoicePitchBends (Synth& synth) noexcept
{
    for (auto& voice : synth.engine.voices)
        if (voice.active)
            voice.bendTarget = synth.computeVoicePitchBend (voice);
}

// The slide reference taken when a note begins, in the two slide modes that measure from it.
template <typename Synth>
void captureSlideReference (Synth& synth, int channel) noexcept
{
    const auto mode = synth.appliedExpression.slideMode;
    if (mode != slideModeAppUni && mode != slideModeAppRelativeBi)
        return;

    auto& tables = synth.channelTables;
    const auto index = channelIndex (channel);
    tables.slideReference[index] = tables.slideValue[index];
    tables.slideReferenceSet[index] = tables.slideSeen[index];
    tables.slideSeen[index] = false;
    tables.slide[index] = slideRestValue (mode);
    setAddressedVoiceTargets (synth, channel, &SynthVoice::slideTarget, slideRestValue (mode));
}

template <typename Synth>
void resetGeneratedNoteExpression (Synth& synth) noexcept
{
    synth.generatedNotePressure = 0.0;
    synth.generatedNoteSlide = slideRestValue (synth.appliedExpression.slideMode);
}

// A player's note while the arpeggiator or the sequencer is on feeds their held keys.
template <typename Synth>
void captureGeneratedNote (Synth& synth, const juce::MidiMessage& message, int channel) noexcept
{
    const auto key = message.getNoteNumber();
    const auto isNoteOn = message.isNoteOn();

    if (isNoteOn)
    {
        synth.captureSlideReference (channel);
        synth.generatedNoteSlide = synth.initialChannelValue (synth.channelTables.slide, channel);
    }

    bool nowEmpty = false;
    if (synth.expressionCells.isArpeggiatorOn())
    {
        if (isNoteOn)
            synth.addArpeggiatorHeldNote (key, juce::jlimit (1, 127, static_cast<int> (message.getVelocity())));
        else
            synth.removeArpeggiatorHeldNote (key);
        nowEmpty = synth.arpeggiator.heldCount == 0;
    }
    else
    {
        if (isNoteOn)
            synth.pushSequencerHeldKey (key);
        else
            synth.removeSequencerHeldKey (key);
        nowEmpty = synth.sequencer.heldKeyCount == 0;
    }

    if (nowEmpty)
        resetGeneratedNoteExpression (synth);
}

// Polyphonic and channel pressure: the voices they address, or every sounding voice while
// the arpeggiator or the sequencer plays. False for any other message.
template <typename Synth>
bool handlePressureInput (Synth& synth, const juce::MidiMessage& message, int channel, bool generatedNoteMode) noexcept
{
    if (message.isAftertouch())
    {
        const auto value = message.getAfterTouchValue();
        if (generatedNoteMode)
        {
            synth.generatedNotePressure = juce::jmin (value, 127) / 127.0;
            setSoundingVoiceTargets (synth, &SynthVoice::pressureTarget, synth.generatedNotePressure);
            return true;
        }

        const auto pressure = juce::jlimit (0, 127, value) / 127.0;
        const auto key = message.getNoteNumber();
        for (auto& voice : synth.engine.voices)
            if (voice.active && ! voice.released && voice.noteNumber == key && voice.channel == channel)
                voice.pressureTarget = pressure;
        return true;
    }

    if (message.isChannelPressure())
    {
        const auto pressure = juce::jmin (message.getChannelPressureValue(), 127) / 127.0;
        synth.channelTables.pressure[channelIndex (channel)] = pressure;
        if (generatedNoteMode)
        {
            synth.generatedNotePressure = pressure;
            setSoundingVoiceTargets (synth, &SynthVoice::pressureTarget, pressure);
        }
        else
        {
            setAddressedVoiceTargets (synth, channel, &SynthVoice::pressureTarget, pressure);
        }
        return true;
    }

    return false;
}

// Reset all controllers (121): the channel's bend, pressure and slide back at rest.
template <typename Synth>
void resetChannelExpression (Synth& synth, int channel, bool generatedNoteMode) noexcept
{
    auto& tables = synth.channelTables;
    const auto index = channelIndex (channel);
    const auto rest = slideRestValue (synth.appliedExpression.slideMode);
    tables.channelBend[index] = 0.0;
    tables.pressure[index] = 0.0;
    tables.slideValue[index] = 0;
    tables.slideReference[index] = 0;
    tables.slideReferenceSet[index] = false;
    tables.slideSeen[index] = false;
    tables.slide[index] = rest;
    if (synth.appliedExpression.expressionMode == expressionModeStandard)
    {
        tables.channelBend[0] = 0.0;
        synth.lastPitchBend = 0.0;
    }

    setAddressedVoiceTargets (synth, channel, &SynthVoice::pressureTarget, 0.0);
    setAddressedVoiceTargets (synth, channel, &SynthVoice::slideTarget, rest);

    resetGeneratedNoteExpression (synth);
    if (generatedNoteMode)
    {
        setGeneratedVoiceTargets (synth, &SynthVoice::pressureTarget, 0.0);
        setGeneratedVoiceTargets (synth, &SynthVoice::slideTarget, synth.generatedNoteSlide);
    }

    refreshVoicePitchBends (synth);
}

// A value of the slide controller: the channel's slide, and the generated notes' while the
// arpeggiator or the sequencer plays.
template <typename Synth>
void handleSlideController (Synth& synth, int channel, int value, bool fromKeyboard, bool generatedNoteMode) noexcept
{
    auto& tables = synth.channelTables;
    const auto index = channelIndex (channel);
    const auto slideMode = synth.appliedExpression.slideMode;
    tables.slideValue[index] = value;
    tables.slideSeen[index] = true;
    if (! tables.slideReferenceSet[index] && (slideMode == slideModeAppUni || slideMode == slideModeAppRelativeBi))
    {
        tables.slideReference[index] = value;
        tables.slideReferenceSet[index] = true;
    }

    // The on-screen keyboards send an absolute slide whatever the mode.
    const auto slide = fromKeyboard ? value / 127.0 : synth.normaliseSlide (channel);
    tables.slide[index] = slide;
    setAddressedVoiceTargets (synth, channel, &SynthVoice::slideTarget, slide);

    if (generatedNoteMode)
    {
        synth.generatedNoteSlide = slide;
        setGeneratedVoiceTargets (synth, &SynthVoice::slideTarget, slide);
    }
}

// The steps run in a fixed order and the first that matches ends the handling, so the
// resets (120, 121, 123) win over the slide controller, which wins over the mod wheel.
template <typename Synth>
void handleMidiInput (Synth& synth, const juce::MidiMessage& message, bool fromKeyboard) noexcept
{
    auto& tables = synth.channelTables;
    const auto channel = clampChannel (message.getChannel());
    const auto index = channelIndex (channel);
    const auto mode = synth.appliedExpression.expressionMode;
    const auto generatedNoteMode = synth.expressionCells.isGeneratedNoteMode();
    const auto isController = message.isController();
    const auto controller = isController ? message.getControllerNumber() : -1;

    synth.trackExpression (message);

    if (mode == expressionModeMpeLower || mode == expressionModeMpeUpper || mode == expressionModeMpeBoth)
    {
        // The controller may reconfigure the zones (RPN 6) or their bend ranges (RPN 0).
        synth.mpeZoneLayout.processNextMidiEvent (message);
        if (isController)
        {
            limitZoneBendRanges (synth.mpeZoneLayout);
            refreshVoicePitchBends (synth);
        }
    }

    if (controller == 123 || controller == 120)
    {
        resetGeneratedNoteExpression (synth);
        synth.stopAllNotes();
        return;
    }

    if (handlePressureInput (synth, message, channel, generatedNoteMode))
        return;

    if (message.isPitchWheel())
    {
        const auto bend = (message.getPitchWheelValue() - 8192) / 8192.0;
        tables.channelBend[index] = bend;
        tables.channelBend[0] = bend;
        synth.lastPitchBend = bend;
        refreshVoicePitchBends (synth);
        return;
    }

    if (controller == 121)
    {
        resetChannelExpression (synth, channel, generatedNoteMode);
        return;
    }

    const auto isNoteOff = message.isNoteOff (true);
    if (isNoteOff)
        tables.slideSeen[index] = false;

    if (isController && controller == synth.appliedExpression.slideController)
    {
        handleSlideController (synth, channel, message.getControllerValue(), fromKeyboard, generatedNoteMode);
        return;
    }

    if (controller == 1)
        return;

    const auto isNoteOn = message.isNoteOn();
    if (generatedNoteMode && (isNoteOn || isNoteOff) && channel != numMidiChannels)
    {
        captureGeneratedNote (synth, message, channel);
        return;
    }

    if (isNoteOff)
    {
        synth.releaseNote (message.getNoteNumber(), channel);
        return;
    }

    if (isNoteOn)
    {
        if (! fromKeyboard)
            synth.captureSlideReference (channel);
        synth.requestNoteOn (static_cast<int> (message.getVelocity()), message.getNoteNumber(), channel);
    }
}

// Brings the applied settings, the zones and the voices up to date; the per-block
// parameter update calls it first.
template <typename Synth>
void applyExpressionSettings (Synth& synth) noexcept
{
    auto& applied = synth.appliedExpression;
    auto next = readExpressionSettings (synth.expressionCells);
    synth.slideBipolar = next.slideMode == slideModeAppRelativeBi;

    if (applied.applied && expressionSettingsMatch (applied, next))
        return;

    constexpr double tolerance = 0.0001;
    const auto slideModeChanged = next.slideMode != applied.slideMode;
    const auto slideRangeChanged = std::abs (next.slideRange - applied.slideRange) >= tolerance;
    const auto tuneLockChanged = std::abs (next.tuneLock - applied.tuneLock) >= tolerance;

    next.applied = true;
    applied = next;

    if (slideModeChanged)
    {
        auto& tables = synth.channelTables;
        for (int channel = 1; channel <= numMidiChannels; ++channel)
        {
            tables.slideReferenceSet[channelIndex (channel)] = false;
            tables.slide[channelIndex (channel)] = synth.normaliseSlide (channel);
        }
        for (auto& voice : synth.engine.voices)
            if (voice.active)
                voice.slideTarget = synth.initialChannelValue (tables.slide, voice.channel);
    }

    // Bend targets of sounding voices follow a new layout only at the next bend, reset or
    // (MPE) controller message.
    rebuildZoneLayout (synth.mpeZoneLayout, applied);

    if (tuneLockChanged)
    {
        for (auto& voice : synth.engine.voices)
            if (voice.active)
                voice.bendLatch = applied.tuneLock <= 0.0;
    }
    else if (! slideRangeChanged && ! slideModeChanged)
    {
        return;
    }

    refreshVoicePitchBends (synth);
}

} // namespace zarvo
