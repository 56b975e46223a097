// The save-as form and the delete question on screen, driven by keys through the window.

#include "presets/PresetLibraryTestSupport.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/SnapshotComparison.h"
#include "ui/editor/EditorWindowFixture.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
    return nullptr;
}

template <typename Type>
juce::Array<Type*> findAll (juce::Component& parent)
{
    juce::Array<Type*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<Type*> (child))
            found.add (match);
        found.addArray (findAll<Type> (*child));
    }
    return found;
}

void pressKey (EditorWindow& window, int keyCode, juce::juce_wchar character = 0)
{
    window.window->getPeer()->handleKeyPress (juce::KeyPress (keyCode, juce::ModifierKeys(), character));
}

// The save-as form, open with the focus in its name field, as it opens in the active window.
// Another test's window may take the display's focus just then (a window that shows takes it):
// the form is opened again, in the window active once more. Null when it never took the focus.
PresetSaveAsOverlay* openSaveAsForm (EditorWindow& window)
{
    auto& editor = window.editor();
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (! window.waitForEditorFocus())
            continue;
        editor.showSaveAsOverlay();
        const juce::Component::SafePointer<PresetSaveAsOverlay> form (findChild<PresetSaveAsOverlay> (editor.mainLayer));
        if (form == nullptr)
            return nullptr;
        // A window that lost the display's focus has no focused component left.
        runMessageLoopUntil ([&]
                             { return form == nullptr || form->nameEditor.hasKeyboardFocus (false) || ! window.window->hasKeyboardFocus (true); });
        if (form != nullptr && form->nameEditor.hasKeyboardFocus (false))
            return form.getComponent();
        if (form != nullptr)
            form->finish (false);
        runMessageLoopUntil ([&] { return form == nullptr; });
    }
    return nullptr;
}

// The delete question, open and holding the focus, as it opens in the active window; opened
// again, as the form above, when another test's window took the display's focus meanwhile.
juce::AlertWindow* openDeleteQuestion (EditorWindow& window)
{
    auto& editor = window.editor();
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (! window.waitForEditorFocus())
            continue;
        editor.confirmDeletePreset();
        const juce::Component::SafePointer<juce::AlertWindow> alert (findChild<juce::AlertWindow> (editor.mainLayer));
        if (alert == nullptr)
            return nullptr;
        runMessageLoopUntil ([&] { return alert == nullptr || alert->hasKeyboardFocus (true) || ! window.window->hasKeyboardFocus (true); });
        if (alert != nullptr && alert->hasKeyboardFocus (true))
            return alert.getComponent();
        if (alert != nullptr && alert->isCurrentlyModal())
            alert->exitModalState (0);
        runMessageLoopUntil ([&] { return alert == nullptr; });
    }
    return nullptr;
}
} // namespace

TEST (PresetActionsWindow, SaveAsFormAndDeleteQuestionTakeKeys)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    ASSERT_TRUE (window.waitForEditorFocus());
    auto& editor = window.editor();
    editor.currentPage = EditorPage::browse;
    editor.refreshPresetBrowser();

    // A click outside the card while a list is open only closes the list; then it cancels.
    {
        // The form's own focus first: taken later, it would close the list.
        const juce::Component::SafePointer<PresetSaveAsOverlay> form (openSaveAsForm (window));
        ASSERT_NE (form.getComponent(), nullptr) << "the form's name field took the focus";
        form->bankBox.showPopup();
        ASSERT_TRUE (waitFor ([&] { return form->bankBox.isPopupActive(); }, "the bank list opened"));
        const auto outside = window.window->getLocalPoint (form.getComponent(), juce::Point<int> (4, 4));
        window.click (outside);
        EXPECT_TRUE (waitFor ([&] { return ! form->bankBox.isPopupActive(); }, "the click outside closed the list"));
        ASSERT_NE (form.getComponent(), nullptr);
        EXPECT_NE (form->getParentComponent(), nullptr) << "the form stays open";
        window.click (outside);
        EXPECT_TRUE (waitFor ([&] { return form.getComponent() == nullptr; }, "the second click outside cancelled the form"));
    }

    // The form takes the focus into its name field; typed keys go there, Return saves.
    const juce::Component::SafePointer<PresetSaveAsOverlay> overlay (openSaveAsForm (window));
    ASSERT_NE (overlay.getComponent(), nullptr) << "the form's name field took the focus";
    overlay->nameEditor.selectAll();
    for (const auto character : juce::String ("Night Pad'"))
        pressKey (window, static_cast<int> (character), character);
    EXPECT_TRUE (waitFor ([&] { return overlay->nameCaption.getText() == "NAME  9/64"; }, "the caption counted the name"));
    EXPECT_EQ (overlay->nameEditor.getText(), "Night Pad") << "the apostrophe is refused";
    EXPECT_TRUE (overlay->saveButton->isEnabled());
    EditorWindow::savePng (window.snapshot(), "save-as-form");

    pressKey (window, juce::KeyPress::returnKey);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return overlay.getComponent() == nullptr; }));
    EXPECT_EQ (window.rig.processor->currentPreset.get().name, "Night Pad");

    // Escape answers Cancel: the preset stays.
    const auto identity = window.rig.processor->currentPreset.get();
    const auto file = window.rig.settings.getRoot().getChildFile ("Zarvo Kestan/Presets").getChildFile (identity.bankId)
                          .getChildFile (identity.presetId + ".xml");
    ASSERT_TRUE (file.existsAsFile());

    juce::Component::SafePointer<juce::AlertWindow> alert (openDeleteQuestion (window));
    ASSERT_NE (alert.getComponent(), nullptr) << "the question took the focus";
    EXPECT_TRUE (alert->isCurrentlyModal());
    EXPECT_NEAR (alert->getBounds().getCentre().x, editor.mainLayer.getLocalBounds().getCentre().x, 1);
    EXPECT_NEAR (alert->getBounds().getCentre().y, editor.mainLayer.getLocalBounds().getCentre().y, 1);
    EditorWindow::savePng (window.snapshot(), "delete-question");
    pressKey (window, juce::KeyPress::escapeKey);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alert.getComponent() == nullptr; }));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (editor.activeToast, nullptr);

    // The edit question holds the name field and the category box.
    editor.showEditPresetDialog();
    alert = findChild<juce::AlertWindow> (editor.mainLayer);
    ASSERT_NE (alert.getComponent(), nullptr);
    ASSERT_NE (alert->getTextEditor ("name"), nullptr);
    EXPECT_EQ (alert->getTextEditor ("name")->getText(), "Night Pad");
    ASSERT_NE (alert->getComboBoxComponent ("category"), nullptr);
    EXPECT_EQ (alert->getComboBoxComponent ("category")->getText(), "EP");
    runPostedMessages();
    EditorWindow::savePng (window.snapshot(), "edit-question");
    alert->exitModalState (0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alert.getComponent() == nullptr; }));

    // Return answers Delete.
    alert = openDeleteQuestion (window);
    ASSERT_NE (alert.getComponent(), nullptr) << "the question took the focus";
    pressKey (window, juce::KeyPress::returnKey);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return alert.getComponent() == nullptr; }));
    EXPECT_FALSE (file.exists());
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Preset deleted");

    // An open question goes with the editor. (The deleted preset is asked about no more: the
    // question is about a new one.)
    ASSERT_EQ (window.rig.processor->saveCurrentStateAsUserPreset ("Day Pad", "Pads", false, {}, "User", defaultUserBankId, {}),
               userPresetSaved);
    editor.confirmDeletePreset();
    alert = findChild<juce::AlertWindow> (editor.mainLayer);
    ASSERT_NE (alert.getComponent(), nullptr);
    window.window->clearContentComponent();
    window.rig.close();
    EXPECT_EQ (alert.getComponent(), nullptr);
    setFactoryPresetFolderOverride (std::nullopt);
}

// The export's save dialog (here JUCE's own, inside the editor, as on a system without a
// desktop's dialog program) opens in the documents folder, or in the home folder when there is
// none, where Save then writes the file.
TEST (PresetActionsWindow, ExportDialogOpensInTheDocumentsOrElseTheHomeFolder)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own dialog program would open";

    TemporaryFolder factory;
    setFactoryPresetFolderOverride (factory.folder);
    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    ASSERT_EQ (window.rig.processor->saveCurrentStateAsUserPreset ("Night Pad", "Pads", false, {}, "User",
                                                                   defaultUserBankId, {}),
               userPresetSaved);

    // The test program's home folder is its own, made empty for it.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = home.getChildFile ("Documents");
    ASSERT_FALSE (documents.exists());

    for (const auto withDocuments : { false, true })
    {
        SCOPED_TRACE (withDocuments ? "with documents" : "without documents");
        if (withDocuments)
            documents.createDirectory();
        const auto folder = withDocuments ? documents : home;

        editor.exportUserPresets (false);
        juce::Component::SafePointer<juce::FileBrowserComponent> browser;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (browser = findAll<juce::FileBrowserComponent> (editor).getFirst()) != nullptr; }));
        EXPECT_EQ (browser->getRoot().getFullPathName(), folder.getFullPathName());
        EXPECT_EQ (browser->getSelectedFile (0).getFullPathName(), folder.getChildFile ("Night Pad.xml").getFullPathName());

        if (! withDocuments)
        {
            EditorWindow::savePng (window.snapshot(), "export-dialog");
            auto* dialog = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
            ASSERT_NE (dialog, nullptr);
            juce::Button* save = nullptr;
            for (auto* button : findAll<juce::TextButton> (*dialog))
                if (button->getButtonText() == "Save")
                    save = button;
            ASSERT_NE (save, nullptr);
            window.click (window.window->getLocalPoint (save, save->getLocalBounds().getCentre()));
            ASSERT_TRUE (runMessageLoopUntil ([&] { return browser == nullptr; }));
            ASSERT_NE (editor.activeToast, nullptr);
            EXPECT_EQ (editor.activeToast->getTitle(), "Exported");
            EXPECT_TRUE (home.getChildFile ("Night Pad.xml").existsAsFile());
        }
        editor.activeFileChooser.reset();
        runMessageLoopUntil ([&] { return browser == nullptr; });
    }

    documents.deleteRecursively();
    home.getChildFile ("Night Pad.xml").deleteFile();
    window.window->clearContentComponent();
    window.rig.close();
    setFactoryPresetFolderOverride (std::nullopt);
}

// In the standalone window the visualisation and keys buttons stand above the main layer;
// while the save-as form covers the layer, nothing of the editor shows above it, also after a
// layout pass has brought the page tabs forward.
TEST (PresetActionsWindow, NothingOfTheEditorShowsAboveTheSaveAsForm)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    ASSERT_NE (editor.scopeFullscreenButton, nullptr);
    ASSERT_NE (editor.keysToggleButton, nullptr);

    editor.showSaveAsOverlay();
    const juce::Component::SafePointer<PresetSaveAsOverlay> form (findChild<PresetSaveAsOverlay> (editor.mainLayer));
    ASSERT_NE (form.getComponent(), nullptr);

    auto expectNothingAbove = [&]
    {
        const auto formArea = editor.getLocalArea (form.getComponent(), form->getLocalBounds());
        const auto& children = editor.getChildren();
        // The corner resizer, part of the window's frame, stays usable.
        for (auto i = editor.getIndexOfChildComponent (&editor.mainLayer) + 1; i < children.size(); ++i)
        {
            if (children[i]->isVisible() && dynamic_cast<juce::ResizableCornerComponent*> (children[i]) == nullptr)
            {
                EXPECT_FALSE (children[i]->getBounds().intersects (formArea)) << typeid (*children[i]).name();
            }
        }
        const auto& inLayer = editor.mainLayer.getChildren();
        for (auto i = editor.mainLayer.getIndexOfChildComponent (form.getComponent()) + 1; i < inLayer.size(); ++i)
        {
            if (inLayer[i]->isVisible())
            {
                EXPECT_NE (dynamic_cast<ToastNotification*> (inLayer[i]), nullptr) << "only a toast may stand above the form";
            }
        }
        EXPECT_EQ (form->getBounds(), editor.mainLayer.getLocalBounds());
    };

    runPostedMessages();
    expectNothingAbove();
    EditorWindow::savePng (window.snapshot(), "save-as-form-standalone");

    // The window lays the editor out as it takes the size; what that posts runs too.
    window.window->setSize (window.window->getWidth() + 120, window.window->getHeight() + 80);
    runPostedMessages();
    expectNothingAbove();

    form->finish (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return form.getComponent() == nullptr; }));
    EXPECT_TRUE (editor.scopeFullscreenButton->isVisible());
    EXPECT_TRUE (editor.keysToggleButton->isVisible());
}

// The questions and errors of the preset actions as the dialog host shows them in the
// standalone window: the icon in the column left of the text and above the buttons, the
// buttons inside the alert, the alert inside the layer, even for a long import listing.
TEST (PresetActionsWindow, AlertsKeepIconTextAndButtonsApart)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();

    juce::String listing ("Mine\n60 presets\n");
    for (int i = 0; i < 60; ++i)
        listing << "\nPads / Preset number " << i;
    listing << "\n\nExisting bank: 3 matching preset IDs. Update replaces those presets, including local edits. "
               "Other presets remain.";
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
    struct Case
    {
        const char* name;
        PresetDialog dialog;
    };
    const Case cases[] = {
        { "delete-question", makePresetQuestion ("Delete Preset?", "Delete your preset \"Night Pad\" from Pads?",
                                                 juce::MessageBoxIconType::WarningIcon,
                                                 { { "Delete", 1, returnKey }, { "Cancel", 0, escapeKey } }) },
        { "import-question", makePresetQuestion ("Import user bank?", listing, juce::MessageBoxIconType::QuestionIcon,
                                                 { { "Update bank", 1, {} }, { "Import separately", 2, {} }, { "Cancel", 0, {} } }) },
        { "save-failed", makePresetQuestion ("Save Failed",
                                             "The preset file could not be written. The previous preset was left unchanged.",
                                             juce::MessageBoxIconType::WarningIcon, { { "OK", 0, returnKey } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.runPresetDialog (c.dialog, nullptr);
        const juce::Component::SafePointer<juce::AlertWindow> alert (findChild<juce::AlertWindow> (editor.mainLayer));
        ASSERT_NE (alert.getComponent(), nullptr);
        runPostedMessages();
        EditorWindow::savePng (window.snapshot(), c.name);

        EXPECT_TRUE (editor.mainLayer.getLocalBounds().contains (alert->getBounds()));
        auto buttonsTop = alert->getHeight();
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                EXPECT_TRUE (alert->getLocalBounds().contains (button->getBounds())) << button->getButtonText();
                buttonsTop = juce::jmin (buttonsTop, button->getY());
            }

        const auto icon = RoundedTextBoxLookAndFeel::getAlertIconArea (*alert);
        EXPECT_FALSE (icon.isEmpty());
        EXPECT_TRUE (alert->getLocalBounds().contains (icon));
        EXPECT_LE (icon.getRight(), 81) << "the text starts right of the icon's column";
        EXPECT_LT (icon.getBottom(), buttonsTop);

        if (juce::String (c.name) == "delete-question")
        {
            EXPECT_TRUE (matchesReference (alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f),
                                           "ui/editor/reference/delete-question"));
        }

        alert->exitModalState (0);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return alert.getComponent() == nullptr; }));
    }
}

} // namespace zarvo::test
