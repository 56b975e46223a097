/*
 * Turns plain values into host-notified parameter writes and keeps a parameter in step with its
 * "Mode" companions. Writes go through setValue(), which searches the main tree first, then the
 * internal one if there is one.
 */
#include "parameters/PatchParameterWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

juce::String modeIdFor (const juce::String& parameterId)
{
    for (const auto* unit : { "Db", "Ms", "Sec", "Level", "Percent" })
        if (parameterId.endsWith (unit))
            return parameterId.dropLastCharacters (static_cast<int> (std::strlen (unit))) + "Mode";
    return parameterId + "Mode";
}

juce::RangedAudioParameter* PatchParameterWriter::find (const juce::String& parameterId) const
{
    if (auto* parameter = main.getParameter (parameterId))
        return parameter;
    return internal != nullptr ? internal->getParameter (parameterId) : nullptr;
}

void PatchParameterWriter::setValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = find (parameterId);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

void PatchParameterWriter::setWithExpressionRange (const juce::String& parameterId, float fraction)
{
    auto* parameter = find (parameterId);
    const auto modeId = modeIdFor (parameterId);
    auto* minimum = find (modeId + "Min");
    // Checked before the first write, so a parameter without a "ModeMin" companion is left
    // untouched.
    if (parameter == nullptr || minimum == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // The share is measured linearly over the range, because getValue() would be bent by a skewed
    // range. A zero span counts as 0.
    const auto span = range.end - range.start;
    const auto plain = range.snapToLegalValue (range.convertFrom0to1 (parameter->getValue()));
    const auto current = span != 0.0f ? (plain - range.start) / span : 0.0f;

    // On a 0 to 100 range with fraction 0.4, a value of 70 stays and Min is capped at 30; a value
    // of 20 rises to 40 and Min drops to 0. A Min already below the cap is kept.
    const auto m = std::max (fraction, current);
    setValue (parameterId, range.snapToLegalValue (range.start + m * span));

    const auto& minimumRange = minimum->getNormalisableRange();
    const auto currentMinimum = minimumRange.convertFrom0to1 (minimum->getValue());
    setValue (modeId + "Min", std::max (0.0f, std::min ((m - fraction) * 100.0f, currentMinimum)));

    for (const auto* suffix : { "On", "At", "Slide" })
        setValue (modeId + suffix, 1.0f);
}

void roundPercentParameters (PatchParameterWriter& writer, juce::AudioProcessor& processor)
{
    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        if (range.start != 0.0f || range.end != 100.0f)
            continue;

        const auto v = range.snapToLegalValue (range.convertFrom0to1 (std::clamp (parameter->getValue(), 0.0f, 1.0f)));
        const auto id = parameter->getParameterID();
        // A "ModeMin" of 30.5 becomes 30, as rounding up could lift it over the cap set by
        // setWithExpressionRange(); another parameter at 30.5 becomes 31.
        writer.setValue (id, id.endsWith ("ModeMin") ? std::floor (v) : std::round (v));
    }
}

} // namespace zarvo
