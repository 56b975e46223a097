#include "ui/panels/SequencerPanel.h"

#include "processor/SubtractiveProcessor.h"

namespace zarvo
{

juce::String sequencerRateText (double value)
{
    const auto& names = getSequencerRateNames();
    // Clamped before rounding, so any value (infinities included) names a division; not a
    // number reads as the first.
    const auto clamped = std::isnan (value) ? 0.0 : juce::jlimit (0.0, (double) (names.size() - 1), value);
    return names[(int) std::lround (clamped)];
}

juce::PopupMenu makeSequencerPatternMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < numSequencerPatternPresets; ++i)
        menu.addItem (i + 1, sequencerPatternPresets[(size_t) i].name);
    return menu;
}

template class SequencerGrid<SubtractiveProcessor>;
template class SequencerPanel<SubtractiveProcessor>;

} // namespace zarvo
