/*
 * Adds the tempo, LFO and swell parameters to the list. The LFO rate is stored as a float in steps
 * of 10, and a tenth of it is the index into the rate names: display goes through
 * lfoRateIndexForPercent, and typed text comes back through parseLfoRate. Both depend on the order
 * of that one table.
 */
#include "parameters/TempoAndLfoParameters.h"

#include "parameters/HostParameters.h"
#include "parameters/ValueText.h"

#include <cmath>

namespace zarvo
{

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const juce::StringArray& getLfoRateNames()
{
    static const juce::StringArray names { "1/16T", "1/16", "1/16.", "1/8T", "1/8", "1/8.", "1/4T",
                                           "1/4", "1/4.", "1/2", "1 bar", "2 bars", "3 bars", "4 bars" };
    return names;
}

// A tenth of the value, rounded: 100 gives 10, "1 bar", while 25 gives 2 and 35 gives 4. Values
// beyond 0 to 130 land on the first or last name.
int lfoRateIndexForPercent (float percent)
{
    // NaN passes a clamp unchanged and would index far outside the table.
    const auto clamped = std::isnan (percent) ? 0.0f : juce::jlimit (0.0f, 130.0f, percent);
    // Halves go to the even division (the default floating-point rounding mode).
    const auto index = static_cast<int> (std::nearbyint (clamped / 10.0f));
    return juce::jmin (index, numLfoRates - 1);
}

std::optional<float> parseLfoRate (const juce::String& text)
{
    // The inverse of the display: "1/4" is entry 7 and yields 70. Text that matches no name yields
    // nothing.
    if (const auto index = findChoiceIndex (getLfoRateNames(), text))
        return static_cast<float> (*index * 10);
    return std::nullopt;
}

std::unique_ptr<juce::AudioParameterChoice> makeLfoWaveformParameter (const juce::StringArray& waveforms, int defaultIndex)
{
    return std::make_unique<HostChoiceParameter> (makeParameterId ("lfoWaveform"), "LFO Waveform", waveforms, defaultIndex);
}

std::unique_ptr<juce::AudioParameterChoice> makeSwellBarsParameter (const juce::StringArray& durations, int defaultIndex)
{
    return std::make_unique<HostChoiceParameter> (makeParameterId ("swellBars"), "Swell Duration", durations, defaultIndex);
}

void addTempoAndLfoParameters (ParameterList& list, const ModulationParameterAdder& addModulation)
{
    list.push_back (std::make_unique<HostFloatParameter> (makeParameterId ("standaloneTempoBpm"),
                                                          "Tempo",
                                                          juce::NormalisableRange<float> (30.0f, 300.0f, 0.1f),
                                                          120.0f,
                                                          oneDecimalAttributes ("BPM")));

    // Index 1 is "Sine", so the default is not "Off".
    list.push_back (makeLfoWaveformParameter ({ "Off", "Sine", "Saw", "Square" }, 1));

    const auto rateAttributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        [] (float value, int) { return getLfoRateNames()[lfoRateIndexForPercent (value)]; });
    // The interval of 10 puts each step on exactly one name; the default of 100 reads "1 bar".
    list.push_back (std::make_unique<HostFloatParameter> (makeParameterId ("lfoRatePercent"),
                                                          "LFO Rate",
                                                          juce::NormalisableRange<float> (0.0f, 130.0f, 10.0f),
                                                          100.0f,
                                                          rateAttributes,
                                                          parseLfoRate));
    addModulation ("lfoRateMode", true);

    juce::StringArray bars;
    for (int n = 1; n <= numSwellBarChoices; ++n)
        bars.add (juce::String (n) + (n == 1 ? " bar" : " bars"));
    // Index 1 is "2 bars", since the list starts at one bar.
    list.push_back (makeSwellBarsParameter (bars, 1));
}

} // namespace zarvo
