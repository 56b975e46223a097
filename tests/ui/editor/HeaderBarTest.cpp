// The header's and the tab rows' geometry in layout units, the tabs built and their order,
// selection, the keep switches and the name edit's text rule, without an editor.

#include "ui/editor/EditorFrame.h"
#include "ui/editor/HeaderBar.h"
#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
// Builds the header and the page bar on a plain parent component and lays them out on
// construction, so a test only reads bounds, visibility and selection. The callbacks are filled
// before the builders run, because some controls are left out when theirs are empty. Two choices
// shape the result: standalone or plug-in, and whether the logo has an image. One test calls
// buildHeader itself to leave callbacks out, and the name rule is a free function that needs no
// rig.
struct HeaderRig
{
    explicit HeaderRig (bool standalone, bool withLogo = true)
    {
        HeaderCallbacks headerCallbacks;
        // An empty lambda is enough: it makes the slot count as set, and nothing here is clicked.
        for (auto& slot : headerCallbacks.slots)
            slot = [] {};
        header = buildHeader (parent, accent, "Init", "1.0.1", headerCallbacks);
        // Emptied before placement, so the controls are placed for a logo without an image.
        if (! withLogo)
            header.powerButton->setIconImage ({});

        PageNavCallbacks tabCallbacks;
        // These slot numbers are not positions in the bar: slots 4, 5 and 7 are filled here, yet
        // tabs[4], tabs[5] and tabs[7] come out null.
        for (auto slot : { 0, 1, 2, 3, 4, 5, 6, 7, 10 })
            tabCallbacks.slots[static_cast<size_t> (slot)] = [] {};
        bar = buildPageNavBar (parent, accent, tabCallbacks);
        // Set before the layout, which gives these two tabs 46 units instead of 31.
        bar[PageNavBar::effectsTab]->enableChevron();
        bar[PageNavBar::sequencerTab]->enableChevron();

        parent.addAndMakeVisible (visualisationButton);
        parent.addAndMakeVisible (keysButton);
        header.placeControls (EditorFrame::headerWidth, standalone);
        // The two extra buttons are passed only for the standalone layout, where they take up
        // columns of their own; null leaves them out in the plug-in.
        layoutHeader (header, bar, standalone ? &visualisationButton : nullptr, standalone ? &keysButton : nullptr,
                      EditorFrame::headerRightEdge);
    }

    // Declared before the controls, so it is destroyed after them and they can still detach from
    // it.
    juce::Component parent;
    AccentColours accent;
    HeaderBar header;
    PageNavBar bar;
    juce::Component visualisationButton, keysButton;
};

using Box = juce::Rectangle<int>;

TEST (HeaderBar, ControlsPlacedForPluginAndStandalone)
{
    for (const auto standalone : { false, true })
    {
        HeaderRig rig (standalone);
        auto& h = rig.header;
        // Both widths end 7 units before the first tab: 132 + 390 = 522 against 529, and 132 + 353
        // = 485 against 492. The 37 units lost are one tab column, 31 wide plus a gap of 6.
        const auto labelWidth = standalone ? 353 : 390;
        // The small buttons stand 21 apart, 18 wide with a gap of 3, so 67, 88 and 109 in both
        // rows.
        const struct { const char* what; juce::Component* component; Box expected; } rows[] = {
            { "logo", h.powerButton.get(), { 14, 17, 47, 47 } },
            { "random sound", h.randomSoundButton.get(), { 67, 19, 18, 18 } },
            { "previous preset", h.previousPresetButton.get(), { 88, 19, 18, 18 } },
            { "next preset", h.nextPresetButton.get(), { 109, 19, 18, 18 } },
            { "name", h.presetNameLabel.get(), { 132, 16, labelWidth, 28 } },
            { "random preset", h.randomPresetButton.get(), { 67, 44, 18, 18 } },
            { "previous category", h.previousCategoryButton.get(), { 88, 44, 18, 18 } },
            { "next category", h.nextCategoryButton.get(), { 109, 44, 18, 18 } },
            { "category", h.categoryLabel.get(), { 132, 45, labelWidth, 20 } },
        };
        for (const auto& row : rows)
        {
            ASSERT_NE (row.component, nullptr) << row.what;
            EXPECT_EQ (row.component->getBounds(), row.expected) << row.what << (standalone ? " standalone" : " plug-in");
        }

        const auto font = makeFont (8.5f, juce::Font::bold);
        // The width follows the measured text, rounded up so that a fraction of a unit does not
        // cut the last digit.
        EXPECT_EQ (h.versionLabel->getBounds(),
                   Box (18, 3, static_cast<int> (std::ceil (measureTextWidth (font, "1.0.1"))), 12));
        EXPECT_TRUE (h.versionLabel->isVisible());
        EXPECT_EQ (h.cpuLabel->isVisible(), standalone) << "the CPU load shows only in the standalone program";
        if (standalone)
        {
            const auto w = static_cast<int> (std::ceil (measureTextWidth (font, "100%")));
            // 61 is the logo's right edge, 14 + 47, and the label ends 4 short of it. Its width is
            // that of "100%", whatever load it shows.
            EXPECT_EQ (h.cpuLabel->getBounds(), Box (61 - w - 4, 3, w, 12));
        }
        EXPECT_FALSE (h.measurementStrip->isVisible());
        EXPECT_EQ (h.categoryLabel->getBottom(), 65);
    }
}

TEST (HeaderBar, TabRowsAlignRightWithChevronsPastTheEdge)
{
    using Tab = PageNavBar::Member;
    for (const auto standalone : { false, true })
    {
        HeaderRig rig (standalone);
        auto& bar = rig.bar;
        const auto left = standalone ? 492 : 529;
        // Columns repeat every 37 units: 529, 566, 603, 640, 677. Effects and Sequencer stay at
        // 677 in both layouts; the standalone one shifts the other tabs one column left, so Browse
        // starts at 492.
        const struct { const char* what; juce::Component* component; Box expected; } rows[] = {
            { "Browse", bar[Tab::browseTab], { left, 13, 31, 31 } },
            { "Modulation", bar[Tab::modulationTab], { standalone ? 603 : 640, 13, 31, 31 } },
            { "Effects", bar[Tab::effectsTab], { 677, 13, 46, 31 } },
            { "help", bar[Tab::helpTab], { left, 48, 31, 31 } },
            { "settings", rig.header.settingsButton.get(), { left + 37, 48, 31, 31 } },
            { "Keyboard", bar[Tab::keyboardTab], { left + 74, 48, 31, 31 } },
            { "Arp", bar[Tab::arpTab], { 640, 48, 31, 31 } },
            { "Sequencer", bar[Tab::sequencerTab], { 677, 48, 46, 31 } },
        };
        for (const auto& row : rows)
            EXPECT_EQ (row.component->getBounds(), row.expected) << row.what << (standalone ? " standalone" : " plug-in");
        if (standalone)
        {
            // These fill the columns that the shift left free: Modulation moved from 640 to 603 in
            // the upper row, and Keyboard from 603 to 566 in the lower.
            EXPECT_EQ (rig.visualisationButton.getBounds(), Box (640, 13, 31, 31));
            EXPECT_EQ (rig.keysButton.getBounds(), Box (603, 48, 31, 31));
        }
        EXPECT_EQ (bar[Tab::effectsTab]->chevronPlacement, 1);
        EXPECT_EQ (bar[Tab::mainTab]->chevronPlacement, 0);
    }
}

TEST (HeaderBar, UndecodedLogoHidesPowerAndVersionInThePlugin)
{
    HeaderRig rig (false, false);
    auto& h = rig.header;
    EXPECT_FALSE (h.powerButton->isVisible());
    EXPECT_FALSE (h.versionLabel->isVisible());
    // The row moves into the logo's place, from 67 to 14, which is 53 units left.
    EXPECT_EQ (h.randomSoundButton->getBounds(), Box (14, 19, 18, 18));
    // This is 79, again 53 left of the usual 132.
    EXPECT_EQ (h.presetNameLabel->getX(), 14 + 21 + 44);
    // This is 443, the usual 390 plus the 53 gained, so the name still ends at 522.
    EXPECT_EQ (h.presetNameLabel->getWidth(), 529 - 35 - 51);
}

TEST (HeaderBar, ControlsNeedTheirCallbacks)
{
    juce::Component parent;
    HeaderCallbacks callbacks;
    // The callback for the next category is left empty on purpose: one missing arrow is enough to
    // drop the whole category row, the dice included.
    callbacks.slots[HeaderCallbacks::randomPreset] = [] {};
    callbacks.slots[HeaderCallbacks::previousCategory] = [] {};
    auto header = buildHeader (parent, {}, "Init", "1.0.1", callbacks);
    EXPECT_EQ (header.randomSoundButton, nullptr);
    EXPECT_EQ (header.randomPresetButton, nullptr) << "the category row needs both arrows";
    EXPECT_EQ (header.previousCategoryButton, nullptr);
    // Only the two callbacks above are set, so this arrow is built without needing one.
    EXPECT_NE (header.previousPresetButton, nullptr);
    EXPECT_EQ (header.presetNameLabel->getComponentID(), "presetNameLabel");
    EXPECT_EQ (header.cpuLabel->getText(), "0%");
    EXPECT_TRUE (static_cast<bool> (header.cpuLabel->getProperties()["fixedFontSize"]));
    // Both start as true, so false afterwards can only come from the label. Clicks on the category
    // pass through to what lies below.
    bool clicks = true, childClicks = true;
    header.categoryLabel->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    HeaderRig rig (false);
    EXPECT_EQ (rig.header.randomSoundButton->getTooltip(), "New random sound");
    EXPECT_EQ (rig.header.randomPresetButton->getTooltip(), "Random preset from the library");
    EXPECT_EQ (rig.header.previousCategoryButton->getTooltip(), "Previous category");
    EXPECT_EQ (rig.header.nextCategoryButton->getTooltip(), "Next category");
}

TEST (PageNavBar, TabsOrderAndSelection)
{
    HeaderRig rig (false);
    auto& bar = rig.bar;
    EXPECT_EQ (bar.tabs[4], nullptr);
    EXPECT_EQ (bar.tabs[5], nullptr);
    EXPECT_EQ (bar.tabs[7], nullptr);
    EXPECT_EQ (bar.tabs[8], nullptr);

    // -1 marks a position without a tab, the same four that are null above. The list keeps those
    // gaps, so callers must check each entry for null.
    const int rowKinds[] = { 0, 1, 2, 8, -1, -1, 3, -1, -1, 4, 11, 12, 14 };
    const auto tabs = bar.getTabButtons();
    // Must hold before the loop, which uses the list's index to read rowKinds.
    ASSERT_EQ (tabs.size(), 13u);
    for (size_t i = 0; i < tabs.size(); ++i)
        EXPECT_EQ (tabs[i] != nullptr ? tabs[i]->pageKind : -1, rowKinds[i]) << i;

    const struct { int page; PageNavBar::Member tab; } pages[] = {
        { 0, PageNavBar::browseTab },  { 1, PageNavBar::mainTab },     { 2, PageNavBar::instrumentTab },
        { 3, PageNavBar::modulationTab }, { 4, PageNavBar::effectsTab }, { 5, PageNavBar::keyboardTab },
        { 7, PageNavBar::arpTab },     { 8, PageNavBar::sequencerTab },
    };
    // The pages follow one another on the same bar, so each step also proves that the previous tab
    // was deselected.
    for (const auto& row : pages)
    {
        bar.selectPage (row.page);
        for (auto* tab : tabs)
        {
            if (tab != nullptr)
            {
                EXPECT_EQ (tab->selected, tab == bar[row.tab]) << "page " << row.page << " kind " << tab->pageKind;
            }
        }
    }
    // The Sequencer tab is still selected at this point, so a page without a tab must clear the
    // old selection rather than leave it.
    bar.selectPage (12);
    for (auto* tab : tabs)
    {
        if (tab != nullptr)
        {
            EXPECT_FALSE (tab->selected) << "Settings has no tab";
        }
    }
}

TEST (PageNavBar, KeepSwitchFlipsAtomicallyAndShowsOnTheChevron)
{
    HeaderRig rig (false);
    std::atomic<bool> keep { false };
    auto* tab = rig.bar[PageNavBar::effectsTab];
    // The chevron has to show the stored value after each flip; going both ways rules out a
    // chevron that only ever opens.
    flipKeepSwitch (keep, tab);
    EXPECT_TRUE (keep.load());
    EXPECT_TRUE (tab->chevronExpanded);
    flipKeepSwitch (keep, tab);
    EXPECT_FALSE (keep.load());
    EXPECT_FALSE (tab->chevronExpanded);
}

TEST (HeaderBar, EditedNameTakesThePartAfterTheFirstSeparator)
{
    // The separator needs a space on both sides, so "Pad-2" stays whole, and only the first one
    // splits: "A - B - C" gives "B - C". Outer spaces go before the search: "Warm - " becomes
    // "Warm -" and "  - Bass " becomes "- Bass", neither of which holds a separator any more.
    const struct { const char* text; const char* name; } cases[] = {
        { "Warm - Pad 2", "Pad 2" }, { "  Lead  ", "Lead" }, { "A - B - C", "B - C" },
        { "Pad-2", "Pad-2" },       { "Warm - ", "Warm -" },  { "  - Bass ", "- Bass" }, { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetNameFromEditedText (c.text), juce::String (c.name)) << c.text;
}
} // namespace
} // namespace zarvo
