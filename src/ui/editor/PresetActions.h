#pragma once

#include "presets/BankArchive.h"
#include "presets/FileReplacement.h"
#include "presets/PresetReader.h"
#include "ui/editor/PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The pieces of the preset actions that outlive a call: the save confirmation's state, the
// import chooser and what runs once a chooser has finished. Message thread only.
namespace zarvo
{

// One save as the library receives it.
template <typename Editor>
struct SavePresetRequest
{
    Editor* editor = nullptr;
    juce::String name, category, description, bankTitle, bankId, presetId;
};

// What the save confirmation's callback keeps until the dialog is dismissed.
template <typename Editor>
struct SaveConfirmState
{
    juce::Component::SafePointer<Editor> editor;
    SavePresetRequest<Editor> request;
};

// A yes (1) saves again with overwrite while the editor exists; anything else does nothing.
template <typename Editor>
void onSaveConfirmAnswered (const SaveConfirmState<Editor>& state, int result)
{
    if (result != 1)
        return;

    if (auto* editor = state.editor.getComponent())
    {
        const auto& request = state.request;
        editor->savePresetAs (request.name, request.category, true, request.description, request.bankTitle,
                              request.bankId, request.presetId);
    }
}

template <typename Editor>
PresetDialogAnswer makeSaveConfirmCallback (Editor& editor, SavePresetRequest<Editor> request)
{
    auto state = std::make_shared<SaveConfirmState<Editor>> (SaveConfirmState<Editor> { &editor, std::move (request) });
    return [state] (int result, const juce::String&, const juce::String&) { onSaveConfirmAnswered (*state, result); };
}

inline std::unique_ptr<juce::FileChooser> makeImportChooser (const juce::File& initialFile, bool useNativeDialog,
                                                             bool treatPackagesAsFolders, juce::Component* parent)
{
    return std::make_unique<juce::FileChooser> ("Import user bank (ZIP) or preset (XML)", initialFile, "*.xml;*.zip",
                                                 useNativeDialog, treatPackagesAsFolders, parent);
}

// Launches the editor's active chooser, through the editor's launcher when it has one.
template <typename Editor>
void launchFileChooser (Editor& editor, int flags, std::function<void (const juce::FileChooser&)> callback)
{
    if (editor.activeFileChooser == nullptr)
        return;

    if (editor.fileChooserLauncher != nullptr)
        editor.fileChooserLauncher (*editor.activeFileChooser, flags, std::move (callback));
    else
        editor.activeFileChooser->launchAsync (flags, std::move (callback));
}

template <typename Editor>
void importPresetFileChosen (juce::Component::SafePointer<Editor> editor, const juce::FileChooser& chooser)
{
    const auto url = chooser.getURLResult();
    if (auto* target = editor.getComponent(); target != nullptr && ! url.isEmpty())
        target->importChosenPresetFile (url);
}

// The import's value check against this instrument's parameters.
template <typename Editor>
juce::String checkImportedPresetValues (juce::Component::SafePointer<Editor> editor, const juce::XmlElement& element)
{
    if (auto* target = editor.getComponent())
        return findPresetValueError (element, target->getSynthProcessor().getParameterResolver());
    return "Editor closed.";
}

template <typename Editor>
void writeExportFile (juce::Component::SafePointer<Editor> editor, const juce::FileChooser& chooser)
{
    const auto url = chooser.getURLResult();
    if (auto* target = editor.getComponent(); target != nullptr && url.isLocalFile())
        target->writeExportTo (url.getLocalFile());
}

// "Import separately": one new bank id for all, a new preset id each, " (Copy)" after the title.
void giveImportNewIdentity (std::vector<ImportedPreset>& presets);

// Where an export's save dialog opens: the user's documents folder, the home folder when there
// is none.
juce::File getExportFolder();

// What the toast of an export whose copy onto the target failed says: the cause, whether the
// earlier file was kept, and the file.
juce::String describeExportFailure (FileReplaceResult result, const juce::File& staged, const juce::File& target);

inline constexpr const char* presetNotWrittenMessage = "The preset file could not be written. The previous preset was left unchanged.";

// What is said of a sound whose preset is no longer in the library (deleted here or by another
// program, or moved out of the preset folder): "<name>" in double quotes, and why.
juce::String describePresetNoLongerListed (const juce::String& name);

// What the toast of a rename or recategorisation of the named preset that failed says about the
// preset's file, as the library lists it now (an empty file when it lists none): that it is no
// longer there; that it could not be written where its folder may not be written (a read-only
// mount, another user's folder); else that the name may be taken or the preset could not be
// moved.
juce::String describePresetUpdateFailure (const juce::File& presetFile, const juce::String& name);

// "1 preset", "12 presets": a count with its noun.
juce::String countOf (int count, const juce::String& noun);

} // namespace zarvo
