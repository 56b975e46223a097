/*
 * Turns text typed in a host into normalised parameter values. Free functions read the text into
 * an optional plain value, and each parameter class picks the reader that suits its type and
 * passes the result to one shared conversion. An empty optional means unreadable text and leads
 * back to the current value, so a reader must not return a made-up number for text it can't
 * understand.
 */
#include "parameters/HostParameters.h"

#include "parameters/ValueText.h"

#include <cmath>

namespace zarvo
{

namespace
{
// The normalised value a host gets back: the text's value where it has one, else the
// current value, so a mistyped entry changes nothing.
float normalisedValueFor (const juce::RangedAudioParameter& parameter, std::optional<float> plainValue)
{
    // The conversion snaps to the legal range first, so 500 typed for a 0 to 100 parameter gives
    // 1.0.
    return plainValue.has_value() ? parameter.convertTo0to1 (*plainValue) : parameter.getValue();
}
} // namespace

// Reads an optional sign, digits and at most one point, and ignores whatever follows: "-3.5 dB"
// gives -3.5, "1.2.3" gives 1.2 and "1e3" gives 1, since exponents are not read.
std::optional<float> readLeadingNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto length = trimmed.length();

    auto end = 0;
    if (end < length && (trimmed[end] == '-' || trimmed[end] == '+'))
        ++end;

    auto digits = 0;
    auto seenPoint = false;
    for (; end < length; ++end)
    {
        const auto c = trimmed[end];
        if (juce::CharacterFunctions::isDigit (c))
            ++digits;
        else if (c == '.' && ! seenPoint)
            seenPoint = true;
        else
            break;
    }

    // Counts digits rather than characters, so "-", "." and "dB" are rejected instead of reading
    // as 0.
    if (digits == 0)
        return std::nullopt;

    const auto value = static_cast<float> (trimmed.substring (0, end).getDoubleValue());
    // A very long run of digits can overflow a float to infinity, which must not reach a
    // parameter.
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Words are tried before numbers, ignoring case. Any number but zero is on: "5" gives 1, "0.0"
// gives 0.
std::optional<float> readSwitchText (const juce::String& text)
{
    const auto word = text.trim();
    for (const auto* on : { "on", "yes", "true" })
        if (word.equalsIgnoreCase (on))
            return 1.0f;
    for (const auto* off : { "off", "no", "false" })
        if (word.equalsIgnoreCase (off))
            return 0.0f;

    if (const auto number = readLeadingNumber (word))
        return *number != 0.0f ? 1.0f : 0.0f;
    return std::nullopt;
}

// Needs the whole name, not just its start; the first match wins if two names differ only in case
// or outer spaces.
std::optional<int> findChoiceIndex (const juce::StringArray& choices, const juce::String& text)
{
    const auto wanted = text.trim();
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].trim().equalsIgnoreCase (wanted))
            return i;
    return std::nullopt;
}

std::optional<float> readOffOrPercent (const juce::String& text)
{
    // Text that is neither "Off" nor holds a digit stops here, so the parser is not asked to make
    // a value out of a stray word.
    if (! text.trim().equalsIgnoreCase ("Off") && ! text.containsAnyOf ("0123456789"))
        return std::nullopt;
    return parseOffOrPercent (text);
}

HostFloatParameter::HostFloatParameter (const juce::ParameterID& id, const juce::String& displayName,
                                        juce::NormalisableRange<float> valueRange, float defaultValue,
                                        const juce::AudioParameterFloatAttributes& attributes, TextToValue reader)
    : juce::AudioParameterFloat (id, displayName, valueRange, defaultValue, attributes), textToValue (reader)
{
}

float HostFloatParameter::getValueForText (const juce::String& text) const
{
    // The reader comes from the constructor, so a parameter whose text isn't a plain number can
    // bring its own.
    return normalisedValueFor (*this, textToValue (text));
}

HostIntParameter::HostIntParameter (const juce::ParameterID& id, const juce::String& displayName, int minimum, int maximum,
                                    int initialValue)
    : juce::AudioParameterInt (id, displayName, minimum, maximum, initialValue)
{
}

float HostIntParameter::getValueForText (const juce::String& text) const
{
    // A fraction is read as typed and then rounded by the integer range: "3.7" becomes 4.
    return normalisedValueFor (*this, readLeadingNumber (text));
}

HostBoolParameter::HostBoolParameter (const juce::ParameterID& id, const juce::String& displayName, bool defaultValue,
                                      const juce::AudioParameterBoolAttributes& attributes)
    : juce::AudioParameterBool (id, displayName, defaultValue, attributes)
{
}

float HostBoolParameter::getValueForText (const juce::String& text) const
{
    return normalisedValueFor (*this, readSwitchText (text));
}

// Runs inside the call that sets the value, on that call's thread, which may be the audio thread.
void HostSwitchParameter::valueChanged (bool on)
{
    if (onValueSet != nullptr)
        onValueSet (on);
}

HostChoiceParameter::HostChoiceParameter (const juce::ParameterID& id, const juce::String& displayName,
                                          const juce::StringArray& choiceNames, int defaultIndex)
    : juce::AudioParameterChoice (id, displayName, choiceNames, defaultIndex)
{
}

float HostChoiceParameter::getValueForText (const juce::String& text) const
{
    const auto index = findChoiceIndex (choices, text);
    // The index is the plain value: index 2 of nine choices normalises to 2 / 8 = 0.25.
    return normalisedValueFor (*this, index.has_value() ? std::optional<float> (static_cast<float> (*index)) : std::nullopt);
}

} // namespace zarvo
