/*
 * Turns the expression parameters into an MPE zone layout and uses it to work out which voices a
 * message reaches and what bend, slide and starting values they get. The bound cells are read into
 * a settings snapshot with limited ranges, and the layout is rebuilt from that snapshot. The
 * per-voice functions take the expression mode and the layout as separate arguments, so both must
 * come from the same settings. Only the bend calculation changes a voice, through its latch; the
 * channel tables are just read.
 */
#include "processor/voice/ExpressionInput.h"

#include "dsp/Rounding.h"
#include "parameters/ParameterCell.h"

#include <cmath>

namespace zarvo
{

namespace
{

// Rounding comes before the limits, so the result is a whole number inside them: a bend range cell
// of 100 with limits 1 to 96 gives 96.
int readInteger (const std::atomic<float>* cell, int fallback, int minimum, int maximum) noexcept
{
    return juce::jlimit (minimum, maximum, roundHalfEven (readCell (cell, fallback)));
}

double readPercent (const std::atomic<float>* cell, double fallback) noexcept
{
    return juce::jlimit (0.0, 100.0, static_cast<double> (readCell (cell, fallback)));
}

bool usesLowerZone (int expressionMode) noexcept
{
    return expressionMode == expressionModeMpeLower || expressionMode == expressionModeMpeBoth;
}

bool usesUpperZone (int expressionMode) noexcept
{
    return expressionMode == expressionModeMpeUpper || expressionMode == expressionModeMpeBoth;
}

bool isMpeMode (int expressionMode) noexcept
{
    return usesLowerZone (expressionMode) || usesUpperZone (expressionMode);
}

// One zone's part of the addressing rule: a master-channel message reaches the whole zone,
// a member-channel message only its own channel.
bool zoneAddresses (const juce::MPEZone& zone, int messageChannel, int voiceChannel) noexcept
{
    if (! zone.isActive())
        return false;
    // With five lower members the master is channel 1: a message there reaches voices on 1 to 6,
    // one on channel 3 only voices on 3, and one on channel 9 none.
    if (messageChannel == zone.getMasterChannel())
        return zone.isUsing (voiceChannel);
    if (zone.isUsingChannelAsMemberChannel (messageChannel))
        return voiceChannel == messageChannel;
    return false;
}

} // namespace

// Keeps the cells themselves, not their values, so later reads see current settings without
// another lookup by name. The cells must outlive this object.
void ExpressionInputCells::bind (const RawValueFinder& findRawParameterValue)
{
    expressionMode = findRawParameterValue ("expressionMode");
    pitchBendRange = findRawParameterValue ("pitchBendRange");
    mpePitchBendRange = findRawParameterValue ("mpePitchBendRange");
    lowerMembers = findRawParameterValue ("mpeLowerMembers");
    upperMembers = findRawParameterValue ("mpeUpperMembers");
    slideController = findRawParameterValue ("slideController");
    slideMode = findRawParameterValue ("slideMode");
    slideRange = findRawParameterValue ("slideRange");
    tuneLock = findRawParameterValue ("tuneLock");
    arpOn = findRawParameterValue ("arpOn");
    seqOn = findRawParameterValue ("seqOn");
}

bool ExpressionInputCells::isArpeggiatorOn() const noexcept
{
    return readCell (arpOn, 0.0) >= 0.5f;
}

bool ExpressionInputCells::isGeneratedNoteMode() const noexcept
{
    return isArpeggiatorOn() || readCell (seqOn, 0.0) >= 0.5f;
}

int readSlideControllerNumber (const ExpressionInputCells& cells) noexcept
{
    // 74 is the controller that MPE uses for its third dimension of touch.
    if (cells.slideController == nullptr)
        return 74;
    return juce::jlimit (0, 127, roundHalfEven (cells.slideController->load()));
}

int readPitchBendRange (const ExpressionInputCells& cells) noexcept
{
    const auto mode = cells.expressionMode != nullptr ? roundHalfEven (cells.expressionMode->load()) : 0;
    // A per-note mode reads the range for member channels; every other value of the mode, even one
    // outside 0 to 4, reads the ordinary range.
    const auto perNote = mode == 1 || mode == 2 || mode == 4;
    const auto* cell = perNote ? cells.mpePitchBendRange : cells.pitchBendRange;
    if (cell == nullptr)
        return 2;
    return juce::jmax (1, roundHalfEven (cell->load()));
}

// Gives note n a member channel, counting away from the zone's master: up from 2 in the lower
// zone, down from 15 in the upper one. Outside the per-note modes every note goes to channel 1.
int memberChannelForNote (const ExpressionInputCells& cells, int n) noexcept
{
    if (cells.expressionMode == nullptr)
        return 1;

    const auto mode = roundHalfEven (cells.expressionMode->load());
    if (mode != 1 && mode != 2 && mode != 4)
        return 1;

    const auto* cell = mode == 2 ? cells.upperMembers : cells.lowerMembers;
    const auto members = cell != nullptr ? juce::jlimit (1, 15, roundHalfEven (cell->load())) : 15;
    // Notes past the last member share its channel. With five members, n = 0, 4 and 9 give
    // channels 2, 6 and 6 in the lower zone, and 15, 11 and 11 in the upper one.
    const auto k = juce::jlimit (0, members - 1, n);
    return mode == 2 ? 15 - k : 2 + k;
}

AppliedExpressionSettings readExpressionSettings (const ExpressionInputCells& cells) noexcept
{
    // A default-constructed snapshot supplies the fallbacks, so they stay equal to the struct's
    // own initial values.
    const AppliedExpressionSettings defaults;
    AppliedExpressionSettings settings;
    settings.expressionMode = readInteger (cells.expressionMode, defaults.expressionMode, 0, 4);
    settings.pitchBendRange = readInteger (cells.pitchBendRange, defaults.pitchBendRange, 1, 96);
    settings.mpePitchBendRange = readInteger (cells.mpePitchBendRange, defaults.mpePitchBendRange, 1, 96);
    settings.lowerMembers = readInteger (cells.lowerMembers, defaults.lowerMembers, 1, 15);
    settings.upperMembers = readInteger (cells.upperMembers, defaults.upperMembers, 1, 15);
    settings.slideController = readInteger (cells.slideController, defaults.slideController, 0, 127);
    settings.slideMode = readInteger (cells.slideMode, defaults.slideMode, 0, 3);
    settings.slideRange = readPercent (cells.slideRange, defaults.slideRange);
    settings.tuneLock = readPercent (cells.tuneLock, defaults.tuneLock);
    return settings;
}

bool expressionSettingsMatch (const AppliedExpressionSettings& a, const AppliedExpressionSettings& b) noexcept
{
    // Applies only to the two percentages, which are floating point; the whole-number settings
    // must be equal.
    constexpr double tolerance = 0.0001;
    return a.expressionMode == b.expressionMode
        && a.pitchBendRange == b.pitchBendRange
        && a.mpePitchBendRange == b.mpePitchBendRange
        && a.lowerMembers == b.lowerMembers
        && a.upperMembers == b.upperMembers
        && a.slideController == b.slideController
        && a.slideMode == b.slideMode
        && std::abs (a.slideRange - b.slideRange) < tolerance
        && std::abs (a.tuneLock - b.tuneLock) < tolerance;
}

void rebuildZoneLayout (juce::MPEZoneLayout& layout, const AppliedExpressionSettings& settings) noexcept
{
    // Both zones are emptied before the mode sets its own. Otherwise a zone from the previous mode
    // would stay active, and the modes without zones would not end with an empty layout.
    layout.setLowerZone (0, 48, 2);
    layout.setUpperZone (0, 48, 2);

    const auto perNote = juce::jlimit (1, 96, settings.mpePitchBendRange);
    const auto master = juce::jlimit (1, 96, settings.pitchBendRange);
    const auto lower = juce::jlimit (1, 15, settings.lowerMembers);
    const auto upper = juce::jlimit (1, 15, settings.upperMembers);

    switch (settings.expressionMode)
    {
        case expressionModeMpeLower:
            layout.setLowerZone (lower, perNote, master);
            break;
        case expressionModeMpeUpper:
            layout.setUpperZone (upper, perNote, master);
            break;
        case expressionModeMpeBoth:
        {
            // Together at most 14 member channels, so neither zone loses its master.
            const auto lowerCount = juce::jmin (lower, 13);
            // The lower zone is served first and the upper one gets what remains, but at least one
            // channel: 15 and 15 become 13 and 1, 5 and 15 become 5 and 9.
            layout.setLowerZone (lowerCount, perNote, master);
            layout.setUpperZone (juce::jmax (1, juce::jmin (upper, 14 - lowerCount)), perNote, master);
            break;
        }
        default:
            break;
    }
}

// Brings bend ranges back into 0 to 96 semitones and leaves a zone already within them untouched.
// Zero is accepted here, whereas rebuildZoneLayout sets at least 1.
void limitZoneBendRanges (juce::MPEZoneLayout& layout) noexcept
{
    const auto inLimits = [] (const juce::MPEZone& zone)
    {
        return juce::isPositiveAndNotGreaterThan (zone.perNotePitchbendRange, 96)
            && juce::isPositiveAndNotGreaterThan (zone.masterPitchbendRange, 96);
    };
    // Setting a zone with its own member count never trims the other one: JUCE keeps the
    // two below 15 channels together.
    const auto limited = [] (const juce::MPEZone& zone, auto&& setZone)
    {
        setZone (juce::jmax (0, zone.numMemberChannels),
                 juce::jlimit (0, 96, zone.perNotePitchbendRange),
                 juce::jlimit (0, 96, zone.masterPitchbendRange));
    };

    if (const auto lower = layout.getLowerZone(); ! inLimits (lower))
        limited (lower, [&layout] (int members, int perNote, int master) { layout.setLowerZone (members, perNote, master); });
    if (const auto upper = layout.getUpperZone(); ! inLimits (upper))
        limited (upper, [&layout] (int members, int perNote, int master) { layout.setUpperZone (members, perNote, master); });
}

// Returns the active zone that holds the channel, as master or member, among the zones the mode
// uses. If there is none, the result is a zone without members, so callers must test isActive()
// before using its master channel or ranges.
juce::MPEZone findZoneForChannel (const juce::MPEZoneLayout& layout, int expressionMode, int channel) noexcept
{
    if (usesLowerZone (expressionMode))
    {
        const auto lower = layout.getLowerZone();
        if (lower.isActive() && lower.isUsing (channel))
            return lower;
    }

    if (usesUpperZone (expressionMode))
    {
        const auto upper = layout.getUpperZone();
        if (upper.isActive() && upper.isUsing (channel))
            return upper;
    }

    return juce::MPEZone (juce::MPEZone::Type::lower, 0, 48, 2);
}

bool isVoiceAddressed (const juce::MPEZoneLayout& layout, int expressionMode, int messageChannel, int voiceChannel) noexcept
{
    const auto c = clampChannel (messageChannel);
    const auto v = clampChannel (voiceChannel);

    // Standard mode ignores channels altogether, so each message reaches every voice. In the MPE
    // modes a message from outside the zones in use reaches none.
    if (expressionMode == expressionModeStandard)
        return true;
    if (expressionMode == expressionModeMulti)
        return v == c;

    return (usesLowerZone (expressionMode) && zoneAddresses (layout.getLowerZone(), c, v))
        || (usesUpperZone (expressionMode) && zoneAddresses (layout.getUpperZone(), c, v));
}

double normaliseSlide (const ChannelExpressionTables& tables, int slideMode, int channel) noexcept
{
    const auto index = channelIndex (channel);
    const auto value = static_cast<double> (tables.slideValue[index]);
    const auto reference = static_cast<double> (tables.slideReference[index]);

    switch (slideMode)
    {
        case slideModeDevice:
            return value / 127.0;
        case slideModeAppUni:
        case slideModeAppRelativeBi:
        {
            // Both relative modes measure from the channel's reference, so until one is set the
            // slide stays at the mode's rest value.
            if (! tables.slideReferenceSet[index])
                return slideRestValue (slideMode);

            // A span of at least 24 steps keeps a reference near either end of the
            // controller's travel from turning a small movement into a full swing.
            const auto up = juce::jlimit (0.0, 1.0, (value - reference) / juce::jmax (24.0, 127.0 - reference));
            // With reference 27 a value of 77 gives 50 / 100 = 0.5. With reference 120 the span is
            // 24, so even 127 reaches only 7 / 24, about 0.29.
            if (slideMode == slideModeAppUni)
                return up;

            const auto down = juce::jlimit (0.0, 1.0, (reference - value) / juce::jmax (24.0, reference));
            // At most one of up and down is above zero, so the reference itself gives 0.5. With
            // reference 64, a value of 32 gives down = 0.5 and a result of 0.25.
            return 0.5 + 0.5 * up - 0.5 * down;
        }
        default:
            return 0.0;
    }
}

// Picks the value a voice starts with from what its channel, and any channel that also addresses
// it, holds in the table.
double initialChannelValue (const ChannelDoubleTable& table, const juce::MPEZoneLayout& layout,
                            int expressionMode, int channel) noexcept
{
    const auto index = channelIndex (channel);

    if (expressionMode == expressionModeStandard)
    {
        // Every channel addresses the voice in this mode, so the largest value wins. The scan
        // starts at entry 1 and leaves entry 0 out.
        auto largest = table[1];
        for (std::size_t i = 2; i <= numMidiChannels; ++i)
            largest = juce::jmax (largest, table[i]);
        return largest;
    }

    if (! isMpeMode (expressionMode))
        return table[index];

    const auto zone = findZoneForChannel (layout, expressionMode, clampChannel (channel));
    // A voice on the master channel, or outside the zones, has no second source and takes its own
    // entry alone.
    if (! zone.isActive() || ! zone.isUsingChannelAsMemberChannel (clampChannel (channel)))
        return table[index];

    return juce::jmax (table[index], table[channelIndex (zone.getMasterChannel())]);
}

// Returns the voice's bend in semitones. Member channels add the master's bend to their own, while
// all others use a single source. The ranges of a zone come from the layout, not from the
// settings, and the voice's bendLatch carries the tune lock from one call to the next.
double computeVoicePitchBend (SynthVoice& voice, const AppliedExpressionSettings& settings,
                              const juce::MPEZoneLayout& layout, const ChannelExpressionTables& tables) noexcept
{
    const auto channel = clampChannel (voice.channel);
    const auto index = channelIndex (channel);
    const auto zone = findZoneForChannel (layout, settings.expressionMode, channel);

    if (zone.isActive() && zone.isUsingChannelAsMemberChannel (channel))
    {
        const auto masterPart = zone.masterPitchbendRange * tables.channelBend[channelIndex (zone.getMasterChannel())];
        const auto notePart = zone.perNotePitchbendRange * tables.channelBend[index];
        const auto tuneLock = settings.tuneLock;

        // Tune lock is a dead band: a per-note bend below it is ignored until the note
        // first bends that far, and from then on the note follows every bend.
        if (tuneLock >= 100.0)
        {
            // A full lock drops the latch as well, so after the lock is lowered the note has to
            // bend past the new threshold before it follows again.
            voice.bendLatch = false;
            return masterPart;
        }
        // The lock is in hundredths of a semitone: at 50 the note is released once its own bend
        // reaches 0.5 semitones in either direction. The master's bend passes through even while
        // the note is held.
        if (tuneLock <= 0.0 || std::abs (notePart) >= tuneLock * 0.01)
            voice.bendLatch = true;
        if (! voice.bendLatch)
            return masterPart;

        // Slide range scales only the fraction of a semitone; halves go away from zero.
        const auto semitone = std::round (notePart);
        // A note part of 2.4 semitones at slide range 50 gives 2 + 0.4 * 0.5 = 2.2, plus the
        // master part. At 100 the bend is unchanged and at 0 it moves in whole semitones.
        return semitone + (notePart - semitone) * settings.slideRange * 0.01 + masterPart;
    }

    // The tune lock covers member channels only. The latch is set here so that a voice whose
    // channel later becomes a member follows its bend at once, unless the lock is full.
    voice.bendLatch = true;

    if (settings.expressionMode == expressionModeStandard)
        return settings.pitchBendRange * tables.channelBend[0];
    // A voice on the master channel takes the master range once; adding a note part would count
    // the same wheel twice.
    if (isMpeMode (settings.expressionMode) && zone.isActive() && channel == zone.getMasterChannel())
        return zone.masterPitchbendRange * tables.channelBend[index];
    return settings.pitchBendRange * tables.channelBend[index];
}

} // namespace zarvo
