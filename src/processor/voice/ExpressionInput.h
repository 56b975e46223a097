#pragma once

#include "processor/voice/VoiceEngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace zarvo
{

// The five ways the synthesizer reads its MIDI input, the values of "expressionMode".
enum ExpressionModeValue
{
    expressionModeStandard = 0,
    expressionModeMpeLower = 1,
    expressionModeMpeUpper = 2,
    expressionModeMulti = 3,
    expressionModeMpeBoth = 4
};

// How the slide controller becomes a slide value, the values of "slideMode".
enum SlideModeValue
{
    slideModeOff = 0,
    slideModeDevice = 1,
    slideModeAppUni = 2,
    slideModeAppRelativeBi = 3
};

constexpr int numMidiChannels = 16;

// Channels count 1 ... 16; entry 0 of a table is unused except in channelBend, where it
// holds the last bend of any channel.
using ChannelDoubleTable = std::array<double, numMidiChannels + 1>;
using ChannelIntTable = std::array<int, numMidiChannels + 1>;
using ChannelFlagTable = std::array<bool, numMidiChannels + 1>;

// What the MIDI input remembers per channel. Audio thread only.
struct ChannelExpressionTables
{
    ChannelDoubleTable channelBend {};      // -1 ... +8191/8192
    ChannelDoubleTable pressure {};         // 0 ... 1
    ChannelDoubleTable slide {};            // 0 ... 1, after the slide mode
    ChannelIntTable slideValue {};          // raw controller value 0 ... 127
    ChannelIntTable slideReference {};      // controller value when the note began
    ChannelFlagTable slideReferenceSet {};
    ChannelFlagTable slideSeen {};          // a slide value arrived since the last note-on or note-off
};

inline int clampChannel (int channel) noexcept
{
    return juce::jlimit (1, numMidiChannels, channel);
}

inline std::size_t channelIndex (int channel) noexcept
{
    return static_cast<std::size_t> (clampChannel (channel));
}

inline double slideRestValue (int slideMode) noexcept
{
    return slideMode == slideModeAppRelativeBi ? 0.5 : 0.0;
}

// The value cells of the parameters the MIDI input reads, resolved once at construction so
// the audio thread never looks a parameter up by name. A missing cell reads as the
// setting's default.
struct ExpressionInputCells
{
    std::atomic<float>* expressionMode = nullptr;
    std::atomic<float>* pitchBendRange = nullptr;
    std::atomic<float>* mpePitchBendRange = nullptr;
    std::atomic<float>* lowerMembers = nullptr;
    std::atomic<float>* upperMembers = nullptr;
    std::atomic<float>* slideController = nullptr;
    std::atomic<float>* slideMode = nullptr;
    std::atomic<float>* slideRange = nullptr;
    std::atomic<float>* tuneLock = nullptr;
    std::atomic<float>* arpOn = nullptr;
    std::atomic<float>* seqOn = nullptr;

    using RawValueFinder = std::function<std::atomic<float>* (const juce::String&)>;
    void bind (const RawValueFinder& findRawParameterValue);

    bool isArpeggiatorOn() const noexcept;

    // The arpeggiator or the sequencer is on: played notes feed them instead of the voices.
    bool isGeneratedNoteMode() const noexcept;
};

// The controller number that carries slide: 0 ... 127, 74 without the setting.
int readSlideControllerNumber (const ExpressionInputCells& cells) noexcept;

// The bend range in semitones of the input mode (the per-note range in the MPE modes),
// at least 1; 2 without the setting.
int readPitchBendRange (const ExpressionInputCells& cells) noexcept;

// The 1-based channel the on-screen keyboard sends its n-th note on: one member channel per
// note in the MPE modes, the last member once n passes the zone; 1 in the other modes.
int memberChannelForNote (const ExpressionInputCells& cells, int n) noexcept;

// The nine settings as the cells hold them now: integers rounded halves to even, then clamped.
AppliedExpressionSettings readExpressionSettings (const ExpressionInputCells& cells) noexcept;

// Same integers and both percentages within 0.0001: nothing to apply.
bool expressionSettingsMatch (const AppliedExpressionSettings& a, const AppliedExpressionSettings& b) noexcept;

// Zones as the settings define them. Both zones are emptied first: JUCE trims the other zone
// when two zones would share the channels, and the counts passed here never need trimming.
void rebuildZoneLayout (juce::MPEZoneLayout& layout, const AppliedExpressionSettings& settings) noexcept;

// JUCE takes a controller's bend-range message (RPN 0) at face value, so a 14-bit value
// could ask for thousands of semitones; keeps both zones within its own 0 ... 96 limits.
void limitZoneBendRanges (juce::MPEZoneLayout& layout) noexcept;

// The zone a channel belongs to under the input mode, lower zone first; an inactive zone
// (0 members, per-note range 48, master range 2) for a channel outside the active zones.
juce::MPEZone findZoneForChannel (const juce::MPEZoneLayout& layout, int expressionMode, int channel) noexcept;

// Whether a pressure, slide or reset message on messageChannel reaches a voice on voiceChannel.
bool isVoiceAddressed (const juce::MPEZoneLayout& layout, int expressionMode, int messageChannel, int voiceChannel) noexcept;

double normaliseSlide (const ChannelExpressionTables& tables, int slideMode, int channel) noexcept;

// The pressure or slide a new voice on the channel starts with; table is the pressure or
// the slide table.
double initialChannelValue (const ChannelDoubleTable& table, const juce::MPEZoneLayout& layout,
                            int expressionMode, int channel) noexcept;

// The bend target in semitones of a voice; updates the voice's tune-lock latch.
double computeVoicePitchBend (SynthVoice& voice, const AppliedExpressionSettings& settings,
                              const juce::MPEZoneLayout& layout, const ChannelExpressionTables& tables) noexcept;

} // namespace zarvo
