/*
 * Replaces how a knob turns its value into text and typed text back into a value. The two
 * functions of a pair have to undo each other, or typing the shown text back in would move the
 * knob by more than rounding. Installing ends with updateText, since new functions alone would
 * leave the old text on show.
 */
#include "ui/rack/SlotKnobTexts.h"

#include "effects/catalogue/EffectControlLayouts.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Pitch Shift's knobs span an octave: 100 % is 12 semitones.
constexpr double semitonesPerPercent = 0.12;
constexpr double maxSemitones = 12.0;

double semitonesShown (double value)
{
    return juce::jlimit (0.0, 100.0, value) * semitonesPerPercent;
}

double typedSemitones (const juce::String& text)
{
    // Dropping the other characters first lets "st 7" read as 7, where readTypedNumber alone would
    // give 0.
    return readTypedNumber (text.retainCharacters ("0123456789.-"), 0.0);
}
} // namespace

double readTypedNumber (const juce::String& text, double fallback)
{
    const auto number = text.getDoubleValue();
    return std::isfinite (number) ? number : fallback;
}

void bindChoiceKnob (KnobCell& cell, const std::vector<juce::String>& names)
{
    auto* knob = cell.knob.get();
    const auto count = static_cast<int> (names.size());
    if (count == 0 || knob == nullptr)
        return;

    knob->textFromValueFunction = [names, count] (double value)
    { return names[static_cast<size_t> (decodeEffectChoice (static_cast<float> (value), count))]; };

    // The function lives in the knob, so the knob outlives every call.
    knob->valueFromTextFunction = [names, count, knob] (const juce::String& text)
    {
        const auto typed = text.trim();
        // Names are tried before numbers, so a choice named "2" wins over the knob value 2; of
        // equal names the first wins.
        for (int i = 0; i < count; ++i)
            if (typed.equalsIgnoreCase (names[static_cast<size_t> (i)]))
                return static_cast<double> (encodeEffectChoice (i, count));
        // A typed number is a knob value, not a position in the list. NaN or an infinity leaves
        // the knob where it is.
        return readTypedNumber (typed, knob->getValue());
    };

    if (cell.badge != nullptr)
    {
        cell.badge->onKnobClicked = [safeKnob = juce::Component::SafePointer<juce::Slider> (knob), count]
        {
            if (safeKnob == nullptr || count < 2)
                return;
            // With three choices, choice 2 steps to (2 + 1) % 3 = 0.
            const auto current = decodeEffectChoice (static_cast<float> (safeKnob->getValue()), count);
            safeKnob->setValue (encodeEffectChoice ((current + 1) % count, count), juce::sendNotificationSync);
        };
    }

    knob->updateText();
}

juce::String scaledPercentTextFromValue (double value)
{
    return juce::String (semitonesShown (value), 1);
}

double scaledPercentValueFromText (const juce::String& text)
{
    // Clamped in semitones, then converted: "6" gives 50, and "15" is held to 12 and gives 100.
    return juce::jlimit (0.0, maxSemitones, typedSemitones (text)) / semitonesPerPercent;
}

juce::String negatedScaledPercentTextFromValue (double value)
{
    // What rounds to 0.0 shows without a minus sign.
    const auto semitones = semitonesShown (value);
    // A value of 0.4 is 0.048 semitones and shows 0.0; 0.5 is 0.06 and shows -0.1.
    return juce::String (semitones < 0.05 ? 0.0 : -semitones, 1);
}

double negatedScaledPercentValueFromText (const juce::String& text)
{
    // The sign is turned before the clamp: "-3" becomes 3 and gives 25, while "3" becomes -3 and
    // is held to 0.
    return juce::jlimit (0.0, maxSemitones, -typedSemitones (text)) / semitonesPerPercent;
}

namespace
{
void installTexts (KnobCell& cell, juce::String (*textFromValue) (double), double (*valueFromText) (const juce::String&))
{
    if (cell.knob == nullptr)
        return;
    cell.knob->textFromValueFunction = textFromValue;
    cell.knob->valueFromTextFunction = valueFromText;
    cell.knob->updateText();
}
} // namespace

void installScaledPercentText (KnobCell& cell)
{
    installTexts (cell, scaledPercentTextFromValue, scaledPercentValueFromText);
}

void installNegatedScaledPercentText (KnobCell& cell)
{
    installTexts (cell, negatedScaledPercentTextFromValue, negatedScaledPercentValueFromText);
}

} // namespace zarvo
