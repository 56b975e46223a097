/*
 * Shows a slot's on switch in its card's colours and words the help for one of its cells. Both
 * functions take cell 0 as the Mix cell, so the card's cell order matters to them. The help is
 * looked up by the caption's current text, so it follows the model the card is captioned for.
 */
#include "ui/rack/SlotPowerAndHelp.h"

#include "effects/catalogue/EffectHelpTexts.h"
#include "ui/widgets/KnobStyling.h"

namespace zarvo
{

void refreshSlotPowerColours (EffectGroup& group, float value, const AccentColours& accents, bool effectsAllowed)
{
    const auto on = value >= 0.5f;

    // Badges first: the group's colouring greys every knob whose badge is off.
    for (size_t i = 1; i < group.cells.size(); ++i)
    {
        auto& cell = group.cells[i];
        if (cell.badge != nullptr)
            cell.badge->setModulationOn (on);
        if (cell.knob != nullptr && cell.caption != nullptr)
        {
            applyKnobColours (*cell.knob, *cell.caption, accents, on);
            cell.knob->setColour (juce::Slider::textBoxTextColourId, on ? accents.knobLight : getGreyPalette()[0]);
        }
    }

    for (auto* selector : { group.typeSelector.get(), group.presetSelector.get() })
        if (selector != nullptr)
        {
            selector->useOwnColour = on;
            selector->repaint();
        }

    // Set before the group's colouring, which is handed only effectsAllowed and has to find the
    // slot's new state in the group.
    group.slotOn = on;
    group.applyAccentColours (effectsAllowed, accents);
}

ControlHelp describeEffectControlHelp (const EffectGroup& group, size_t cellIndex)
{
    if (cellIndex == 0)
        return { "Mix", "Blends " + group.title
                            + "'s fully processed signal in against the dry, unprocessed signal - 0% is bypassed, "
                              "100% is fully wet." };

    // Stays empty for an index past the last cell or a cell without a caption; the toast then has
    // an empty title too.
    juce::String caption;
    if (cellIndex < group.cells.size() && group.cells[cellIndex].caption != nullptr)
        caption = group.cells[cellIndex].caption->getText();

    auto message = getEffectControlHelpTextIgnoringCase (group.effectType, caption);
    if (message.isEmpty())
        message = "A control of this " + group.title
                  + " effect. Drag the dial to set its value, use the badges around it to modulate it while you "
                    "play, or assign it to a hardware control with LRN.";
    return { caption, message };
}

} // namespace zarvo
