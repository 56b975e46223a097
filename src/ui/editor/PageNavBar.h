#pragma once

#include "ui/look/Palettes.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

// What the page tabs do; a tab is built only when its slot holds a function.
struct PageNavCallbacks
{
    enum Slot
    {
        browse = 0,
        main = 1,
        instrument = 2,
        effects = 3,
        keyboard = 4,
        arp = 5,
        sequencer = 6,
        help = 7,
        modulation = 10,
        numSlots = 13
    };

    std::array<std::function<void()>, numSlots> slots;
};

// The page tabs. Kinds of tab differ from page indices (Modulation is kind 8 but page 3).
struct PageNavBar
{
    // Member order; getTabButtons lists them in row order instead.
    enum Member
    {
        browseTab = 0,
        mainTab = 1,
        instrumentTab = 2,
        effectsTab = 3,
        modulationTab = 6,
        keyboardTab = 9,
        arpTab = 10,
        sequencerTab = 11,
        helpTab = 12,
        numTabs = 13
    };

    PageNavBar() = default;
    PageNavBar (PageNavBar&&) = default;
    PageNavBar& operator= (PageNavBar&&) = default;

    PageNavButton* operator[] (Member member) const noexcept { return tabs[static_cast<size_t> (member)].get(); }

    // Each existing tab selected when its page is the one given; the help tab unselected.
    void selectPage (int page);

    // All thirteen slots, null ones included: Browse, Main, Instrument, Modulation, two empty,
    // Effects, two empty, Keyboard, Arp, Sequencer, help.
    std::vector<PageNavButton*> getTabButtons() const;

    // Destroyed last to first.
    std::array<std::unique_ptr<PageNavButton>, numTabs> tabs;
};

// Page kinds of the tab glyphs.
namespace PageNavKind
{
constexpr int browse = 0;
constexpr int main = 1;
constexpr int instrument = 2;
constexpr int effects = 3;
constexpr int keyboard = 4;
constexpr int modulation = 8;
constexpr int arp = 11;
constexpr int sequencer = 12;
constexpr int help = 14;
} // namespace PageNavKind

// Builds one tab into the slot when the callback is set, visible and added to the editor.
void addNavTab (juce::Component& editor, juce::Colour accent, std::unique_ptr<PageNavButton>& slot, int pageKind,
                const std::function<void()>& callback);

PageNavBar buildPageNavBar (juce::Component& editor, const AccentColours& accent, PageNavCallbacks callbacks);

// Places the visible components of a row from right to left, 6 apart, 31 high: tabs 31 wide,
// 46 with a chevron; a rightmost chevron tab reaches 15 past the edge. Returns the left edge
// of the leftmost one placed.
int layoutRightToLeft (const std::vector<juce::Component*>& rightToLeft, int rightEdge, int y);

// Flips the switch atomically and shows its new state on the tab's chevron.
void flipKeepSwitch (std::atomic<bool>& keepSwitch, PageNavButton* tab);

} // namespace zarvo
