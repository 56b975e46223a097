// The user's own actions on presets: delete, edit, save as, import and export.

#include "presets/FileReplacement.h"
#include "presets/LibraryLock.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetCategories.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/RegularFileRead.h"
#include "presets/UserPresetLibrary.h"
#include "ui/SubtractiveEditor.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/editor/PresetActions.h"

namespace zarvo
{

namespace
{
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
// Counted in characters of the whole import question, its heading lines included. The length is
// tested before a line is added, so the text can pass the limit by one entry: at 590 characters
// another preset is still listed, at 600 it is not. Presets left out of the listing are still
// checked and imported.
constexpr int importListingLimit = 600;
} // namespace

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showDialog (juce::Component& dialog)
{
    // Entries whose dialog has since been deleted read as null. They are dropped here, so that the
    // list does not grow with each question asked.
    openDialogs.erase (std::remove_if (openDialogs.begin(), openDialogs.end(),
                                       [] (const auto& entry) { return entry.getComponent() == nullptr; }),
                       openDialogs.end());
    openDialogs.emplace_back (&dialog);

    // An alert can come with a desktop window of its own. It has to become an ordinary child of
    // the editor's layer, because the bounds set below are in the layer's coordinates and not the
    // screen's.
    if (dialog.isOnDesktop())
        dialog.removeFromDesktop();
    // Adding a child with addChildComponent leaves its visibility as it was, so the dialog has to
    // be made visible separately.
    dialog.setVisible (true);
    mainLayer.addChildComponent (dialog);
    // An alert lays itself out when its look changes: now against the layer it lives in, with
    // the editor's look, instead of the whole screen it was made for.
    dialog.sendLookAndFeelChange();

    // The size is read only after the look change above, which may alter it. It is then cut to the
    // layer and centred: in a layer 740 wide, a dialog of 400 stands at x = 170, and one of 800 is
    // narrowed to 740 and stands at x = 0.
    const auto width = juce::jmin (mainLayer.getWidth(), dialog.getWidth());
    const auto height = juce::jmin (mainLayer.getHeight(), dialog.getHeight());
    dialog.setBounds ((mainLayer.getWidth() - width) / 2, (mainLayer.getHeight() - height) / 2, width, height);
    // Passing true also asks for the keyboard focus, so that the dialog's shortcut keys and text
    // field can receive typing.
    dialog.toFront (true);
    showHeaderPiecesAboveLayer();
}

// Shows a question or notice and hands the pressed button's number and the two field texts to the
// answer. The call does not wait for the user, so whatever depends on the choice belongs in the
// answer and not after the call. When a runner is installed it receives both the dialog and the
// answer, and no window is made.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::runPresetDialog (const PresetDialog& dialog, PresetDialogAnswer answer)
{
    if (presetDialogRunner != nullptr)
    {
        presetDialogRunner (dialog, std::move (answer));
        return;
    }

    // The raw pointer is deliberate: ownership passes to JUCE's modal manager, which deletes the
    // window on dismissal because the last argument of enterModalState is true. Nothing here may
    // delete it as well.
    auto* window = makePresetAlertWindow (dialog).release();
    showDialog (*window);
    // The manager calls back before it deletes the window, so the fields can still be read.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window),
                                  answer = std::move (answer)] (int result)
                                 {
                                     // Plain notices, such as the save failures below, pass no
                                     // answer at all.
                                     if (answer == nullptr)
                                         return;
                                     // Both texts stay empty when the window is already gone, so
                                     // an answer that uses them has to cope with empty strings.
                                     // applyPresetEdit does so by changing nothing.
                                     std::pair<juce::String, juce::String> fields;
                                     if (auto* alert = safeWindow.getComponent())
                                         fields = readPresetDialogFields (*alert);
                                     answer (result, fields.first, fields.second);
                                 }),
                             true);
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::savePresetAs (const juce::String& name,
                                                                   const juce::String& category,
                                                                   bool overwrite,
                                                                   const juce::String& description,
                                                                   const juce::String& bankTitle,
                                                                   const juce::String& bankId,
                                                                   const juce::String& presetId)
{
    // The save is simply tried, and the code it returns decides what the user is told or asked.
    // All the arguments except overwrite go along with the code, because a question about a clash
    // needs them to describe the same save again.
    answerPresetSaveCode (processor.saveCurrentStateAsUserPreset (name, category, overwrite, description, bankTitle,
                                                                  bankId, presetId),
                          name, category, description, bankTitle, bankId, presetId);
}

// Turns the code of a save attempt into its follow-up: a refreshed browser, a notice, or a
// question whose yes repeats the save. The codes are tested one by one, and a code that none of
// the tests names ends in the "Replace Preset?" question. A new failure code therefore needs a
// branch of its own before that point, or the user would be asked to replace a preset instead of
// being told of the failure.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::answerPresetSaveCode (int code,
                                                                           const juce::String& name,
                                                                           const juce::String& category,
                                                                           const juce::String& description,
                                                                           const juce::String& bankTitle,
                                                                           const juce::String& bankId,
                                                                           const juce::String& presetId)
{
    if (code == userPresetSaved)
    {
        refreshPresetNameLabels();
        // Set before the refresh, so that the flag is already in place when the browser is brought
        // up to date.
        browserFollowsSave = true;
        refreshPresetBrowser();
        return;
    }

    if (code == userPresetReserved)
    {
        showToast ("Can't Save", "Factory preset names and banks are reserved. Choose a different name and a user bank.");
        return;
    }

    if (code == userPresetLibraryBusy || code == userPresetLibraryNotLockable)
    {
        // There is nothing to decide here, so the dialog has one button and no answer to call.
        runPresetDialog (makePresetQuestion ("Save Failed",
                                             code == userPresetLibraryBusy ? libraryBusyMessage : libraryNotLockableMessage,
                                             juce::MessageBoxIconType::WarningIcon, { { "OK", 0, returnKey } }),
                         nullptr);
        return;
    }

    if (code == userPresetNotWritten)
    {
        runPresetDialog (makePresetQuestion ("Save Failed", presetNotWrittenMessage, juce::MessageBoxIconType::WarningIcon,
                                             { { "OK", 0, returnKey } }),
                         nullptr);
        return;
    }

    // Only outcomes the user can still settle get this far. Both questions give 1 for going ahead
    // and 0 for cancelling, so one confirm callback serves them both.
    PresetDialog question;
    question.icon = juce::MessageBoxIconType::QuestionIcon;
    if (code == userPresetNameTaken)
    {
        question.title = "Duplicate Name?";
        question.message = "A user preset already has this name. Create a separate preset with the same name?";
        question.buttons = { { "Create Copy", 1, returnKey }, { "Cancel", 0, escapeKey } };
    }
    else
    {
        question.title = "Replace Preset?";
        question.message = "Update this saved user preset with the current sound and metadata?";
        question.buttons = { { "Replace", 1, returnKey }, { "Cancel", 0, escapeKey } };
    }

    // The request bundles the whole description of the save, because by the time the user answers,
    // the arguments of this call are gone.
    runPresetDialog (question, makeSaveConfirmCallback (*this, SavePresetRequest<CommonPagedSynthEditor> {
                                                                   this, name, category, description, bankTitle, bankId, presetId }));
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showSaveAsOverlay()
{
    // The list the browser shows: a library still being read is not parsed here.
    const auto list = processor.getPresetListWithoutWaiting();
    const auto identity = processor.currentPreset.get();

    // Stays empty when the current sound matches no listed preset, for example because the list
    // has not been read that far. The form then opens with a blank description.
    juce::String description;
    if (const auto* current = findListedPresetOf (list, identity))
        description = current->description;

    auto onSave = [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this)] (
                      const juce::String& name, const juce::String& category, const juce::String& text,
                      const juce::String& bankTitle, const juce::String& bankId)
    {
        // A save from the form goes out without overwrite and without a preset id. If it meets an
        // existing preset, that comes back as a code and answerPresetSaveCode asks, so the form
        // needs no check for clashes itself.
        if (auto* editor = safeEditor.getComponent())
            editor->savePresetAs (name, category, false, text, bankTitle, bankId, {});
    };

    auto* overlay = new PresetSaveAsOverlay (accent.accent, presetCategoryChoices (list, standardPresetCategories()),
                                             identity.name, identity.category, description, false, std::move (onSave),
                                             collectPresetBanks (list), identity.bankId);
    // Remembered so that the editor's teardown deletes a form still open.
    openDialogs.emplace_back (overlay);
    overlay->setVisible (true);
    mainLayer.addChildComponent (overlay);
    // The form covers the layer at its present size, unlike the dialogs of showDialog, which keep
    // their own size and are centred.
    overlay->setBounds (0, 0, mainLayer.getWidth(), mainLayer.getHeight());
    overlay->toFront (true);
    showHeaderPiecesAboveLayer();
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::confirmDeletePreset()
{
    // A copy, which the answer below captures. The preset deleted is thus the one named in the
    // question, even if another sound is loaded while the dialog is open.
    const auto identity = processor.currentPreset.get();

    // In both cases there is no user preset to delete. The factory flag decides the wording, so a
    // factory preset without an id is still described as read-only.
    if (identity.factory || identity.presetId.isEmpty())
    {
        const auto why = identity.factory ? " is a factory preset and is read-only. " : " is not a saved preset. ";
        showToast ("Delete unavailable", "\"" + identity.name + "\"" + why + "Only presets you saved yourself can be deleted.");
        return;
    }

    // The sound keeps the name and the ids of a preset deleted since (here or by another
    // program): there is nothing to ask about, and a yes could only fail. Asked of the file
    // where the program keeps the preset, so the question costs no read of the whole library.
    if (! processor.isCurrentPresetListed())
    {
        showToast ("Delete unavailable", describePresetNoLongerListed (identity.name));
        return;
    }

    const auto dialog = makePresetQuestion ("Delete Preset?",
                                            "Delete your preset \"" + identity.name + "\" from " + identity.category + "?",
                                            juce::MessageBoxIconType::WarningIcon,
                                            { { "Delete", 1, returnKey }, { "Cancel", 0, escapeKey } });

    // The editor may be closed while the question is open, so the answer reaches it through a safe
    // pointer and does nothing once it is gone. The button number is passed on unread;
    // deleteUserPresetConfirmed decides what counts as a yes.
    runPresetDialog (dialog, [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this), identity] (
                                 int result, const juce::String&, const juce::String&)
                     {
                         if (auto* editor = safeEditor.getComponent())
                             editor->deleteUserPresetConfirmed (result, identity.name, identity.category, identity.presetId,
                                                                identity.bankId);
                     });
}

// Deletes the preset after the question is answered; a result other than 1 leaves everything as it
// is. The file is found by the preset and bank ids alone, while the name and category serve only
// the messages.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::deleteUserPresetConfirmed (int result,
                                                                                const juce::String& name,
                                                                                const juce::String& category,
                                                                                const juce::String& presetId,
                                                                                const juce::String& bankId)
{
    if (result != 1)
        return;

    const auto folder = userPresetFolder();
    auto deleted = false;

    {
        // Finding the file and deleting it happen under one lock, so another holder of the lock
        // cannot change the library between the two steps. The enclosing braces release it before
        // the favourites and the browser are updated.
        const ScopedLibraryLock lock (folder);

        if (! lock.isHeld())
        {
            showToast ("Preset delete failed", lock.refusal());
            return;
        }

        // Looked up afresh, since the library may have changed while the question was open. An
        // unknown preset gives an entry with an empty id, which ends the chain of tests below at
        // once. The deletion stands last in that chain, so it runs only for an existing file that
        // passed the folder test.
        const auto entry = findPresetEntry (folder, presetId, bankId);
        // JUCE reports a file that is already gone as deleted; here that is a failure.
        deleted = entry.presetId.isNotEmpty() && entry.file.existsAsFile() && isInsideFolderNoLinks (folder, entry.file)
                  && entry.file.deleteFile();
    }

    if (! deleted)
    {
        showToast ("Preset delete failed", "Could not delete \"" + name + "\" from " + category + ".");
        return;
    }

    // The favourite mark is removed only after the file is gone, so a failed deletion leaves it
    // alone. The file variable stays empty unless the call reports favourites it kept elsewhere,
    // and only then does the toast gain a second line.
    juce::File keptFavourites;
    setFavouritePreset (presetId, bankId, false, &keptFavourites);
    refreshPresetBrowser();
    showToast ("Preset deleted", name + " - " + category
                                     + (keptFavourites != juce::File() ? "\n" + describeKeptFavourites (keptFavourites) : juce::String()));
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showEditPresetDialog()
{
    const auto identity = processor.currentPreset.get();

    // As the delete: a preset deleted or moved away since the card last showed it has nothing
    // left to rename, and a Save could only fail.
    if (! identity.factory && identity.presetId.isNotEmpty() && ! processor.isCurrentPresetListed())
    {
        showToast ("Edit unavailable", describePresetNoLongerListed (identity.name));
        return;
    }

    auto dialog = makePresetQuestion ("Edit Preset", "Preset name:", juce::MessageBoxIconType::NoIcon,
                                      { { "Save", 1, returnKey }, { "Cancel", 0, escapeKey } });
    dialog.hasNameField = true;
    dialog.nameText = identity.name;
    // Built from the list at hand and the standard categories, so opening the dialog does not wait
    // for a library that is still being read.
    dialog.categories = presetCategoryChoices (processor.getPresetListWithoutWaiting(), standardPresetCategories());
    dialog.category = identity.category;

    // The answer carries the old name and category as well as the new ones. applyPresetEdit
    // compares them to recognise an edit that changes nothing, and uses the ids to find the
    // preset.
    runPresetDialog (dialog, [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this), identity] (
                                 int result, const juce::String& name, const juce::String& category)
                     {
                         if (auto* editor = safeEditor.getComponent())
                             editor->applyPresetEdit (result, name, category, identity.name, identity.category,
                                                      identity.presetId, identity.bankId);
                     });
}

// Writes an edited name and category into the library, then carries them over to the current sound
// if it is still that preset. The library is changed first, so after a failed update the editor
// goes on showing the old name.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyPresetEdit (int result,
                                                                      const juce::String& newName,
                                                                      const juce::String& newCategory,
                                                                      const juce::String& oldName,
                                                                      const juce::String& oldCategory,
                                                                      const juce::String& presetId,
                                                                      const juce::String& bankId)
{
    // Spaces around the name do not count as an edit: "  Pad " typed over "Pad" with the same
    // category is trimmed to "Pad" and returns below without a write. The same silent return
    // covers a cancel, an empty name and a missing category.
    const auto name = newName.trim();
    if (result != 1 || name.isEmpty() || newCategory.isEmpty() || (name == oldName && newCategory == oldCategory))
        return;

    // Filled in by the update and used further down as the new identity of the current sound.
    PresetListEntry updated;
    juce::String refusal;
    auto done = false;

    {
        const auto folder = userPresetFolder();
        const ScopedLibraryLock lock (folder);
        // Copied out of the block so that the toast can be shown after the lock is released. It
        // also keeps two failures apart: a library that could not be locked is explained by this
        // text, an update that failed under the lock by the branch after it. Without the lock the
        // update is not attempted, since the test for it comes first.
        refusal = lock.refusal();
        done = lock.isHeld() && updateUserPreset (folder, processor.getPresetFormat(), presetId, bankId, name, newCategory, updated);
    }

    if (refusal.isNotEmpty())
    {
        showToast ("Preset update failed", refusal);
        return;
    }

    if (! done)
    {
        // The preset is looked up again only to explain the failure, and this happens after the
        // lock has been released.
        showToast ("Preset update failed", describePresetUpdateFailure (findPresetEntry (userPresetFolder(), presetId, bankId).file, oldName));
        return;
    }

    // The sound may have changed while the dialog was open; only the edited preset's own
    // identity takes the new name.
    const auto current = processor.currentPreset.get();
    // Both ids have to match. If preset A was edited and B was loaded meanwhile, A's file takes
    // the new name and B keeps its own on screen.
    if (current.presetId == presetId && current.bankId == bankId && ! current.factory)
        processor.setCurrentPresetIdentity (updated);

    refreshPresetNameLabels();
    refreshPresetBrowser();
    showToast ("Preset updated", newCategory + " / " + name);
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::launchBankImportChooser()
{
    // Destroys the previous chooser before the next one is built; the assignment alone would do so
    // only afterwards. The chooser is kept in a member because it has to outlive this call, as its
    // result arrives later.
    activeFileChooser.reset();
    activeFileChooser = makeImportChooser ({}, true, false, this);
    launchFileChooser (*this, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this)] (const juce::FileChooser& chooser)
                       { importPresetFileChosen (safeEditor, chooser); });
}

// Reads and checks a chosen file, compares it with the library and asks what to do. Nothing is
// written to the library here: each refusal simply returns, and the import itself starts in
// importBankAnswered.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::importChosenPresetFile (const juce::URL& url)
{
    // Declared outside the branches because the memory stream made below reads the bytes in place
    // and keeps no copy. They have to stay alive and unchanged until validation is done.
    std::unique_ptr<juce::InputStream> stream;
    juce::MemoryBlock bytes;

    // A FIFO or a device picked by mistake is refused, never waited on. One byte past the
    // backup limit is enough for the validation to name the size as the cause.
    if (url.isLocalFile())
    {
        if (readRegularFile (url.getLocalFile(), maximumPresetBackupBytes + 1, bytes) == RegularFileRead::read)
            stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
    }
    else
        stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));

    // One test for all the ways of having nothing to read: a local file that was refused or could
    // not be read, and an address that would not open.
    if (stream == nullptr)
    {
        showToast ("Import failed", "Could not read selected file.");
        return;
    }

    // Judged by the last part of the path, without the query and ignoring case, so
    // "packs/Warm.ZIP" counts as an archive.
    const auto isZip = url.toString (false).fromLastOccurrenceOf ("/", false, false).endsWithIgnoreCase (".zip");
    // Shared because the answer to the question arrives after this method has returned, and it
    // needs the same parsed presets.
    auto presets = std::make_shared<std::vector<ImportedPreset>>();
    const auto error = validatePresetBackupZip (
        *stream, isZip, Processor::mainTreeType, processor.getPresetFormat(),
        [this] (const juce::String& parameterId) { return processor.findParameter (parameterId) != nullptr; }, *presets,
        [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this)] (const juce::XmlElement& element)
        { return checkImportedPresetValues (safeEditor, element); });

    if (error.isNotEmpty())
    {
        showToast ("Import failed", error);
        return;
    }

    // Also protects the front() call below, which needs at least one preset.
    if (presets->empty())
        return;

    // The first preset's bank stands for the whole import. The loop below compares each preset
    // with it and refuses the import at the first that differs.
    const auto& first = *presets->front().preset;
    const auto bankId = first.getStringAttribute ("bankId");
    const auto bankTitle = first.getStringAttribute ("bank");

    // Of the library only what the import could meet, in the list's order: a library not read
    // yet is not parsed beyond it.
    std::set<juce::String> presetIds;
    // A set, so an id that appears twice in the file is looked up once.
    for (const auto& imported : *presets)
        presetIds.insert (imported.preset->getStringAttribute ("presetId"));
    const auto met = findPresetsMetByImport (userPresetFolder(), factoryPresetFolder(), bankId, presetIds);
    auto list = met.factory;
    list.insert (list.end(), met.user.begin(), met.user.end());

    auto message = bankTitle + "\n" + countOf (static_cast<int> (presets->size()), "preset") + "\n";
    auto bankExists = false;
    auto matches = 0;

    // Each preset is checked against its bank and the library while the question's text is put
    // together. A refusal part-way discards that text, and as nothing has been written there is
    // nothing to undo.
    for (const auto& imported : *presets)
    {
        const auto& element = *imported.preset;
        if (element.getStringAttribute ("bankId") != bankId || element.getStringAttribute ("bank") != bankTitle)
        {
            showToast ("Import failed", "Choose a ZIP containing one bank only.");
            return;
        }

        if (message.length() < importListingLimit)
            message << "\n" << imported.category << " / " << imported.name;

        const auto presetId = element.getStringAttribute ("presetId");
        for (const auto& entry : list)
        {
            // A factory entry blocks the whole import if it shares either the bank id or the
            // preset id, even when the other differs.
            if (entry.factory && (entry.bankId == bankId || entry.presetId == presetId))
            {
                showToast ("Import blocked", "Factory bank identities are protected.");
                return;
            }

            // For user presets, sharing the bank id is enough for the bank to exist, while a match
            // needs the preset id too. Importing three presets into a bank that holds two of them,
            // once each, gives an existing bank with 2 matches.
            if (entry.bankId == bankId)
            {
                bankExists = true;
                if (entry.presetId == presetId)
                    ++matches;
            }
        }
    }

    if (bankExists)
        message << "\n\nExisting bank: " << matches
                << " matching preset IDs. Update replaces those presets, including local edits. Other presets remain.";

    // The buttons depend on what the loop found. A new bank offers Import (1) and Cancel (0); an
    // existing one offers Update bank (1), Import separately (2) and Cancel (0). None is given a
    // shortcut key, unlike the other questions here, which bind Return and Escape.
    auto dialog = makePresetQuestion ("Import user bank?", message, juce::MessageBoxIconType::QuestionIcon, {});
    dialog.buttons.push_back ({ bankExists ? "Update bank" : "Import", 1, {} });
    if (bankExists)
        dialog.buttons.push_back ({ "Import separately", 2, {} });
    dialog.buttons.push_back ({ "Cancel", 0, {} });

    runPresetDialog (dialog, [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this), presets, bankExists] (
                                 int result, const juce::String&, const juce::String&)
                     {
                         if (auto* editor = safeEditor.getComponent())
                             editor->importBankAnswered (result, presets, bankExists);
                     });
}

// Turns the button into an import. Result 1 updates the bank if it existed and otherwise adds it.
// Result 2 imports beside the existing bank, so the update flag is false although the bank exists.
// Other results change nothing.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::importBankAnswered (int result,
                                                                         std::shared_ptr<std::vector<ImportedPreset>> presets,
                                                                         bool bankExists)
{
    if ((result != 1 && result != 2) || presets == nullptr)
        return;

    // The new identity is written into the shared presets before the import sees them.
    // importPresets reads the bank id from the same presets, so it then selects the separate bank
    // and not the old one.
    if (result == 2)
        giveImportNewIdentity (*presets);

    importPresets (std::move (presets), result == 1 && bankExists);
}

// Runs the import and reports its outcome. An empty error text means success; the functions that
// write a preset and commit the staged library are handed to the import as arguments.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::importPresets (std::shared_ptr<std::vector<ImportedPreset>> presets,
                                                                    bool updateExistingBank)
{
    const auto error = importPresetsIntoLibrary (*presets, userPresetFolder(), factoryPresetFolder(), updateExistingBank,
                                                 writePresetXmlVerified, commitStagedLibrary);

    if (error.isEmpty() && ! presets->empty())
    {
        selectedBankId = presets->front().preset->getStringAttribute ("bankId");
        // The bank's presets are read now, so that the list shows them with the toast: the import
        // copied the whole library anew, and the list's reader takes the rest in afterwards.
        lookUpPresetFolder (userPresetFolder(), false, { {}, selectedBankId, {} });
    }

    // Done after a failure too, so the browser shows the library as the attempt left it.
    refreshPresetBrowser();

    // What the import's commit could not carry into the new library, and where it was kept.
    const auto keptAside = takeLibraryKeptAsideNotice();

    // Files kept aside are mentioned whether or not the import succeeded, because the user needs
    // to know where they are in both cases.
    if (error.isNotEmpty())
        showToast ("Import failed", error + (keptAside.isNotEmpty() ? "\n" + keptAside : juce::String()));
    else if (keptAside.isNotEmpty())
        showToast ("Imported, some files kept aside",
                   countOf (static_cast<int> (presets->size()), "user preset") + " imported. " + keptAside);
    else
        showToast ("Imported", countOf (static_cast<int> (presets->size()), "user preset") + ". Current sound unchanged.");
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::exportUserPresets (bool asArchive)
{
    // An archive holds one bank, so without a selected bank there is nothing to export and the
    // call ends without a message.
    if (asArchive && selectedBankId.isEmpty())
        return;

    // Looked up rather than taken from the list: a library not read yet is not parsed beyond the
    // presets exported. Each preset is the file a load by its ids takes, once, whatever copies
    // of it the library holds.
    std::vector<PresetListEntry> collected;
    // An archive takes the selected bank, a single export the current preset. A factory sound, or
    // one that is not found, leaves the collection empty and is reported below.
    if (asArchive)
        collected = findListedBank (userPresetFolder(), false, selectedBankId);
    else if (! processor.currentPreset.get().factory)
        if (auto current = processor.findCurrentPreset())
            collected.push_back (std::move (*current));

    if (collected.empty())
    {
        showToast ("Export failed", "No saved user presets to export.");
        return;
    }

    const auto extension = juce::String (asArchive ? ".zip" : ".xml");
    // The extension is added first, so that it is part of the name when JUCE makes it legal.
    // Characters a file name cannot hold are removed: a preset "Bass/Lead" becomes "BassLead.xml".
    // For a bank the first preset supplies the name.
    const auto fileName = juce::File::createLegalFileName ((asArchive ? collected.front().bank : collected.front().name) + extension);

    activeFileChooser.reset();
    // The old staged file has to go before its folder is replaced: each temporary file deletes its
    // path when destroyed, and a folder that still holds a file would not be deleted.
    exportStagedFile.reset();
    exportStagingFolder = std::make_unique<juce::TemporaryFile>();

    // The temporary file object only picks an unused name, so the folder has to be created here.
    if (const auto created = exportStagingFolder->getFile().createDirectory(); created.failed())
    {
        showToast ("Export failed", created.getErrorMessage());
        return;
    }

    const auto staged = exportStagingFolder->getFile().getChildFile (fileName);
    // Target and temporary file are the same path because the object serves only to delete the
    // staged file later. A folder of its own lets that file bear its final name. Both are members,
    // since the file must still exist when the chooser answers.
    exportStagedFile = std::make_unique<juce::TemporaryFile> (staged, staged);

    // The export is complete before the chooser opens, so a failure is reported before the user
    // has picked a place and no target is touched.
    if (const auto error = exportUserPresetsZip (collected, processor.getPresetFormat(), staged, asArchive); error.isNotEmpty())
    {
        showToast ("Export failed", error);
        return;
    }

    activeFileChooser = std::make_unique<juce::FileChooser> ("Export user presets", getExportFolder().getChildFile (fileName),
                                                             "*" + extension, true, false, this);
    launchFileChooser (*this,
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting,
                       [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this)] (const juce::FileChooser& chooser)
                       { writeExportFile (safeEditor, chooser); });
}

// Copies the staged export to the chosen place. The staged file itself stays until the next export
// or until its owner is destroyed. Without one, an empty path is passed on, and any result other
// than replaced is reported as a failure.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::writeExportTo (const juce::File& target)
{
    // The target is replaced only by a copy that reached the disk whole and reads back the same.
    const auto staged = exportStagedFile != nullptr ? exportStagedFile->getFile() : juce::File();
    const auto result = replaceFileWithCopyOf (staged, target);

    if (result == FileReplaceResult::replaced)
        showToast ("Exported", target.getFileName());
    else
        showToast ("Export failed", describeExportFailure (result, staged, target));
}

// The template bodies above are visible only in this source file, so they are instantiated here
// for the editor type in use; otherwise callers elsewhere would fail to link. A method added above
// needs its own line, and a changed signature has to be changed here too.
template void SubtractivePagedEditor::showDialog (juce::Component&);
template void SubtractivePagedEditor::runPresetDialog (const PresetDialog&, PresetDialogAnswer);
template void SubtractivePagedEditor::savePresetAs (const juce::String&, const juce::String&, bool, const juce::String&,
                                                    const juce::String&, const juce::String&, const juce::String&);
template void SubtractivePagedEditor::answerPresetSaveCode (int, const juce::String&, const juce::String&,
                                                            const juce::String&, const juce::String&,
                                                            const juce::String&, const juce::String&);
template void SubtractivePagedEditor::showSaveAsOverlay();
template void SubtractivePagedEditor::confirmDeletePreset();
template void SubtractivePagedEditor::deleteUserPresetConfirmed (int, const juce::String&, const juce::String&,
                                                                 const juce::String&, const juce::String&);
template void SubtractivePagedEditor::showEditPresetDialog();
template void SubtractivePagedEditor::applyPresetEdit (int, const juce::String&, const juce::String&, const juce::String&,
                                                       const juce::String&, const juce::String&, const juce::String&);
template void SubtractivePagedEditor::launchBankImportChooser();
template void SubtractivePagedEditor::importChosenPresetFile (const juce::URL&);
template void SubtractivePagedEditor::importBankAnswered (int, std::shared_ptr<std::vector<ImportedPreset>>, bool);
template void SubtractivePagedEditor::importPresets (std::shared_ptr<std::vector<ImportedPreset>>, bool);
template void SubtractivePagedEditor::exportUserPresets (bool);
template void SubtractivePagedEditor::writeExportTo (const juce::File&);

} // namespace zarvo
