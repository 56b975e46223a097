/*
 * Selects tempo divisions with a 0..100 slider by converting between slider percentages and
 * indices in the shared name list, whose entry 0 has no slider position.
 */
#include "ui/widgets/DivisionSlider.h"

#include "effects/catalogue/SyncDivisions.h"

namespace zarvo
{

void configureDivisionSlider (juce::Slider& slider)
{
    slider.textFromValueFunction = divisionSliderTextFromValue;
    slider.valueFromTextFunction = divisionSliderValueFromText;
    // Indices 1 to size - 1 need size - 2 steps: 18 names would give 17 stops, 6.25 apart.
    slider.setRange (slider.getMinimum(), slider.getMaximum(), 100.0 / (double) (getSyncDivisionNames().size() - 2));
    slider.updateText();
}

juce::String divisionSliderTextFromValue (double value)
{
    return getSyncDivisionNames()[percentToSyncDivisionIndex ((float) value)];
}

double divisionSliderValueFromText (const juce::String& text)
{
    return syncDivisionIndexToPercent (getSyncDivisionNames().indexOf (text));
}

float divisionNameToValue (const juce::String& name, float fallback)
{
    const auto trimmed = name.trim();
    const auto& names = getSyncDivisionNames();
    // Starting at 1 sends "Free" to the fallback.
    for (int index = 1; index < names.size(); ++index)
        if (names[index].equalsIgnoreCase (trimmed))
            return syncDivisionIndexToPercent (index);
    return fallback;
}

} // namespace zarvo
