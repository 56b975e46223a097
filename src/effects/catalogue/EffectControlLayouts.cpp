/*
 * Describes the extra controls of each effect type and converts a choice's index to and from the
 * 0..100 number it is stored as. A type number is first checked against the highest one, then
 * replaced by the type whose list it shares, and the static table is scanned for rows of that
 * number; each match becomes one descriptor with its option names split out. The two choice
 * converters work apart from the table and must be given the same option count to undo each other.
 * Nothing here keeps state between calls.
 */
#include "effects/catalogue/EffectControlLayouts.h"

#include <cmath>

namespace zarvo
{

namespace
{
// One line of the table. The strings are literals, so the plain pointers stay valid for the whole
// run, and the descriptors are built from juce::String copies.
struct ControlRow
{
    // Compared with the numeric value of InstrumentEffectType, so renumbering that enum without
    // this table would hand types each other's controls.
    int type;
    // The control's key within its type. Names can't serve as one: type 10 has "Output Trim" on
    // both G and I, and type 12 has "Character" on both E and G.
    char letter;
    // Empty for letter F of types 15, 16 and 45; those rows still become descriptors, so a reader
    // must expect a nameless control.
    const char* name;
    const char* choices; // option names separated by '|'; empty for a knob
};

// Every extra control, grouped by type in type order and by letter within a type. Types that
// share another type's list (see sharedListOwner) and the types without extra controls have
// no rows. The model selectors ("Algorithm", "Plugin", "Mode" on the model's letter) and the
// rate-mode switches on "E" are rows like any other: the rack editor decides which to show.
// clang-format off
constexpr ControlRow controlRows[] = {
    { 1,  'C', "Damping", "" },
    { 1,  'D', "Stereo", "Normal|Ping-Pong" },
    { 1,  'E', "Sync", "Free|Synced" },
    { 1,  'G', "Pitch", "" },
    { 1,  'H', "Pitch Mix", "" },
    { 1,  'I', "Pitch Spread", "" },
    { 1,  'J', "Tap Mix", "" },
    { 1,  'K', "Tap Pattern", "" },
    { 1,  'L', "Tap Spread", "" },
    { 1,  'M', "Tap Density", "" },
    { 2,  'C', "Damping", "" },
    { 2,  'D', "Pre-Delay", "" },
    { 2,  'E', "Width", "" },
    { 2,  'G', "Character", "" },
    { 2,  'H', "Motion", "" },
    { 2,  'I', "Low Cut", "" },
    { 3,  'C', "Feedback", "" },
    { 3,  'D', "Stages", "4|6|8|10" },
    { 3,  'E', "Center", "" },
    { 3,  'F', "Stereo", "" },
    { 3,  'G', "Algorithm", "Classic|4-Stage|6-Stage|12-Stage|Vibe|Barberpole|Formant|Drift" },
    { 3,  'H', "Character", "" },
    { 3,  'I', "Motion", "" },
    { 3,  'J', "Detail", "" },
    { 4,  'C', "Feedback", "" },
    { 4,  'D', "Manual", "" },
    { 4,  'E', "Stereo", "" },
    { 4,  'F', "Shape", "Sine|Triangle" },
    { 4,  'G', "Damping", "" },
    { 4,  'H', "Algorithm", "Classic|Through Zero|Tape|Dual|Barberpole|MultiTap|Drift" },
    { 4,  'I', "Character", "" },
    { 4,  'J', "Motion", "" },
    { 4,  'K', "Detail", "" },
    { 5,  'C', "Voices", "" },
    { 5,  'D', "Base Dly", "" },
    { 5,  'E', "St Spread", "" },
    { 5,  'F', "Vc Spread", "" },
    { 5,  'G', "Rate Spr", "" },
    { 5,  'H', "Shape", "Sine|Triangle" },
    { 5,  'I', "Algorithm", "Classic|Tri|Ensemble|Vintage BBD|Spatial|String Ens|Drift" },
    { 6,  'C', "Algorithm", "Classic ADT|Dual Drift|Tape ADT|Detune|Triple|Ensemble|Random Drift" },
    { 6,  'D', "Character", "" },
    { 6,  'E', "Motion", "" },
    { 6,  'F', "Detail", "" },
    { 7,  'C', "Algorithm", "Classic Dual Rotor|Single Rotor|Vintage Cabinet|Wide Stereo|Doppler Heavy|Slow Chorale|Experimental Rotor" },
    { 7,  'D', "Character", "" },
    { 7,  'E', "Motion", "" },
    { 7,  'F', "Detail", "" },
    { 8,  'C', "Stereo", "" },
    { 8,  'D', "Shape", "Sine|Triangle|Square|Saw Up|Saw Down" },
    { 8,  'E', "Rate Mode", "Free|Sync" },
    { 8,  'F', "Algorithm", "Classic|Harmonic Tremolo|Bias Tremolo|Optical Tremolo|Auto-Pan|Pattern|Random Tremolo" },
    { 8,  'G', "Character", "" },
    { 8,  'H', "Motion", "" },
    { 8,  'I', "Detail", "" },
    { 8,  'J', "Step 2", "" },
    { 8,  'K', "Step 3", "" },
    { 8,  'L', "Step 4", "" },
    { 8,  'M', "Step 5", "" },
    { 8,  'N', "Step 6", "" },
    { 8,  'O', "Step 7", "" },
    { 8,  'P', "Step 8", "" },
    { 9,  'C', "Wave", "Sine|Triangle|Square" },
    { 9,  'D', "Stereo", "" },
    { 9,  'E', "Mode", "Hz|Ratio" },
    { 9,  'F', "Algorithm", "Classic|Tuned / Ratio|Stereo|Feedback|Filtered|Rectified|Random Carrier" },
    { 9,  'G', "Character", "" },
    { 9,  'H', "Motion", "" },
    { 9,  'I', "Detail", "" },
    { 10, 'C', "Window", "" },
    { 10, 'D', "Spectral Smooth", "" },
    { 10, 'E', "Transient Reset", "" },
    { 10, 'F', "Plugin", "Granular|Phase Vocoder|Varispeed|Formant Preserving" },
    { 10, 'G', "Output Trim", "" },
    { 10, 'H', "Crossfade", "" },
    { 10, 'I', "Output Trim", "" },
    { 11, 'C', "Attack", "" },
    { 11, 'D', "Release", "" },
    { 11, 'E', "Knee", "" },
    { 11, 'F', "Plugin", "Digital / Modern|VCA|FET|Opto|Vari-Mu" },
    { 11, 'G', "Detector", "" },
    { 11, 'H', "SC HPF", "" },
    { 11, 'I', "Makeup", "" },
    { 12, 'C', "Out Comp", "" },
    { 12, 'D', "Bias", "" },
    { 12, 'E', "Character", "Soft|Hard Clip|Diode" },
    { 12, 'F', "Plugin", "Modern Waveshaper|Tube Distortion|Fuzz|Rectifier|Wavefolder" },
    { 12, 'G', "Character", "" },
    { 12, 'H', "Texture", "" },
    { 12, 'I', "Output Trim", "" },
    { 13, 'C', "Mode", "Lowpass|Bandpass|Highpass" },
    { 13, 'D', "Drive", "" },
    { 13, 'E', "Slope", "12dB|24dB" },
    { 13, 'F', "Env Amt", "" },
    { 13, 'G', "Attack", "" },
    { 13, 'H', "Release", "" },
    { 13, 'I', "Sensitivity", "" },
    { 15, 'C', "Hold", "" },
    { 15, 'D', "Hysteresis", "" },
    { 15, 'E', "Range", "" },
    { 15, 'F', "", "" },
    { 15, 'G', "Knee", "" },
    { 15, 'H', "Detector Smooth", "" },
    { 15, 'I', "Output Trim", "" },
    { 16, 'C', "Lookahead", "" },
    { 16, 'D', "Release", "" },
    { 16, 'E', "Stereo Link", "" },
    { 16, 'F', "", "" },
    { 16, 'G', "Soft Knee", "" },
    { 16, 'H', "Detector Hold", "" },
    { 16, 'I', "Output Trim", "" },
    { 18, 'C', "Parameter 3", "" },
    { 18, 'D', "Parameter 4", "" },
    { 18, 'E', "Parameter 5", "" },
    { 18, 'F', "Output", "" },
    { 19, 'C', "Base Delay", "" },
    { 19, 'D', "Shape", "Sine|Triangle|Soft Square|Rounded Saw" },
    { 19, 'E', "Rate Mode", "Free|Sync" },
    { 19, 'F', "Algorithm", "Classic|Tape|BBD|Dual|Random Drift|Wide Stereo|Extreme / Warped" },
    { 19, 'G', "Character", "" },
    { 19, 'H', "Motion", "" },
    { 19, 'I', "Detail", "" },
    { 20, 'F', "Algorithm", "Classic|Stereo Opposed|Feedback|Dual Shift|Barberpole|Modulated|Random Drift" },
    { 20, 'G', "Character", "" },
    { 20, 'H', "Motion", "" },
    { 20, 'I', "Detail", "" },
    { 21, 'C', "Base Delay", "" },
    { 21, 'D', "Tap Span", "" },
    { 21, 'E', "Rate Mode", "Free|Sync" },
    { 21, 'F', "Algorithm", "Scanner Vibrato|Scanner Chorus|Multi-Tap Scanner|Stereo Scanner|Slow Organ Scanner|Fast Scanner" },
    { 21, 'G', "Character", "" },
    { 21, 'H', "Motion", "" },
    { 21, 'I', "Detail", "" },
    { 22, 'C', "Distance", "" },
    { 22, 'D', "Stereo Width", "" },
    { 22, 'E', "Rate Mode", "Free|Sync" },
    { 22, 'F', "Algorithm", "Linear Pass|Circular Orbit|Elliptical Orbit|Figure-8|Stereo Flyby|Random Orbit|Extreme Doppler" },
    { 22, 'G', "Character", "" },
    { 22, 'H', "Motion", "" },
    { 22, 'I', "Detail", "" },
    { 23, 'C', "Wave", "Sine|Triangle|Soft Square|Saw" },
    { 23, 'D', "Stereo", "" },
    { 23, 'E', "Rate Mode", "Free|Sync" },
    { 23, 'F', "Algorithm", "Slow Phase Mod|Audio-Rate PM|Stereo PM|Feedback PM|Multi-Stage PM|Random PM" },
    { 23, 'G', "Character", "" },
    { 23, 'H', "Motion", "" },
    { 23, 'I', "Detail", "" },
    { 24, 'C', "Damping", "" },
    { 24, 'D', "Stereo", "" },
    { 24, 'F', "Algorithm", "Classic Comb|Resonant Comb|Stereo Comb|Dual Comb|Tuned Comb|Modulated Resonator|Drift Comb" },
    { 24, 'G', "Character", "" },
    { 24, 'H', "Motion", "" },
    { 24, 'I', "Detail", "" },
    { 25, 'C', "Voice 2 Level", "" },
    { 25, 'D', "Grain Window", "" },
    { 25, 'E', "Stereo Spread", "" },
    { 25, 'F', "Mode", "Classic|Diatonic|Chord Aware|Adaptive" },
    { 25, 'G', "Voice 1 Level", "" },
    { 25, 'H', "Fine Detune", "" },
    { 25, 'I', "Output Trim", "" },
    { 26, 'C', "Tracking Filter", "" },
    { 26, 'D', "Tone", "" },
    { 26, 'E', "Drive", "" },
    { 26, 'F', "Plugin", "Classic Divider|Polyphonic|Synth Octaver|Vintage Tracker" },
    { 26, 'G', "Gate", "" },
    { 26, 'H', "Envelope Smooth", "" },
    { 26, 'I', "Output Trim", "" },
    { 27, 'C', "Bias", "" },
    { 27, 'D', "Compression", "" },
    { 27, 'E', "Memory", "" },
    { 27, 'F', "Plugin", "Tape|Tube Saturation|Console|Transformer" },
    { 27, 'G', "Head Bump", "" },
    { 27, 'H', "Output Comp", "" },
    { 27, 'I', "Output Trim", "" },
    { 28, 'C', "Headroom", "" },
    { 28, 'D', "Presence", "" },
    { 28, 'E', "Low Cut", "" },
    { 28, 'F', "Plugin", "Clean Preamp|Tube Preamp|Solid-State Preamp|Overdrive Amp" },
    { 28, 'G', "Stereo Link", "" },
    { 28, 'H', "Output Comp", "" },
    { 28, 'I', "Output", "" },
    { 29, 'C', "Drive", "" },
    { 29, 'D', "Even/Odd", "" },
    { 29, 'E', "Tone", "" },
    { 29, 'F', "Plugin", "Harmonic Exciter|Presence Exciter|Air Exciter" },
    { 29, 'G', "Stereo", "" },
    { 29, 'H', "Output Trim", "" },
    { 29, 'I', "Harmonic Mix", "" },
    { 30, 'C', "125 Hz", "" },
    { 30, 'D', "250 Hz", "" },
    { 30, 'E', "500 Hz", "" },
    { 30, 'F', "1 kHz", "" },
    { 30, 'G', "2 kHz", "" },
    { 30, 'H', "4 kHz", "" },
    { 30, 'I', "8 kHz", "" },
    { 30, 'J', "16 kHz", "" },
    { 30, 'K', "Range", "" },
    { 30, 'L', "Q Behavior", "" },
    { 30, 'M', "Output", "" },
    { 31, 'C', "Band 1 Threshold", "" },
    { 31, 'D', "Band 1 Range", "" },
    { 31, 'E', "Band 2 Freq", "" },
    { 31, 'F', "Band 2 Q", "" },
    { 31, 'G', "Band 2 Threshold", "" },
    { 31, 'H', "Band 2 Range", "" },
    { 31, 'I', "Ratio", "" },
    { 31, 'J', "Attack", "" },
    { 31, 'K', "Release", "" },
    { 31, 'L', "Trigger", "Above|Below" },
    { 31, 'M', "Output", "" },
    { 31, 'N', "Detector Sensitivity", "" },
    { 32, 'C', "Low Frequency", "" },
    { 32, 'D', "High Boost", "" },
    { 32, 'E', "High Frequency", "" },
    { 32, 'F', "High Bandwidth", "" },
    { 32, 'G', "High Attenuation", "" },
    { 32, 'H', "High Atten Frequency", "" },
    { 32, 'I', "Drive", "" },
    { 32, 'J', "Output", "" },
    { 33, 'C', "Slope", "" },
    { 33, 'D', "Depth", "" },
    { 33, 'E', "Drive", "" },
    { 33, 'F', "Output", "" },
    { 34, 'C', "Treble", "" },
    { 34, 'D', "Low Crossover", "" },
    { 34, 'E', "High Crossover", "" },
    { 34, 'F', "Interaction", "" },
    { 34, 'G', "Drive", "" },
    { 34, 'H', "Output", "" },
    { 34, 'I', "Mid Shift", "" },
    { 35, 'C', "Jitter", "" },
    { 35, 'D', "Pre Filter", "" },
    { 35, 'E', "Post Filter", "" },
    { 35, 'F', "Output", "" },
    { 35, 'G', "Stereo Offset", "" },
    { 36, 'C', "Drive", "" },
    { 36, 'D', "Bandwidth", "" },
    { 36, 'E', "Noise", "" },
    { 36, 'F', "Output", "" },
    { 36, 'G', "Stereo Link", "" },
    { 36, 'H', "Pump", "" },
    { 37, 'C', "Rumble", "" },
    { 37, 'D', "Color", "" },
    { 37, 'E', "Movement", "" },
    { 37, 'F', "Output", "" },
    { 37, 'G', "Stereo", "" },
    { 37, 'H', "Follow", "" },
    { 38, 'C', "Duration", "" },
    { 38, 'D', "Dulling", "" },
    { 38, 'E', "Recovery", "" },
    { 38, 'F', "Output", "" },
    { 38, 'G', "Stereo Link", "" },
    { 38, 'H', "Irregularity", "" },
    { 42, 'C', "Smoothing", "" },
    { 44, 'C', "Stereo Phase", "" },
    { 44, 'D', "Shape", "Sine|Triangle|Square|Saw Up|Saw Down" },
    { 44, 'E', "Rate Mode", "Free|Sync" },
    { 44, 'G', "Pan Width", "" },
    { 44, 'H', "Center Offset", "" },
    { 44, 'I', "Crossfeed", "" },
    { 45, 'C', "Strength", "" },
    { 45, 'D', "Speed", "" },
    { 45, 'E', "Tolerance", "" },
    { 45, 'F', "", "" },
    { 45, 'G', "Pitch Window", "" },
    { 45, 'H', "Smoothing", "" },
    { 45, 'I', "Output", "" },
    { 46, 'C', "Damping", "" },
    { 46, 'D', "Window", "" },
    { 46, 'E', "Smear", "" },
    { 46, 'F', "Stereo", "" },
    { 46, 'G', "Motion Amount", "" },
    { 46, 'H', "Motion Speed", "" },
    { 46, 'I', "Event", "" },
};
// clang-format on

constexpr std::uint32_t highestEffectType = 46;

// The gain, channel and polarity utilities show the stereo width's controls, and the meter
// shows the tuner's.
std::uint32_t sharedListOwner (std::uint32_t type) noexcept
{
    // The result is not looked up again, so a case must return the type that holds the rows, not
    // another type that shares them.
    switch (static_cast<InstrumentEffectType> (type))
    {
        case InstrumentEffectType::GainTrim:
        case InstrumentEffectType::StereoMono:
        case InstrumentEffectType::PhasePolarity:
            return static_cast<std::uint32_t> (InstrumentEffectType::StereoWidth);
        case InstrumentEffectType::Metering:
            return static_cast<std::uint32_t> (InstrumentEffectType::Tuner);
        default:
            return type;
    }
}

// Returns the names in text order, so a name's position can serve as its choice index: "12dB|24dB"
// gives two names, with 24dB at index 1. choices must not be null, as its first character is read
// at once.
std::vector<juce::String> splitChoices (const char* choices)
{
    std::vector<juce::String> names;
    if (*choices == 0)
        return names;

    // Only the bar separates: "Tuned / Ratio" stays one name, spaces included. The empty third
    // argument means no quote characters, so a quotation mark in a name would be plain text.
    for (const auto& name : juce::StringArray::fromTokens (choices, "|", ""))
        names.push_back (name);
    return names;
}
} // namespace

// Builds a fresh list on each call, with allocations, so it doesn't belong on the audio thread.
// Letters can have gaps, as type 24 has C, D and F and type 20 starts at F, so a control is to be
// found by its letter and not by counting positions from C. An empty list means either a type
// without rows or a number above the limit.
std::vector<EffectControlDescriptor> getEffectControlDescriptors (std::uint32_t type)
{
    std::vector<EffectControlDescriptor> descriptors;
    // The limit must rise with the table: rows for a type 47 would never be returned while it is
    // 46. Testing before the cast to int below also means the cast can't change the value.
    if (type > highestEffectType)
        return descriptors;

    const auto owner = static_cast<int> (sharedListOwner (type));
    // The scan doesn't stop after a group, so rows out of order would still be found but would
    // change the order of the result. A letter entered twice for one type would come back twice.
    for (const auto& row : controlRows)
        if (row.type == owner)
            descriptors.push_back ({ juce::String::charToString (static_cast<juce::juce_wchar> (row.letter)),
                                     juce::String (row.name), splitChoices (row.choices) });

    return descriptors;
}

// Goes through the same range check: a negative value cast to the enum wraps to a large unsigned
// number here and gives an empty list.
std::vector<EffectControlDescriptor> getEffectControlDescriptors (InstrumentEffectType type)
{
    return getEffectControlDescriptors (static_cast<std::uint32_t> (type));
}

// Spreads the choices evenly over 0..100, the first at 0 and the last at 100: with seven choices
// index 3 is stored as 50. The value depends on the count, so adding an option to a list changes
// what stored values decode to: 50 means index 1 of three but index 2 of five.
float encodeEffectChoice (int index, int numChoices) noexcept
{
    // One choice would divide by zero below, and with none the upper limit would be -1.
    if (numChoices < 2)
        return 0.0f;

    const auto clamped = juce::jlimit (0, numChoices - 1, index);
    // The literal 100.0 makes the arithmetic run in double; integer division would turn index 1 of
    // seven into 16 instead of about 16.67.
    return static_cast<float> (clamped * 100.0 / (numChoices - 1));
}

// Scales the stored value back to a position and takes the nearest index, which absorbs the
// rounding of the stored float: 16.67 of seven choices gives 1.0002 and then 1. With three
// choices, values up to 25 give 0, those between 25 and 75 give 1, and those from 75 give 2.
int decodeEffectChoice (float storedValue, int numChoices) noexcept
{
    // NaN has to be caught here, as it would pass through the limit below unchanged and converting
    // it to int is undefined.
    if (numChoices < 2 || std::isnan (storedValue))
        return 0;

    // Double precision keeps the exact halves (50 of two, 25 of seven) exact, so they go to
    // the even index as the rounding mode does.
    const auto position = static_cast<double> (storedValue) * (numChoices - 1) / 100.0;
    // Limiting comes before the conversion, since a double beyond the int range has no defined int
    // value. Infinities and values outside 0..100 end at the first or last choice: 250 of three is
    // position 5 and becomes 2.
    const auto clamped = juce::jlimit (0.0, static_cast<double> (numChoices - 1), position);
    return static_cast<int> (std::nearbyint (clamped));
}

} // namespace zarvo
