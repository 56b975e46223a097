// The Browse page: detail card, bank and category rows, and the preset list.

#include "presets/PresetCategories.h"
#include "presets/PresetFavourites.h"
#include "presets/UserPresetLibrary.h"
#include "ui/SubtractiveEditor.h"
#include "ui/editor/EditorControlFactories.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zarvo
{

namespace
{
constexpr int rowHeight = 20;
constexpr float rowFontHeight = 16.0f;
constexpr float listFontHeight = 14.0f;
// These three texts serve both as button captions and as the values kept in browserFilters, and
// are compared by equality, so a changed caption also changes the filter.
const juce::String allFilter { "All" };
const juce::String favouriteFilter { "Favourite" };
const juce::String userFilter { "User" };
} // namespace

// The detail card, the "BANKS" and "CATEGORIES" captions and the bank export and import
// buttons on the Browse page; the list viewport joins the page right after.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createBrowserPieces()
{
    presetDetailCard = makePresetDetailCard (accent);
    presetDetailCard->onFavourite = [this] { toggleCurrentPresetFavourite(); };
    presetDetailCard->onExport = [this] { exportUserPresets (false); };
    presetDetailCard->onSaveAs = [this] { showSaveAsOverlay(); };
    presetDetailCard->onEdit = [this] { showEditPresetDialog(); };
    presetDetailCard->onDelete = [this] { confirmDeletePreset(); };
    browsePage.addAndMakeVisible (*presetDetailCard);

    banksCaption = createCaptionLabel (browsePage, "BANKS", juce::Colour());
    categoriesCaption = createCaptionLabel (browsePage, "CATEGORIES", juce::Colour());

    exportBankButton = makeBankFileButton (0, accent.accent);
    exportBankButton->setTooltip ("Export selected user bank (ZIP)");
    // The card's export passes false to this same function; only the bank button passes true.
    exportBankButton->onClick = [this] { exportUserPresets (true); };
    browsePage.addAndMakeVisible (*exportBankButton);

    importBankButton = makeBankFileButton (1, accent.accent);
    importBankButton->setTooltip ("Import user bank (ZIP)");
    importBankButton->onClick = [this] { launchBankImportChooser(); };
    browsePage.addAndMakeVisible (*importBankButton);
}

// The editor's own preset name label stays hidden on every pass.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::hideEditorPresetNameLabel()
{
    if (editorPresetNameLabel != nullptr)
        editorPresetNameLabel->setVisible (false);
}

// Nothing to place: the label it would place is never shown.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateStackedPresetName()
{
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::addBrowserButton (KeptComponents<PresetActionButton>& kept,
                                                                       const juce::String& bankId, const juce::String& text)
{
    // The bank id is the key for the pool as well as the test for the highlight. The "All" button
    // has an empty id, so it is highlighted exactly when selectedBankId is empty.
    auto button = takeBrowserButton (kept, bankId, text, bankId == selectedBankId, accent.accent, browsePage);
    button->onClick = [this, bankId]
    {
        // The rebuild may delete this button and replaces this lambda.
        auto* editor = this;
        // The captured bankId is read before the rebuild, because it lives in the lambda that the
        // rebuild replaces. After that only the local pointer is used.
        editor->selectedBankId = bankId;
        editor->rebuildPresetBrowser();
        editor->resized();
    };
    bankButtons.push_back (std::move (button));
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::addFilterButton (KeptComponents<PresetActionButton>& kept,
                                                                      const juce::String& text, bool selected)
{
    // A filter has no id of its own, so its text is both key and caption. The caller decides the
    // highlight, since "All" follows a different test from the others.
    auto button = takeBrowserButton (kept, text, text, selected, accent.accent, browsePage);
    button->onClick = [this, text]
    {
        // The rebuild may delete this button and replaces this lambda.
        auto* editor = this;

        // "All" empties the set, and any other button toggles its own text. With "User" on, a
        // click on "Favourite" gives both; a second click leaves "User" alone.
        if (text == allFilter)
            editor->browserFilters.clear();
        else if (editor->browserFilters.contains (text))
            editor->browserFilters.removeString (text);
        else
            editor->browserFilters.add (text);

        editor->rebuildPresetBrowser();
        editor->resized();
    };
    filterButtons.push_back (std::move (button));
}

// A preset's row is known by its file. Its click finds its entry by its place in listedPresets,
// which only a rebuild changes, and every rebuild gives each row it keeps a new click.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::addPresetButton (KeptComponents<PresetActionButton>& kept,
                                                                      const PresetListEntry& entry,
                                                                      const PresetIdentity& current,
                                                                      std::vector<PresetActionButton*>* section)
{
    // The file path is the key rather than the name, so two presets with the same name keep
    // separate rows.
    auto button = takeBrowserButton (kept, entry.file.getFullPathName(), entry.name, isPresetOf (entry, current),
                                     accent.accent, browserListContent);
    // The size is taken before the entry is appended below, so it is the index this entry is about
    // to get: the first row captures 0, the second 1. Button and entry must be appended together
    // for this to hold.
    button->onClick = [this, row = listedPresets.size()]
    {
        // The load rebuilds the browser, which may delete this button and replaces this lambda.
        if (row >= listedPresets.size())
            return;

        // A copy, not a reference: the load rebuilds the browser, which clears listedPresets while
        // the entry may still be in use.
        const auto entryToLoad = listedPresets[row];
        loadPreset (entryToLoad, beginSoundSwitch());
    };

    // The section only borrows the button; presetButtons owns it. Sections must therefore be
    // cleared whenever the buttons leave presetButtons.
    if (section != nullptr)
        section->push_back (button.get());

    presetButtons.push_back (std::move (button));
    listedPresets.push_back (entry);
}

// Brings banks, filters, rows and the detail card in line with the preset list. The steps depend
// on their order: a vanished bank or filter is dropped before the buttons that show it are made,
// and both are settled before the rows are chosen. Nothing is positioned here, so callers lay the
// page out afterwards.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::rebuildPresetBrowser()
{
    // Both flags are requests for one rebuild and are reset as they are read, even when the other
    // one decides the outcome. A kept list is used only if it has entries; otherwise the list is
    // fetched again.
    const auto followsSave = std::exchange (browserFollowsSave, false);
    if (! std::exchange (browserKeepsList, false) || shownPresetList.empty())
        shownPresetList = followsSave ? processor.getPresetListAfterSave() : processor.getPresetListWithoutWaiting();
    const auto& list = shownPresetList;
    // Read once, repaired first: the filter and the card ask of it.
    const auto favourites = readRepairedFavouritePresets (list);
    // Read once: each row asks whether it is the current preset.
    const auto current = processor.currentPreset.get();

    // Presets marked for deletion are neither banks nor filters; the list is copied without
    // them only when it has any.
    const auto isMarked = [] (const PresetListEntry& entry) { return entry.markedForDeletion; };
    std::vector<PresetListEntry> unmarked;
    if (std::any_of (list.begin(), list.end(), isMarked))
        std::remove_copy_if (list.begin(), list.end(), std::back_inserter (unmarked), isMarked);
    const auto& visible = unmarked.empty() ? list : unmarked;

    const auto banks = collectPresetBanks (visible);
    // A bank that has vanished from the list turns the selection back to "All", or else no row
    // would pass the bank test. The iterator stays at the end in that case, which the export
    // button relies on further down.
    const auto selectedBank = std::find_if (banks.begin(), banks.end(),
                                            [this] (const PresetBank& bank) { return bank.bankId == selectedBankId; });
    if (selectedBank == banks.end())
        selectedBankId = {};

    {
        KeptComponents<PresetActionButton> kept;
        // The old buttons go to the pool before any are added, since each add appends to
        // bankButtons. The pool lasts only for this block, and a bank that is gone loses its
        // button at the closing brace.
        kept.keep (bankButtons);
        addBrowserButton (kept, {}, allFilter);
        for (const auto& bank : banks)
            addBrowserButton (kept, bank.bankId, bank.bank);
    }

    // Only a single user bank can be exported: "All" selects no bank, and a factory bank is
    // refused.
    if (exportBankButton != nullptr)
        exportBankButton->setEnabled (selectedBank != banks.end() && ! selectedBank->factory);

    const auto categories = presetCategoryFilters (visible, standardPresetCategories());

    // Runs backwards because a removal shifts the later entries down. With filters A, B and C,
    // removing B at index 1 leaves A at 0 still to be checked. A filter without a button could not
    // be switched off, and would keep "All" from being highlighted.
    for (auto index = browserFilters.size(); --index >= 0;)
    {
        const auto& filter = browserFilters[index];
        if (filter != favouriteFilter && filter != userFilter && ! categories.contains (filter))
            browserFilters.remove (index);
    }

    {
        KeptComponents<PresetActionButton> kept;
        kept.keep (filterButtons);
        addFilterButton (kept, allFilter, browserFilters.isEmpty());
        for (const auto& text : { favouriteFilter, userFilter })
            addFilterButton (kept, text, browserFilters.contains (text));
        // A category that is itself called "All" is passed over, or it would share its key and
        // meaning with the button added above.
        for (const auto& category : categories)
            if (category != allFilter)
                addFilterButton (kept, category, browserFilters.contains (category));
    }

    // The rows change out of sight; what is not taken again goes with the pools, still hidden.
    const HiddenWhileChanging hidden (browserListContent);
    // Both pools are declared after the hiding object and so are destroyed before it, while the
    // list is still out of sight. Keep that order.
    KeptComponents<PresetActionButton> keptRows;
    KeptComponents<juce::Label> keptCaptions;
    keptRows.keep (presetButtons);
    // The captions are moved out before the sections are cleared, otherwise they would be deleted
    // with them and none could be reused.
    for (auto& section : presetSections)
        keptCaptions.keep (std::move (section.caption));
    presetSections.clear();
    listedPresets.clear();
    listedPresets.reserve (list.size());

    const auto onlyFavourites = browserFilters.contains (favouriteFilter);
    const auto onlyUser = browserFilters.contains (userFilter);
    // Category filters widen each other, while "Favourite" and "User" narrow the result. With
    // "Favourite" and two categories on, the list shows favourites from either category. With
    // "Favourite" alone this is false and every category is shown.
    const auto byCategory = std::any_of (categories.begin(), categories.end(), [this] (const juce::String& category)
                                         { return category != allFilter && browserFilters.contains (category); });

    // Tests everything except the category, which the section loop handles. An empty
    // selectedBankId lets entries of every bank through.
    const auto passes = [&] (const PresetListEntry& entry)
    {
        return ! entry.markedForDeletion && (selectedBankId.isEmpty() || selectedBankId == entry.bankId)
               && (! onlyUser || ! entry.factory) && (! onlyFavourites || favourites.contains (entry.presetId, entry.bankId));
    };

    // Without categories the rows form one flat list in list order. presetSections then stays
    // empty, which is how layoutBrowserList picks its layout.
    if (categories.isEmpty())
    {
        for (const auto& entry : list)
            if (passes (entry))
                addPresetButton (keptRows, entry, current, nullptr);
    }
    else
    {
        for (const auto& category : categories)
        {
            if (category == allFilter || (byCategory && ! browserFilters.contains (category)))
                continue;

            // These pointers reach into shownPresetList, so the list must not be replaced before
            // the rows are built.
            std::vector<const PresetListEntry*> members;
            for (const auto& entry : list)
                if (entry.category == category && passes (entry))
                    members.push_back (&entry);

            // A category with no passing entry gets no caption; a caption it had before stays in
            // the pool and goes with it.
            if (members.empty())
                continue;

            // The sort is stable, so entries that compare equal keep their order from the list.
            std::stable_sort (members.begin(), members.end(),
                              [] (const PresetListEntry* first, const PresetListEntry* second)
                              { return comesBeforeInSection (*first, *second); });

            PresetCategorySection section;
            section.caption = keptCaptions.take (category);
            if (section.caption == nullptr)
            {
                section.caption = createCaptionLabel (browserListContent, category, juce::Colour());
                // The id is the same category text that the pool is asked for above, so a later
                // rebuild can find this caption again.
                section.caption->setComponentID (category);
            }

            // Rows are added section by section, so presetButtons and listedPresets follow the
            // order on screen, not that of the list.
            for (const auto* entry : members)
                addPresetButton (keptRows, *entry, current, &section.buttons);

            presetSections.push_back (std::move (section));
        }
    }

    showCurrentPresetDetails (list, current, favourites);
}

// The card and the header's strip describe the preset in use, searched in the whole list: of
// copies under its ids, the file a load by them takes.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showCurrentPresetDetails (const std::vector<PresetListEntry>& list,
                                                                               const PresetIdentity& identity,
                                                                               const FavouritePresets& favourites)
{
    // Null when the current preset is not in the list, for example when its file is gone.
    const auto* current = findListedPresetOf (list, identity);

    if (current != nullptr)
    {
        if (presetDetailCard != nullptr)
            presetDetailCard->showPreset (current->name, current->category, current->bank, current->factory,
                                          favourites.contains (current->presetId, current->bankId), true);
        if (headerMeasurementStrip != nullptr)
            headerMeasurementStrip->showPresetMaxima (current->presetId, current->bankId, current->maximumCpuPercent,
                                                      current->maximumOutputDb);
        return;
    }

    // An unlisted preset still shows its own name and category, with an empty bank and every flag
    // off.
    if (presetDetailCard != nullptr)
        presetDetailCard->showPreset (identity.name, identity.category, {}, false, false, false);
    // The strip is told in this case too, so that figures of the preset shown before do not stay.
    if (headerMeasurementStrip != nullptr)
        headerMeasurementStrip->showPresetMaxima ({}, {}, -1.0f, -1000.0f);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::toggleCurrentPresetFavourite()
{
    const auto identity = processor.currentPreset.get();

    // Only a listed preset is marked.
    if (processor.isCurrentPresetListed())
    {
        juce::File keptAside;

        // A refusal takes precedence over the note about a file kept aside, so one click shows at
        // most one message.
        if (const auto refusal = toggleFavouritePreset (identity.presetId, identity.bankId, &keptAside); refusal.isNotEmpty())
            showToast ("Favourite", refusal);
        else if (keptAside != juce::File())
            showToast ("Favourite", describeKeptFavourites (keptAside));

        // A star changes the favourites only; an unlisted preset means the list shown is behind.
        browserKeepsList = true;
    }

    // Runs in both cases. After a toggle the rebuild reuses the shown list and reads the
    // favourites anew; for an unlisted preset the flag is not set here, so the list is fetched.
    refreshPresetBrowser();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshPresetBrowser()
{
    // Taken before the rebuild, because removed rows and the new layout can move the content.
    const auto position = browserListViewport.getViewPosition();
    rebuildPresetBrowser();
    // Only the Browse page's inside depends on the list.
    layoutBrowsePageInside();

    if (browserListViewport.getViewedComponent() != nullptr)
        browserListViewport.setViewPosition (position);
}

// Lays out the list at the width and returns its height.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutBrowserList (int width)
{
    // Follows the choice made by the last rebuild: sections if there were categories, one flat run
    // of buttons otherwise. Both ways return the height used.
    if (! presetSections.empty())
        return layoutButtonGroups (presetSections, width, listFontHeight);

    return layoutFlowButtons (presetButtons, width, rowHeight, listFontHeight);
}

// The inside of the Browse page, placed in the page's own bounds.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutBrowsePageInside()
{
    // Read before anything is placed, since resizing the viewport or its content can shift the
    // position.
    const auto lastTop = browserListViewport.getViewPositionY();
    constexpr int x = 14;
    const auto width = juce::jmax (0, browsePage.getWidth() - 2 * x);
    auto y = 7;
    // From here y is the next free line and h the height left. Each step takes no more than h, so
    // h never goes negative and y + h stays constant. On a page 400 wide and 300 high, width is
    // 372 and h starts at 279; after the card and its gap y is 44 and h is 242, and the sum
    // remains 286.
    auto h = juce::jmax (0, juce::jmax (0, browsePage.getHeight() - 7) - 14);

    if (presetDetailCard != nullptr)
    {
        const auto cardHeight = juce::jmin (h, 31);
        presetDetailCard->setBounds (x, 7, width, cardHeight);
        y = 7 + cardHeight;
        h -= cardHeight;
        const auto gap = juce::jmin (h, 6);
        y += gap;
        h -= gap;
    }

    const auto captionRow = juce::jmin (h, 22);
    const auto rowY = y;
    y += captionRow;
    h -= captionRow;

    auto rowWidth = width;
    // Buttons are placed from the right edge inwards, so import is outermost. With width 372
    // import sits at x 364 and export at 342, which leaves 328 for the caption.
    for (auto* button : { importBankButton.get(), exportBankButton.get() })
    {
        if (button == nullptr)
            continue;
        const auto buttonWidth = juce::jmin (rowWidth, 22);
        button->setBounds (x + rowWidth - buttonWidth, rowY, buttonWidth, captionRow);
        rowWidth -= buttonWidth;
    }
    if (banksCaption != nullptr)
        banksCaption->setBounds (x, rowY, rowWidth, captionRow);

    // Places a row of buttons, which may wrap, and moves on by its height plus a gap of 6: 46 used
    // moves y by 52. The buttons get their full size even when h is too small; only the space for
    // what follows shrinks.
    const auto flowRow = [&] (const std::vector<std::unique_ptr<PresetActionButton>>& buttons)
    {
        // Placed once: every move of a shown button asks the window system whether it shows.
        const auto used = layoutFlowButtons (buttons, width, rowHeight, rowFontHeight, { x, y });
        const auto step = juce::jmin (h, used + 6);
        y += step;
        h -= step;
    };

    flowRow (bankButtons);

    if (categoriesCaption != nullptr)
    {
        const auto captionHeight = juce::jmin (h, 22);
        categoriesCaption->setBounds (x, y, width, captionHeight);
        y += captionHeight;
        h -= captionHeight;
    }

    flowRow (filterButtons);

    // The list takes whatever height is left, which is 0 on a very short page.
    browserListViewport.setBounds (x, y, width, h);

    // Asked after the viewport has its bounds, because the visible width depends on them.
    const auto contentWidth = juce::jmax (1, browserListViewport.getMaximumVisibleWidth());
    auto contentHeight = 1;
    {
        // A new row moves every row after it.
        const HiddenWhileChanging hidden (browserListContent);
        // Rows are laid out 10 narrower than the content, which leaves a margin at the right.
        contentHeight = juce::jmax (1, layoutBrowserList (contentWidth - 10));
    }
    // The height is known only once the rows have been flowed at this width, so the size comes
    // after the layout.
    browserListContent.setSize (contentWidth, contentHeight);

    // Keeps the scroll position unless the list became too short for it; then shows its end.
    if (browserListViewport.getViewedComponent() != nullptr)
    {
        const auto visibleHeight = browserListViewport.getMaximumVisibleHeight();
        // The content's top is zero or negative. With 200 visible, 500 of content and a last
        // position of 120, the larger of -300 and -120 keeps -120. If the content shrinks to 260,
        // the larger of -60 and -120 gives -60, its end. Content shorter than the view gives 0.
        browserListContent.setTopLeftPosition (
            0, juce::jmax (juce::jmin (0, visibleHeight - contentHeight), juce::jmin (0, -lastTop)));
    }
}

// Scrolls just far enough to show the highlighted row. It needs the highlight from a rebuild and
// the positions from a layout, so both must have run before.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::scrollPresetListToCurrent()
{
    const auto current = std::find_if (presetButtons.begin(), presetButtons.end(),
                                       [] (const auto& button) { return button != nullptr && button->on; });
    if (current == presetButtons.end())
        return;

    const auto top = (*current)->getY();
    const auto bottom = (*current)->getBottom();
    const auto viewTop = browserListViewport.getViewPositionY();
    const auto visibleHeight = browserListViewport.getViewHeight();

    // A row above the view is brought to its top, one below to its bottom, and one fully inside
    // moves nothing. With the view at 100 and 200 high, a row from 80 to 100 gives 80, and a row
    // from 320 to 340 gives 140.
    int target = top;
    if (top >= viewTop)
    {
        if (bottom <= viewTop + visibleHeight)
            return;
        target = bottom - visibleHeight;
    }

    if (browserListViewport.getViewedComponent() != nullptr)
        browserListViewport.setViewPosition (0, target);
}

// The template bodies are in this source file, so other files can link only to what is
// instantiated here. A member added above needs its own line below.
template void SubtractivePagedEditor::createBrowserPieces();
template void SubtractivePagedEditor::hideEditorPresetNameLabel();
template void SubtractivePagedEditor::updateStackedPresetName();
template void SubtractivePagedEditor::addBrowserButton (KeptComponents<PresetActionButton>&, const juce::String&, const juce::String&);
template void SubtractivePagedEditor::addFilterButton (KeptComponents<PresetActionButton>&, const juce::String&, bool);
template void SubtractivePagedEditor::addPresetButton (KeptComponents<PresetActionButton>&, const PresetListEntry&,
                                                       const PresetIdentity&, std::vector<PresetActionButton*>*);
template void SubtractivePagedEditor::rebuildPresetBrowser();
template void SubtractivePagedEditor::showCurrentPresetDetails (const std::vector<PresetListEntry>&, const PresetIdentity&, const FavouritePresets&);
template void SubtractivePagedEditor::toggleCurrentPresetFavourite();
template void SubtractivePagedEditor::refreshPresetBrowser();
template int SubtractivePagedEditor::layoutBrowserList (int);
template void SubtractivePagedEditor::layoutBrowsePageInside();
template void SubtractivePagedEditor::scrollPresetListToCurrent();

} // namespace zarvo
