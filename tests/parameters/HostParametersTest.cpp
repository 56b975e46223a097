#include "parameters/HostParameters.h"
#include "parameters/ParameterTestSupport.h"
#include "parameters/ParameterLayout.h"
#include "processor/SubtractiveSynthTraits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{

// The host-visible half of the layout, in host order.
std::vector<juce::RangedAudioParameter*> hostParameters (const ParameterList& list)
{
    std::vector<juce::RangedAudioParameter*> host;
    for (const auto& parameter : list)
        if (! isInternalParameterId (parameter->getParameterID()))
            host.push_back (parameter.get());
    return host;
}

// Half a unit in the last digit of the number a text starts with ("2.50" gives 0.005), in
// the text's own unit; 0 for a text without one.
double textResolution (const juce::String& text)
{
    const auto number = text.trim().initialSectionContainingOnly ("+-0123456789.");
    if (! number.containsAnyOf ("0123456789"))
        return 0.0;
    const auto point = number.indexOfChar ('.');
    const auto decimals = point < 0 ? 0 : number.length() - point - 1;
    return 0.5 * std::pow (10.0, -decimals);
}

bool isSteppedByName (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
}

// How far a typed text may land from the value it shows, in plain units: one step of the
// parameter or, where the text shows less than a step, the text's own last digit.
double roundTripTolerance (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (isSteppedByName (parameter))
        return 1.0e-4;

    // These two show another quantity than their value: a percentage of it, a frequency.
    auto resolution = textResolution (text);
    if (parameter.getParameterID() == "velocitySensitivity")
        resolution *= 0.01;
    if (parameter.getParameterID() == "highPass")
        return 100.0;  // checked by its own table below; the text match above holds it here

    return juce::jmax (static_cast<double> (parameter.getNormalisableRange().interval), resolution) * 1.0001 + 1.0e-5;
}

// Normalised values to try: the ends, the default and a few between, each snapped to a value
// the parameter can hold.
std::vector<float> valuesToTry (const juce::RangedAudioParameter& parameter)
{
    std::vector<float> values;
    for (const auto x : { 0.0f, 1.0f, parameter.getDefaultValue(), 0.2f, 0.5f, 0.77f })
        values.push_back (parameter.convertTo0to1 (parameter.convertFrom0to1 (x)));
    return values;
}

TEST (HostParameters, EveryHostParameterReadsItsOwnTextBackWhateverTheCaseSpacesAndUnit)
{
    const auto list = buildFullParameterList (&SubtractiveSynthTraits::addEngineParameters);
    const auto host = hostParameters (list);
    ASSERT_EQ (host.size(), static_cast<std::size_t> (numHostParameters));

    for (auto* parameter : host)
    {
        const auto id = parameter->getParameterID();
        for (const auto value : valuesToTry (*parameter))
        {
            const auto text = parameter->getText (value, 1024);
            SCOPED_TRACE (id + " at " + juce::String (value) + " shown as \"" + text + "\"");

            const auto readBack = parameter->getValueForText (text);
            EXPECT_EQ (parameter->getText (readBack, 1024), text);
            EXPECT_NEAR (parameter->convertFrom0to1 (readBack), parameter->convertFrom0to1 (value),
                         roundTripTolerance (*parameter, text));

            juce::StringArray variants { "  " + text.toUpperCase() + " ", text.toLowerCase() + "\t" };
            if (parameter->getLabel().isNotEmpty() && ! text.endsWith (parameter->getLabel()))
                variants.add (text + " " + parameter->getLabel());
            for (const auto& variant : variants)
                EXPECT_EQ (parameter->getValueForText (variant), readBack) << '"' << variant << '"';
        }
    }
}

TEST (HostParameters, TextThatMeansNothingLeavesTheCurrentValue)
{
    const auto list = buildFullParameterList (&SubtractiveSynthTraits::addEngineParameters);
    for (auto* parameter : hostParameters (list))
    {
        // Away from the default, so falling back to it would show.
        const auto current = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValue (current);

        for (const auto* text : { "", "   ", "nonsense", "-", ".", "dB", "Hz" })
            EXPECT_EQ (parameter->getValueForText (text), parameter->getValue())
                << parameter->getParameterID() << " given \"" << text << '"';
    }
}

struct TypedCase
{
    const char* id;
    const char* text;
    float value;  // plain
    float tolerance;
};

TEST (HostParameters, DivisionNamesFrequenciesAndPercentagesAsTyped)
{
    const auto list = buildFullParameterList (&SubtractiveSynthTraits::addEngineParameters);

    const TypedCase cases[] = {
        { "lfoRatePercent", "1 bar", 100.0f, 0.0f },
        { "lfoRatePercent", " 1 BAR ", 100.0f, 0.0f },
        { "lfoRatePercent", "1/16t", 0.0f, 0.0f },
        { "lfoRatePercent", "1/4.", 80.0f, 0.0f },
        { "lfoRatePercent", "4 Bars", 130.0f, 0.0f },
        { "highPass", "Off", 0.0f, 0.0f },
        { "highPass", " off ", 0.0f, 0.0f },
        { "highPass", "283 Hz", 50.0f, 0.02f },
        { "highPass", "283hz", 50.0f, 0.02f },
        { "highPass", "283", 50.0f, 0.02f },
        { "highPass", "0.283 kHz", 50.0f, 0.02f },
        { "highPass", "1.00 kHz", 73.83f, 0.02f },
        { "highPass", "4.00 kHz", 100.0f, 0.0f },
        { "highPass", "4 KHZ", 100.0f, 0.0f },
        { "highPass", "9 kHz", 100.0f, 0.0f },   // above the top: the top
        { "highPass", "20 Hz", 0.0f, 0.0f },     // the bottom of the scale is off
        { "highPass", "5 Hz", 0.0f, 0.0f },
        { "velocitySensitivity", " OFF ", 0.0f, 0.0f },
        { "velocitySensitivity", "85 %", 0.85f, 1.0e-6f },
        { "velocitySensitivity", "150", 1.0f, 0.0f },
        { "midiChannel", " all ", 1.0f, 0.0f },
        { "midiChannel", "16", 17.0f, 0.0f },
        { "expressionMode", "mpe both", 4.0f, 0.0f },
        { "power", "OFF", 0.0f, 0.0f },
        { "power", "yes", 1.0f, 0.0f },
        { "pitchBendRange", "12 st", 12.0f, 0.0f },
        { "pitchBendRange", "200", 96.0f, 0.0f },
        { "volumeDb", "-6 dB", -6.0f, 1.0e-5f },
        { "volumeDb", "+1.5dB", 1.5f, 1.0e-5f },
    };
    for (const auto& c : cases)
    {
        auto* parameter = test::findInList (list, c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.value, c.tolerance)
            << c.id << " given \"" << c.text << '"';
    }
}

} // namespace
} // namespace zarvo
