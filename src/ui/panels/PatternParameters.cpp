/*
 * Builds step parameter ids, reads raw values, writes plain ones and prepares menu options for the
 * pattern pages, with null parameters and cells tolerated so lookup results can be passed in
 * unchecked.
 */
#include "ui/panels/PatternParameters.h"

#include <cmath>

namespace zarvo
{

juce::String makeStepParameterId (const char* prefix, int step, const char* field)
{
    return juce::String (prefix) + juce::String (step) + field;
}

float readFiniteValue (const std::atomic<float>* cell) noexcept
{
    if (cell == nullptr)
        return 0.0f;
    // Loaded once, so the value tested is the value returned even if another thread stores in
    // between.
    const auto value = cell->load (std::memory_order_relaxed);
    return std::isfinite (value) ? value : 0.0f;
}

void writePatternValue (juce::RangedAudioParameter* parameter, float plainValue)
{
    // The host call takes a normalised 0..1 value, hence the conversion from the plain one.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void writePatternValueAsGesture (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    writePatternValue (parameter, plainValue);
    parameter->endChangeGesture();
}

juce::PopupMenu::Options makePatternMenuOptions (juce::Component& target)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&target);
    if (auto* editor = target.findParentComponentOfClass<juce::AudioProcessorEditor>())
        options = options.withParentComponent (editor);
    return options;
}

} // namespace zarvo
