/*
 * Builds the arpeggiator's mode menu, whose item ids carry the choice to applyArpModeMenuResult,
 * and instantiates the panel templates that the header declares extern.
 */
#include "ui/panels/ArpPanel.h"

#include "processor/SubtractiveProcessor.h"

namespace zarvo
{

juce::PopupMenu makeArpModeMenu()
{
    juce::PopupMenu menu;
    const auto& modes = getArpModeNames();
    // The last mode, Pattern, is the "Custom Pattern" item.
    for (int mode = 0; mode < modes.size() - 1; ++mode)
        menu.addItem (mode + 1, modes[mode]);
    menu.addItem (customPatternMenuId, "Custom Pattern");
    menu.addSeparator();
    // The handler subtracts the first id again: 103 picks pattern index 3.
    for (int i = 0; i < numArpPatternPresets; ++i)
        menu.addItem (firstArpPatternMenuId + i, arpPatternPresets[(size_t) i].name);
    return menu;
}

template class ArpPatternRow<SubtractiveProcessor>;
template class ArpPanel<SubtractiveProcessor>;

} // namespace zarvo
