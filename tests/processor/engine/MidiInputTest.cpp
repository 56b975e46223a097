/*
 * Checks how incoming MIDI turns into per-voice bend, pressure and slide targets, from zone layout
 * and settings through to controller resets and note capture. Messages mostly go straight into the
 * processor's input handler, with a probe engine standing in for the voice engine, and the tests
 * then read the engine's channel tables, zone layout and voices. Because no audio block runs in
 * those tests, a changed parameter reaches the engine only once the expression settings are
 * applied by hand. Order matters throughout: settings first, then notes, then expression, since a
 * new voice takes its starting targets from the tables as they stand. The last test renders real
 * blocks through the ordinary engine instead.
 */
#include "processor/SubtractiveProcessor.h"

#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{

constexpr double centreBend = 8192.0;
// A 14-bit bend runs from 0 to 16383 around 8192, so full up is only 8191 steps away and stops
// just short of 1, while full down is exactly -1. Expected values therefore use fullUp for 16383
// but whole numbers for 0.
constexpr double fullUp = 8191.0 / 8192.0;

// An engine whose note hooks start, release and stop voices as the voice engine does for
// the fields the MIDI input reads, keep the held-note lists, and count what was asked.
struct ProbeEngine : test::SubtractiveEngine
{
    using test::SubtractiveEngine::SubtractiveEngine;

    // Counts requests rather than voices: it goes up before a free slot is looked for, so 0 proves
    // that no note got through to the engine.
    int noteOnRequests = 0;
    int lastVelocity = 0;
    int stopRequests = 0;

    // Takes the first slot that is not active, so a released voice, which stays active here, keeps
    // its slot. With every slot taken the request is counted and starts nothing.
    void requestNoteOn (int velocity, int key, int channel) noexcept
    {
        ++noteOnRequests;
        lastVelocity = velocity;
        for (int slot = 0; slot < numPlayableVoices; ++slot)
        {
            auto& voice = engine.voices[static_cast<std::size_t> (slot)];
            if (voice.active)
                continue;
            // Starting from a blank voice clears the released flag and the targets left by the
            // slot's previous note.
            voice = SynthVoice {};
            voice.noteNumber = key;
            voice.channel = clampChannel (channel);
            voice.active = true;
            voice.pressureTarget = initialChannelValue (channelTables.pressure, voice.channel);
            voice.slideTarget = initialChannelValue (channelTables.slide, voice.channel);
            // With a tune lock of 0 or less the latch is set from the start; otherwise the note
            // must earn it with a large enough bend. Channel and latch are filled in first because
            // the bend on the next line is computed from the voice itself.
            voice.bendLatch = appliedExpression.tuneLock <= 0.0;
            voice.bendTarget = computeVoicePitchBend (voice);
            return;
        }
    }

    // Sets only the released flag and leaves the voice active, so tests can check that a released
    // voice still follows bends but no longer takes pressure or slide.
    void releaseNote (int key, int channel) noexcept
    {
        for (auto& voice : engine.voices)
            if (voice.active && voice.noteNumber == key && voice.channel == channel)
                voice.released = true;
    }

    // Only counts. The voices stay as they were, so a test can still read their targets after
    // controller 120 or 123.
    void stopAllNotes() noexcept { ++stopRequests; }

    void addArpeggiatorHeldNote (int key, int velocity) noexcept
    {
        arpeggiator.heldNotes[static_cast<std::size_t> (arpeggiator.heldCount++)] = { key, velocity, 0 };
    }

    // Fills the gap with the last entry and shortens the list, so the order of the held notes is
    // not kept: with 60 and 64 held, removing 60 moves 64 into slot 0 and leaves a count of 1.
    void removeArpeggiatorHeldNote (int key) noexcept
    {
        for (int i = 0; i < arpeggiator.heldCount; ++i)
            if (arpeggiator.heldNotes[static_cast<std::size_t> (i)].key == key)
                arpeggiator.heldNotes[static_cast<std::size_t> (i)] = arpeggiator.heldNotes[static_cast<std::size_t> (--arpeggiator.heldCount)];
    }

    void pushSequencerHeldKey (int key) noexcept { sequencer.heldKeys[static_cast<std::size_t> (sequencer.heldKeyCount++)] = key; }

    // Uses the same move-the-last-entry removal as the arpeggiator list.
    void removeSequencerHeldKey (int key) noexcept
    {
        for (int i = 0; i < sequencer.heldKeyCount; ++i)
            if (sequencer.heldKeys[static_cast<std::size_t> (i)] == key)
                sequencer.heldKeys[static_cast<std::size_t> (i)] = sequencer.heldKeys[static_cast<std::size_t> (--sequencer.heldKeyCount)];
    }
};

// The processor running the probe engine, with the MIDI input driven directly.
struct ProbeProcessor : SubtractiveProcessor
{
    ProbeProcessor() : SubtractiveProcessor (&test::makeEngine<ProbeEngine>) {}

    // Runs the input handler on the spot, outside any audio block. fromKeyboard marks messages
    // that take their slide as an absolute value.
    void send (const juce::MidiMessage& message, bool fromKeyboard = false) { handleMidiInput (synth, message, fromKeyboard); }
    void noteOn (int channel, int key, int velocity = 100) { send (juce::MidiMessage::noteOn (channel, key, static_cast<juce::uint8> (velocity))); }
    void noteOff (int channel, int key) { send (juce::MidiMessage::noteOff (channel, key)); }
    void bend (int channel, int value) { send (juce::MidiMessage::pitchWheel (channel, value)); }
    void controller (int channel, int number, int value, bool fromKeyboard = false)
    {
        send (juce::MidiMessage::controllerEvent (channel, number, value), fromKeyboard);
    }

    // Takes the value in the parameter's own units, such as semitones or a choice index, and
    // converts it to the 0 to 1 range the host interface expects. A failed ASSERT_NE leaves only
    // this helper, not the test that called it.
    void setPlainValue (const juce::String& id, float plainValue)
    {
        auto* parameter = findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Writes every value before applying once, so the engine sees the group as a single change and
    // never builds a layout from half of it.
    void setAndApply (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
            setPlainValue (id, value);
        synth.applyExpressionSettings();
    }

    // The first sounding voice on the channel (and key, when given).
    const SynthVoice* voiceOn (int channel, int key = -1) const
    {
        // Skips released voices, so a key that was let go is not found even while its slot is
        // active. A negative key matches any key, and nullptr means nothing is sounding there.
        for (const auto& voice : synth.engine.voices)
            if (voice.active && ! voice.released && voice.channel == channel && (key < 0 || voice.noteNumber == key))
                return &voice;
        return nullptr;
    }

    // The cast down holds because the constructor gives the base class a factory for ProbeEngine.
    // Base classes are constructed before members, so the base constructor has finished when this
    // reference is bound.
    ProbeEngine& synth { static_cast<ProbeEngine&> (test::engineOf (*this)) };
};

//==============================================================================
TEST (MidiInputZones, LayoutFollowsInputModeAndMemberCounts)
{
    struct Case { const char* label; int mode; int lower; int upper; int expectedLower; int expectedUpper; };
    // The mode numbers do not group the MPE modes: 1 is lower, 2 upper and 4 both, with 3 for
    // Multi in between. In mode 4 two of the 16 channels are masters, leaving 14 members; the
    // lower zone is served first, up to 13, and the upper gets at most the rest. So 15/15 becomes
    // 13 and 1, and 3/15 becomes 3 and 11.
    const Case cases[] {
        { "Standard", 0, 15, 15, 0, 0 },
        { "Multi", 3, 15, 15, 0, 0 },
        { "MPE Lower", 1, 15, 15, 15, 0 },
        { "MPE Upper 4", 2, 15, 4, 0, 4 },
        { "MPE Both 15/15", 4, 15, 15, 13, 1 },
        { "MPE Both 3/15", 4, 3, 15, 3, 11 },
        { "MPE Both 1/1", 4, 1, 1, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", float (c.mode) }, { "mpeLowerMembers", float (c.lower) }, { "mpeUpperMembers", float (c.upper) } });

        const auto lower = p.synth.mpeZoneLayout.getLowerZone();
        const auto upper = p.synth.mpeZoneLayout.getUpperZone();
        // JUCE leaves a zone that the other one crowds out at -1 members: inactive all the same.
        EXPECT_EQ (juce::jmax (0, lower.numMemberChannels), c.expectedLower);
        EXPECT_EQ (juce::jmax (0, upper.numMemberChannels), c.expectedUpper);

        // Every channel finds the zone it belongs to, lower zone first.
        for (int channel = 1; channel <= 16; ++channel)
        {
            // The lower zone is master channel 1 plus the members above it, the upper zone is
            // master channel 16 plus the members below it. Four upper members thus cover channels
            // 12 to 16, and 15 lower members cover all 16 channels.
            const auto inLower = c.expectedLower > 0 && channel <= c.expectedLower + 1;
            const auto inUpper = c.expectedUpper > 0 && channel >= 16 - c.expectedUpper;
            const auto zone = p.synth.findZoneForChannel (channel);
            EXPECT_EQ (zone.isActive(), inLower || inUpper) << channel;
            if (inLower || inUpper)
            {
                EXPECT_EQ (zone.isLowerZone(), inLower) << channel;
            }
        }
    }
}

// Sweeps all 225 pairs on one processor, so each step also has to replace the layout left by the
// step before.
TEST (MidiInputZones, BothZonesTogetherNeverTakeMoreThanFourteenMembers)
{
    ProbeProcessor p;
    for (int lower = 1; lower <= 15; ++lower)
    {
        for (int upper = 1; upper <= 15; ++upper)
        {
            p.setAndApply ({ { "expressionMode", 4.0f }, { "mpeLowerMembers", float (lower) }, { "mpeUpperMembers", float (upper) } });
            const auto lowerCount = p.synth.mpeZoneLayout.getLowerZone().numMemberChannels;
            const auto upperCount = p.synth.mpeZoneLayout.getUpperZone().numMemberChannels;
            // The lower zone gives way only above 13 members, which always leaves one for the
            // upper zone: 15/15 yields 13 and at least 1, within the 14 that remain beside the two
            // masters.
            EXPECT_EQ (lowerCount, juce::jmin (lower, 13)) << lower << "/" << upper;
            EXPECT_GE (upperCount, 1) << lower << "/" << upper;
            EXPECT_LE (lowerCount + upperCount, 14) << lower << "/" << upper;
        }
    }
}

TEST (MidiInputZones, PressureAndSlideReachTheAddressedSoundingVoices)
{
    enum Kind { pressure, slide };
    struct Case
    {
        const char* label;
        int mode, lower, upper;
        Kind kind;
        int channel;
        // Channels of the four voices, matched by index with the flags in reached.
        std::array<int, 4> voiceChannels;
        std::array<bool, 4> reached;
    };
    // A master channel addresses its whole zone, a member only itself. With four upper members the
    // zone is 12 to 16, so slide on 16 reaches the voices on 12 and 16 but not those on 5 and 11.
    // With both zones at 15 the lower one ends at channel 14, which is why the voice on 14 answers
    // to master 1. In an MPE mode a channel outside the zones reaches nobody, not even the voices
    // on that same channel 9.
    const Case cases[] {
        { "Standard: every voice", 0, 15, 15, pressure, 7, { 1, 2, 9, 16 }, { true, true, true, true } },
        { "Multi: own channel", 3, 15, 15, pressure, 2, { 1, 2, 9, 16 }, { false, true, false, false } },
        { "Lower master", 1, 15, 15, pressure, 1, { 1, 2, 9, 16 }, { true, true, true, true } },
        { "Lower member", 1, 15, 15, pressure, 3, { 1, 2, 3, 16 }, { false, false, true, false } },
        { "Upper 4, outside", 2, 15, 4, slide, 5, { 5, 11, 12, 16 }, { false, false, false, false } },
        { "Upper 4, master", 2, 15, 4, slide, 16, { 5, 11, 12, 16 }, { false, false, true, true } },
        { "Both, upper master", 4, 15, 15, pressure, 16, { 1, 14, 15, 16 }, { false, false, true, true } },
        { "Both, lower master", 4, 15, 15, slide, 1, { 1, 14, 15, 16 }, { true, true, false, false } },
        { "Lower 4, outside", 1, 4, 15, pressure, 9, { 1, 2, 9, 9 }, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeProcessor p;
        // Slide mode 1 passes the controller value through as value / 127, so pressure and slide
        // can share the same expected number.
        p.setAndApply ({ { "expressionMode", float (c.mode) }, { "mpeLowerMembers", float (c.lower) },
                         { "mpeUpperMembers", float (c.upper) }, { "slideMode", 1.0f } });
        // Each voice gets its own key, 60 to 63, so the checks below can tell two voices on the
        // same channel apart.
        for (std::size_t i = 0; i < 4; ++i)
            p.noteOn (c.voiceChannels[i], 60 + int (i));
        // A released voice is never addressed.
        p.noteOn (c.channel, 40);
        // Released before any expression is sent, so its targets must still be at 0 in the last
        // loop.
        p.noteOff (c.channel, 40);

        if (c.kind == pressure)
            p.send (juce::MidiMessage::channelPressureChange (c.channel, 100));
        else
            p.controller (c.channel, 74, 100);

        // The channel's table entry changes whether or not a voice is reached.
        const auto channel = static_cast<std::size_t> (c.channel);
        EXPECT_DOUBLE_EQ (c.kind == pressure ? p.synth.channelTables.pressure[channel] : p.synth.channelTables.slide[channel], 100.0 / 127.0);
        for (std::size_t i = 0; i < 4; ++i)
        {
            const auto* voice = p.voiceOn (c.voiceChannels[i], 60 + int (i));
            ASSERT_NE (voice, nullptr);
            const auto value = c.kind == pressure ? voice->pressureTarget : voice->slideTarget;
            EXPECT_DOUBLE_EQ (value, c.reached[i] ? 100.0 / 127.0 : 0.0) << "voice on " << c.voiceChannels[i];
        }
        for (const auto& voice : p.synth.engine.voices)
            if (voice.released)
            {
                EXPECT_EQ (c.kind == pressure ? voice.pressureTarget : voice.slideTarget, 0.0);
            }
    }
}

TEST (MidiInputZones, ControllerZoneMessagesLastUntilTheNextSettingsChange)
{
    ProbeProcessor p;
    p.setAndApply ({ { "expressionMode", 1.0f }, { "mpeLowerMembers", 15.0f }, { "pitchBendRange", 2.0f }, { "mpePitchBendRange", 48.0f } });
    p.noteOn (2, 60);
    p.noteOn (9, 62);
    p.bend (1, 16383);

    // One RPN is a run of several controller messages, and the value only takes effect when all of
    // them arrive in order on the same channel.
    auto sendRpn = [&p] (int channel, int number, int value)
    {
        for (const auto event : juce::MidiRPNGenerator::generate (channel, number, value, false, false))
            p.send (event.getMessage());
    };

    // RPN 6 on the master channel: seven members, so channel 9 leaves the zone.
    sendRpn (1, 6, 7);
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().numMemberChannels, 7);
    // Seven members cover channels 2 to 8, so the voice already sounding on 9 is now outside the
    // zone.
    EXPECT_FALSE (p.synth.findZoneForChannel (9).isActive());

    // RPN 0 on the master sets the master range, on a member the per-note range; a controller
    // message refreshes the sounding voices' bends at once.
    sendRpn (1, 0, 12);
    sendRpn (2, 0, 24);
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().masterPitchbendRange, 12);
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().perNotePitchbendRange, 24);
    // 4096 steps are half of the way up, so the new note range of 24 gives 12 semitones. The
    // master, still full up from before, adds its own 12 * fullUp; the two bends are summed, each
    // with its own range.
    p.bend (2, 8192 + 4096);
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 12.0 * fullUp + 12.0);
    // Outside the zone: "pitchBendRange" and the voice's own channel.
    EXPECT_DOUBLE_EQ (p.voiceOn (9)->bendTarget, 0.0);

    // A 14-bit range (48 semitones and 0 cents read as 6144) stays within 96 semitones.
    for (const auto event : juce::MidiRPNGenerator::generate (1, 0, 48 * 128, false, true))
        p.send (event.getMessage());
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().masterPitchbendRange, 96);
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().numMemberChannels, 7);
    // Only the master's share grows, from 12 to 96 semitones, and without a new bend message; the
    // member's half bend of 12 stays.
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 96.0 * fullUp + 12.0);
    sendRpn (1, 0, 12);  // JUCE checks the old range here: no assertion
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().masterPitchbendRange, 12);

    // Unchanged settings keep the controller's layout; a changed one rebuilds it.
    p.synth.applyExpressionSettings();
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().numMemberChannels, 7);
    // One semitone of change is enough to drop everything the controller had set: members go from
    // 7 back to 15, the master range from 12 to 2 and the note range from 24 to the new 47.
    p.setAndApply ({ { "mpePitchBendRange", 47.0f } });
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().numMemberChannels, 15);
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().masterPitchbendRange, 2);
    EXPECT_EQ (p.synth.mpeZoneLayout.getLowerZone().perNotePitchbendRange, 47);
}

//==============================================================================
TEST (MidiInputBend, StandardMultiAndOutsideZoneBends)
{
    {
        SCOPED_TRACE ("Standard: the last bend on any channel bends every voice");
        auto probe = std::make_unique<ProbeProcessor>(); // three would overflow the stack under ASan
        auto& p = *probe;
        p.setAndApply ({ { "expressionMode", 0.0f }, { "pitchBendRange", 2.0f } });
        p.noteOn (1, 60);
        p.noteOn (9, 62);
        p.noteOn (9, 64);
        p.noteOff (9, 64);
        // No voice plays on channel 5, so a voice that bends can only have followed the shared
        // value.
        p.bend (5, 16383);
        // Entry 0 holds the latest bend from any channel, while entries 1 to 16 each keep their
        // own.
        EXPECT_DOUBLE_EQ (p.synth.channelTables.channelBend[0], fullUp);
        EXPECT_DOUBLE_EQ (p.synth.lastPitchBend, fullUp);
        for (const auto& voice : p.synth.engine.voices)
            if (voice.active)  // released voices follow too
            {
                EXPECT_DOUBLE_EQ (voice.bendTarget, 2.0 * fullUp) << voice.channel;
            }
        // Channel 3 has never been bent, yet a note started there now begins at the shared bend.
        p.noteOn (3, 65);
        EXPECT_DOUBLE_EQ (p.voiceOn (3)->bendTarget, 2.0 * fullUp);

        // Centring channel 9 cancels the bend that came from channel 5, because the latest message
        // wins whatever its channel.
        p.bend (9, 8192);
        for (const auto& voice : p.synth.engine.voices)
            if (voice.active)
            {
                EXPECT_DOUBLE_EQ (voice.bendTarget, 0.0);
            }
        // The shared value went back to the centre, but channel 5 keeps the bend it was sent.
        EXPECT_DOUBLE_EQ (p.synth.channelTables.channelBend[5], fullUp);
    }
    {
        SCOPED_TRACE ("Multi: each channel bends its own voices");
        auto probe = std::make_unique<ProbeProcessor>();
        auto& p = *probe;
        p.setAndApply ({ { "expressionMode", 3.0f }, { "pitchBendRange", 12.0f } });
        // Both voices play the same key, so only the channel can decide which of them bends.
        p.noteOn (2, 60);
        p.noteOn (3, 60);
        p.bend (2, 0);
        EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, -12.0);
        EXPECT_DOUBLE_EQ (p.voiceOn (3)->bendTarget, 0.0);
    }
    {
        SCOPED_TRACE ("MPE Lower 4: a note outside the zone uses pitchBendRange");
        auto probe = std::make_unique<ProbeProcessor>();
        auto& p = *probe;
        p.setAndApply ({ { "expressionMode", 1.0f }, { "mpeLowerMembers", 4.0f }, { "pitchBendRange", 3.0f }, { "mpePitchBendRange", 48.0f } });
        // Four members make the zone channels 1 to 5, so channel 9 lies outside it and takes the
        // range of 3 rather than 48.
        p.noteOn (9, 60);
        p.noteOn (1, 62);
        p.bend (9, 16383);
        EXPECT_DOUBLE_EQ (p.voiceOn (9)->bendTarget, 3.0 * fullUp);
        EXPECT_DOUBLE_EQ (p.voiceOn (1)->bendTarget, 0.0);
        // A note on the master channel bends by the master range alone: -1 * 3 semitones, with no
        // per-note share of 48 added for the same message.
        p.bend (1, 0);
        EXPECT_DOUBLE_EQ (p.voiceOn (1)->bendTarget, -3.0);
    }
}

TEST (MidiInputBend, PerNoteBendWithTuneLockAndSlideRange)
{
    // A voice on member channel 2 of "MPE Lower"; each step sends a bend and reads the
    // voice's target. Channel 1 is the zone's master (range 2).
    struct Step { int channel; int value; double expected; bool newNote = false; };
    // slideRange says how much of the distance from the nearest semitone survives. At a note range
    // of 4, 4915 steps make 2.4 semitones: slide range 0 gives 2, and 50 gives 2 + 0.4 * 0.5 =
    // 2.2. 5120 steps make exactly 2.5, which goes to 3, and the same distance down goes to -3.
    struct Case { const char* label; float tuneLock; float slideRange; float noteRange; std::vector<Step> steps; };
    // Semitones per bend step at a note range of 48.
    const double u = 48.0 / 8192.0;
    // At lock 80, 85 steps make 0.498 semitone and leave the voice at 0, while 137 steps make
    // 0.803 and set its latch. From then on the same 85 steps count in full. The latch works
    // downwards as well: -140 steps make -0.82. At lock 100 even a full 48-semitone member bend is
    // held back, but the master's bend still applies.
    const Case cases[] {
        { "lock 80: small bends wait, then the note follows every bend", 80, 100, 48,
          { { 2, 8192 + 85, 0.0 }, { 2, 8192 + 137, 137 * u }, { 2, 8192 + 85, 85 * u }, { 1, 16383, 85 * u + 2 * fullUp } } },
        { "lock 80: a new note starts unlatched", 80, 100, 48,
          { { 2, 8192 + 137, 137 * u }, { 2, 8192 + 85, 0.0, true }, { 2, 8192 - 140, -140 * u } } },
        { "lock 100: only the master bends", 100, 100, 48,
          { { 2, 16383, 0.0 }, { 1, 0, -2.0 } } },
        { "lock 0: every bend counts", 0, 100, 48,
          { { 2, 8192 + 85, 85 * u } } },
        { "slide range 0: whole semitones, halves away from zero", 0, 0, 4,
          { { 2, 8192 + 4915, 2.0 }, { 2, 8192 + 5120, 3.0 }, { 2, 8192 - 5120, -3.0 } } },
        { "slide range 50", 0, 50, 4,
          { { 2, 8192 + 4915, 2.0 + (4915 * 4.0 / 8192.0 - 2.0) * 0.5 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", 1.0f }, { "mpeLowerMembers", 15.0f }, { "pitchBendRange", 2.0f },
                         { "mpePitchBendRange", c.noteRange }, { "tuneLock", c.tuneLock }, { "slideRange", c.slideRange } });
        p.noteOn (2, 60);
        int key = 60;
        for (const auto& step : c.steps)
        {
            p.bend (step.channel, step.value);
            // The new note starts on a channel that is already bent by 85 steps and must still
            // read 0, because the old voice's latch does not carry over. The raised key makes the
            // lookup below find the new voice and not the released one.
            if (step.newNote)
            {
                p.noteOff (2, key);
                p.noteOn (2, ++key);
            }
            EXPECT_NEAR (p.voiceOn (2, key)->bendTarget, step.expected, 1e-12) << step.channel << ":" << step.value;
        }
    }
}

//==============================================================================
TEST (MidiInputSlide, SlideModesAndReferences)
{
    // Events on channel 2 in "Multi"; an expect step reads slide[2] and, when a note sounds,
    // its slide target.
    enum Kind { slide, keyboardSlide, noteOn, keyboardNoteOn, noteOff, expect };
    // For a slide, value is the controller value from 0 to 127; for an expect step it is the
    // resulting slide from 0 to 1.
    struct Event { Kind kind; double value = 0.0; };
    struct Case { const char* label; int slideMode; std::vector<Event> events; };
    // The App modes measure from a reference r: the last slide before the note or, failing that,
    // the first one after it. Mode 2 gives (v - r) / (127 - r), never below 0, with a divisor of
    // at least 24: r = 64 and v = 100 give 36 / 63, but r = 120 and v = 127 give 7 / 24. Mode 3
    // rests at 0.5 and scales each side separately, so from r = 64 both 127 and 0 reach the ends.
    // After a note-off the old reference is gone: had 100 been kept, 110 would not read 0.
    const Case cases[] {
        { "Off", 0, { { slide, 100 }, { expect, 0.0 }, { keyboardSlide, 100 }, { expect, 100 / 127.0 } } },
        { "Device", 1, { { slide, 100 }, { expect, 100 / 127.0 }, { noteOn }, { expect, 100 / 127.0 } } },
        { "App Uni, reference before the note", 2,
          { { slide, 64 }, { noteOn }, { expect, 0.0 }, { slide, 100 }, { expect, 36 / 63.0 }, { slide, 40 }, { expect, 0.0 } } },
        { "App Uni, reference 120", 2, { { slide, 120 }, { noteOn }, { slide, 127 }, { expect, 7 / 24.0 } } },
        { "App Uni, first message after the note", 2,
          { { noteOn }, { expect, 0.0 }, { slide, 90 }, { expect, 0.0 }, { slide, 100 }, { expect, 10 / 37.0 } } },
        { "App Relative Bi, reference 64", 3,
          { { slide, 64 }, { noteOn }, { expect, 0.5 }, { slide, 127 }, { expect, 1.0 }, { slide, 0 }, { expect, 0.0 } } },
        { "App Relative Bi, silent controller", 3, { { noteOn }, { expect, 0.5 } } },
        { "note-off forgets the last note's slide", 2,
          { { noteOn }, { slide, 100 }, { noteOff }, { noteOn }, { slide, 110 }, { expect, 0.0 }, { slide, 120 }, { expect, 10 / 24.0 } } },
        { "a slide between notes is the next reference", 2,
          { { noteOn }, { slide, 100 }, { noteOff }, { slide, 70 }, { noteOn }, { slide, 90 }, { expect, 20 / 57.0 } } },
        { "keyboard slides are absolute, its notes take no reference", 2,
          { { slide, 40 }, { slide, 100 }, { expect, 60 / 87.0 }, { keyboardNoteOn }, { expect, 60 / 87.0 },
            { keyboardSlide, 64 }, { expect, 64 / 127.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", 3.0f }, { "slideMode", float (c.slideMode) }, { "slideController", 74.0f } });
        int key = 50;
        for (const auto& event : c.events)
        {
            switch (event.kind)
            {
                case slide: p.controller (2, 74, int (event.value)); break;
                case keyboardSlide: p.controller (2, 74, int (event.value), true); break;
                // Every note gets a fresh key, and noteOff releases the latest one, so a released
                // voice is never mistaken for the new note.
                case noteOn: p.noteOn (2, ++key); break;
                case keyboardNoteOn: p.send (juce::MidiMessage::noteOn (2, ++key, juce::uint8 (100)), true); break;
                case noteOff: p.noteOff (2, key); break;
                case expect:
                    EXPECT_NEAR (p.synth.channelTables.slide[2], event.value, 1e-12);
                    // Before the first note and after a note-off there is no sounding voice, and
                    // only the channel table is checked.
                    if (const auto* voice = p.voiceOn (2))
                    {
                        EXPECT_NEAR (voice->slideTarget, event.value, 1e-12);
                    }
                    break;
            }
        }
    }
}

TEST (MidiInputSlide, ResetControllersNeverActAsTheSlideController)
{
    struct Case { int slideController; int number; bool slides; int stops; };
    // Controllers 120, 121 and 123 keep their own job even when they are chosen as the slide
    // controller, and the value of 100 sent with them must not land in the slide table. 120 and
    // 123 each ask for one stop, 121 for none. Controller 1 slides when chosen and does nothing to
    // the slide when 74 is chosen.
    const Case cases[] {
        { 120, 120, false, 1 },
        { 121, 121, false, 0 },
        { 123, 123, false, 1 },
        { 1, 1, true, 0 },
        { 74, 1, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", 0.0f }, { "slideMode", 1.0f }, { "slideController", float (c.slideController) } });
        p.noteOn (2, 60);
        p.controller (2, c.number, 100);
        // slideValue keeps the raw controller value, before any slide mode is applied to it.
        EXPECT_EQ (p.synth.channelTables.slideValue[2], c.slides ? 100 : 0);
        EXPECT_DOUBLE_EQ (p.voiceOn (2)->slideTarget, c.slides ? 100 / 127.0 : 0.0);
        EXPECT_EQ (p.synth.stopRequests, c.stops);
    }
}

//==============================================================================
TEST (MidiInputResets, ResetAllControllersClearsTheChannelOrEverything)
{
    struct Case { const char* label; int mode; double otherBendAfter; double anyBendAfter; };
    // In Standard the bend is shared, so a reset on channel 2 also brings the voice on channel 3
    // back to 0. In Multi that voice keeps its 12 * fullUp, and the shared last bend stays too.
    const Case cases[] {
        { "Standard: every voice", 0, 0.0, 0.0 },
        { "Multi: channel 2 only", 3, 12.0 * fullUp, fullUp },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", float (c.mode) }, { "pitchBendRange", 12.0f }, { "slideMode", 3.0f } });
        p.noteOn (2, 60);
        p.noteOn (3, 60);
        p.bend (2, 0);
        // Bent after channel 2, so the shared last bend is channel 3's when the reset arrives on
        // channel 2.
        p.bend (3, 16383);
        p.send (juce::MidiMessage::channelPressureChange (2, 90));
        p.controller (2, 74, 100);

        p.controller (2, 121, 0);

        EXPECT_DOUBLE_EQ (p.synth.channelTables.channelBend[2], 0.0);
        EXPECT_DOUBLE_EQ (p.synth.channelTables.channelBend[0], c.anyBendAfter);
        EXPECT_DOUBLE_EQ (p.synth.lastPitchBend, c.anyBendAfter);
        EXPECT_DOUBLE_EQ (p.synth.channelTables.pressure[2], 0.0);
        // Slide mode 3 rests in the middle, so a cleared slide is 0.5 here and not 0.
        EXPECT_DOUBLE_EQ (p.synth.channelTables.slide[2], 0.5);
        EXPECT_EQ (p.synth.channelTables.slideValue[2], 0);
        // With both flags cleared, the next slide on this channel can become a new reference
        // instead of being measured against the old one.
        EXPECT_FALSE (p.synth.channelTables.slideReferenceSet[2]);
        EXPECT_FALSE (p.synth.channelTables.slideSeen[2]);

        const auto* voice2 = p.voiceOn (2);
        EXPECT_DOUBLE_EQ (voice2->bendTarget, 0.0);
        EXPECT_DOUBLE_EQ (voice2->pressureTarget, 0.0);
        EXPECT_DOUBLE_EQ (voice2->slideTarget, 0.5);
        EXPECT_DOUBLE_EQ (p.voiceOn (3)->bendTarget, c.otherBendAfter);
        EXPECT_EQ (p.synth.generatedNotePressure, 0.0);
        EXPECT_EQ (p.synth.generatedNoteSlide, 0.5);
    }
}

TEST (MidiInputResets, NotesOffAndSoundOffStopEverythingAndResetGeneratedExpression)
{
    for (const int number : { 120, 123 })
    {
        SCOPED_TRACE (number);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", 0.0f }, { "slideMode", 3.0f } });
        p.setPlainValue ("seqOn", 1.0f);
        p.send (juce::MidiMessage::channelPressureChange (4, 127));
        p.controller (4, 74, 64);  // the reference
        // From the reference 64 the top value gives 0.5 + 0.5 * 63 / 63 = 1, so both generated
        // values are away from rest before the stop message.
        p.controller (4, 74, 127);
        EXPECT_EQ (p.synth.generatedNotePressure, 1.0);
        EXPECT_EQ (p.synth.generatedNoteSlide, 1.0);

        p.controller (4, number, 0);
        EXPECT_EQ (p.synth.stopRequests, 1);
        EXPECT_EQ (p.synth.generatedNotePressure, 0.0);
        // Rest for the bipolar slide is the middle; a plain clear to 0 would leave generated notes
        // fully slid down.
        EXPECT_EQ (p.synth.generatedNoteSlide, 0.5);
    }
}

TEST (MidiInputCapture, GeneratorsTakeThePlayersNotesAndTheirOwnNotesSound)
{
    struct Case { const char* label; const char* generator; };
    const Case cases[] { { "arpeggiator", "arpOn" }, { "sequencer", "seqOn" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeProcessor p;
        p.setAndApply ({ { "expressionMode", 0.0f }, { "slideMode", 1.0f } });
        p.setPlainValue (c.generator, 1.0f);
        const auto arp = juce::String (c.generator) == "arpOn";
        // Reads the count of whichever held list the generator under test uses, so one body of
        // checks serves both.
        auto held = [&] { return arp ? p.synth.arpeggiator.heldCount : p.synth.sequencer.heldKeyCount; };

        // Sent before any key is held, so the generated slide must come from what the channel was
        // sent earlier: 64 / 127 in slide mode 1.
        p.controller (3, 74, 64);
        // Raw bytes for a note-on on channel 3, key 60. The velocity of 200 is above the 7-bit
        // limit and has to be held as 127.
        p.send (juce::MidiMessage (0x92, 60, 200));  // out-of-range velocity byte
        p.noteOn (3, 64, 90);
        EXPECT_EQ (p.synth.noteOnRequests, 0);
        ASSERT_EQ (held(), 2);
        if (arp)
        {
            EXPECT_EQ (p.synth.arpeggiator.heldNotes[0].velocity, 127);
        }
        EXPECT_DOUBLE_EQ (p.synth.generatedNoteSlide, 64 / 127.0);

        // Channel 16 carries the generated notes: they sound.
        p.noteOn (16, 72);
        EXPECT_EQ (p.synth.noteOnRequests, 1);
        ASSERT_NE (p.voiceOn (16), nullptr);

        // Generated-note pressure and slide reach every sounding voice and the channel-16 voices.
        p.send (juce::MidiMessage::channelPressureChange (5, 127));
        EXPECT_EQ (p.synth.generatedNotePressure, 1.0);
        EXPECT_EQ (p.voiceOn (16)->pressureTarget, 1.0);
        // With a generator on, polyphonic pressure sets the generated pressure whatever its key or
        // channel: nothing plays key 1 on channel 9, yet the channel-16 voice follows. 127 / 2 is
        // integer division and sends 63. The table entry of channel 9 stays at 0, since this is
        // not channel pressure.
        p.send (juce::MidiMessage::aftertouchChange (9, 1, 127 / 2));
        EXPECT_DOUBLE_EQ (p.voiceOn (16)->pressureTarget, 63 / 127.0);
        EXPECT_DOUBLE_EQ (p.synth.channelTables.pressure[9], 0.0);

        p.noteOff (3, 60);
        EXPECT_EQ (held(), 1);
        // One key is still held, so the generated pressure stays; only the release of the last key
        // returns pressure and slide to rest.
        EXPECT_DOUBLE_EQ (p.synth.generatedNotePressure, 63 / 127.0);
        p.send (juce::MidiMessage::noteOn (3, 64, juce::uint8 (0)));  // a note-off
        EXPECT_EQ (held(), 0);
        EXPECT_EQ (p.synth.generatedNotePressure, 0.0);
        EXPECT_EQ (p.synth.generatedNoteSlide, 0.0);
    }
}

// Both key and channel must match, even in Standard mode, where channel pressure would reach every
// voice. Neither the channel table nor the generated pressure moves, so later notes do not inherit
// it.
TEST (MidiInputCapture, PolyphonicPressureReachesOnlyItsNote)
{
    ProbeProcessor p;
    p.setAndApply ({ { "expressionMode", 0.0f } });
    p.noteOn (2, 60);
    p.noteOn (2, 62);
    p.noteOn (3, 60);
    p.send (juce::MidiMessage::aftertouchChange (2, 60, 127));
    EXPECT_EQ (p.voiceOn (2, 60)->pressureTarget, 1.0);
    EXPECT_EQ (p.voiceOn (2, 62)->pressureTarget, 0.0);
    EXPECT_EQ (p.voiceOn (3, 60)->pressureTarget, 0.0);
    EXPECT_EQ (p.synth.channelTables.pressure[2], 0.0);
    EXPECT_EQ (p.synth.generatedNotePressure, 0.0);
}

//==============================================================================
TEST (MidiInputSettings, RoundingClampingAndWhenVoicesAreTouched)
{
    // Pairs a raw input cell with the integer field it ends up in, both as pointers to members, so
    // one loop covers settings of the same shape.
    struct Case { std::atomic<float>* ExpressionInputCells::*cell; float raw; int AppliedExpressionSettings::*field; int expected; };
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The range limit comes
    // after the rounding: 15.5 rounds to 16 and is cut to 15, and 0.4 rounds to 0 and is raised to
    // 1.
    const Case cases[] {
        { &ExpressionInputCells::pitchBendRange, 2.5f, &AppliedExpressionSettings::pitchBendRange, 2 },
        { &ExpressionInputCells::pitchBendRange, 3.5f, &AppliedExpressionSettings::pitchBendRange, 4 },
        { &ExpressionInputCells::pitchBendRange, 0.0f, &AppliedExpressionSettings::pitchBendRange, 1 },
        { &ExpressionInputCells::mpePitchBendRange, 200.0f, &AppliedExpressionSettings::mpePitchBendRange, 96 },
        { &ExpressionInputCells::lowerMembers, 15.5f, &AppliedExpressionSettings::lowerMembers, 15 },
        { &ExpressionInputCells::upperMembers, 0.4f, &AppliedExpressionSettings::upperMembers, 1 },
        { &ExpressionInputCells::expressionMode, 2.5f, &AppliedExpressionSettings::expressionMode, 2 },
        { &ExpressionInputCells::slideController, -3.0f, &AppliedExpressionSettings::slideController, 0 },
        { &ExpressionInputCells::slideMode, 9.0f, &AppliedExpressionSettings::slideMode, 3 },
    };
    for (const auto& c : cases)
    {
        // The value is stored directly in the cell, past the parameter's own range, so
        // out-of-range numbers such as 200 or -3 really reach the engine.
        ProbeProcessor p;
        (p.synth.expressionCells.*c.cell)->store (c.raw);
        p.synth.applyExpressionSettings();
        EXPECT_EQ (p.synth.appliedExpression.*c.field, c.expected) << c.raw;
    }

    ProbeProcessor p;
    p.setAndApply ({ { "expressionMode", 1.0f }, { "tuneLock", 50.0f }, { "slideMode", 1.0f }, { "slideRange", 40.0f } });
    EXPECT_TRUE (p.synth.appliedExpression.applied);
    p.synth.expressionCells.slideRange->store (150.0f);
    p.synth.applyExpressionSettings();
    EXPECT_EQ (p.synth.appliedExpression.slideRange, 100.0);

    p.noteOn (2, 60);
    p.bend (2, 16383);  // past the lock: latched
    EXPECT_TRUE (p.voiceOn (2)->bendLatch);

    // A tune-lock move below 0.0001 changes nothing; a real one unlatches every voice.
    p.synth.expressionCells.tuneLock->store (50.00005f);
    p.synth.applyExpressionSettings();
    EXPECT_TRUE (p.voiceOn (2)->bendLatch);
    p.synth.expressionCells.tuneLock->store (100.0f);
    p.synth.applyExpressionSettings();
    EXPECT_FALSE (p.voiceOn (2)->bendLatch);
    // The channel is still bent full up; the voice reads 0 because the lost latch and a lock of
    // 100 hold that bend back.
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 0.0);

    // A new bend range rebuilds the zones; sounding voices follow at the next bend.
    p.setAndApply ({ { "tuneLock", 0.0f } });
    // Lock 0 lets the bend through again, and the voice is recomputed at once from the value its
    // channel kept, without a new message. The note range here is 48.
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 48.0 * fullUp);
    p.setAndApply ({ { "mpePitchBendRange", 24.0f } });
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 48.0 * fullUp);
    p.setAndApply ({ { "pitchBendRange", 7.0f } });
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 48.0 * fullUp);
    p.bend (2, 16383);
    // The same wheel position now gives half the distance, as the new note range of 24 takes
    // effect. The master range of 7 adds nothing because channel 1 is not bent.
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->bendTarget, 24.0 * fullUp);

    // A slide-mode change forgets the references and recomputes the slides and the voices.
    p.setAndApply ({ { "slideMode", 2.0f } });
    // The first slide under a sounding note, so 30 becomes the reference of channel 2.
    p.controller (2, 74, 30);
    p.controller (5, 74, 90);
    EXPECT_TRUE (p.synth.channelTables.slideReferenceSet[2]);
    EXPECT_FALSE (p.synth.slideBipolar);
    p.setAndApply ({ { "slideMode", 3.0f } });
    EXPECT_TRUE (p.synth.slideBipolar);
    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_FALSE (p.synth.channelTables.slideReferenceSet[static_cast<std::size_t> (channel)]);
        EXPECT_EQ (p.synth.channelTables.slide[static_cast<std::size_t> (channel)], 0.5);
    }
    EXPECT_EQ (p.voiceOn (2)->slideTarget, 0.5);
    p.setAndApply ({ { "slideMode", 1.0f } });
    // The raw values 30 and 90 outlive both mode changes, so going back to mode 1 gives absolute
    // slides without any new controller message.
    EXPECT_DOUBLE_EQ (p.synth.channelTables.slide[5], 90 / 127.0);
    EXPECT_DOUBLE_EQ (p.voiceOn (2)->slideTarget, 30 / 127.0);
}

TEST (MidiInputSettings, BlocksCarryingMpeTrafficApplySettingsAndAllocateNothing)
{
    // A plain processor with its ordinary engine, so notes, stops and settings take the same route
    // as in real playback.
    SubtractiveProcessor processor;
    auto& synth = test::engineOf (processor);
    auto& tree = processor.getParameterTree();
    // The host interface takes 0 to 1, so 1 selects the last choice, index 4.
    tree.getParameter ("expressionMode")->setValueNotifyingHost (1.0f);  // "MPE Both"

    // Per block of 256: RPN 6 shrinks the lower zone, then every channel plays, bends,
    // presses, slides, resets and lets go; the last block stops everything.
    test::MidiBuilder midi;
    for (const auto event : juce::MidiRPNGenerator::generate (1, 6, 9, false, false))
        midi.add (event.getMessage(), 0);
    for (int channel = 1; channel <= 16; ++channel)
    {
        // Spaces the channels 40 samples apart: channel 1 plays from 40 to 46 and channel 16 from
        // 640 to 646, so the traffic spans the first three blocks and leaves the fourth to the
        // stop message at 900.
        const auto at = channel * 40;
        midi.noteOn (channel, 40 + channel, 100, at)
            .pitchBend (channel, 500 * channel, at + 1)
            .channelPressure (channel, 5 * channel, at + 2)
            .controller (channel, 74, 7 * channel, at + 3)
            .aftertouch (channel, 40 + channel, 3, at + 4)
            .controller (channel, 121, 0, at + 5)
            .noteOff (channel, 40 + channel, at + 6);
    }
    midi.controller (1, 123, 0, 900);

    test::render (processor, 1024, midi, {}, [&] (int blockStart)
    {
        // Channels 13 to 16, at samples 520 to 646, fall in the block that starts here, so the
        // settings change meets live MPE traffic. The raw store is noticed without any explicit
        // apply call, because rendering a block does that itself.
        if (blockStart == 512)
            tree.getRawParameterValue ("slideMode")->store (3.0f);
    });

    EXPECT_EQ (synth.appliedExpression.expressionMode, 4);
    EXPECT_EQ (synth.appliedExpression.slideMode, 3);
    EXPECT_TRUE (synth.slideBipolar);
    // The controller's nine members held until the slide-mode change rebuilt the layout.
    EXPECT_EQ (synth.mpeZoneLayout.getLowerZone().numMemberChannels, 13);
    // Each channel's reset cleared its own tables; outside "Standard" the last bend stays.
    EXPECT_DOUBLE_EQ (synth.lastPitchBend, (500 * 16 - 8192) / 8192.0);
    // Channel 16 was bent to 8000, 192 steps below the centre, at sample 641 and reset at 645. The
    // last bend checked above keeps that position while the channel's own entry is cleared.
    EXPECT_EQ (synth.channelTables.channelBend[16], 0.0);
    // The slide value of 112 sent at sample 643 is wiped by the same reset.
    EXPECT_EQ (synth.channelTables.slideValue[16], 0);
}

} // namespace
} // namespace zarvo
