#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace zarvo
{

// Value-to-text functions with JUCE's signature; the maximum length is ignored.
juce::String formatOneDecimal (float value, int maximumLength);
juce::String formatTwoDecimals (float value, int maximumLength);
juce::String formatWholeNumber (float value, int maximumLength);
juce::String formatOffOrPercent (float value, int maximumLength);
float parseOffOrPercent (const juce::String& text);

// The "highPass" control: 0..100 on a logarithmic 20 Hz .. 4 kHz scale, 0 meaning off.
juce::String formatLowCutFrequency (float value, int maximumLength);
// Its typed text back: "Off", or a frequency in Hz ("283", "283 Hz") or kHz ("4 kHz").
// Nothing for a text without a number.
std::optional<float> parseLowCutFrequency (const juce::String& text);

juce::AudioParameterFloatAttributes oneDecimalAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes twoDecimalAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes wholeNumberAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes offOrPercentAttributes();

} // namespace zarvo
