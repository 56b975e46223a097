// The editor's tooltip window: made once, scaled by every layout pass, silent under dialogs.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createTooltipWindow()
{
    tooltipWindow = std::make_unique<EditorTooltipWindow> (*this);
    tooltipWindow->isCoveredByOverlay = [this] (const juce::Component& component)
    { return isBehindOpenDialog (component); };
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::scaleTooltips()
{
    this->lookAndFeel.setTooltipScale (uiScale);
}

// True when some tracked dialog is showing and no showing one is, or contains, the component. With
// a form open, a knob on the page gives true and a button inside the form gives false.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::isBehindOpenDialog (const juce::Component& component) const
{
    auto anyShowing = false;
    for (const auto& dialog : openDialogs)
    {
        // The entry's pointer turns null once its dialog is deleted.
        const auto* open = dialog.getComponent();
        if (open == nullptr || ! open->isShowing())
            continue;
        // One match settles it, whatever dialogs came before in the list, so stacked dialogs keep
        // their tips.
        if (open == &component || open->isParentOf (&component))
            return false;
        anyShowing = true;
    }
    return anyShowing;
}

template void SubtractivePagedEditor::createTooltipWindow();
template void SubtractivePagedEditor::scaleTooltips();
template bool SubtractivePagedEditor::isBehindOpenDialog (const juce::Component&) const;

} // namespace zarvo
