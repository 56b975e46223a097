/*
 * Turns the caption of an effect control into one sentence of help. A constant table groups
 * captions that share an explanation, and a linear search walks it row by row until a
 * caller-supplied comparison accepts a key. The two public functions differ only in that
 * comparison, one exact and one ignoring case, so both read the same table. The effect type plays
 * no part in finding the row; it is consulted afterwards, as a bit in the row's mask, to choose
 * between the general sentence and the special one. A caption without a row ends as an empty
 * string.
 */
#include "effects/catalogue/EffectHelpTexts.h"

#include "effects/catalogue/EffectTypes.h"

#include <array>
#include <cstdint>

namespace zarvo
{

namespace
{
// Gives each effect type its own bit, so that a set of types fits in one integer and is tested
// with a single AND. Delay is 1 and becomes 2; Creative is 46 and becomes bit 46. The scheme holds
// for enumeration values 0 to 63.
constexpr std::uint64_t typeBit (InstrumentEffectType type) noexcept
{
    // The one being shifted has to be 64 bits wide: a plain int could not hold the bits of types
    // from 32 upwards, such as TiltEQ at 33.
    return std::uint64_t { 1 } << static_cast<int> (type);
}

// A mask of one type, used by the "Time" and "Feedback" rows, where a delay's repeats call for
// different wording than other effects.
constexpr std::uint64_t delayOnly = typeBit (InstrumentEffectType::Delay);
// Types 3, 4, 5, 8 and 19, giving 8 + 16 + 32 + 256 + 524288 = 524600. Only the "Depth" row uses
// it. A type left out, such as RotarySpeaker at 7, gets that row's general sentence.
constexpr std::uint64_t sweepingModulation = typeBit (InstrumentEffectType::Phaser) | typeBit (InstrumentEffectType::Flanger)
                                             | typeBit (InstrumentEffectType::Chorus) | typeBit (InstrumentEffectType::Tremolo)
                                             | typeBit (InstrumentEffectType::Vibrato);

// Captions that share one explanation. A row with a type mask explains its caption differently
// for the types in the mask.
struct HelpGroup
{
    // Four is the most captions a row can hold, and several rows are full, so a fifth needs a
    // larger array or it will not compile. Shorter lists are padded with null by aggregate
    // initialisation, which is why the search tests each key before comparing it.
    std::array<const char*, 4> keys; // unused places are null
    const char* sentence;
    // A set built from typeBit values. Zero means the general sentence serves every type. A mask
    // with bits set must come with a special sentence, because the search returns that pointer
    // without testing it for null.
    std::uint64_t specialTypes;
    // Null in rows whose mask is zero, where it is never selected.
    const char* specialSentence;
};

// clang-format off
constexpr HelpGroup helpGroups[] = {
    { { "Time" }, "How long the effect's time-based stage lasts.", delayOnly,
      "Delay time: how long each repeat waits before sounding. Click the knob to switch between tempo-synced note steps and free milliseconds." },
    { { "Step" }, "Delay time as a note division of the tempo, so repeats lock to the beat. Click the knob to switch back to free milliseconds.", 0, nullptr },
    { { "Depth" }, "How strongly the effect is applied.", sweepingModulation,
      "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble." },
    { { "Rate" }, "Speed of the effect's modulation sweep, from a slow drift to a fast flutter.", 0, nullptr },
    { { "Feedback" }, "How much of the effect's output is fed back into its own input. Higher values ring and resonate more strongly.", delayOnly,
      "How much of each repeat is fed back in to make the next one. Low values give a single slap, high values a long trail." },
    { { "Drive" }, "How hard the sound is pushed into the effect. Higher values add more grit, warmth and harmonics.", 0, nullptr },
    { { "Tone" }, "Shapes the brightness of the effect, from dark and warm to bright and cutting.", 0, nullptr },
    { { "Threshold" }, "The level at which the effect starts to act. Lower settings let it react to quieter playing too.", 0, nullptr },
    { { "Ratio" }, "How strongly the level is held back once it passes the threshold. High ratios keep peaks firmly in place.", 0, nullptr },
    { { "Attack" }, "How quickly the effect responds once the signal crosses the threshold. Short settings catch the start of each note, long ones let it through.", 0, nullptr },
    { { "Release", "Recovery" }, "How quickly the effect lets go once the signal falls back. Short settings recover fast, long ones sound smoother.", 0, nullptr },
    { { "Knee", "Soft Knee" }, "How gently the effect eases in around the threshold. A soft knee blends in gradually, a hard knee acts at once.", 0, nullptr },
    { { "Makeup" }, "Adds level after the effect to win back the loudness it takes away.", 0, nullptr },
    { { "Output", "Output Trim", "Out Comp", "Output Comp" }, "Final output level of this effect, for matching its loudness to the unprocessed signal.", 0, nullptr },
    { { "Ceiling" }, "The highest level the output may reach; louder peaks are held just below it.", 0, nullptr },
    { { "Input Gain" }, "How loud the sound is as it enters the effect. More input drives the effect harder.", 0, nullptr },
    { { "Lookahead" }, "How far ahead the effect listens so it can catch peaks before they arrive. Longer settings sound cleaner but delay the sound slightly.", 0, nullptr },
    { { "Hold" }, "How long the effect stays open after the sound drops before it begins to close.", 0, nullptr },
    { { "Hysteresis" }, "The gap between the level that opens the effect and the level that closes it, which stops it chattering on notes near the threshold.", 0, nullptr },
    { { "Range" }, "The largest change in level the effect can make. Small settings sound subtle, large ones dramatic.", 0, nullptr },
    { { "Stereo Link" }, "How closely the left and right channels are treated as one. Linked channels keep the stereo image steady.", 0, nullptr },
    { { "Detector", "Detector Smooth", "Envelope Smooth", "Smoothing" }, "How smoothly the effect follows the level or pitch of your playing. More smoothing reacts more slowly and steadily.", 0, nullptr },
    { { "Detector Hold" }, "How long the effect holds on to a peak before it lets the level fall again.", 0, nullptr },
    { { "SC HPF", "Pre Filter" }, "A high-pass filter on the detector's own input only, so low frequencies do not dominate how much the effect reacts. The audio itself is unaffected.", 0, nullptr },
    { { "Sensitivity", "Detector Sensitivity" }, "How readily the effect reacts to your playing. Higher settings respond to softer notes too.", 0, nullptr },
    { { "Size" }, "The size of the space the effect imitates, from a small room to a vast hall.", 0, nullptr },
    { { "Decay" }, "How long the effect's tail takes to die away.", 0, nullptr },
    { { "Damping" }, "How quickly the high frequencies fade in the effect's tail. More damping gives a darker, softer sound.", 0, nullptr },
    { { "Pre-Delay" }, "A short pause before the effect sets in, which keeps the start of each note clear.", 0, nullptr },
    { { "Width", "Stereo Width", "Stereo Spread", "Spread" }, "How wide the effect spreads across the stereo field, from the centre out to the far sides.", 0, nullptr },
    { { "Stereo", "Stereo Offset", "Stereo Phase" }, "How differently the left and right channels are treated. Higher settings give a wider, more animated stereo image.", 0, nullptr },
    { { "Cutoff", "Frequency", "Freq" }, "The frequency where the effect does its work. Low settings act on the bass, high ones on the treble.", 0, nullptr },
    { { "Resonance" }, "Emphasis around the cutoff frequency. Higher values give a sharper, more vocal peak.", 0, nullptr },
    { { "Slope" }, "How steeply the effect cuts or tilts the frequencies away from its turning point. Steeper settings sound more pronounced.", 0, nullptr },
    { { "Bandwidth", "Q Behavior" }, "How wide a range of frequencies the effect touches. Narrow settings are precise, wide ones broad and gentle.", 0, nullptr },
    { { "Low", "Bass" }, "Boosts or cuts the low frequencies, for more or less weight.", 0, nullptr },
    { { "Mid" }, "Boosts or cuts the middle frequencies, where the body of the sound lives.", 0, nullptr },
    { { "High", "Treble" }, "Boosts or cuts the high frequencies, for more or less sparkle.", 0, nullptr },
    { { "Tilt", "Pivot" }, "Tips the tonal balance around a centre point, making the sound darker one way and brighter the other.", 0, nullptr },
    { { "Gain", "Level" }, "Turns the effect's own signal up or down.", 0, nullptr },
    { { "Balance" }, "Shifts the weight between the two sides or parts of the effect.", 0, nullptr },
    { { "Mode", "Algorithm", "Plugin", "Character" }, "Selects which variation of the effect is running. Each one has its own tonal character.", 0, nullptr },
    { { "Shape", "Wave" }, "The waveform that drives the effect. Smooth shapes sound gentle, sharp ones choppy and pronounced.", 0, nullptr },
    { { "Speed", "Motion Speed", "Movement", "Motion" }, "How fast the effect's inner movement runs, from a slow drift to lively animation.", 0, nullptr },
    { { "Amount", "Motion Amount", "Strength" }, "How much the effect changes the sound. Low values are subtle, high values strong.", 0, nullptr },
    { { "Density" }, "How closely packed the effect's echoes or grains are. Higher settings give a thicker, smoother texture.", 0, nullptr },
    { { "Voices" }, "How many copies of the sound the effect layers together. More voices sound thicker and lusher.", 0, nullptr },
    { { "Bit Depth" }, "The resolution the sound is reduced to. Fewer bits add more grit and digital noise.", 0, nullptr },
    { { "Noise", "Hiss" }, "Adds background hiss, like an old tape or a worn recording.", 0, nullptr },
    { { "Hum" }, "Adds mains hum, like old or poorly shielded equipment.", 0, nullptr },
    { { "Wobble", "Jitter", "Irregularity" }, "Adds unsteady, random variation, like worn or unstable equipment.", 0, nullptr },
    { { "Polarity" }, "Turns the waveform upside down, which changes how the sound combines with other signals.", 0, nullptr },
    { { "Bass Mono" }, "Keeps the lowest frequencies in mono so the bass stays solid and centred.", 0, nullptr },
    { { "Sync" }, "Locks the effect's timing to the host tempo instead of running freely.", 0, nullptr },
    { { "Oct Up" }, "Level of the voice one octave above the note you play.", 0, nullptr },
    { { "Oct Down" }, "Level of the voice one octave below the note you play.", 0, nullptr },
    { { "Coarse Shift" }, "Shifts the pitch in large steps of whole semitones.", 0, nullptr },
    { { "Fine Shift", "Fine", "Fine Detune" }, "Moves the pitch in small steps, for subtle detuning and thickening.", 0, nullptr },
    { { "Key", "Scale", "Reference" }, "The musical key, scale or tuning reference the effect works towards.", 0, nullptr },
    { { "Stages" }, "How many stages the sweep runs through. More stages give more notches and a stronger effect.", 0, nullptr },
    { { "Center" }, "The middle frequency around which the effect sweeps.", 0, nullptr },
    { { "Presence" }, "Lifts or softens the upper mids, for more or less bite and clarity.", 0, nullptr },
    { { "Headroom" }, "How much level the effect leaves in reserve before it starts working hard.", 0, nullptr },
    { { "Crossfade" }, "How smoothly the effect blends between its successive segments.", 0, nullptr },
    { { "Window", "Grain Window", "Pitch Window" }, "The size of the chunk of audio the effect processes at a time. Shorter windows react faster, longer ones sound smoother.", 0, nullptr },
};
// clang-format on

bool appliesToType (std::uint64_t mask, int type) noexcept
{
    // The range test must come before the shift, since shifting a 64-bit value by a negative count
    // or by 64 and more is undefined. Callers may pass any int: -1 and 64 stop at the range test,
    // while 50 passes it but finds no bit set, as no type has that number. With the sweeping mask,
    // 19 gives true and 7 gives false.
    return type >= 0 && type < 64 && (mask & (std::uint64_t { 1 } << type)) != 0;
}

// Shared search behind both public functions; the predicate receives a non-null key and decides
// what counts as equal. The first accepted key ends the search, so a caption repeated in a later
// row would never be reached there. The chosen literal is converted to a juce::String on return.
// That constructor expects plain ASCII, so the sentences in the table should stay free of accented
// letters and typographic quotes.
template <typename KeyMatches>
juce::String findHelpText (int type, KeyMatches&& matches)
{
    // Rows are tried in table order and keys from left to right. Neither order affects the result
    // as long as a caption matches just one key.
    for (const auto& group : helpGroups)
        for (const auto* key : group.keys)
            if (key != nullptr && matches (key))
                return appliesToType (group.specialTypes, type) ? group.specialSentence : group.sentence;

    // Reached when no key matched, whatever the type. Callers can test for an empty result to
    // learn that a caption has no help.
    return {};
}
} // namespace

// "Time" with type 1 yields the delay wording and with type 2 the general one, while "time" yields
// nothing. Captions are matched whole, so renaming a control without updating its key silently
// loses the help.
juce::String getEffectControlHelpText (int type, const juce::String& caption)
{
    // Capturing the caption by reference is enough, because findHelpText calls the lambda before
    // it returns and does not keep it.
    return findHelpText (type, [&caption] (const char* key) { return caption == key; });
}

// Meant for captions whose case was changed for display: "PRE-DELAY" finds the "Pre-Delay" row.
// Only case is forgiven, so "PRE DELAY" with a space instead of the hyphen still gives an empty
// string.
juce::String getEffectControlHelpTextIgnoringCase (int type, const juce::String& caption)
{
    return findHelpText (type, [&caption] (const char* key) { return caption.equalsIgnoreCase (key); });
}

} // namespace zarvo
