/*
 * Gives imported presets fresh identities and words the messages for preset and export actions
 * that failed. The failure texts look at the disk after the event, so they describe the state
 * found then, and fall back on a general cause when nothing there explains the failure.
 */
#include "ui/editor/PresetActions.h"

#include "presets/ApplicationDataFolder.h"
#include "presets/PresetIdentity.h"

namespace zarvo
{

void giveImportNewIdentity (std::vector<ImportedPreset>& presets)
{
    // Drawn once, outside the loop, so the presets imported together stay in one bank while each
    // gets its own preset id. Each entry must hold a preset element, as it is dereferenced
    // unchecked.
    const auto bankId = makeRandomPresetUuid();
    for (auto& imported : presets)
    {
        auto& element = *imported.preset;
        element.setAttribute ("bankId", bankId);
        element.setAttribute ("presetId", makeRandomPresetUuid());
        element.setAttribute ("bank", element.getStringAttribute ("bank") + " (Copy)");
    }
}

juce::File getExportFolder()
{
    return getUserFolderOrHome (juce::File::userDocumentsDirectory);
}

juce::String describeExportFailure (FileReplaceResult result, const juce::File& staged, const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    juce::String cause;
    // The first match wins, so the order matters: a missing source or folder is named before write
    // access is tested, and the copy's own result counts when the paths show no obstacle.
    if (! staged.existsAsFile())
        cause = "The prepared export is missing.";
    else if (! folder.isDirectory())
        cause = "The folder does not exist.";
    else if (target.isDirectory())
        cause = "A folder has this name.";
    else if (! folder.hasWriteAccess())
        cause = "The folder cannot be written to.";
    else if (result == FileReplaceResult::notVerified)
        cause = "The copy written did not read back the same.";
    else if (result == FileReplaceResult::notReplaced)
        cause = "The copy could not take the existing file's place.";
    else
        cause = "The file could not be written completely; the disk may be full.";
    return describeFileNotReplaced (cause, target);
}

juce::String describePresetNoLongerListed (const juce::String& name)
{
    return "\"" + name + "\" is no longer in your presets. It was deleted or moved out of the preset folder.";
}

juce::String describePresetUpdateFailure (const juce::File& presetFile, const juce::String& name)
{
    // The empty file stands for a preset the library does not list.
    if (presetFile == juce::File() || ! presetFile.existsAsFile())
        return describePresetNoLongerListed (name);
    if (! presetFile.getParentDirectory().hasWriteAccess())
        return presetNotWrittenMessage;
    return "The name already exists or the user preset could not be moved.";
}

juce::String countOf (int count, const juce::String& noun)
{
    // Just 1 takes the singular: 0 gives "0 presets".
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace zarvo
