#include "presets/BankArchive.h"

#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"
#include "presets/UserPresetLibrary.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{
namespace text
{
    constexpr const char* invalidLibrary = "Invalid user preset library or empty import.";
    constexpr const char* linkInLibrary = "Symbolic links are not supported in the user preset library.";
    constexpr const char* invalidIdentity = "Invalid preset identity.";
    constexpr const char* invalidIds = "Invalid preset IDs.";
    constexpr const char* invalidBankTitle = "Invalid bank title.";
    constexpr const char* severalBanks = "Import one bank at a time.";
    constexpr const char* factoryIdentity = "Factory bank identity is protected. Nothing was imported.";
    constexpr const char* collision = "Preset ID collision. Nothing was imported.";
    constexpr const char* notStaged = "Could not stage the preset library. Nothing was imported.";
    constexpr const char* bankUnreadable = "Could not read existing bank.";
    constexpr const char* bankNotRewritten = "Could not stage bank metadata.";
    constexpr const char* replacementNotStaged = "Could not stage preset replacement.";
    constexpr const char* notCommitted = "Could not commit the preset library. Nothing was imported.";
    constexpr const char* notSettled =
        "An earlier import could not be finished: the folder holding the preset library cannot be changed. Nothing was imported.";
} // namespace text

// One imported preset after the checks: a working copy of its element (the caller's list stays
// as it was) and where it goes below the user folder.
struct CheckedPreset
{
    const ImportedPreset* source = nullptr;
    std::unique_ptr<juce::XmlElement> element;
    juce::String relativePath;
};

bool hasIds (const PresetListEntry& entry, const juce::String& bankId, const juce::String& presetId)
{
    return entry.bankId == bankId && entry.presetId == presetId;
}

// The checks of one preset on its own and against the presets checked before it.
juce::String checkImportedPreset (const ImportedPreset& imported, std::vector<CheckedPreset>& checked)
{
    if (imported.preset == nullptr || checkPresetName (imported.name, 0).isNotEmpty() || ! isSafeFileName (imported.category))
        return text::invalidIdentity;

    auto element = std::make_unique<juce::XmlElement> (*imported.preset);

    if (! ensurePresetIdentity (*element, false))
        return text::invalidIds;

    const auto bankTitle = element->getStringAttribute ("bank");

    if (checkPresetName (bankTitle, 0).isNotEmpty())
        return text::invalidBankTitle;

    if (! checked.empty()
        && (element->getStringAttribute ("bankId") != checked.front().element->getStringAttribute ("bankId")
            || bankTitle != checked.front().element->getStringAttribute ("bank")))
        return text::severalBanks;

    const auto path = presetFileFor (element->getStringAttribute ("bankId"), element->getStringAttribute ("presetId"));
    checked.push_back ({ &imported, std::move (element), path });
    return {};
}

// Runs every check on every preset before anything is written; the first failure is the result,
// as if each preset were checked whole before the next. The library is looked at once, for the
// presets that pass on their own: only what they can meet is read of it.
juce::String checkImportedPresets (const std::vector<ImportedPreset>& presets,
                                   const juce::File& userFolder,
                                   const juce::File& factoryFolder,
                                   bool updateBank,
                                   std::vector<CheckedPreset>& checked,
                                   PresetsMetByImport& met)
{
    juce::String failure;

    for (const auto& imported : presets)
        if (failure = checkImportedPreset (imported, checked); failure.isNotEmpty())
            break;

    if (checked.empty())
        return failure;

    const auto bankId = checked.front().element->getStringAttribute ("bankId");
    std::set<juce::String> presetIds;
    for (const auto& preset : checked)
        presetIds.insert (preset.element->getStringAttribute ("presetId"));
    met = findPresetsMetByImport (userFolder, factoryFolder, bankId, presetIds);

    juce::StringArray seenPaths;

    for (const auto& preset : checked)
    {
        const auto presetId = preset.element->getStringAttribute ("presetId");

        if (bankId == factoryBankId
            || std::any_of (met.factory.begin(), met.factory.end(), [&] (const PresetListEntry& entry)
                            { return entry.bankId == bankId || entry.presetId == presetId; }))
            return text::factoryIdentity;

        if (seenPaths.contains (preset.relativePath, true)
            || (! updateBank && std::any_of (met.user.begin(), met.user.end(), [&] (const PresetListEntry& entry)
                                             { return hasIds (entry, bankId, presetId); })))
            return text::collision;

        seenPaths.add (preset.relativePath);
    }

    return failure;
}

std::function<void (LibraryCommitStep)>& commitStepObserver()
{
    static std::function<void (LibraryCommitStep)> observer;
    return observer;
}

void observeCommitStep (LibraryCommitStep step)
{
    if (const auto& observer = commitStepObserver())
        observer (step);
}

// Deleted with every name as the disk holds it, whatever the import's result.
struct StagingFolderRemover
{
    juce::File folder;
    ~StagingFolderRemover() { deleteFolderExactly (folder); }
};

// What the import under way copied into its staging folder, for as long as it commits. The
// commit comes as a function of the two folders (tests hand in their own, around
// commitStagedLibrary), so this is how commitStagedLibrary learns what of the library the
// copy holds, and carries the rest over.
struct StagedCopy
{
    juce::File stagingFolder;
    std::set<std::string> copiedPaths;
};

thread_local const StagedCopy* stagedCopyInCommit = nullptr;

class ScopedStagedCopy
{
public:
    ScopedStagedCopy (const juce::File& stagingFolder, const std::vector<FolderEntryStamp>& copied)
    {
        copy.stagingFolder = stagingFolder;
        for (const auto& entry : copied)
            copy.copiedPaths.insert (entry.path);
        stagedCopyInCommit = &copy;
    }

    ~ScopedStagedCopy() { stagedCopyInCommit = nullptr; }

    ScopedStagedCopy (const ScopedStagedCopy&) = delete;
    ScopedStagedCopy& operator= (const ScopedStagedCopy&) = delete;

private:
    StagedCopy copy;
};

juce::File stagedCopyOf (const juce::File& file, const juce::File& userFolder, const juce::File& stagingFolder)
{
    return stagingFolder.getChildFile (file.getRelativePathFrom (userFolder));
}

// The whole bank takes the imported title, each preset keeping its own ids.
juce::String retitleStagedBank (const std::vector<PresetListEntry>& userEntries,
                                const juce::String& bankId,
                                const juce::String& bankTitle,
                                const juce::File& userFolder,
                                const juce::File& stagingFolder,
                                const PresetWriteOperation& write)
{
    for (const auto& entry : userEntries)
    {
        if (entry.bankId != bankId)
            continue;

        const auto staged = stagedCopyOf (entry.file, userFolder, stagingFolder);
        const auto preset = loadPresetXmlFile (staged);

        if (preset == nullptr)
            return text::bankUnreadable;

        preset->setAttribute ("presetId", entry.presetId);
        preset->setAttribute ("bankId", entry.bankId);
        preset->setAttribute ("bank", bankTitle);

        if (! write (staged, *preset))
            return text::bankNotRewritten;
    }

    return {};
}

juce::String stageImportedPreset (CheckedPreset& preset,
                                  const std::vector<PresetListEntry>& userEntries,
                                  const juce::File& userFolder,
                                  const juce::File& stagingFolder,
                                  const PresetWriteOperation& write)
{
    auto& element = *preset.element;
    const auto target = stagingFolder.getChildFile (preset.relativePath);
    const auto bankId = element.getStringAttribute ("bankId");
    const auto presetId = element.getStringAttribute ("presetId");

    // A replaced preset stored elsewhere (an older layout, other letter case) must not stay
    // behind as a second copy with the same ids.
    for (const auto& entry : userEntries)
    {
        if (! hasIds (entry, bankId, presetId))
            continue;

        const auto old = stagedCopyOf (entry.file, userFolder, stagingFolder);

        if (old != target && ! old.deleteFile())
            return text::replacementNotStaged;
    }

    element.setAttribute ("factory", 0);
    element.setAttribute ("featured", 0);
    element.removeAttribute ("markedForDeletion");

    if (! write (target, element))
        return "Could not stage " + preset.source->name + ". Nothing was imported.";

    return {};
}
} // namespace

PresetsMetByImport findPresetsMetByImport (const juce::File& userFolder, const juce::File& factoryFolder,
                                          const juce::String& bankId, const std::set<juce::String>& presetIds)
{
    return { lookUpPresetFolder (factoryFolder, true, { presetIds, bankId, {} }),
             lookUpPresetFolder (userFolder, false, { {}, bankId, {} }) };
}

juce::String importPresetsIntoLibrary (const std::vector<ImportedPreset>& presets,
                                       const juce::File& userFolder,
                                       const juce::File& factoryFolder,
                                       bool updateBank,
                                       const PresetWriteOperation& write,
                                       const StagedLibraryCommit& commit)
{
    if (! userFolder.isDirectory() || userFolder.isSymbolicLink() || presets.empty())
        return text::invalidLibrary;

    // Held from the first look at the library to the commit: a preset another program saved
    // in between would not be in the copy that replaces the folder.
    const ScopedLibraryLock lock (userFolder);

    if (! lock.isHeld())
        return lock.refusal();

    // What imports and saves that died left behind would be copied into the new library. Where
    // the lock is not exclusive, another program may still be at work on it.
    if (lock.isExclusive())
        removeLibraryLeftovers (userFolder);

    // A commit's record still standing: another import's library may be aside, and must come
    // back before this one copies anything; this commit's record would take the other's place.
    if (! settleLibraryCommit (userFolder, lock))
        return lock.isExclusive() ? text::notSettled : libraryBusyMessage;

    if (isLibraryCommitRecorded (userFolder))
        return text::notSettled;

    if (hasSymbolicLinkBelow (userFolder))
        return text::linkInLibrary;

    std::vector<CheckedPreset> checked;
    PresetsMetByImport met;

    if (auto error = checkImportedPresets (presets, userFolder, factoryFolder, updateBank, checked, met); error.isNotEmpty())
        return error;

    // The presets of the bank: all that a retitle or a replacement touches.
    const auto& userEntries = met.user;

    // Beside the user folder, so the commit is a rename on one file system; deleted with
    // everything in it when the import ends, whatever its result. The copy keeps every name
    // as the disk holds it, whether JUCE could list it or not.
    const auto stagingFolder = makeTemporaryFileBeside (userFolder);
    const StagingFolderRemover remover { stagingFolder };
    std::vector<FolderEntryStamp> copied;

    // A temporary of any writer is never copied: one of a writer at work (a take recording into
    // the library) is carried over by the commit, where that writer finds it again.
    if (! copyFolderExactly (userFolder, stagingFolder, isOwnTemporaryFileName, &copied))
        return text::notStaged;

    const auto staged = folderIdentity (stagingFolder);

    if (updateBank)
    {
        const auto& first = *checked.front().element;

        if (auto error = retitleStagedBank (userEntries, first.getStringAttribute ("bankId"), first.getStringAttribute ("bank"),
                                            userFolder, stagingFolder, write);
            error.isNotEmpty())
            return error;
    }

    for (auto& preset : checked)
        if (auto error = stageImportedPreset (preset, userEntries, userFolder, stagingFolder, write); error.isNotEmpty())
            return error;

    // With the lock held, only a writer that takes none changes the library meanwhile: another
    // program where the file system refuses locks, a recording, or the user. What it added the
    // commit carries over; but a copied file it wrote or removed would come back as copied. And
    // a staged copy removed meanwhile, and made again by the writes above, would hold the
    // imported presets alone.
    if (! isStillAsCopied (userFolder, copied))
        return libraryBusyMessage;

    if (folderIdentity (stagingFolder) != staged)
        return text::notStaged;

    const ScopedStagedCopy inCommit (stagingFolder, copied);
    return commit (userFolder, stagingFolder) ? juce::String() : juce::String (text::notCommitted);
}

bool commitStagedLibrary (const juce::File& userFolder, const juce::File& stagingFolder)
{
    if (! userFolder.isDirectory() || ! stagingFolder.isDirectory() || userFolder == stagingFolder)
        return false;

    const auto aside = makeReplacedLibraryFolder (userFolder);

    // Until the record is gone, the next program to hold the lock knows which folder aside is
    // this commit's, and whether its copy got into place.
    if (! recordLibraryCommit (userFolder, aside, stagingFolder))
        return false;

    if (! userFolder.moveFileTo (aside))
    {
        removeLibraryCommitRecord (userFolder);
        return false;
    }

    observeCommitStep (LibraryCommitStep::libraryMovedAside);

    // What the library held that the import did not copy (a take still recording into it, a
    // file added since the copy) goes into the new library under its own name: a writer's open
    // file stays writable through a move, and its final rename lands there. The record names it
    // first, so that a commit that stops before it moved still carries it over.
    std::vector<std::string> carried;

    if (const auto* copy = stagedCopyInCommit; copy != nullptr && copy->stagingFolder == stagingFolder)
        carried = findEntriesNotIn (aside, copy->copiedPaths);

    if (! carried.empty() && ! recordLibraryCommit (userFolder, aside, stagingFolder, carried))
    {
        if (aside.moveFileTo (userFolder))
            removeLibraryCommitRecord (userFolder);
        return false;
    }

    if (! stagingFolder.moveFileTo (userFolder))
    {
        // Should even this fail, the library stays complete in the aside folder, and the
        // record tells the next program to put it back.
        if (aside.moveFileTo (userFolder))
            removeLibraryCommitRecord (userFolder);
        return false;
    }

    observeCommitStep (LibraryCommitStep::copyMovedIn);

    // What cannot move is kept beside the library, in a folder the user is told of; the rest of
    // the old library goes, as below. Should even that fail, the record stays, and the next
    // holder of the lock tries again.
    if (std::vector<std::string> stayed; ! moveEntriesInto (aside, userFolder, carried, &stayed))
    {
        if (keepLibraryLeftoversAside (userFolder, aside, stayed))
            removeLibraryCommitRecord (userFolder);
        return true;
    }

    // The commit has happened. The old library goes under a library temporary's name first: a
    // program that dies while deleting it leaves what the next import or start removes, never
    // a folder that looks like a library put aside.
    if (const auto leftover = makeTemporaryFileBeside (userFolder); aside.moveFileTo (leftover))
    {
        removeLibraryCommitRecord (userFolder);
        deleteFolderExactly (leftover);
    }
    else if (deleteFolderExactly (aside))
    {
        removeLibraryCommitRecord (userFolder);
    }

    return true;
}

void setLibraryCommitStepObserver (std::function<void (LibraryCommitStep)> observer)
{
    commitStepObserver() = std::move (observer);
}

} // namespace zarvo
