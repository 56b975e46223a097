#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace zarvo
{

// The parameters a host lists, with the text its user types read leniently: any letter
// case, surrounding spaces and a unit after a number are accepted, and a text that means
// nothing to the parameter leaves it at its current value (JUCE's own readers turn such a
// text into 0, the first choice or "off").

// A text's plain value, or nothing when the text means nothing.
using TextToValue = std::optional<float> (*) (const juce::String& text);

// The number the trimmed text starts with: an optional sign, digits and one decimal point.
// Whatever follows (a unit) is ignored; no digit at the start means nothing.
std::optional<float> readLeadingNumber (const juce::String& text);

// "on", "yes", "true" give 1, "off", "no", "false" give 0, a number gives 1 unless it is 0.
std::optional<float> readSwitchText (const juce::String& text);

// The index of the choice that the trimmed text names, ignoring case.
std::optional<int> findChoiceIndex (const juce::StringArray& choices, const juce::String& text);

// "Off" or a text with at least one digit, read by parseOffOrPercent.
std::optional<float> readOffOrPercent (const juce::String& text);

class HostFloatParameter : public juce::AudioParameterFloat
{
public:
    HostFloatParameter (const juce::ParameterID& id, const juce::String& displayName, juce::NormalisableRange<float> valueRange,
                        float defaultValue, const juce::AudioParameterFloatAttributes& attributes = {},
                        TextToValue textToValue = readLeadingNumber);

    float getValueForText (const juce::String& text) const override;

private:
    TextToValue textToValue;
};

class HostIntParameter : public juce::AudioParameterInt
{
public:
    HostIntParameter (const juce::ParameterID& id, const juce::String& displayName, int minimum, int maximum, int initialValue);

    float getValueForText (const juce::String& text) const override;
};

class HostBoolParameter : public juce::AudioParameterBool
{
public:
    HostBoolParameter (const juce::ParameterID& id, const juce::String& displayName, bool defaultValue,
                       const juce::AudioParameterBoolAttributes& attributes = {});

    float getValueForText (const juce::String& text) const override;
};

// A switch that tells its owner of every value set, on the setting thread, before any listener
// or the host hears of it. JUCE tells a parameter's listeners under that parameter's own lock:
// a listener that writes another parameter takes the second lock inside the first, and two
// threads doing that to two parameters in opposite orders deadlock. Nothing is held here.
class HostSwitchParameter : public HostBoolParameter
{
public:
    using HostBoolParameter::HostBoolParameter;

    // Set before any other thread can reach the parameter, cleared before what it calls goes.
    // Runs on whatever thread sets the value (the audio thread included), so it must neither
    // allocate nor wait.
    std::function<void (bool on)> onValueSet;

protected:
    void valueChanged (bool on) override;
};

class HostChoiceParameter : public juce::AudioParameterChoice
{
public:
    HostChoiceParameter (const juce::ParameterID& id, const juce::String& displayName, const juce::StringArray& choiceNames,
                         int defaultIndex);

    float getValueForText (const juce::String& text) const override;
};

} // namespace zarvo
