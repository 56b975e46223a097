/*
 * Creates the plug-in's parameters from tables and group functions, then sorts them into a
 * host-visible and an internal tree. buildFullParameterList appends the groups in a fixed order,
 * with the engine's own group supplied by a callback between the first table and the rest.
 * buildParameterLayout runs that whole build, keeps the parameters that isInternalParameterId
 * assigns to the requested tree and discards the others. Moving a row or a group therefore changes
 * the order of the resulting trees, even when no id changes.
 */
#include "parameters/ParameterLayout.h"

#include "effects/catalogue/EffectTypes.h"
#include "parameters/ArpeggiatorParameters.h"
#include "parameters/HostParameters.h"
#include "parameters/SequencerParameters.h"
#include "parameters/TempoAndLfoParameters.h"
#include "parameters/ValueText.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Decides which class addRows creates for a row and which of the row's columns it reads.
enum class Kind
{
    boolean,
    number,
    integer,
    choice,
    companions // the ten companions of the Mode id in `id`
};

// How a number row shows its value; the other kinds ignore it. offOrPercent also selects the
// reader for typed text, so that what is shown can be typed back in.
enum class Text
{
    none,
    labelOnly,
    oneDecimal,
    twoDecimals,
    wholeNumber,
    offOrPercent
};

using ChoiceList = const juce::StringArray& (*) ();

// One shape for all kinds, so a row carries columns that its kind leaves unread. A switch needs
// only id, name and default, an integer adds start and end, and a companions row uses just id and
// default.
struct Row
{
    Kind kind;
    const char* id;
    const char* name;
    // In the parameter's own unit. An interval of 0 means no steps. A skew of 1 is linear, and a
    // smaller one gives the low values more of the travel: attackMs, 1 to 1000 with skew 0.4,
    // stands near 178 at the halfway point instead of 500.
    float start, end, interval, skew;
    float defaultValue; // index for choices, 0/1 for switches, "On" default for companions
    Text text;
    const char* label;
    // Must be set in a choice row, since addRows calls it without a test. Being a function, it
    // builds the names on first use and does not depend on the order in which static objects are
    // initialised.
    ChoiceList choices;
};

const juce::StringArray& midiChannelNames()
{
    // The parameter's value is the index, so channel n sits at index n + 1: "1" is index 2 and
    // "16" is index 17. The row's default of 1 selects "All".
    static const juce::StringArray names { "Off", "All", "1", "2", "3", "4", "5", "6", "7", "8",
                                           "9", "10", "11", "12", "13", "14", "15", "16" };
    return names;
}

const juce::StringArray& expressionModeNames()
{
    // The default index 1 in the table means "MPE Lower". Inserting a name before the end would
    // give the indices after it another meaning.
    static const juce::StringArray names { "Standard", "MPE Lower", "MPE Upper", "Multi", "MPE Both" };
    return names;
}

const juce::StringArray& slideModeNames()
{
    // The table's default index 1 is "Device", so slide input starts switched on.
    static const juce::StringArray names { "Off", "Device", "App Uni", "App Relative Bi" };
    return names;
}

const juce::StringArray& panSpreadKeyboardNames()
{
    static const juce::StringArray names { "Off", "L2R", "R2L" };
    return names;
}

const juce::StringArray& playModeNames()
{
    static const juce::StringArray names { "Poly", "Mono", "Legato" };
    return names;
}

constexpr auto B = Kind::boolean;
constexpr auto F = Kind::number;
constexpr auto I = Kind::integer;
constexpr auto C = Kind::choice;
// A row of this kind stands for ten parameters, so a table adds more parameters than it has rows.
constexpr auto M = Kind::companions;

// Output, global switches, MIDI and expression input, amplitude envelope and curves.
const Row leadingRows[] = {
    { B, "power",                "Power",           0, 0, 0, 1, 1, Text::none, "", nullptr },
    { B, "effectsEnabled",       "Effects Enabled", 0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "volumeDb",             "Main Out",        -24, 2, 0, 1, 0, Text::oneDecimal, "dB", nullptr },
    { B, "masterLimiterEnabled", "Master Limiter",  0, 0, 0, 1, 1, Text::none, "", nullptr },
    { M, "volumeMode",           "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "instrumentLevelDb",    "Level",           -24, 2, 0, 1, 0, Text::oneDecimal, "dB", nullptr },
    { M, "instrumentLevelMode",  "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { C, "midiChannel",          "MIDI",            0, 0, 0, 1, 1, Text::none, "", midiChannelNames },
    { C, "expressionMode",       "Input",           0, 0, 0, 1, 1, Text::none, "", expressionModeNames },
    { I, "pitchBendRange",       "Pitch Range",     1, 96, 0, 1, 2, Text::none, "", nullptr },
    { I, "mpePitchBendRange",    "MPE Range",       1, 96, 0, 1, 48, Text::none, "", nullptr },
    { I, "mpeLowerMembers",      "Lower Members",   1, 15, 0, 1, 15, Text::none, "", nullptr },
    { I, "mpeUpperMembers",      "Upper Members",   1, 15, 0, 1, 15, Text::none, "", nullptr },
    { I, "slideController",      "Slide CC",        0, 127, 0, 1, 74, Text::none, "", nullptr },
    { C, "slideMode",            "Slide Mode",      0, 0, 0, 1, 1, Text::none, "", slideModeNames },
    { F, "slideRange",           "Slide Range",     0, 100, 0, 1, 100, Text::oneDecimal, "%", nullptr },
    { F, "tuneLock",             "Tune Lock",       0, 100, 0, 1, 80, Text::oneDecimal, "%", nullptr },
    { F, "attackMs",             "Attack",          1, 1000, 0.01f, 0.4f, 4, Text::oneDecimal, "ms", nullptr },
    { F, "decayMs",              "Decay",           1, 4000, 0.01f, 0.4f, 400, Text::oneDecimal, "ms", nullptr },
    { F, "sustainLevel",         "Sustain",         0, 100, 0, 1, 100, Text::oneDecimal, "%", nullptr },
    { F, "releaseSec",           "Release",         0.1f, 6, 0.01f, 0.5f, 2, Text::oneDecimal, "s", nullptr },
    { C, "atCurve",              "AT Curve",        0, 0, 0, 1, 0, Text::none, "", getResponseCurveNames },
    { C, "wheelCurve",           "Wheel Curve",     0, 0, 0, 1, 0, Text::none, "", getResponseCurveNames },
};

// Created only once the engine group has added "panSpread".
const Row panSpreadRows[] = {
    { B, "panSpreadPitchMode",    "Pan Spread Pitch Order",        0, 0, 0, 1, 0, Text::none, "", nullptr },
    { C, "panSpreadKeyboardMode", "Pan Spread Keyboard Direction", 0, 0, 0, 1, 0, Text::none, "", panSpreadKeyboardNames },
};

// Voice and performance, then the built-in delay, phaser, flanger and reverb. Each built-in
// effect's mix starts with its route off, unlike the other controls.
const Row performanceAndBuiltInRows[] = {
    { F, "glideMs",              "Glide",           1, 500, 1, 0.4f, 60, Text::wholeNumber, "ms", nullptr },
    { M, "glideMode",            "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { C, "playMode",             "Mode",            0, 0, 0, 1, 0, Text::none, "", playModeNames },
    { F, "velocitySensitivity",  "Vel Range",       0, 1, 0.01f, 1, 1, Text::offOrPercent, "", nullptr },
    { I, "bend",                 "Transpose",       -24, 24, 0, 1, 0, Text::none, "", nullptr },
    { M, "bendMode",             "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "vibrato",              "Vibrato",         0, 100, 0, 1, 0, Text::oneDecimal, "%", nullptr },
    { M, "vibratoMode",          "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "vibratoRateHz",        "Vibrato Rate",    0.1f, 12, 0.1f, 1, 6, Text::oneDecimal, "Hz", nullptr },
    { F, "filterCutoff",         "Filter Cutoff",   0, 100, 0, 1, 100, Text::oneDecimal, "%", nullptr },
    { M, "filterCutoffMode",     "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "filterResonance",      "Filter Resonance", 0, 100, 0, 1, 0, Text::oneDecimal, "%", nullptr },
    { M, "filterResonanceMode",  "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "drive",                "Drive",           0, 100, 0, 1, 0, Text::oneDecimal, "%", nullptr },
    { M, "driveMode",            "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { B, "echoOn",               "Delay Added",     0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "echoMix",              "Delay",           0, 100, 0, 1, 30, Text::oneDecimal, "%", nullptr },
    { M, "echoMixMode",          "",                0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "echoTimeMs",           "Time",            10, 1000, 0, 1, 250, Text::labelOnly, "ms", nullptr },
    { M, "echoTimeMode",         "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "echoFeedback",         "Fbk",             0, 95, 0, 1, 35, Text::oneDecimal, "%", nullptr },
    { M, "echoFeedbackMode",     "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { B, "phaserOn",             "Phaser Added",    0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "phaserMix",            "Phaser",          0, 100, 0, 1, 50, Text::oneDecimal, "%", nullptr },
    { M, "phaserMixMode",        "",                0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "phaserRate",           "Rate",            0.05f, 5, 0, 1, 0.4f, Text::labelOnly, "Hz", nullptr },
    { M, "phaserRateMode",       "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "phaserDepth",          "Depth",           0, 100, 0, 1, 60, Text::oneDecimal, "%", nullptr },
    { M, "phaserDepthMode",      "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { B, "flangerOn",            "Flanger Added",   0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "flangerMix",           "Flanger",         0, 100, 0, 1, 50, Text::oneDecimal, "%", nullptr },
    { M, "flangerMixMode",       "",                0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "flangerRate",          "Rate",            0.05f, 5, 0, 1, 0.25f, Text::twoDecimals, "Hz", nullptr },
    { M, "flangerRateMode",      "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "flangerDepth",         "Depth",           0, 100, 0, 1, 60, Text::oneDecimal, "%", nullptr },
    { M, "flangerDepthMode",     "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { B, "reverbOn",             "Reverb Added",    0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "reverbMix",            "Reverb",          0, 100, 0, 1, 30, Text::oneDecimal, "%", nullptr },
    { M, "reverbMixMode",        "",                0, 0, 0, 1, 0, Text::none, "", nullptr },
    { F, "reverbSize",           "Size",            0, 100, 0, 1, 65, Text::oneDecimal, "%", nullptr },
    { M, "reverbSizeMode",       "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { F, "reverbDecay",          "Decay",           0.1f, 10, 0, 1, 2.5f, Text::twoDecimals, "s", nullptr },
    { M, "reverbDecayMode",      "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
};

// The amplitude envelope's routes come last of all.
const Row trailingRows[] = {
    { M, "attackMode",           "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { M, "decayMode",            "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { M, "sustainMode",          "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
    { M, "releaseMode",          "",                0, 0, 0, 1, 1, Text::none, "", nullptr },
};

// Holds whole numbers directly, so these rows need none of the casts that the float columns of Row
// require.
struct VirtualKeyboardRow
{
    const char* id;
    const char* name;
    int minimum, maximum, defaultValue;
};

// The upper row of keys starts one octave above the lower one. Velocity begins at 1 because a MIDI
// note-on with velocity 0 counts as a note-off.
const VirtualKeyboardRow virtualKeyboardRows[] = {
    { "virtualKeyboardUpperOctave",   "Virtual Key Upper Octave",   0, 8, 5 },
    { "virtualKeyboardLowerOctave",   "Virtual Key Lower Octave",   0, 8, 4 },
    { "virtualKeyboardUpperVelocity", "Virtual Key Upper Velocity", 1, 127, 96 },
    { "virtualKeyboardLowerVelocity", "Virtual Key Lower Velocity", 1, 127, 96 },
};

// Turns the text and label columns of a number row into JUCE attributes. labelOnly sets the unit
// and leaves the number's format to JUCE, and offOrPercent does not use the row's label.
juce::AudioParameterFloatAttributes floatAttributes (const Row& row)
{
    switch (row.text)
    {
        case Text::labelOnly:    return juce::AudioParameterFloatAttributes().withLabel (row.label);
        case Text::oneDecimal:   return oneDecimalAttributes (row.label);
        case Text::twoDecimals:  return twoDecimalAttributes (row.label);
        case Text::wholeNumber:  return wholeNumberAttributes (row.label);
        case Text::offOrPercent: return offOrPercentAttributes();
        // Leaves the switch for the default attributes below, which carry no label. Without a
        // default case, a compiler that checks enum switches can point out a newly added Text that
        // is not handled.
        case Text::none:         break;
    }
    return {};
}

// Takes the table as an array reference, so its length is deduced and cannot disagree with the
// rows. Parameters are appended in row order.
template <size_t N>
void addRows (ParameterList& list, const Row (&rows)[N])
{
    for (const auto& row : rows)
    {
        const auto id = makeParameterId (row.id);
        switch (row.kind)
        {
            case Kind::boolean:
                // Switch defaults are stored as float 0 or 1, and 0.5 is the same threshold that
                // makeModulationRoute uses for its switches.
                list.push_back (std::make_unique<HostBoolParameter> (id, row.name, row.defaultValue >= 0.5f));
                break;
            case Kind::number:
                // velocitySensitivity runs from 0 to 1 but is shown as a percentage, so it needs
                // its own reader: readLeadingNumber would turn "50%" into 50, far outside the
                // range.
                list.push_back (std::make_unique<HostFloatParameter> (
                    id, row.name, juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew),
                    row.defaultValue, floatAttributes (row),
                    row.text == Text::offOrPercent ? readOffOrPercent : readLeadingNumber));
                break;
            case Kind::integer:
                // The casts cut off any fraction. The integer rows hold whole numbers, such as -24
                // and 24 for "bend", so nothing is lost.
                list.push_back (std::make_unique<HostIntParameter> (id, row.name, static_cast<int> (row.start),
                                                                    static_cast<int> (row.end),
                                                                    static_cast<int> (row.defaultValue)));
                break;
            case Kind::choice:
                // The default is an index into the list returned here, so it has to stay below the
                // number of names.
                list.push_back (std::make_unique<HostChoiceParameter> (id, row.name, row.choices(),
                                                                       static_cast<int> (row.defaultValue)));
                break;
            case Kind::companions:
                // The name column stays empty for these rows because the display names come from
                // the id, as in "glideMode On".
                addModulationParameters (list, row.id, row.defaultValue >= 0.5f);
                break;
        }
    }
}

// Sees only what has been appended so far, so the answer depends on when it is asked. It walks the
// whole list, which is acceptable for a single question per build.
bool containsParameter (const ParameterList& list, const juce::String& id)
{
    for (const auto& parameter : list)
        if (parameter->getParameterID() == id)
            return true;
    return false;
}

// Expected size of the full list; reserving it keeps construction to one allocation of the vector.
constexpr size_t numAllParameters = static_cast<size_t> (numHostParameters + numInternalParameters);
} // namespace

const juce::StringArray& getResponseCurveNames()
{
    // The order has to match the curve numbers of responseCurve: 0 linear, 1 square, 2 inverse
    // square, 3 smoothstep. Both atCurve and wheelCurve use this list.
    static const juce::StringArray names { "Linear", "Ease In", "Ease Out", "Ease In-Out" };
    return names;
}

// Places a frequency on a logarithmic 0 to 100 scale, with 20 Hz at 0 and 20 kHz at 100. For 120
// Hz, log10 is about 2.079, so the position is (2.079 - 1.301) / 3 * 100, about 25.9. The
// frequency must be above 0, and one outside 20 Hz to 20 kHz gives a position outside the scale,
// since nothing is clamped here.
float frequencyToSlotPosition (float hz)
{
    constexpr float log10Of20Hz = 1.30103f;
    constexpr float decades = 3.0f;
    return (std::log10 (hz) - log10Of20Hz) / decades * 100.0f;
}

// Appends each slot as type, device, mix with its route, and then the letter controls, each
// followed by its own route. With sixteen letters that makes 3 + 10 + 16 * 11 = 189 parameters per
// slot, so a change to one slot's layout is multiplied by the number of slots.
void addEffectSlotParameters (ParameterList& list,
                              const ModulationParameterAdder& addModulation,
                              const FloatAttributesMaker& oneDecimal,
                              const juce::String& prefix)
{
    // A slot's values before any type is chosen; choosing a type applies that type's own.
    // C, D, F and H are positions of 120 Hz, 600 Hz, 2.4 kHz and 8 kHz.
    const float letterDefaults[numEffectSlotLetters] = {
        50.0f, 50.0f, frequencyToSlotPosition (120.0f), frequencyToSlotPosition (600.0f),
        50.0f, frequencyToSlotPosition (2400.0f), 50.0f, frequencyToSlotPosition (8000.0f),
        50.0f, 50.0f, 50.0f, 50.0f,
        0.0f, 0.0f, 100.0f, 0.0f,
    };
    const auto percent = oneDecimal ("%");
    const juce::NormalisableRange<float> zeroToHundred (0.0f, 100.0f);

    // Slots count from 1 because the number becomes part of the id, and isInternalParameterId
    // accepts only the digits 1 to 8 after "effectSlot".
    for (int n = 1; n <= numEffectSlots; ++n)
    {
        const auto slot = prefix + juce::String (n);
        list.push_back (std::make_unique<HostChoiceParameter> (makeParameterId (slot + "Type"), "Effect " + juce::String (n),
                                                               getEffectTypeNames(), 0));
        // Under the "effectSlot" prefix the device and the letter controls are internal, so they
        // use JUCE's plain classes. Type and mix are listed by the host and get the classes with
        // lenient text reading.
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (slot + "Device"), "Device", 0,
                                                                   effectSlotDeviceMaximum, 0));
        list.push_back (std::make_unique<HostFloatParameter> (makeParameterId (slot + "Mix"), "Mix", zeroToHundred, 30.0f, percent));
        // Starts with the route on, unlike the mix routes of the built-in delay, phaser, flanger
        // and reverb.
        addModulation (slot + "MixMode", true);

        for (int letter = 0; letter < numEffectSlotLetters; ++letter)
        {
            // The letter is both the end of the id and the display name. Letter 2 gives "C", so
            // slot 1 gets the id ending "1C" and the default of 120 Hz from letterDefaults[2].
            const auto name = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + letter));
            list.push_back (std::make_unique<juce::AudioParameterFloat> (makeParameterId (slot + name), name, zeroToHundred,
                                                                         letterDefaults[letter], percent));
            addModulation (slot + name + "Mode", true);
        }
    }
}

void addVirtualKeyboardParameters (ParameterList& list)
{
    // These controls get no modulation companions, so each row adds exactly one parameter.
    for (const auto& row : virtualKeyboardRows)
        list.push_back (std::make_unique<HostIntParameter> (makeParameterId (row.id), row.name, row.minimum,
                                                            row.maximum, row.defaultValue));
}

// The callback is called without a test, so it must be valid. It has to append to the list it is
// given and leave the earlier entries in place.
ParameterList buildFullParameterList (EngineParameterBuilder addEngineParameters)
{
    ParameterList list;
    // The count only affects allocation: if an engine adds more than expected, the vector grows
    // and the parameters themselves stay where they are.
    list.reserve (numAllParameters);

    // Refers to the local list, so the groups may call it only while this function runs and must
    // not keep it.
    const ModulationParameterAdder addModulation = [&list] (const juce::String& modeId, bool onByDefault)
    { addModulationParameters (list, modeId, onByDefault); };
    const FloatAttributesMaker oneDecimal = oneDecimalAttributes;

    addRows (list, leadingRows);
    addEngineParameters (list, addModulation, oneDecimal);

    // The question makes sense only after the engine group has run. For an engine without pan
    // spread both rows are left out, and everything after them moves up by two places.
    if (containsParameter (list, "panSpread"))
        addRows (list, panSpreadRows);

    addRows (list, performanceAndBuiltInRows);
    addEffectSlotParameters (list, addModulation, oneDecimal, effectSlotIdPrefix);
    addVirtualKeyboardParameters (list);
    addTempoAndLfoParameters (list, addModulation);
    addArpeggiatorParameters (list);
    addSequencerParameters (list);
    // Four rows, each a full set of companions, add forty parameters. The controls they belong to,
    // from attackMs to releaseSec, were already added with leadingRows.
    addRows (list, trailingRows);
    return list;
}

// One call gives one tree: true selects the internal parameters, false those the host sees. Since
// both calls apply the same test to the same ids, a parameter lands in exactly one tree as long as
// they are given the same engine builder.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout (bool internalTree,
                                                                          EngineParameterBuilder addEngineParameters)
{
    // The full list is needed for either tree, because the order and the "panSpread" test depend
    // on all the groups before them.
    auto all = buildFullParameterList (addEngineParameters);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Ownership moves to the layout for matching parameters, leaving null pointers behind in the
    // list, and the rest are destroyed with it on return. The relative order survives the split:
    // "glideMs" goes to the host tree and "glideModeOn" to the internal one.
    for (auto& parameter : all)
        if (isInternalParameterId (parameter->getParameterID()) == internalTree)
            layout.add (std::move (parameter));
    return layout;
}

} // namespace zarvo
