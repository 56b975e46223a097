#include "presets/UserPresetLibrary.h"

#include "presets/LibraryLock.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/stat.h>
#endif

namespace zarvo
{
namespace
{
bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 32 || (c >= 127 && c <= 159);
}

bool isPlainNameCharacter (juce::juce_wchar c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-';
}

template <typename Predicate>
bool anyCharacter (const juce::String& text, Predicate predicate)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (predicate (*p))
            return true;
    return false;
}

// A path that does not exist is no link.
bool isSymbolicLinkAt (const std::string& path)
{
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat info {};
    return lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
   #else
    return juce::File (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size()))).isSymbolicLink();
   #endif
}

bool isAcceptableInput (const juce::ValueTree& state,
                        const juce::String& name,
                        const juce::String& category,
                        const juce::String& bankTitle,
                        const juce::String& bankId,
                        const juce::String& presetId)
{
    return state.isValid()
        && checkPresetName (name, maximumPresetNameLength).isEmpty()
        && isSafeFileName (category)
        && checkPresetName (bankTitle, maximumBankTitleLength).isEmpty()
        && isPresetUuid (bankId)
        && (presetId.isEmpty() || isPresetUuid (presetId));
}

// Nothing may collide with the factory content: its bank, its ids, or its names in any case.
bool collidesWithFactoryContent (const juce::File& factoryFolder,
                                 const std::vector<PresetFileInfo>& factoryFiles,
                                 const juce::String& name,
                                 const juce::String& bankId,
                                 const juce::String& presetId)
{
    return bankId == factoryBankId || ! lookUpPresetFiles (factoryFolder, factoryFiles, true, { { presetId }, bankId, name }).empty();
}
} // namespace

juce::String checkPresetName (const juce::String& text, int maximumLength)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return "Enter a name.";

    if (anyCharacter (text, isControlCharacter))
        return "Control characters are not allowed.";

    if (maximumLength > 0 && trimmed.length() > maximumLength)
        return "Use at most " + juce::String (maximumLength) + " characters.";

    if (maximumLength > 0 && anyCharacter (text, [] (juce::juce_wchar c) { return ! isPlainNameCharacter (c); }))
        return "Use only A-Z, a-z, 0-9, spaces, _ and -.";

    return {};
}

bool isSafeFileName (const juce::String& text)
{
    return text.isNotEmpty()
        && text == text.trim()
        && text != "." && text != ".."
        && ! text.containsAnyOf ("\"#@,;:<>*^|?\\/")
        && text.length() <= 128;
}

bool isInsideFolderNoLinks (const juce::File& folder, const juce::File& file)
{
    // Compared as the bytes the system is given, walking down from the folder one step at a
    // time: JUCE's parent test misreads a name that is not valid UTF-8 and can then climb
    // without end. Every step is a real name below the folder, the file's own one last.
    const std::string folderPath (folder.getFullPathName().toRawUTF8());
    const std::string filePath (file.getFullPathName().toRawUTF8());
    const auto prefix = folderPath.empty() || folderPath.back() == '/' ? folderPath : folderPath + "/";

    if (folderPath.empty() || filePath.size() <= prefix.size() || filePath.compare (0, prefix.size(), prefix) != 0
        || isSymbolicLinkAt (folderPath))
        return false;

    for (auto start = prefix.size();;)
    {
        const auto end = std::min (filePath.find ('/', start), filePath.size());
        const auto step = std::string_view (filePath).substr (start, end - start);

        if (step.empty() || step == "." || step == ".." || isSymbolicLinkAt (filePath.substr (0, end)))
            return false;

        if (end == filePath.size())
            return true;

        start = end + 1;
    }
}

juce::String presetFileFor (const juce::String& bankId, const juce::String& presetId)
{
    return bankId + "/" + presetId + ".xml";
}

namespace
{
// Whether the entry lies where the program keeps presets of its ids. Only ids in UUID form name
// a file below the folder.
bool isAtOwnPath (const PresetListEntry& entry, const juce::File& folder)
{
    // Compared as bytes: JUCE's comparison decodes the long start all paths share.
    return isPresetUuid (entry.presetId) && isPresetUuid (entry.bankId)
        && std::strcmp (entry.file.getFullPathName().toRawUTF8(),
                        folder.getChildFile (presetFileFor (entry.bankId, entry.presetId)).getFullPathName().toRawUTF8()) == 0;
}
} // namespace

const PresetListEntry* choosePresetByIds (const std::vector<PresetListEntry>& entries, const juce::File& folder, bool factory,
                                          const juce::String& presetId, const juce::String& bankId)
{
    if (presetId.isEmpty())
        return nullptr;

    const PresetListEntry* first = nullptr;

    for (const auto& entry : entries)
    {
        if (entry.presetId != presetId || entry.bankId != bankId || entry.factory != factory)
            continue;

        if (isAtOwnPath (entry, folder))
            return &entry;

        if (first == nullptr)
            first = &entry;
    }

    return first;
}

std::optional<PresetListEntry> findListedPreset (const juce::File& folder, bool factory, const juce::String& presetId,
                                                 const juce::String& bankId)
{
    // The file the rule takes first, read alone.
    if (isPresetUuid (presetId) && isPresetUuid (bankId))
        if (auto entry = lookUpPresetFile (folder, factory, folder.getChildFile (presetFileFor (bankId, presetId)));
            entry.has_value() && entry->presetId == presetId && entry->bankId == bankId)
            return entry;

    const auto found = findPresetEntries (folder, factory, presetId, bankId);
    const auto* chosen = choosePresetByIds (found, folder, factory, presetId, bankId);
    return chosen != nullptr ? std::optional (*chosen) : std::nullopt;
}

PresetListEntry findPresetEntry (const juce::File& userFolder, const juce::String& presetId, const juce::String& bankId)
{
    return findListedPreset (userFolder, false, presetId, bankId).value_or (PresetListEntry());
}

const PresetListEntry* findListedPresetOf (const std::vector<PresetListEntry>& list, const PresetIdentity& identity)
{
    return choosePresetByIds (list, identity.factory ? factoryPresetFolder() : userPresetFolderLocation(), identity.factory,
                              identity.presetId, identity.bankId);
}

std::vector<PresetListEntry> findListedBank (const juce::File& folder, bool factory, const juce::String& bankId)
{
    auto entries = lookUpPresetFolder (folder, factory, { {}, bankId, {} });

    // Each preset id's place in `entries` of the entry taken so far; one that lies at its own
    // path takes the place of an earlier one that does not. A look per id, not per pair.
    std::unordered_map<std::string, std::size_t> taken;
    std::vector<bool> keep (entries.size(), false);

    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].bankId != bankId || entries[i].factory != factory)
            continue;

        const auto [place, isNew] = taken.try_emplace (entries[i].presetId.toStdString(), i);

        if (isNew)
            keep[i] = true;
        else if (! isAtOwnPath (entries[place->second], folder) && isAtOwnPath (entries[i], folder))
        {
            keep[place->second] = false;
            keep[i] = true;
            place->second = i;
        }
    }

    std::vector<PresetListEntry> bank;
    bank.reserve (taken.size());

    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keep[i])
            bank.push_back (std::move (entries[i]));

    return bank;
}

int storeUserPreset (const juce::File& userFolder,
                     const juce::File& factoryFolder,
                     const juce::ValueTree& state,
                     const PresetFormat& format,
                     const juce::String& name,
                     const juce::String& category,
                     const juce::String& description,
                     const juce::String& bankTitle,
                     const juce::String& bankId,
                     const juce::String& presetId,
                     bool overwrite,
                     PresetListEntry& result,
                     std::optional<PresetLibraryWalks>* walksAfter)
{
    if (walksAfter != nullptr)
        walksAfter->reset();

    if (! isAcceptableInput (state, name, category, bankTitle, bankId, presetId))
        return userPresetNotWritten;

    // Its looks at the library, its write and its read-back parse on this thread.
    const ScopedPresetReaderPause pause;

    auto factoryFiles = findPresetFiles (factoryFolder);

    if (collidesWithFactoryContent (factoryFolder, factoryFiles, name, bankId, presetId))
        return userPresetReserved;

    const ScopedLibraryLock lock (userFolder);

    if (! lock.isHeld())
        return lock.isBusy() ? userPresetLibraryBusy : userPresetLibraryNotLockable;

    // While a commit's record stands, the library folder may be aside: a save would make a new
    // one in its place. Busy only when another program may be at it.
    if (! settleLibraryCommit (userFolder, lock))
        return lock.isExclusive() ? userPresetNotWritten : userPresetLibraryBusy;

    // Only the presets that matter: this one, or a new one's namesakes.
    const auto checksName = presetId.isEmpty() && ! overwrite;
    auto userFiles = findPresetFiles (userFolder);
    const auto userEntries = lookUpPresetFiles (userFolder, userFiles, false, { { presetId }, {}, checksName ? name : juce::String() });
    // The file a load by these ids takes, whatever copies of it the library holds.
    const auto* existing = choosePresetByIds (userEntries, userFolder, false, presetId, bankId);
    const auto found = existing != nullptr;

    if (presetId.isNotEmpty() && ! found)
        return userPresetNotWritten;

    if (found && ! overwrite)
        return userPresetExists;

    if (checksName && ! userEntries.empty())
        return userPresetNameTaken;

    const auto id = presetId.isNotEmpty() ? presetId : makeRandomPresetUuid();
    const auto file = found ? existing->file : userFolder.getChildFile (presetFileFor (bankId, id));

    if (! isInsideFolderNoLinks (userFolder, file))
        return userPresetNotWritten;

    // With the lock held exclusively no other save is under way: a library write's temporary
    // still where this one writes is a dead one's. Those elsewhere go at the next start or
    // import; a save does not walk the whole library for them.
    if (lock.isExclusive())
        removeLibraryTemporaries (file.getParentDirectory());

    // A save never carries an author or measurements: they describe a preset as published.
    std::unique_ptr<juce::XmlElement> written;

    if (! writeUserPresetFile (file, state, format, name.trim(), category, description, presetCpuNotMeasured,
                               presetOutputDbNotMeasured, {}, bankTitle.trim(), bankId, id, &written))
        return userPresetNotWritten;

    // The write read the file back through the reading checks and matched it: no second parse.
    if (! fillPresetListEntry (*written, file, result, false))
        return userPresetNotWritten;

    // Still under the lock: no other save changed the library since its walk. The written file
    // is listed as its read-back found it under the attributes this walk took a moment after
    // the write; a change after this walk shows in them, and the file is read again.
    if (walksAfter != nullptr && rereadPresetFolderInWalk (userFiles, file.getParentDirectory()))
    {
        // Paths compared as bytes: JUCE's comparison decodes the long start they all share.
        const auto* path = file.getFullPathName().toRawUTF8();
        const auto walked = std::find_if (userFiles.begin(), userFiles.end(), [path] (const PresetFileInfo& info)
                                          { return std::strcmp (info.file.getFullPathName().toRawUTF8(), path) == 0; });
        std::optional<PresetFileReadBack> readBack;

        if (walked != userFiles.end())
            readBack = PresetFileReadBack { *walked, result };

        walksAfter->emplace (PresetLibraryWalks { std::move (factoryFiles), std::move (userFiles), std::move (readBack) });
    }

    return userPresetSaved;
}

bool updateUserPreset (const juce::File& userFolder,
                       const PresetFormat& format,
                       const juce::String& presetId,
                       const juce::String& bankId,
                       const juce::String& newName,
                       const juce::String& newCategory,
                       PresetListEntry& result)
{
    if (checkPresetName (newName, maximumPresetNameLength).isNotEmpty() || ! isSafeFileName (newCategory))
        return false;

    const ScopedPresetReaderPause pause;

    const auto entry = findPresetEntry (userFolder, presetId, bankId);

    if (entry.file == juce::File() || ! isInsideFolderNoLinks (userFolder, entry.file))
        return false;

    const auto preset = loadPresetXmlFile (entry.file);

    // Stamps the instrument's identity on a preset saved before it was recorded.
    if (preset == nullptr || checkPresetCompatibility (*preset, format, true).isNotEmpty())
        return false;

    preset->setAttribute ("presetId", presetId);
    preset->setAttribute ("bankId", bankId);
    preset->setAttribute ("bank", entry.bank);
    preset->setAttribute ("name", newName.trim());
    preset->setAttribute ("category", newCategory);

    return writePresetXmlVerified (entry.file, *preset) && readPresetListEntry (entry.file, result, false);
}

} // namespace zarvo
