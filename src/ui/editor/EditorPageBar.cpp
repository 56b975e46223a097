// The page bar: the two rows of page tabs, their selection and the keep switches.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Builds the tabs from their callbacks, gives the Effects and Sequencer tabs their chevrons
// from the processor's keep switches and selects the current page.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createPageBar()
{
    using Slot = PageNavCallbacks;
    juce::Component::SafePointer<CommonPagedSynthEditor> safeThis (this);
    auto show = [safeThis] (int page)
    {
        return [safeThis, page]
        {
            if (auto* editor = safeThis.getComponent())
                editor->showPage (page);
        };
    };

    PageNavCallbacks callbacks;
    callbacks.slots[Slot::browse] = show (EditorPage::browse);
    callbacks.slots[Slot::main] = show (EditorPage::main);
    callbacks.slots[Slot::instrument] = show (EditorPage::instrument);
    callbacks.slots[Slot::modulation] = show (EditorPage::modulation);
    callbacks.slots[Slot::effects] = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            editor->showEffectsPage();
    };
    callbacks.slots[Slot::keyboard] = show (EditorPage::keyboard);
    callbacks.slots[Slot::arp] = show (EditorPage::arp);
    callbacks.slots[Slot::sequencer] = show (EditorPage::sequencer);
    callbacks.slots[Slot::help] = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            editor->openHelpTutorial();
    };

    pageBar = buildPageNavBar (*this, accent, std::move (callbacks));

    using Tab = PageNavBar::Member;
    if (auto* effects = pageBar[Tab::effectsTab])
    {
        effects->enableChevron();
        effects->setChevronExpanded (processor.isKeepEffectsEnabled());
        effects->onChevronClick = [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                flipKeepSwitch (editor->processor.keepEffects, editor->pageBar[Tab::effectsTab]);
        };
    }
    if (auto* sequencer = pageBar[Tab::sequencerTab])
    {
        sequencer->enableChevron();
        sequencer->setChevronExpanded (processor.isKeepPerformanceEnabled());
        sequencer->onChevronClick = [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                flipKeepSwitch (editor->processor.keepPerformance, editor->pageBar[Tab::sequencerTab]);
        };
    }
    pageBar.selectPage (currentPage);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showPage (int page)
{
    closeOverlayViews();
    currentPage = page;
    if (page == EditorPage::browse)
        rebuildPresetBrowser();
    if (page == EditorPage::settings)
        buildAudioMidiSettingsPage();

    pageBar.selectPage (page);
    refreshPresetNameLabels();
    // The layout pass shows the page's viewport and the settings button's face.
    resized();
    this->repaint();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::openHelpTutorial()
{
    // A fresh opening starts at the first page; a repeated click keeps the page shown.
    if (! helpVisible && helpTutorial != nullptr)
        helpTutorial->setPage (0);
    helpVisible = true;
    resized();
    this->repaint();
}

// Every page tab (absent ones skipped), for the frame to measure and to bring to the front.
template <typename Processor, typename EditorTraits>
std::vector<juce::Component*> CommonPagedSynthEditor<Processor, EditorTraits>::getPageTabs() const
{
    std::vector<juce::Component*> tabs;
    for (auto* tab : pageBar.getTabButtons())
        if (tab != nullptr)
            tabs.push_back (tab);
    return tabs;
}

// The header's settings button, which stands in the second tab row.
template <typename Processor, typename EditorTraits>
juce::Component* CommonPagedSynthEditor<Processor, EditorTraits>::getHeaderSettingsButton() const
{
    return header.settingsButton.get();
}

// The tab selection of a layout pass: only the help tab while the tutorial shows, else the
// current page's tab; the settings button's active face on the Settings page.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshTabSelection()
{
    if (helpVisible)
    {
        for (auto* tab : pageBar.getTabButtons())
            if (tab != nullptr && tab->selected != (tab == pageBar[PageNavBar::helpTab]))
            {
                tab->selected = ! tab->selected;
                tab->repaint();
            }
    }
    else
    {
        pageBar.selectPage (currentPage);
    }

    if (auto* settings = header.settingsButton.get())
    {
        const auto active = ! helpVisible && currentPage == EditorPage::settings;
        if (settings->active != active)
        {
            settings->active = active;
            settings->repaint();
        }
    }
}

// The Keyboard tab lit, the Sequencer tab's chevron showing the keep-performance switch.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshPerformanceTabIndicators()
{
    if (auto* keyboard = pageBar[PageNavBar::keyboardTab]; keyboard != nullptr && ! keyboard->lit)
    {
        keyboard->lit = true;
        keyboard->repaint();
    }
    if (auto* sequencer = pageBar[PageNavBar::sequencerTab])
        sequencer->setChevronExpanded (processor.isKeepPerformanceEnabled());
}

template void SubtractivePagedEditor::createPageBar();
template void SubtractivePagedEditor::showPage (int);
template void SubtractivePagedEditor::openHelpTutorial();
template std::vector<juce::Component*> SubtractivePagedEditor::getPageTabs() const;
template juce::Component* SubtractivePagedEditor::getHeaderSettingsButton() const;
template void SubtractivePagedEditor::refreshTabSelection();
template void SubtractivePagedEditor::refreshPerformanceTabIndicators();

} // namespace zarvo
