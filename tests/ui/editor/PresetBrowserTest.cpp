// The Browse page's browser on a real editor over a preset library of the test's own.

#include "presets/LibraryLock.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetLibraryTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace zarvo::test
{
namespace
{
namespace presetBrowserTest
{
constexpr const char* mineBankId = "6b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";

juce::String userPreset (const char* name, const char* category, const char* presetId)
{
    return presetXml (juce::String ("name=\"") + name + "\" category=\"" + category + "\" bank=\"Mine\" presetId=\"" + presetId
                      + "\" bankId=\"" + mineBankId + "\"");
}

juce::String factoryPreset (const char* name, const char* category, const char* extra = "")
{
    return presetXml (juce::String ("name=\"") + name + "\" category=\"" + category + "\" bank=\"Classics\" " + extra);
}

// A factory bank "Classics" and a user bank "Mine" over several categories; "Loose" has
// none, "Gone Lead" is marked for deletion.
void writeLibrary (const juce::File& factoryFolder, const juce::File& userFolder)
{
    const auto factory = [&] (const char* file, const juce::String& text) { ScopedPresetLibrary::writeFile (factoryFolder, file, text); };
    const auto user = [&] (const char* file, const juce::String& text) { ScopedPresetLibrary::writeFile (userFolder, file, text); };
    factory ("warm.xml", factoryPreset ("Warm Pad", "Pads"));
    factory ("sub.xml", factoryPreset ("Sub Bass", "Bass"));
    factory ("glass.xml", factoryPreset ("Glass Keys", "Keys"));
    factory ("drone.xml", factoryPreset ("Drone Field", "Drone"));
    factory ("wash.xml", factoryPreset ("ambient wash", "ambient"));
    factory ("loose.xml", factoryPreset ("Loose", ""));
    factory ("gone.xml", factoryPreset ("Gone Lead", "Lead", "markedForDeletion=\"1\""));
    user ("bass.xml", userPreset ("My Bass", "Bass", "0f000000-0000-4000-8000-000000000001"));
    user ("lead.xml", userPreset ("My Lead", "Lead", "0f000000-0000-4000-8000-000000000002"));
    user ("pad.xml", userPreset ("My Pad", "Pads", "0f000000-0000-4000-8000-000000000003"));
}

// The editor on the Browse page over a library of a factory bank "Classics" and a user bank
// "Mine"; the user presets live below the editor rig's own application-data folder.
struct BrowserRig
{
    BrowserRig()
    {
        setFactoryPresetFolderOverride (factory.folder);
        writeLibrary (factory.folder, userFolder());

        auto& editor = rig.open();
        editor.currentPage = EditorPage::browse;
        editor.rebuildPresetBrowser();
        editor.resized();
    }

    ~BrowserRig()
    {
        rig.close();
        setFactoryPresetFolderOverride (std::nullopt);
    }

    juce::File userFolder() const { return rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets"); }

    SubtractiveEditor& editor() { return *rig.editor; }

    // "Caption: name, name | ..." with a "*" after selected presets; flat lists have no captions.
    juce::String sections()
    {
        juce::StringArray texts;
        for (const auto& section : editor().presetSections)
        {
            juce::StringArray names;
            for (auto* button : section.buttons)
                names.add (button->getButtonText() + (button->on ? "*" : ""));
            texts.add (section.caption->getText() + ": " + names.joinIntoString (", "));
        }
        return texts.joinIntoString (" | ");
    }

    juce::String listed()
    {
        juce::StringArray names;
        for (const auto& entry : editor().listedPresets)
            names.add (entry.name);
        return names.joinIntoString (", ");
    }

    static juce::String texts (const std::vector<std::unique_ptr<PresetActionButton>>& buttons)
    {
        juce::StringArray result;
        for (const auto& button : buttons)
            result.add (button->getButtonText() + (button->on ? "*" : ""));
        return result.joinIntoString (", ");
    }

    // A click as the mouse gives it; the clicked button is gone afterwards.
    static void clickOn (const std::vector<std::unique_ptr<PresetActionButton>>& buttons, const juce::String& text)
    {
        for (const auto& button : buttons)
            if (button->getButtonText() == text)
                return click (*button, { 5.0f, 5.0f });
        ADD_FAILURE() << "no button " << text;
    }

    void clickFilter (const juce::String& text) { clickOn (editor().filterButtons, text); }
    void clickBank (const juce::String& text) { clickOn (editor().bankButtons, text); }
    void clickPreset (const juce::String& text) { clickOn (editor().presetButtons, text); }

    const PresetListEntry& listedEntry (const juce::String& name)
    {
        for (const auto& entry : editor().listedPresets)
            if (entry.name == name)
                return entry;
        static const PresetListEntry none;
        ADD_FAILURE() << "not listed: " << name;
        return none;
    }

    TemporaryFolder factory;
    EditorRig rig;
};

const char* const allSections = "Pads: My Pad, Warm Pad | Bass: My Bass, Sub Bass | Keys: Glass Keys | Lead: My Lead | "
                                "ambient: ambient wash | Drone: Drone Field";

TEST (PresetBrowser, ListsSectionsFiltersAndBanks)
{
    BrowserRig browser;
    auto& editor = browser.editor();

    EXPECT_EQ (browser.sections(), allSections);
    EXPECT_EQ (browser.listed(), "My Pad, Warm Pad, My Bass, Sub Bass, Glass Keys, My Lead, ambient wash, Drone Field");
    EXPECT_EQ (BrowserRig::texts (editor.filterButtons), "All*, Favourite, User, Pads, Bass, Keys, Lead, ambient, Drone");
    EXPECT_EQ (BrowserRig::texts (editor.bankButtons), "All*, Classics, Mine");
    EXPECT_FALSE (editor.exportBankButton->isEnabled());
    EXPECT_EQ (editor.presetDetailCard->nameLabel.getText(), "Init");
    EXPECT_EQ (editor.presetDetailCard->detailLabel.getText(), "UNSAVED");

    browser.clickFilter ("Bass");
    browser.clickFilter ("Lead");
    EXPECT_EQ (browser.sections(), "Bass: My Bass, Sub Bass | Lead: My Lead");
    EXPECT_EQ (BrowserRig::texts (editor.filterButtons), "All, Favourite, User, Pads, Bass*, Keys, Lead*, ambient, Drone");
    browser.clickFilter ("Bass");
    EXPECT_EQ (browser.sections(), "Lead: My Lead");
    EXPECT_EQ (browser.listed(), "My Lead");
    browser.clickFilter ("User");
    browser.clickFilter ("All");
    EXPECT_TRUE (editor.browserFilters.isEmpty());
    EXPECT_EQ (browser.sections(), allSections);

    browser.clickBank ("Mine");
    EXPECT_EQ (BrowserRig::texts (editor.bankButtons), "All, Classics, Mine*");
    EXPECT_EQ (browser.sections(), "Pads: My Pad | Bass: My Bass | Lead: My Lead");
    EXPECT_TRUE (editor.exportBankButton->isEnabled());
    browser.clickBank ("Classics");
    EXPECT_EQ (browser.listed(), "Warm Pad, Sub Bass, Glass Keys, ambient wash, Drone Field");
    EXPECT_FALSE (editor.exportBankButton->isEnabled());
    browser.clickBank ("All");
    EXPECT_EQ (browser.sections(), allSections);
    EXPECT_FALSE (editor.exportBankButton->isEnabled());

    // The page lays the rows and the list out below the card.
    EXPECT_EQ (editor.presetDetailCard->getBounds().getY(), 7);
    EXPECT_GT (editor.browserListViewport.getY(), editor.filterButtons.front()->getBottom());
    EXPECT_GT (editor.browserListContent.getHeight(), editor.presetButtons.back()->getBottom() - 1);
}

TEST (PresetBrowser, FavouriteAndUserFilters)
{
    BrowserRig browser;
    ASSERT_EQ (setFavouritePreset (browser.listedEntry ("Warm Pad").presetId, browser.listedEntry ("Warm Pad").bankId, true), "");
    ASSERT_EQ (setFavouritePreset (browser.listedEntry ("My Bass").presetId, mineBankId, true), "");

    browser.clickFilter ("Favourite");
    EXPECT_EQ (browser.listed(), "Warm Pad, My Bass");
    browser.clickFilter ("User");
    EXPECT_EQ (browser.sections(), "Bass: My Bass");
    browser.clickFilter ("Favourite");
    EXPECT_EQ (browser.listed(), "My Pad, My Bass, My Lead");
}

TEST (PresetBrowser, VanishedBankAndCategoryFallBack)
{
    BrowserRig browser;
    auto& editor = browser.editor();

    browser.clickBank ("Mine");
    browser.clickFilter ("Drone");
    browser.clickFilter ("Keys");
    browser.clickFilter ("Lead");
    ASSERT_TRUE (browser.factory.folder.getChildFile ("drone.xml").deleteFile());
    ASSERT_TRUE (browser.userFolder().deleteRecursively());

    editor.refreshPresetBrowser();
    EXPECT_EQ (editor.selectedBankId, "");
    EXPECT_EQ (BrowserRig::texts (editor.bankButtons), "All*, Classics");
    // Lead's only preset left is marked for deletion, so Lead goes with Drone.
    EXPECT_EQ (editor.browserFilters.joinIntoString (","), "Keys");
    EXPECT_EQ (BrowserRig::texts (editor.filterButtons), "All, Favourite, User, Pads, Bass, Keys*, ambient");
    EXPECT_EQ (browser.sections(), "Keys: Glass Keys");
}

TEST (PresetBrowser, PresetClickLoadsAndSelects)
{
    BrowserRig browser;
    auto& editor = browser.editor();
    auto& processor = *browser.rig.processor;
    const auto generation = editor.presetLoadGeneration;

    browser.clickPreset ("My Lead");
    const auto current = processor.currentPreset.get();
    EXPECT_EQ (current.name, "My Lead");
    EXPECT_EQ (current.bankId, mineBankId);
    EXPECT_EQ (editor.presetLoadGeneration, generation + 1);
    EXPECT_FALSE (editor.presetLoadPending);
    EXPECT_FALSE (processor.fadeRequested.load()) << "the output fades back in";
    EXPECT_EQ (browser.sections(), juce::String (allSections).replace ("My Lead", "My Lead*"));
    EXPECT_EQ (editor.presetDetailCard->nameLabel.getText(), "My Lead");
    EXPECT_EQ (editor.presetDetailCard->detailLabel.getText(), "Lead  /  Mine");
    EXPECT_TRUE (editor.presetDetailCard->editButton.isVisible());
    EXPECT_TRUE (editor.presetDetailCard->exportButton.isEnabled());

    // A random sound is no preset: nothing selected, the card reads "UNSAVED".
    processor.currentPreset.update ([] (PresetIdentity& identity) { identity.presetId = {}; identity.bankId = {}; });
    editor.rebuildPresetBrowser();
    EXPECT_EQ (browser.sections(), allSections);
    EXPECT_EQ (editor.presetDetailCard->detailLabel.getText(), "UNSAVED");
    EXPECT_FALSE (editor.presetDetailCard->favouriteButton.isEnabled());
}

TEST (PresetBrowser, CardTogglesTheFavourite)
{
    BrowserRig browser;
    auto& editor = browser.editor();
    browser.clickPreset ("Warm Pad");
    const auto warm = browser.listedEntry ("Warm Pad");
    auto& favourite = editor.presetDetailCard->favouriteButton;

    click (favourite, { 7.0f, 7.0f });
    EXPECT_TRUE (isFavouritePreset (warm.presetId, warm.bankId));
    EXPECT_TRUE (favourite.on);
    click (favourite, { 7.0f, 7.0f });
    EXPECT_FALSE (isFavouritePreset (warm.presetId, warm.bankId));
    EXPECT_FALSE (favourite.on);
    EXPECT_EQ (editor.activeToast, nullptr);

    // A favourites file that cannot be read is kept, and the user is told.
    ASSERT_TRUE (favouritesFile().deleteFile());
    ASSERT_TRUE (favouritesFile().createDirectory());
    click (favourite, { 7.0f, 7.0f });
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Favourite");
    EXPECT_EQ (editor.activeToast->getMessage(), "Could not save favourite selection.");
    EXPECT_FALSE (favourite.on);

    // A file that exists but cannot be read is kept beside under a new name, once, and the
    // favourite works again from a fresh file.
    ASSERT_TRUE (favouritesFile().deleteRecursively());
    test::ScopedSettingsFolder::writeRaw (favouritesFile(), "not a list");
    click (favourite, { 7.0f, 7.0f });
    const auto kept = favouritesFile().getSiblingFile ("Zarvo Kestan - unreadable.xml");
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Favourite");
    EXPECT_EQ (editor.activeToast->getMessage(), describeKeptFavourites (kept));
    EXPECT_TRUE (editor.activeToast->getMessage().contains (kept.getFullPathName()));
    EXPECT_EQ (test::ScopedSettingsFolder::readRaw (kept), "not a list");
    EXPECT_TRUE (favourite.on);
    EXPECT_TRUE (isFavouritePreset (warm.presetId, warm.bankId));

    editor.activeToast.reset();
    click (favourite, { 7.0f, 7.0f });
    EXPECT_EQ (editor.activeToast, nullptr);
    EXPECT_FALSE (favourite.on);

    // Records under a root of another kind are kept the same way, with the same message.
    ASSERT_TRUE (kept.deleteFile());
    const auto otherRoot = "<RATINGS><FAVOURITE presetId=\"" + warm.presetId + "\" bankId=\"" + warm.bankId + "\"/></RATINGS>";
    test::ScopedSettingsFolder::writeRaw (favouritesFile(), otherRoot);
    click (favourite, { 7.0f, 7.0f });
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getMessage(), describeKeptFavourites (kept));
    EXPECT_EQ (test::ScopedSettingsFolder::readRaw (kept), otherRoot);
    EXPECT_NE (juce::parseXML (favouritesFile()), nullptr);

    // Another program holds the library: the star says so and changes nothing.
    const auto before = test::ScopedSettingsFolder::readRaw (favouritesFile());
    editor.activeToast.reset();
    {
        const ScopedLibraryLock other (userPresetFolder());
        setLibraryLockWaitOverride (0);
        click (favourite, { 7.0f, 7.0f });
        setLibraryLockWaitOverride (std::nullopt);
    }
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getMessage(), libraryBusyMessage);
    EXPECT_EQ (test::ScopedSettingsFolder::readRaw (favouritesFile()), before);
}

// Saved out of order and in mixed case, a section lists its presets by name ignoring case,
// equal names by preset id, whatever order the folder walk gives; a newly saved preset takes
// its place by name after the rescan, and favourites and filters keep the order.
TEST (PresetBrowser, PresetsOfASectionAreInNameOrderIgnoringCase)
{
    BrowserRig browser;
    auto& editor = browser.editor();
    auto& processor = *browser.rig.processor;

    for (const auto* name : { "delta", "Echo 2", "Bravo", "alpha", "echo 10", "CHARLIE" })
        ASSERT_EQ (processor.saveCurrentStateAsUserPreset (name, "EP", false, "", "Mine", mineBankId, ""), userPresetSaved) << name;
    // Names equal but for case, as an import may leave them: the preset ids decide.
    ScopedPresetLibrary::writeFile (browser.userFolder(), "a-twin.xml", userPreset ("twin", "EP", "0f000000-0000-4000-8000-000000000009"));
    ScopedPresetLibrary::writeFile (browser.userFolder(), "b-twin.xml", userPreset ("TWIN", "EP", "0f000000-0000-4000-8000-000000000008"));

    const auto epSection = [&]
    {
        juce::StringArray names;
        for (const auto& section : editor.presetSections)
            if (section.caption->getText() == "EP")
                for (auto* button : section.buttons)
                    names.add (button->getButtonText());
        return names.joinIntoString (", ");
    };

    editor.refreshPresetBrowser();
    EXPECT_EQ (epSection(), "alpha, Bravo, CHARLIE, delta, echo 10, Echo 2, TWIN, twin");
    EXPECT_TRUE (browser.listed().startsWith ("alpha, Bravo, CHARLIE, delta, echo 10, Echo 2, TWIN, twin, "))
        << "the preset steps walk the same order";
    EXPECT_TRUE (browser.sections().contains ("Pads: My Pad, Warm Pad | Bass: My Bass, Sub Bass"))
        << "factory and user presets of a section share one order";

    ASSERT_EQ (processor.saveCurrentStateAsUserPreset ("Baker", "EP", false, "", "Mine", mineBankId, ""), userPresetSaved);
    editor.refreshPresetBrowser();
    EXPECT_EQ (epSection(), "alpha, Baker, Bravo, CHARLIE, delta, echo 10, Echo 2, TWIN, twin");

    for (const auto* name : { "twin", "delta", "Baker", "Echo 2" })
        ASSERT_EQ (setFavouritePreset (browser.listedEntry (name).presetId, mineBankId, true), "") << name;
    browser.clickFilter ("Favourite");
    EXPECT_EQ (epSection(), "Baker, delta, Echo 2, twin");
    browser.clickFilter ("Favourite");
    browser.clickFilter ("User");
    browser.clickFilter ("EP");
    EXPECT_EQ (browser.sections(), "EP: alpha, Baker*, Bravo, CHARLIE, delta, echo 10, Echo 2, TWIN, twin");
}

TEST (PresetBrowser, LibraryWithoutCategoriesIsFlat)
{
    TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    ScopedPresetLibrary::writeFile (factory.folder, "a.xml", presetXml ("name=\"Alpha\""));
    ScopedPresetLibrary::writeFile (factory.folder, "b.xml", presetXml ("name=\"Beta\""));
    {
        EditorRig rig;
        auto& editor = rig.open();
        editor.rebuildPresetBrowser();
        EXPECT_TRUE (editor.presetSections.empty());
        juce::StringArray inListOrder;
        for (const auto& entry : rig.processor->getPresetList())
            inListOrder.add (entry.name);
        ASSERT_EQ (inListOrder.size(), 2);
        EXPECT_EQ (BrowserRig::texts (editor.presetButtons), inListOrder.joinIntoString (", "));
        EXPECT_EQ (BrowserRig::texts (editor.filterButtons), "All*, Favourite, User");
        EXPECT_EQ (editor.listedPresets.size(), 2u);
    }
    setFactoryPresetFolderOverride (std::nullopt);
}

TEST (PresetBrowser, BrowsePageInAWindowLoadsTheClickedPreset)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    {
        EditorWindow window (false);
        ASSERT_TRUE (window.showing);
        auto& editor = window.editor();
        writeLibrary (factory.folder, window.rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets"));

        editor.currentPage = EditorPage::browse;
        editor.rebuildPresetBrowser();
        editor.resized();
        for (const auto& entry : editor.listedPresets)
        {
            if (entry.name == "Warm Pad" || entry.name == "My Bass")
            {
                ASSERT_EQ (setFavouritePreset (entry.presetId, entry.bankId, true), "");
            }
        }
        editor.refreshPresetBrowser();
        PresetActionButton* target = nullptr;
        ASSERT_TRUE (waitFor ([&]
                              {
                                  target = nullptr;
                                  for (const auto& button : editor.presetButtons)
                                      if (button->getButtonText() == "My Pad")
                                          target = button.get();
                                  return target != nullptr && target->isShowing();
                              },
                              "the browser listed \"My Pad\""));
        runPostedMessages();
        EditorWindow::savePng (window.snapshot(), "browse-page");

        window.click (window.window->getLocalArea (target, target->getLocalBounds()).getCentre());
        EXPECT_TRUE (waitFor ([&] { return window.rig.processor->currentPreset.get().name == "My Pad"; },
                              "the clicked preset loaded"));
        runPostedMessages();
        EXPECT_EQ (editor.presetDetailCard->detailLabel.getText(), "Pads  /  Mine");
        EditorWindow::savePng (window.snapshot(), "browse-page-after-click");
    }
    setFactoryPresetFolderOverride (std::nullopt);
}

// A rebuild keeps the component of every row, caption and button that shows again: a save adds
// one row (and moves the selected look), a delete takes one out, and nothing else is made anew.
TEST (PresetBrowser, RebuildsKeepEveryRowThatShowsAgain)
{
    BrowserRig browser;
    auto& editor = browser.editor();

    const auto components = [&editor]
    {
        std::map<juce::String, juce::Component*> rows;
        for (const auto& button : editor.presetButtons)
            rows[button->getButtonText()] = button.get();
        for (const auto& section : editor.presetSections)
            rows["caption " + section.caption->getText()] = section.caption.get();
        for (const auto* buttons : { &editor.bankButtons, &editor.filterButtons })
            for (const auto& button : *buttons)
                rows["row " + button->getButtonText()] = button.get();
        return rows;
    };
    const auto changedSince = [&components] (const std::map<juce::String, juce::Component*>& before)
    {
        juce::StringArray changed;
        const auto after = components();
        for (const auto& [text, component] : after)
            if (before.count (text) == 0 || before.at (text) != component)
                changed.add ("+" + text);
        for (const auto& [text, component] : before)
            if (after.count (text) == 0)
                changed.add ("-" + text);
        return changed.joinIntoString (", ");
    };

    auto before = components();
    editor.savePresetAs ("Fresh", "Pads", false, {}, "Mine", mineBankId, {});
    EXPECT_EQ (browser.sections(), "Pads: Fresh*, My Pad, Warm Pad | Bass: My Bass, Sub Bass | Keys: Glass Keys | Lead: My Lead | "
                                   "ambient: ambient wash | Drone: Drone Field");
    EXPECT_EQ (changedSince (before), "+Fresh");

    before = components();
    editor.deleteUserPresetConfirmed (1, "Fresh", "Pads", editor.processor.currentPreset.get().presetId, mineBankId);
    EXPECT_EQ (browser.sections(), allSections);
    EXPECT_EQ (changedSince (before), "-Fresh");
}

// The Browse page's inside at a given page height, in layout units (the plug-in's scale is 1 at
// its first width).
void setBrowsePageHeight (SubtractiveEditor& editor, int height)
{
    editor.setSize (editor.getWidth(), editor.getHeight() - editor.browsePage.getHeight() + height);
    ASSERT_EQ (editor.browsePage.getHeight(), height);
}

TEST (PresetBrowser, ShortPageStacksItsRowsAndNeverGoesNegative)
{
    BrowserRig rig;
    auto& editor = rig.editor();
    setBrowsePageHeight (editor, 100);

    EXPECT_EQ (editor.presetDetailCard->getBounds(), juce::Rectangle<int> (14, 7, 698, 31));
    ASSERT_NE (editor.banksCaption, nullptr);
    EXPECT_EQ (editor.banksCaption->getY(), 44);
    EXPECT_EQ (editor.banksCaption->getHeight(), 22);
    EXPECT_EQ (editor.importBankButton->getBounds(), juce::Rectangle<int> (690, 44, 22, 22));
    EXPECT_EQ (editor.exportBankButton->getBounds(), juce::Rectangle<int> (668, 44, 22, 22));
    EXPECT_GE (editor.browserListViewport.getHeight(), 0);
    EXPECT_LE (editor.browserListViewport.getBottom(), 100 - 14);
    EXPECT_EQ (editor.browserListViewport.getX(), 14);
}

TEST (PresetBrowser, ListScrolledToItsEndKeepsItsLastPresetAtTheBottom)
{
    BrowserRig rig;
    auto& editor = rig.editor();
    auto& viewport = editor.browserListViewport;
    setBrowsePageHeight (editor, 220);

    const auto contentHeight = editor.browserListContent.getHeight();
    ASSERT_GT (contentHeight, viewport.getMaximumVisibleHeight()) << "the list must scroll";
    viewport.setViewPosition (0, contentHeight - viewport.getMaximumVisibleHeight());

    // The page grows: the list cannot stay where it was and shows its end.
    setBrowsePageHeight (editor, 260);
    ASSERT_GT (contentHeight, viewport.getMaximumVisibleHeight());
    EXPECT_EQ (viewport.getViewPositionY() + viewport.getMaximumVisibleHeight(), contentHeight);

    // The page shrinks again: the list keeps its position.
    const auto kept = viewport.getViewPositionY();
    setBrowsePageHeight (editor, 240);
    EXPECT_EQ (viewport.getViewPositionY(), kept);
}

// A load by the keys, a program change or the header's arrows while the list shows brings the
// loaded preset into the list's view; on another page the list stays where it was.
TEST (PresetBrowser, ALoadWhileTheListShowsScrollsToTheLoadedPreset)
{
    BrowserRig rig;
    auto& editor = rig.editor();
    auto& viewport = editor.browserListViewport;
    setBrowsePageHeight (editor, 220);
    ASSERT_GT (editor.browserListContent.getHeight(), viewport.getMaximumVisibleHeight()) << "the list must scroll";

    auto currentButton = [&editor]() -> juce::Component*
    {
        for (const auto& button : editor.presetButtons)
            if (button->on)
                return button.get();
        return nullptr;
    };

    viewport.setViewPosition (0, 0);
    editor.loadPreset (editor.listedPresets.back(), editor.presetLoadGeneration);
    auto* loaded = currentButton();
    ASSERT_NE (loaded, nullptr);
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (viewport.getViewArea().contains (loaded->getBounds())) << loaded->getBounds().toString();

    editor.showPage (EditorPage::main);
    viewport.setViewPosition (0, 0);
    editor.loadPreset (editor.listedPresets[editor.listedPresets.size() - 2], editor.presetLoadGeneration);
    EXPECT_EQ (viewport.getViewPositionY(), 0);
}

} // namespace presetBrowserTest
} // namespace
} // namespace zarvo::test
