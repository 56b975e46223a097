/*
 * Builds the row of page tabs, lays it out from the right edge and keeps its highlights in step
 * with the page shown. The bar owns the buttons, while the editor component is just their parent,
 * so destroying the bar takes the tabs off the editor. A tab without a callback stays a null slot,
 * and the selection and layout code accept null for that reason. Layout reads each tab's
 * visibility and chevron state, so it has to run again after either changes.
 */
#include "ui/editor/PageNavBar.h"

#include "ui/editor/EditorFrame.h"

#include <tuple>

namespace zarvo
{
namespace
{
constexpr int tabSide = 31;
constexpr int chevronTabWidth = 46;
constexpr int tabGap = 6;
constexpr int chevronOverhang = 15;

void setSelected (PageNavButton* tab, bool selected)
{
    // A tab already in the wanted state is not repainted, so selecting the same page twice costs
    // nothing.
    if (tab != nullptr && tab->selected != selected)
    {
        tab->selected = selected;
        tab->repaint();
    }
}
} // namespace

void PageNavBar::selectPage (int page)
{
    setSelected ((*this)[browseTab], page == EditorPage::browse);
    setSelected ((*this)[mainTab], page == EditorPage::main);
    setSelected ((*this)[instrumentTab], page == EditorPage::instrument);
    setSelected ((*this)[modulationTab], page == EditorPage::modulation);
    setSelected ((*this)[effectsTab], page == EditorPage::effects);
    setSelected ((*this)[keyboardTab], page == EditorPage::keyboard);
    setSelected ((*this)[arpTab], page == EditorPage::arp);
    setSelected ((*this)[sequencerTab], page == EditorPage::sequencer);
    // Lit only while the tutorial shows, which the editor sets itself.
    setSelected ((*this)[helpTab], false);
}

std::vector<PageNavButton*> PageNavBar::getTabButtons() const
{
    std::vector<PageNavButton*> list;
    // Members 3 (Effects) and 6 (Modulation) trade places here, which puts Modulation right after
    // Instrument in the row.
    for (auto index : { 0, 1, 2, 6, 4, 5, 3, 7, 8, 9, 10, 11, 12 })
        list.push_back (tabs[static_cast<size_t> (index)].get());
    return list;
}

void addNavTab (juce::Component& editor, juce::Colour accent, std::unique_ptr<PageNavButton>& slot, int pageKind,
                const std::function<void()>& callback)
{
    // The slot is left untouched, so a tab that was never built stays null.
    if (callback == nullptr)
        return;

    slot = std::make_unique<PageNavButton> (pageKind, accent);
    slot->onClick = callback;
    editor.addAndMakeVisible (*slot);
}

PageNavBar buildPageNavBar (juce::Component& editor, const AccentColours& accent, PageNavCallbacks callbacks)
{
    using Slot = PageNavCallbacks;
    PageNavBar bar;
    auto& tabs = bar.tabs;
    const auto colour = accent.accent;
    // Three numberings meet here: the member picks the place in the bar, the kind picks the glyph
    // and the slot picks the callback. Effects, for example, is 3 in each of them, but Modulation
    // is member 6, kind 8 and slot 10.
    auto build = [&] (PageNavBar::Member member, int kind, int slot)
    { addNavTab (editor, colour, tabs[static_cast<size_t> (member)], kind, callbacks.slots[static_cast<size_t> (slot)]); };

    // Browse and Main always, with or without an action.
    for (auto [member, kind, slot] : { std::tuple { PageNavBar::browseTab, PageNavKind::browse, Slot::browse },
                                       std::tuple { PageNavBar::mainTab, PageNavKind::main, Slot::main } })
    {
        auto& tab = tabs[static_cast<size_t> (member)];
        tab = std::make_unique<PageNavButton> (kind, colour);
        tab->onClick = callbacks.slots[static_cast<size_t> (slot)];
        editor.addAndMakeVisible (*tab);
    }

    build (PageNavBar::instrumentTab, PageNavKind::instrument, Slot::instrument);
    build (PageNavBar::modulationTab, PageNavKind::modulation, Slot::modulation);
    build (PageNavBar::effectsTab, PageNavKind::effects, Slot::effects);
    build (PageNavBar::keyboardTab, PageNavKind::keyboard, Slot::keyboard);
    build (PageNavBar::arpTab, PageNavKind::arp, Slot::arp);
    build (PageNavBar::sequencerTab, PageNavKind::sequencer, Slot::sequencer);
    build (PageNavBar::helpTab, PageNavKind::help, Slot::help);
    return bar;
}

int layoutRightToLeft (const std::vector<juce::Component*>& rightToLeft, int rightEdge, int y)
{
    auto right = rightEdge;
    auto hasChevron = [] (juce::Component* component)
    {
        auto* tab = dynamic_cast<PageNavButton*> (component);
        return tab != nullptr && tab->chevronEnabled;
    };

    // Looks no further than the first visible component, since the overhang applies to the right
    // end of the row alone; chevron tabs further left start from the normal position.
    for (auto* component : rightToLeft)
    {
        if (component == nullptr || ! component->isVisible())
            continue;
        if (hasChevron (component))
            right += chevronOverhang;
        break;
    }

    // With a right edge of 500, a chevron tab followed by a plain one: the start moves to 515, the
    // first spans 469 to 515, the second 432 to 463, and 432 is returned.
    for (auto* component : rightToLeft)
    {
        if (component == nullptr || ! component->isVisible())
            continue;

        const auto chevron = hasChevron (component);
        if (auto* tab = dynamic_cast<PageNavButton*> (component))
        {
            const auto placement = chevron ? 1 : 0;
            // Setting the bounds does not repaint a tab whose size and place stay the same, so a
            // changed placement asks for its own repaint.
            if (tab->chevronPlacement != placement)
            {
                tab->chevronPlacement = placement;
                tab->repaint();
            }
        }

        const auto width = chevron ? chevronTabWidth : tabSide;
        component->setBounds (right - width, y, width, tabSide);
        // Leaves right one gap beyond the component just placed; the return adds that gap back.
        right -= width + tabGap;
    }
    return right + tabGap;
}

void flipKeepSwitch (std::atomic<bool>& keepSwitch, PageNavButton* tab)
{
    // fetch_xor is not there for atomic<bool>: a compare-exchange loop flips it.
    auto expected = keepSwitch.load();
    // A failed exchange, which the weak form may also report without cause, reloads expected with
    // the current value, so the next try flips that one. After success expected holds the old
    // value and its negation is the new state.
    while (! keepSwitch.compare_exchange_weak (expected, ! expected))
    {
    }
    if (tab != nullptr && tab->chevronExpanded != ! expected)
        tab->setChevronExpanded (! expected);
}

} // namespace zarvo
