/*
 * Builds the subtractive engine's host parameters from one static table. Walking it in row order,
 * addSubtractiveEngineParameters turns each row into a choice or float parameter, appends it to
 * the caller's list and then calls the caller's modulation adder with the row's Mode id. Table
 * order therefore decides parameter order, and moving a row moves the parameter. Plain numbers get
 * their text from the caller's one-decimal attributes, the low cut from its own formatter and
 * parser.
 */
#include "parameters/SubtractiveEngineParameters.h"

#include "parameters/HostParameters.h"
#include "parameters/ValueText.h"

namespace zarvo
{

namespace
{
// Picks how a row becomes a parameter, and so which of its fields count: choice rows use the name
// list and the default index, the other two kinds use the range and differ only in how values turn
// into text and back.
enum class EngineControl
{
    choice,
    number,
    lowCut
};

struct EngineParameterRow
{
    // References to the strings in engineIds, not copies, so the table relies on those strings
    // living as long as it does; both have static storage.
    const juce::String& id;
    const juce::String& modeId;
    const char* name;
    EngineControl control;
    const char* choices; // "|"-separated, choice rows only
    // In the order the NormalisableRange constructor takes them. An interval of 0 means no
    // snapping. A skew of 1 is linear, and below 1 the low end gets more of the travel: with 0.35,
    // halfway along the 0.001 to 5 s attack is about 0.69 s.
    float start, end, interval, skew;
    float defaultValue; // the index for choice rows
    const char* unit;
    bool modulationOn;
};

using namespace engineIds;
constexpr auto choice = EngineControl::choice;
constexpr auto number = EngineControl::number;

// Shared by both oscillator rows, so an index names the same shape in each; their default of 2 is
// Saw, counting from Sine at 0.
const char* const waves = "Sine|Triangle|Saw|Square|Pulse";

// The bound is the count from the header: an extra row does not compile, and neither does a
// missing one, since its reference members would have nothing to bind to. Choice rows carry zeros
// for the range, which nothing reads.
const EngineParameterRow engineRows[numSubtractiveEngineParameters] = {
    { subtractiveFilterType,    subtractiveFilterTypeMode,    "Filter Type",         choice, "LP|BP|HP|Notch",  0, 0, 0, 1, 0, "", true },
    { subtractiveFilterSlope,   subtractiveFilterSlopeMode,   "Slope",               choice, "12 dB|24 dB",     0, 0, 0, 1, 0, "", true },
    { subtractiveUnisonVoices,  subtractiveUnisonVoicesMode,  "Unison Voices",       choice, "1|3|5|7",         0, 0, 0, 1, 0, "", true },
    { subtractiveUnisonDetune,  subtractiveUnisonDetuneMode,  "Unison Detune",       number, nullptr,           0, 100, 0.1f, 1, 0, " ct", true },
    { subtractiveUnisonWidth,   subtractiveUnisonWidthMode,   "Unison Width",        number, nullptr,           0, 100, 0, 1, 0, "%", true },
    { subtractiveOsc1Wave,      subtractiveOsc1WaveMode,      "Osc 1 Wave",          choice, waves,             0, 0, 0, 1, 2, "", true },
    { subtractiveOsc2Wave,      subtractiveOsc2WaveMode,      "Osc 2 Wave",          choice, waves,             0, 0, 0, 1, 2, "", true },
    { subtractiveInterval,      subtractiveIntervalMode,      "Interval",            number, nullptr,           -24, 24, 1, 1, 0, " st", true },
    { subtractiveDetune,        subtractiveDetuneMode,        "Detune",              number, nullptr,           -50, 50, 0.1f, 1, 0, " ct", true },
    { subtractiveSubLevel,      subtractiveSubLevelMode,      "Sub Level",           number, nullptr,           0, 100, 0, 1, 15, "%", true },
    { subtractiveSubWave,       subtractiveSubWaveMode,       "Sub Wave",            choice, "Sine|Square",     0, 0, 0, 1, 0, "", true },
    { subtractiveSubOctave,     subtractiveSubOctaveMode,     "Sub Octave",          choice, "-1 Oct|-2 Oct",   0, 0, 0, 1, 0, "", true },
    { subtractiveNoiseLevel,    subtractiveNoiseLevelMode,    "Noise Level",         number, nullptr,           0, 100, 0, 1, 0, "%", true },
    { subtractiveNoiseColour,   subtractiveNoiseColourMode,   "Noise Colour",        choice, "White|Pink|Dark", 0, 0, 0, 1, 0, "", true },
    { subtractiveEnvelopeCurve, subtractiveEnvelopeCurveMode, "Envelope Curve",      number, nullptr,           0, 100, 0, 1, 0, "%", true },
    { subtractiveDrift,         subtractiveDriftMode,         "Drift",               number, nullptr,           0, 100, 0, 1, 65, "%", true },
    { subtractiveMix,           subtractiveMixMode,           "Mix",                 number, nullptr,           0, 100, 0, 1, 55, "%", true },
    { subtractivePwm,           subtractivePwmMode,           "PWM",                 number, nullptr,           0, 100, 0, 1, 30, "%", true },
    { sync,                     syncMode,                     "Sync",                number, nullptr,           0, 100, 0, 1, 0, "%", true },
    { detuneSpread,             detuneSpreadMode,             "Detune Spread",       number, nullptr,           0, 100, 0, 1, 0, "%", false },
    { panSpread,                panSpreadMode,                "Pan Spread",          number, nullptr,           0, 100, 0, 1, 0, "%", false },
    { stereoWidth,              stereoWidthMode,              "Stereo Width",        number, nullptr,           0, 100, 0, 1, 0, "%", false },
    { edge,                     edgeMode,                     "Edge",                number, nullptr,           0, 100, 0, 1, 0, "%", false },
    { crossMod,                 crossModMode,                 "Cross Mod",           number, nullptr,           0, 100, 0, 1, 0, "%", false },
    { filterEnvelope,           filterEnvelopeMode,           "Filter Env",          number, nullptr,           -100, 100, 0, 1, 0, "%", false },
    { highPass,                 highPassMode,                 "Low Cut",             EngineControl::lowCut, nullptr, 0, 100, 0, 1, 0, "", false },
    { filterEnvelopeAttack,     filterEnvelopeAttackMode,     "Filter Env Attack",   number, nullptr,           0.001f, 5, 0.001f, 0.35f, 0.01f, " s", true },
    { filterEnvelopeDecay,      filterEnvelopeDecayMode,      "Filter Env Decay",    number, nullptr,           0.005f, 8, 0.001f, 0.35f, 0.3f, " s", true },
    { filterEnvelopeSustain,    filterEnvelopeSustainMode,    "Filter Env Sustain",  number, nullptr,           0, 100, 0, 1, 0, "%", true },
    { filterEnvelopeRelease,    filterEnvelopeReleaseMode,    "Filter Env Release",  number, nullptr,           0.005f, 8, 0.001f, 0.35f, 0.2f, " s", true },
    { filterKeyTracking,        filterKeyTrackingMode,        "Filter Key Tracking", number, nullptr,           0, 100, 0, 1, 0, "%", true },
    { pitchEnvelope,            pitchEnvelopeMode,            "Pitch Env",           number, nullptr,           -24, 24, 0, 1, 0, " st", true },
    { pitchEnvelopeDecay,       pitchEnvelopeDecayMode,       "Pitch Env Decay",     number, nullptr,           0.005f, 8, 0.001f, 0.35f, 0.15f, " s", true },
};
} // namespace

// Shared by the number and low-cut rows. The number rows leave out the parser and get the header's
// default, readLeadingNumber.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::AudioParameterFloatAttributes& attributes,
                                                               TextToValue textToValue)
{
    return std::make_unique<HostFloatParameter> (makeParameterId (id), name, range, defaultValue, attributes, textToValue);
}

void addSubtractiveEngineParameters (ParameterList& list,
                                     const ModulationParameterAdder& addModulation,
                                     const FloatAttributesMaker& oneDecimal)
{
    for (const auto& row : engineRows)
    {
        // The cases cover every EngineControl. A new kind needs a case here, or its row would
        // reach the modulation adder without adding a parameter.
        switch (row.control)
        {
            case EngineControl::choice:
                // "12 dB|24 dB" splits into two entries; the empty last argument means no quote
                // characters. The parameter's value is a position in this list, so inserting an
                // entry in the middle shifts the meaning of the later indices.
                list.push_back (std::make_unique<HostChoiceParameter> (makeParameterId (row.id),
                                                                       row.name,
                                                                       juce::StringArray::fromTokens (row.choices, "|", ""),
                                                                       static_cast<int> (row.defaultValue)));
                break;
            case EngineControl::number:
                list.push_back (makeFloatParameter (row.id, row.name, { row.start, row.end, row.interval, row.skew }, row.defaultValue, oneDecimal (row.unit)));
                break;
            case EngineControl::lowCut:
                // Formatter and parser have to stay a matching pair, so that a text typed as it is
                // displayed leads back to the same value. The row's unit is not used.
                list.push_back (makeFloatParameter (row.id, row.name, { row.start, row.end, row.interval, row.skew }, row.defaultValue,
                                                    juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatLowCutFrequency),
                                                    parseLowCutFrequency));
                break;
        }

        // Runs after the switch for every row, so the parameter is in the list before the adder is
        // called for it; the flag is handed on unchanged.
        addModulation (row.modeId, row.modulationOn);
    }
}

} // namespace zarvo
