/*
 * Pins the table that tells which lettered controls an effect type shows, with their captions and
 * selector choices. The tests go from coarse to fine: the letters of all types, chosen entries in
 * full, selectors that must equal the model name lists, and structural rules over the whole table.
 * The last test covers the conversion between a choice index and the 0 to 100 value stored for it,
 * which depends on the number of choices a descriptor lists. Types are plain numbers from 0 to 46,
 * and anything beyond must give an empty list.
 */
#include "effects/catalogue/EffectControlLayouts.h"
#include "effects/catalogue/EffectModels.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarvo
{
namespace
{

using Choices = std::vector<juce::String>;

// Joins the letters in list order, so one string comparison catches a missing, extra or misplaced
// control.
juce::String lettersOf (const std::vector<EffectControlDescriptor>& descriptors)
{
    juce::String letters;
    for (const auto& d : descriptors)
        letters << d.letter;
    return letters;
}

// The letters each type lists, in order: counts, first letters and gaps in one place.
TEST (EffectControlLayouts, LettersOfEveryType)
{
    // The position in this array is the type number, so a new type must be added at the end and a
    // row must never be removed from the middle.
    const char* const expected[] = {
        "",               // 0 None
        "CDEGHIJKLM",     // 1 Delay: no F
        "CDEGHI",         // 2 Reverb: no F
        "CDEFGHIJ",       // 3 Phaser
        "CDEFGHIJK",      // 4 Flanger
        "CDEFGHI",        // 5 Chorus
        "CDEF",           // 6 Doubler
        "CDEF",           // 7 Rotary Speaker
        "CDEFGHIJKLMNOP", // 8 Tremolo
        "CDEFGHI",        // 9 Ring Mod
        "CDEFGHI",        // 10 Pitch Shift
        "CDEFGHI",        // 11 Compressor
        "CDEFGHI",        // 12 Distortion
        "CDEFGHI",        // 13 Filter
        "",               // 14 Parametric EQ
        "CDEFGHI",        // 15 Noise Gate
        "CDEFGHI",        // 16 Limiter
        "",               // 17 Bitcrusher
        "CDEF",           // 18 Stereo Width
        "CDEFGHI",        // 19 Vibrato
        "FGHI",           // 20 Frequency Shifter
        "CDEFGHI",        // 21 Scanner
        "CDEFGHI",        // 22 Doppler Orbit
        "CDEFGHI",        // 23 Phase Modulator
        "CDFGHI",         // 24 Comb Modulator: no E
        "CDEFGHI",        // 25 Pitch Harmony
        "CDEFGHI",        // 26 Octaver
        "CDEFGHI",        // 27 Saturation
        "CDEFGHI",        // 28 Amp / Preamp
        "CDEFGHI",        // 29 Exciter
        "CDEFGHIJKLM",    // 30 Graphic EQ
        "CDEFGHIJKLMN",   // 31 Dynamic EQ
        "CDEFGHIJ",       // 32 Program / Shelving EQ
        "CDEF",           // 33 Tilt EQ
        "CDEFGHI",        // 34 Tone Stack
        "CDEFG",          // 35 Sample Rate Reduction
        "CDEFGH",         // 36 Codec / Digital Degradation
        "CDEFGH",         // 37 Noise / Media
        "CDEFGH",         // 38 Dropout / Damage
        "CDEF",           // 39 Gain / Trim
        "CDEF",           // 40 Stereo / Mono
        "CDEF",           // 41 Phase / Polarity
        "C",              // 42 Tuner
        "C",              // 43 Metering
        "CDEGHI",         // 44 Panner: no F
        "CDEFGHI",        // 45 Pitch Correction
        "CDEFGHI",        // 46 Creative
    };

    for (std::uint32_t type = 0; type < std::size (expected); ++type)
        EXPECT_EQ (lettersOf (getEffectControlDescriptors (type)), expected[type]) << "type " << type;

    // Negative numbers turn into very large unsigned ones: -1 becomes UINT_MAX and INT_MIN becomes
    // 2147483648. They must take the same empty path as 47, the first number past the table.
    for (const std::uint32_t type : { 47u, 100u, static_cast<std::uint32_t> (-1), static_cast<std::uint32_t> (INT_MIN), UINT_MAX })
        EXPECT_TRUE (getEffectControlDescriptors (type).empty()) << type;

    // Passing the enumerator must lead to the same list as the raw number 8.
    EXPECT_EQ (lettersOf (getEffectControlDescriptors (InstrumentEffectType::Tremolo)), expected[8]);
}

TEST (EffectControlLayouts, ChosenCaptionsAndChoices)
{
    // An empty choices list means the control offers no named options. An empty name is a real
    // expectation too: types 15, 16 and 45 keep letter F in their list but give it no caption.
    struct Case
    {
        std::uint32_t type;
        const char* letter;
        const char* name;
        Choices choices;
    };

    // Captions are not unique within a type. Type 10 has "Output Trim" on both G and I, and type
    // 12 has "Character" on E with choices and on G without, so only the letter identifies a
    // control.
    const Case cases[] = {
        { 1, "D", "Stereo", { "Normal", "Ping-Pong" } },
        { 1, "E", "Sync", { "Free", "Synced" } },
        { 1, "H", "Pitch Mix", {} },
        { 3, "D", "Stages", { "4", "6", "8", "10" } },
        { 3, "G", "Algorithm", { "Classic", "4-Stage", "6-Stage", "12-Stage", "Vibe", "Barberpole", "Formant", "Drift" } },
        { 4, "H", "Algorithm", { "Classic", "Through Zero", "Tape", "Dual", "Barberpole", "MultiTap", "Drift" } },
        { 5, "I", "Algorithm", { "Classic", "Tri", "Ensemble", "Vintage BBD", "Spatial", "String Ens", "Drift" } },
        { 8, "E", "Rate Mode", { "Free", "Sync" } },
        { 8, "P", "Step 8", {} },
        { 9, "E", "Mode", { "Hz", "Ratio" } },
        { 9, "F", "Algorithm", { "Classic", "Tuned / Ratio", "Stereo", "Feedback", "Filtered", "Rectified", "Random Carrier" } },
        { 10, "G", "Output Trim", {} },
        { 10, "I", "Output Trim", {} },
        { 12, "E", "Character", { "Soft", "Hard Clip", "Diode" } },
        { 12, "G", "Character", {} },
        { 13, "C", "Mode", { "Lowpass", "Bandpass", "Highpass" } },
        { 13, "E", "Slope", { "12dB", "24dB" } },
        { 15, "F", "", {} },
        { 16, "F", "", {} },
        { 45, "F", "", {} },
        { 19, "D", "Shape", { "Sine", "Triangle", "Soft Square", "Rounded Saw" } },
        { 20, "F", "Algorithm", { "Classic", "Stereo Opposed", "Feedback", "Dual Shift", "Barberpole", "Modulated", "Random Drift" } },
        { 21, "F", "Algorithm", { "Scanner Vibrato", "Scanner Chorus", "Multi-Tap Scanner", "Stereo Scanner", "Slow Organ Scanner", "Fast Scanner" } },
        { 23, "C", "Wave", { "Sine", "Triangle", "Soft Square", "Saw" } },
        { 24, "F", "Algorithm", { "Classic Comb", "Resonant Comb", "Stereo Comb", "Dual Comb", "Tuned Comb", "Modulated Resonator", "Drift Comb" } },
        { 29, "D", "Even/Odd", {} },
        { 31, "L", "Trigger", { "Above", "Below" } },
        { 31, "N", "Detector Sensitivity", {} },
        { 32, "H", "High Atten Frequency", {} },
        { 42, "C", "Smoothing", {} },
        { 44, "D", "Shape", { "Sine", "Triangle", "Square", "Saw Up", "Saw Down" } },
        { 46, "I", "Event", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.letter);
        // Holding the list in a local keeps the iterator from find_if valid through the checks
        // below.
        const auto list = getEffectControlDescriptors (c.type);
        const auto found = std::find_if (list.begin(), list.end(), [&c] (const auto& d) { return d.letter == c.letter; });
        // An assertion rather than an expectation, because found is dereferenced next; a missing
        // letter therefore ends the test and leaves later cases unchecked.
        ASSERT_NE (found, list.end());
        EXPECT_EQ (found->name, c.name);
        EXPECT_EQ (found->choices, c.choices);
    }
}

// Nine types offer their model list itself as the selector; a renamed model must show here too.
TEST (EffectControlLayouts, ModelSelectorsMatchTheModelLists)
{
    // The caption is written out because it varies ("Plugin", "Algorithm" or "Mode"), while the
    // choices come from the model list itself.
    struct Case
    {
        std::uint32_t type;
        const char* letter;
        const char* name;
        const juce::StringArray& models;
    };

    const Case cases[] = {
        { 10, "F", "Plugin", getPitchShiftDeviceNames() },  { 11, "F", "Plugin", getCompressorDeviceNames() },
        { 12, "F", "Plugin", getDistortionDeviceNames() },  { 22, "F", "Algorithm", getDopplerOrbitDeviceNames() },
        { 25, "F", "Mode", getPitchHarmonyDeviceNames() },  { 26, "F", "Plugin", getOctaverDeviceNames() },
        { 27, "F", "Plugin", getSaturationDeviceNames() },  { 28, "F", "Plugin", getAmpPreampDeviceNames() },
        { 29, "F", "Plugin", getExciterDeviceNames() },
    };

    for (const auto& c : cases)
    {
        const auto list = getEffectControlDescriptors (c.type);
        const auto found = std::find_if (list.begin(), list.end(), [&c] (const auto& d) { return d.letter == c.letter; });
        ASSERT_NE (found, list.end()) << c.type;
        EXPECT_EQ (found->name, c.name) << c.type;
        // The StringArray is copied into a vector so that the comparison covers the count, the
        // order and the text of the names.
        EXPECT_EQ (found->choices, Choices (c.models.begin(), c.models.end())) << c.type;
    }
}

TEST (EffectControlLayouts, SharedListsAndWellFormedDescriptors)
{
    // Compares two types field by field and yields a plain bool, so the caller can name the
    // failing type.
    const auto same = [] (std::uint32_t a, std::uint32_t b)
    {
        const auto x = getEffectControlDescriptors (a);
        const auto y = getEffectControlDescriptors (b);
        // Must come before the loop, which indexes y with the bounds of x.
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].letter != y[i].letter || x[i].name != y[i].name || x[i].choices != y[i].choices)
                return false;
        return true;
    };

    // Types 39 to 41 repeat the list of type 18, and 43 repeats that of 42, so an edit to one of
    // them has to reach the others.
    for (const std::uint32_t type : { 39u, 40u, 41u })
        EXPECT_TRUE (same (18, type)) << type;
    EXPECT_TRUE (same (42, 43));
    EXPECT_EQ (getEffectControlDescriptors (18u)[3].name, "Output");

    for (std::uint32_t type = 0; type <= 46; ++type)
    {
        // Starting at 'B' forces the first letter to be C or later, as A and B are the two knobs
        // captioned separately. The strict comparison below then rules out duplicates as well as
        // wrong order.
        juce::juce_wchar previous = 'B';
        for (const auto& d : getEffectControlDescriptors (type))
        {
            // The checks below read only the first character, so the letter must be exactly one
            // character long.
            ASSERT_EQ (d.letter.length(), 1) << type;
            EXPECT_GT (d.letter[0], previous) << type << " " << d.letter;
            EXPECT_LE (d.letter[0], 'P') << type;
            // A selector has either no choices or at least two; with a single one there would be
            // nothing to select.
            EXPECT_NE (d.choices.size(), 1u) << type << " " << d.letter;
            previous = d.letter[0];
        }
    }
}

TEST (EffectControlLayouts, ChoiceEncoding)
{
    // The stored value is index / (numChoices - 1) * 100, so index 3 of 7 gives 3 / 6 * 100 = 50.
    // An index outside the list is held to its ends: 9 of 8 stores 100 and -1 stores 0.
    struct Encode
    {
        int index, numChoices;
        float stored;
    };
    const Encode encodes[] = {
        { 0, 2, 0.0f }, { 1, 2, 100.0f }, { 1, 4, 33.333f }, { 2, 4, 66.667f }, { 3, 7, 50.0f },
        { 1, 7, 16.667f }, { 7, 8, 100.0f }, { 2, 8, 28.571f }, { 9, 8, 100.0f }, { -1, 8, 0.0f },
    };
    for (const auto& e : encodes)
        EXPECT_NEAR (encodeEffectChoice (e.index, e.numChoices), e.stored, 0.0005f) << e.index << " of " << e.numChoices;

    // Decoding scales back by numChoices - 1, rounds and clamps. Exact halves go to the even
    // index: 50 of 2 is 0.5 and gives 0, 25 of 7 is 1.5 and gives 2, 75 of 7 is 4.5 and gives 4.
    // Just beside a half the nearer index wins, as 8.3 of 7 is 0.498 and 8.4 is 0.504. A single
    // choice must give 0.
    struct Decode
    {
        float stored;
        int numChoices, index;
    };
    const Decode decodes[] = {
        { 50.0f, 2, 0 },   { 50.1f, 2, 1 },   { 49.9f, 2, 0 }, { 25.0f, 7, 2 },  { 75.0f, 7, 4 },
        { 8.3f, 7, 0 },    { 8.4f, 7, 1 },    { 100.0f, 8, 7 }, { 150.0f, 4, 3 }, { -20.0f, 4, 0 },
        { 28.571428f, 8, 2 }, { 0.0f, 1, 0 },
    };
    for (const auto& d : decodes)
        EXPECT_EQ (decodeEffectChoice (d.stored, d.numChoices), d.index) << d.stored << " of " << d.numChoices;

    // Every choice survives its own round trip.
    for (int n = 2; n <= 8; ++n)
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (decodeEffectChoice (encodeEffectChoice (i, n), n), i) << i << " of " << n;
}

} // namespace
} // namespace zarvo
