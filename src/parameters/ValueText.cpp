/*
 * Turns parameter values into display text and typed text back into values. The formatters round
 * through two shared helpers, and the attribute builders at the end hand them to JUCE. The
 * off-or-percent pair is attached together there; the low-cut pair is left out of the builders.
 */
#include "parameters/ValueText.h"

#include "parameters/HostParameters.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Values that would print as "-0.0" (or "-0.00") print as zero instead.
juce::String formatFixed (float value, int decimals, float zeroBelow)
{
    if (std::abs (value) < zeroBelow)
        value = 0.0f;
    return juce::String (value, decimals);
}

// Halves go to the even neighbour (the default floating-point rounding mode).
long long roundHalfToEven (double value)
{
    return static_cast<long long> (std::nearbyint (value));
}
} // namespace

juce::String formatOneDecimal (float value, int)
{
    // The threshold is half of the last printed digit: -0.04 prints as "0.0", while -0.06 still
    // prints as "-0.1".
    return formatFixed (value, 1, 0.05f);
}

juce::String formatTwoDecimals (float value, int)
{
    return formatFixed (value, 2, 0.005f);
}

juce::String formatWholeNumber (float value, int)
{
    return juce::String (roundHalfToEven (value));
}

juce::String formatOffOrPercent (float value, int)
{
    if (value <= 0.0f)
        return "Off";
    // The value is a fraction of one; 0.125 gives 12.5, a tie, and prints as "12%".
    return juce::String (roundHalfToEven (static_cast<double> (value) * 100.0)) + "%";
}

float parseOffOrPercent (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("Off"))
        return 0.0f;

    // A sign is no digit, so "-20" reads as 20 %.
    const auto percent = text.retainCharacters ("0123456789.").getFloatValue();
    // The clamp keeps the result a valid fraction: "35 %" gives 0.35, "250" gives 1, and a text
    // without digits gives 0, which is off.
    return juce::jlimit (0.0f, 1.0f, percent * 0.01f);
}

juce::String formatLowCutFrequency (float value, int)
{
    if (value <= 0.0f)
        return "Off";

    const auto position = juce::jlimit (0.0, 1.0, static_cast<double> (value) / 100.0);
    // Equal steps multiply the frequency equally: 50 gives 282.8 and prints as "283 Hz", 100 gives
    // 4000 and prints as "4.00 kHz".
    const auto hz = 20.0 * std::pow (200.0, position);
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (roundHalfToEven (hz)) + " Hz";
}

std::optional<float> parseLowCutFrequency (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("Off"))
        return 0.0f;

    const auto typed = readLeadingNumber (trimmed);
    if (! typed.has_value())
        return std::nullopt;

    const auto hz = static_cast<double> (*typed) * (trimmed.containsIgnoreCase ("khz") ? 1000.0 : 1.0);
    // Returning here keeps zero and negative numbers away from the logarithm. Above 20 Hz the
    // scale is inverted: 283 Hz gives about 50, and anything over 4 kHz stops at 100.
    if (hz <= 20.0)
        return 0.0f;
    return static_cast<float> (juce::jmin (100.0, 100.0 * std::log (hz / 20.0) / std::log (200.0)));
}

juce::AudioParameterFloatAttributes oneDecimalAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (formatOneDecimal);
}

juce::AudioParameterFloatAttributes twoDecimalAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (formatTwoDecimals);
}

juce::AudioParameterFloatAttributes wholeNumberAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (formatWholeNumber);
}

juce::AudioParameterFloatAttributes offOrPercentAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction (formatOffOrPercent)
        .withValueFromStringFunction (parseOffOrPercent);
}

} // namespace zarvo
