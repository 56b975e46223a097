// The page bar: the two rows of page tabs, their selection and the keep switches.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Builds the tabs from their callbacks, gives the Effects and Sequencer tabs their chevrons
// and selects the current page. No page bar yet.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createPageBar()
{
}

// Every page tab (absent ones skipped), for the frame to measure and to bring to the front.
template <typename Processor, typename EditorTraits>
std::vector<juce::Component*> CommonPagedSynthEditor<Processor, EditorTraits>::getPageTabs() const
{
    return {};
}

// The header's settings button, which stands in the second tab row.
template <typename Processor, typename EditorTraits>
juce::Component* CommonPagedSynthEditor<Processor, EditorTraits>::getHeaderSettingsButton() const
{
    return nullptr;
}

// The tab selection of a layout pass: only the help tab while the tutorial shows, else the
// current page's tab; the settings button's active face on the Settings page.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshTabSelection()
{
}

// The Keyboard tab lit, the Sequencer tab's chevron showing the keep-performance switch.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshPerformanceTabIndicators()
{
}

template void SubtractivePagedEditor::createPageBar();
template std::vector<juce::Component*> SubtractivePagedEditor::getPageTabs() const;
template juce::Component* SubtractivePagedEditor::getHeaderSettingsButton() const;
template void SubtractivePagedEditor::refreshTabSelection();
template void SubtractivePagedEditor::refreshPerformanceTabIndicators();

} // namespace zarvo
