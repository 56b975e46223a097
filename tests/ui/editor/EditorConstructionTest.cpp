/*
 * Opens editors through an EditorRig and checks the state that construction, the layout pass and
 * teardown leave behind. The rig's first argument chooses the standalone program or the plug-in,
 * and several tests run both or compare them. Page and overlay tests set the editor's state fields
 * directly and then call resized, because the layout pass turns those fields into visibility. The
 * marker tests open an editor twice in one rig, so that the second opening meets the files the
 * first left. The teardown test raises flags in the processor, closes the editor and reads them
 * again, relying on the processor to outlive it.
 */
#include "ui/editor/EditorTestSupport.h"

#include "parameters/SettingsFiles.h"
#include "ui/UiTestSupport.h"
#include "ui/assets/EditorAssets.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// True at any depth, not just for a direct child, so a container placed between the two does not
// break the checks that use this.
bool isInside (const juce::Component& child, const juce::Component& ancestor)
{
    return ancestor.isParentOf (&child);
}

// Gives the marker's content for comparison; the size check made beside it is what rules out extra
// bytes.
juce::String readMarker (const juce::File& file)
{
    return ScopedSettingsFolder::readRaw (file);
}
} // namespace

//==============================================================================
TEST (EditorConstruction, LookTypefaceAndBrandCaptions)
{
    EditorRig rig;
    // A default that is not the editor's: construction puts the editor's face back.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    // Opened only after the default typeface was cleared; otherwise the check below could pass on
    // a face that was set earlier.
    auto& editor = rig.open();

    // Compares pointers: the default look must hand out the very typeface object the editor uses,
    // not one that merely has the same name.
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (12.0f)).get(),
               getEditorTypeface().get());

    EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel);
    // A component without a look of its own uses that of its nearest ancestor, so the content need
    // not set one to pass.
    EXPECT_EQ (&editor.contentComponent.getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_TRUE (editor.isOpaque());
    EXPECT_EQ (editor.lookAndFeel.findColour (juce::PopupMenu::textColourId), juce::Colour (0xffffb96f));
    EXPECT_EQ (editor.lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffc77824));
    EXPECT_EQ (editor.lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffffc990));

    // Holds what one brand caption should look like. The label pointer is borrowed from the open
    // editor.
    struct Caption
    {
        juce::Label* label;
        const char* text;
        float height;
        juce::Colour colour;
    };
    for (const auto& caption : { Caption { editor.makerCaption.get(), "ZARVO AUDIO", 8.5f, juce::Colour (0xffa7abb2) },
                                 Caption { editor.productCaption.get(), "KESTAN", 12.0f, juce::Colour (0xffff9a2f) } })
    {
        // Stops the test before the lines below dereference a missing label.
        ASSERT_NE (caption.label, nullptr) << caption.text;
        EXPECT_EQ (caption.label->getText(), caption.text);
        EXPECT_TRUE (caption.label->getFont().isBold()) << caption.text;
        EXPECT_FLOAT_EQ (caption.label->getFont().getHeight(), caption.height) << caption.text;
        EXPECT_EQ (caption.label->findColour (juce::Label::textColourId), caption.colour) << caption.text;
        EXPECT_EQ (caption.label->getJustificationType(), juce::Justification::centredLeft) << caption.text;
        // Both start as true, so a false read below can only have come from the call, which fills
        // them in. A label that takes no clicks lets them through to whatever lies beneath it.
        bool clicks = true, childClicks = true;
        caption.label->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks) << caption.text;
        EXPECT_FALSE (caption.label->isVisible()) << caption.text << ": the layout pass hides it";
    }
}

// Runs the same checks for the plug-in and the standalone program: first that nothing unexpected
// sits directly below the editor, then where the page containers are and which of them show.
TEST (EditorConstruction, EveryChildEndsInTheMainLayerKeepingItsVisibility)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorRig rig (standalone);
        auto& editor = rig.open();

        // Straight below the editor: the main layer, the tooltip window, and in the standalone
        // program the visualisation pieces and the corner resizer.
        for (auto* child : editor.getChildren())
        {
            // Pieces that were not created give a null pointer here. That never matches, because a
            // child taken from the editor's list is never null.
            auto visualisationPiece = child == editor.oscilloscope.get() || child == editor.performanceKeys.get()
                                      || child == editor.scopeFullscreenButton.get() || child == editor.scopePowerButton.get()
                                      || child == editor.scopeSettingsButton.get() || child == editor.keysToggleButton.get()
                                      || child == editor.previousPresetChevron.get() || child == editor.nextPresetChevron.get();
            for (auto& scene : editor.sceneButtons)
                visualisationPiece = visualisationPiece || child == scene.get();
            // The visualisation pieces count only for the standalone program, so one that turned
            // up as a direct child in the plug-in would fail. The corner resizer is recognised by
            // its type, as there is no editor member here to compare it with.
            const auto allowed = child == &editor.mainLayer || child == editor.tooltipWindow.get()
                                 || (standalone && (visualisationPiece
                                                    || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr));
            // Prints the concrete type beside the name, since a component may have no name.
            EXPECT_TRUE (allowed) << child->getName() << " " << typeid (*child).name();
        }

        EXPECT_TRUE (editor.mainLayer.isVisible());
        EXPECT_TRUE (isInside (editor.pageViewport, editor.mainLayer));
        EXPECT_TRUE (editor.pageViewport.isVisible()) << "the Main page shows in the page viewport";
        // The list type is spelled out because the addresses are of different classes, from which
        // a plain braced list could not deduce a common pointer type.
        for (auto* hidden : std::initializer_list<juce::Component*> { &editor.browsePage, &editor.shortcutPanel,
                                                                      &editor.noticesPage, &editor.settingsViewport,
                                                                      &editor.secondPageViewport })
        {
            EXPECT_TRUE (isInside (*hidden, editor.mainLayer));
            EXPECT_FALSE (hidden->isVisible());
        }
        EXPECT_TRUE (isInside (*editor.makerCaption, editor.mainLayer));
        // Child order is also drawing order: index 0 is painted first and lies behind its
        // siblings, so pieces placed directly on the editor appear in front of the layer.
        EXPECT_EQ (editor.getIndexOfChildComponent (&editor.mainLayer), 0) << "the layer is the editor's first child";
        // The second viewport lies right behind the main one in the same layer, so where they
        // overlap the main one is on top.
        EXPECT_EQ (editor.mainLayer.getIndexOfChildComponent (&editor.secondPageViewport), 0);
        EXPECT_EQ (editor.mainLayer.getIndexOfChildComponent (&editor.pageViewport), 1);

        EXPECT_EQ (editor.pageViewport.getViewedComponent(), &editor.contentComponent);
        EXPECT_TRUE (editor.getWantsKeyboardFocus());
        EXPECT_TRUE (editor.sizedOnce) << "resized has run";
        EXPECT_TRUE (editor.isRefreshTimerRunning());
        EXPECT_EQ (editor.getRefreshTimerInterval(), 33);
    }
}

// Each program has a block of its own, so the plug-in's rig is gone before the standalone one is
// built.
TEST (EditorConstruction, StandalonePiecesExistOnlyInTheStandaloneProgram)
{
    {
        EditorRig rig (false);
        auto& editor = rig.open();
        EXPECT_EQ (editor.oscilloscope, nullptr);
        EXPECT_EQ (editor.performanceKeys, nullptr);
        EXPECT_EQ (editor.recordButton, nullptr);
    }
    {
        EditorRig rig (true);
        auto& editor = rig.open();
        ASSERT_NE (editor.oscilloscope, nullptr);
        // The oscilloscope must read the processor's own tap, hence the comparison of pointers.
        EXPECT_EQ (editor.oscilloscope->scopeTap, rig.processor->getScopeTap());
        EXPECT_EQ (editor.oscilloscope->getParentComponent(), &editor);
        EXPECT_FALSE (editor.oscilloscope->isVisible());
        ASSERT_NE (editor.performanceKeys, nullptr);
        EXPECT_EQ (editor.performanceKeys->getComponentID(), "performanceKeys");
        EXPECT_FALSE (editor.performanceKeys->isVisible()) << "the stored settings ask for no keys strip";
    }
}

// Covers both ways a switch reaches its panel: a value set before the editor exists, and a change
// made while it is open.
TEST (EditorConstruction, PanelsFollowTheirOnSwitches)
{
    EditorRig rig;
    auto* arpOn = rig.processor->getParameterTree().getParameter ("arpOn");
    ASSERT_NE (arpOn, nullptr);
    // Set before the editor opens, so no change notification can reach the panel later; only the
    // initial update can make it active.
    arpOn->setValueNotifyingHost (1.0f);
    auto& editor = rig.open();

    ASSERT_NE (editor.arpPanel, nullptr);
    ASSERT_NE (editor.sequencerPanel, nullptr);
    ASSERT_NE (editor.virtualKeyboard, nullptr);
    EXPECT_TRUE (editor.arpPanel->active) << "the initial update arrives at construction";
    EXPECT_FALSE (editor.sequencerPanel->active);
    // All three are direct children of the scrolled content whether or not their switch is on, so
    // switching changes their state and not their place.
    for (auto* piece : std::initializer_list<juce::Component*> { editor.arpPanel.get(), editor.sequencerPanel.get(),
                                                                 editor.virtualKeyboard.get() })
        EXPECT_EQ (piece->getParentComponent(), &editor.contentComponent);

    // Switching the sequencer on switches the arpeggiator off; on the message thread both
    // changes reach the panels at once.
    rig.processor->getParameterTree().getParameter ("seqOn")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (editor.sequencerPanel->active);
    EXPECT_FALSE (editor.arpPanel->active);
}

//==============================================================================
TEST (EditorPages, ShowingAPageShowsExactlyItsList)
{
    EditorRig rig;
    auto& editor = rig.open();

    // Here it is enough that the list has entries, while the Instrument list is held to an exact
    // count: 4 + 45 + 3 + 9 = 61. Adding a cell there means changing that sum.
    EXPECT_FALSE (editor.mainPageComponents.empty());
    // The caption and three wave icons, fifteen block cells, three info buttons and the
    // editor's three filter cells, each cell with caption, knob and badge.
    EXPECT_EQ (editor.instrumentPageComponents.size(), 4u + 15u * 3u + 3u + 3u * 3u);
    // These lists hold nothing, which is why the table of pages below needs just three entries.
    for (auto* empty : { &editor.effectsPageComponents, &editor.keyboardPageComponents, &editor.samplePageComponents,
                         &editor.kitPageComponents, &editor.layer2PageComponents })
        EXPECT_TRUE (empty->empty());
    // Must come before the visibility loops, which dereference every entry without a check.
    for (auto* list : { &editor.mainPageComponents, &editor.instrumentPageComponents, &editor.modulationPageComponents })
        for (auto* component : *list)
            EXPECT_NE (component, nullptr) << "absent widgets are skipped, never stored";

    // Pairs each page with a pointer to the editor's own list, so the loops read the list itself
    // and not a copy.
    const std::vector<std::pair<int, std::vector<juce::Component*>*>> pages {
        { EditorPage::main, &editor.mainPageComponents },
        { EditorPage::instrument, &editor.instrumentPageComponents },
        { EditorPage::modulation, &editor.modulationPageComponents },
    };
    // Listed, but the Main page's layout hides them again: the level meter, and in a host the
    // Tempo knob and its badge.
    const std::vector<juce::Component*> hiddenByLayout { editor.levelMeter.get(), editor.tempoCell.knob.get(),
                                                         editor.tempoCell.badge.get() };
    // Looks the component up by address. An absent widget leaves a null in the hidden list, which
    // matches nothing because the page lists hold no nulls.
    const auto isHiddenByLayout = [&hiddenByLayout] (juce::Component* component)
    { return std::find (hiddenByLayout.begin(), hiddenByLayout.end(), component) != hiddenByLayout.end(); };
    // Checks all three lists on each of the three pages: with Main current, the Main list must
    // show and the other two must be hidden. A component in two lists would fail, as it would be
    // expected visible through one and hidden through the other, so the lists must not share any
    // visible widget.
    for (const auto& [page, shownList] : pages)
    {
        // Sets the field and runs the layout directly, so the result depends on the layout pass
        // alone and not on what showPage may do besides.
        editor.currentPage = page;
        editor.resized();
        for (const auto& [otherPage, list] : pages)
            for (auto* component : *list)
                EXPECT_EQ (component->isVisible(), otherPage == page && ! isHiddenByLayout (component))
                    << "page " << page << ", list of page " << otherPage;
    }

    // Pages without a list hide every listed component.
    editor.currentPage = EditorPage::arp;
    editor.resized();
    // Goes over the same three lists again, this time with none of them belonging to the current
    // page.
    for (const auto& [page, list] : pages)
        for (auto* component : *list)
            EXPECT_FALSE (component->isVisible()) << "list of page " << page;
    EXPECT_TRUE (editor.arpPanel->isVisible());
    EXPECT_FALSE (editor.sequencerPanel->isVisible());
    EXPECT_FALSE (editor.virtualKeyboard->isVisible());

    // Going straight from one panel page to another shows that the panel of the page left behind
    // is hidden again.
    editor.currentPage = EditorPage::keyboard;
    editor.resized();
    EXPECT_TRUE (editor.virtualKeyboard->isVisible());
    EXPECT_FALSE (editor.arpPanel->isVisible());
}

//==============================================================================
// The help-seen marker, against a temporary application-data folder.
TEST (EditorHelpSeenMarker, OpensTheTutorialUntilTheMarkerIsAFile)
{
    // What lies at the marker's path, or whether the path is known at all, before the first
    // opening.
    enum class Before { absent, emptyFile, folder, unknownFolder };
    struct Case
    {
        const char* name;
        Before before;
        // Whether help is expected to show at the first and at the second opening in the same rig.
        bool tutorialFirst;
        bool tutorialSecond;
    };
    // Only the absent marker changes between the openings: the first shows the tutorial and writes
    // the file, and the second finds it. An empty file already counts as seen. A folder is not a
    // file and stands where one would be written, and an unknown location leaves nowhere to write,
    // so in both cases the tutorial shows again.
    const Case cases[] = {
        { "absent", Before::absent, true, false },
        { "empty file", Before::emptyFile, false, false },
        { "folder in its place", Before::folder, true, true },
        { "application-data folder unknown", Before::unknownFolder, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With false as the last argument the settings folder does not exist yet, as the assertion
        // on the marker's parent confirms.
        EditorRig rig (false, testDisplayArea, false);
        // Taken before the override may be cleared below, since helpSeenMarkerFile gives an empty
        // path once the folder is unknown.
        const auto marker = helpSeenMarkerFile();
        ASSERT_EQ (marker, rig.settings.getSettingsFolder().getChildFile ("Zarvo Kestan-help-seen.txt"));
        ASSERT_FALSE (marker.getParentDirectory().exists());

        if (c.before == Before::emptyFile)
        {
            // Creating the file also creates the missing folders above it.
            ASSERT_TRUE (marker.create().wasOk());
        }
        if (c.before == Before::folder)
        {
            ASSERT_TRUE (marker.createDirectory().wasOk());
        }
        // An empty path stands for a folder that cannot be determined. The override reaches beyond
        // this block, so the matching case below has to put it back.
        if (c.before == Before::unknownFolder)
            setApplicationDataFolderOverride (juce::File());

        // The order matters: the second opening is judged by what the first one left on disk.
        EXPECT_EQ (rig.open().helpVisible, c.tutorialFirst);
        EXPECT_EQ (rig.open().helpVisible, c.tutorialSecond);

        switch (c.before)
        {
            case Before::absent:
                ASSERT_TRUE (marker.existsAsFile());
                EXPECT_EQ (marker.getSize(), 1) << "one byte: no line end, no byte-order mark";
                EXPECT_EQ (readMarker (marker), "1");
                break;
            case Before::emptyFile:
                // The size staying 0 shows that nothing was added; a rewrite would have made it 1,
                // as in the absent case.
                EXPECT_EQ (marker.getSize(), 0) << "an existing marker is never rewritten";
                break;
            case Before::folder:
                EXPECT_TRUE (marker.isDirectory());
                EXPECT_EQ (marker.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
                // Counts files only, so the folder standing in the marker's place is left out and
                // the expected number is 0.
                EXPECT_EQ (marker.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0)
                    << "no file written beside it either";
                break;
            case Before::unknownFolder:
                EXPECT_EQ (helpSeenMarkerFile(), juce::File());
                // With the location unknown, no folder may appear under the rig's root by some
                // other route.
                EXPECT_FALSE (rig.settings.getRoot().getChildFile ("Zarvo Audio").exists());
                // Points the override back at the rig's root before the rig goes out of scope.
                setApplicationDataFolderOverride (rig.settings.getRoot());
                break;
        }
    }
}

// Lays out every combination of four pages and three overlays, then the same pages with no
// overlay, so a container that is simply never shown cannot pass.
TEST (EditorHelpSeenMarker, OverlayHidesEveryPageContainer)
{
    EditorRig rig (false, testDisplayArea, false);
    auto& editor = rig.open();
    ASSERT_TRUE (editor.helpVisible) << "first opening with a fresh settings folder";

    // Each row switches on exactly one overlay. In the help row the shortcut and notices panels
    // must both stay hidden, as neither belongs to it.
    struct Case
    {
        bool help, shortcuts, notices;
    };
    for (const auto page : { EditorPage::browse, EditorPage::main, EditorPage::effects, EditorPage::settings })
        for (const auto& c : { Case { true, false, false }, Case { false, true, false }, Case { false, false, true } })
        {
            editor.currentPage = page;
            editor.helpVisible = c.help;
            editor.shortcutListVisible = c.shortcuts;
            editor.noticesShown = c.notices;
            editor.resized();
            // The container must be hidden even on its own page, for example the browse page while
            // Browse is current.
            EXPECT_FALSE (editor.pageViewport.isVisible()) << page;
            EXPECT_FALSE (editor.browsePage.isVisible()) << page;
            EXPECT_FALSE (editor.settingsViewport.isVisible()) << page;
            EXPECT_EQ (editor.shortcutPanel.isVisible(), c.shortcuts);
            EXPECT_EQ (editor.noticesPage.isVisible(), c.notices);
        }

    // Clears all three, because the last row above leaves the notices on and they would still
    // cover the pages.
    editor.helpVisible = editor.shortcutListVisible = editor.noticesShown = false;
    for (const auto page : { EditorPage::browse, EditorPage::main, EditorPage::effects, EditorPage::settings })
    {
        editor.currentPage = page;
        editor.resized();
        // Of the four pages, Main and Effects share this viewport, while Browse and Settings each
        // have a container of their own.
        EXPECT_EQ (editor.pageViewport.isVisible(), page != EditorPage::browse && page != EditorPage::settings) << page;
        EXPECT_EQ (editor.browsePage.isVisible(), page == EditorPage::browse) << page;
        EXPECT_EQ (editor.settingsViewport.isVisible(), page == EditorPage::settings) << page;
    }
}

//==============================================================================
TEST (EditorTeardown, ReleasesTheProcessorsSharedState)
{
    // Both runs start with capture and fade switched on; they differ only in whether the editor
    // has a sound switch of its own waiting.
    for (const auto pending : { false, true })
    {
        SCOPED_TRACE (pending ? "sound switch pending" : "no sound switch");
        EditorRig rig (true);
        auto& editor = rig.open();
        // The tap is the processor's, so the pointer can still be read after the editor has gone.
        auto* tap = rig.processor->getScopeTap();
        ASSERT_NE (tap, nullptr);
        tap->captureEnabled.store (true);
        rig.processor->fadeRequested.store (true);
        // This flag tells the editor whether the raised fade belongs to its own sound switch and
        // so has to be withdrawn when it closes.
        editor.presetLoadPending = pending;

        // Dialogs other than alert windows close themselves.
        auto otherDialog = std::make_unique<juce::Component> ("chooser");
        // The editor gets only a raw pointer, while the test keeps ownership through the unique
        // pointer. Deleting the component during teardown would therefore destroy it twice.
        editor.openDialogs.emplace_back (otherDialog.get());
        // Turns null by itself if the component is deleted, so it can be checked after the close
        // without touching freed memory.
        const juce::Component::SafePointer<juce::Component> otherDialogAlive (otherDialog.get());

        // The editor reference must not be used after this; what follows reads only the processor,
        // the tap and the test's own dialog.
        rig.close();

        EXPECT_FALSE (tap->captureEnabled.load()) << "capture stops with the editor";
        // A pending switch gets the output back; a request the editor did not raise stays.
        EXPECT_EQ (rig.processor->fadeRequested.load(), ! pending);
        // Teardown must leave a dialog of this kind alive: it is no alert window, and its owner is
        // still the test.
        EXPECT_NE (otherDialogAlive.getComponent(), nullptr);
    }
}

} // namespace zarvo::test
