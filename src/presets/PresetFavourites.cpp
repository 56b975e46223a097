#include "presets/PresetFavourites.h"

#include "presets/ApplicationDataFolder.h"
#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/RegularFileRead.h"

#include <memory>

namespace zarvo
{

namespace
{
const juce::String rootTag { "PRESET_FAVOURITES" };

enum class FavouritesRead
{
    missing,
    failed,  // exists but cannot be read, or the guard or the parser refuses it
    parsed
};

struct FavouritesDocument
{
    FavouritesRead state = FavouritesRead::missing;
    std::unique_ptr<juce::XmlElement> root;
};

// A record the program writes is 110 bytes: the most favourites make 1.1 MB, and the rest is
// room for records of earlier versions, which name a preset by its name, category and factory
// flag. The writer holds every file it makes to these same limits, so none is ever refused here.
const XmlTextLimits favouritesLimits { 2 * 1024 * 1024, maximumXmlNesting, 16384, maximumXmlDistinctNames, 4 * 16384 };
static_assert (maximumFavouritePresets < 16384);

FavouritesDocument readFavourites()
{
    std::unique_ptr<juce::XmlElement> root;

    switch (readGuardedXmlFile (favouritesFile(), favouritesLimits, root))
    {
        case RegularFileRead::missing: return {};
        case RegularFileRead::refused: return { FavouritesRead::failed, nullptr };
        case RegularFileRead::read:    break;
    }

    return { FavouritesRead::parsed, std::move (root) };
}

bool hasRootTag (const juce::XmlElement& element) { return element.getTagName().equalsIgnoreCase (rootTag); }

bool sameIds (const juce::XmlElement& record, const juce::String& presetId, const juce::String& bankId)
{
    return record.getStringAttribute ("presetId") == presetId && record.getStringAttribute ("bankId") == bankId;
}

// JUCE's default text format (declaration, two-space indent, wrap at 60, CR LF). Written only
// when the text would read back, else favouritesFullMessage; empty when written.
juce::String writeFavourites (const juce::XmlElement& root)
{
    juce::MemoryOutputStream text;
    root.writeTo (text, juce::XmlElement::TextFormat());

    if (! passesXmlTextGuard (static_cast<const char*> (text.getData()), text.getDataSize(), favouritesLimits))
        return favouritesFullMessage;

    const auto file = favouritesFile();

    if (file.getParentDirectory().createDirectory().failed())
        return favouriteNotSavedMessage;

    const auto write = [&text] (juce::OutputStream& output) { return output.write (text.getData(), text.getDataSize()); };
    return replaceFileVerified (file, write) == FileReplaceResult::replaced ? juce::String() : juce::String (favouriteNotSavedMessage);
}

// Gives each legacy record the ids of the one preset it matches; true when any record changed.
bool repairLegacyRecords (juce::XmlElement& root, const std::vector<PresetListEntry>& presets)
{
    auto changed = false;

    for (auto* record : root.getChildIterator())
    {
        if (record->hasAttribute ("presetId"))
            continue;

        const auto name = record->getStringAttribute ("name");
        const auto category = record->getStringAttribute ("category");
        const auto factory = record->getBoolAttribute ("factory", false);
        const PresetListEntry* match = nullptr;
        auto matches = 0;

        for (const auto& preset : presets)
        {
            if (preset.name == name && preset.category == category && preset.factory == factory)
            {
                match = &preset;
                ++matches;
            }
        }

        if (matches != 1)
            continue;

        record->setAttribute ("presetId", match->presetId);
        record->setAttribute ("bankId", match->bankId);
        record->removeAttribute ("name");
        record->removeAttribute ("category");
        record->removeAttribute ("factory");
        changed = true;
    }

    return changed;
}

} // namespace

juce::File presetRatingsFile()
{
    return getApplicationDataFolder().getChildFile ("Zarvo Audio").getChildFile ("Preset Ratings").getChildFile ("Zarvo Kestan.xml");
}

juce::File favouritesFile()
{
    const auto ratings = presetRatingsFile();
    return ratings.getParentDirectory().getParentDirectory().getChildFile ("Preset Favourites").getChildFile (ratings.getFileName());
}

bool FavouritePresets::contains (const juce::String& presetId, const juce::String& bankId) const
{
    return ids.count ({ presetId, bankId }) > 0;
}

FavouritePresets readFavouritePresets()
{
    FavouritePresets favourites;
    const auto document = readFavourites();

    // Every child is a record, whatever its tag or its root's; a missing attribute reads as "".
    if (document.root != nullptr)
        for (const auto* record : document.root->getChildIterator())
            favourites.ids.emplace (record->getStringAttribute ("presetId"), record->getStringAttribute ("bankId"));

    return favourites;
}

bool isFavouritePreset (const juce::String& presetId, const juce::String& bankId)
{
    return readFavouritePresets().contains (presetId, bankId);
}

juce::String setFavouritePreset (const juce::String& presetId, const juce::String& bankId, bool favourite, juce::File* keptAside)
{
    if (presetId.isEmpty() || bankId.isEmpty())
        return favouriteNotSavedMessage;

    // From the read to the replacement: another program's change in between would be lost.
    const ScopedLibraryLock lock (userPresetFolder());

    if (! lock.isHeld())
        return lock.refusal();

    // Every change of the file holds the lock: a library write's temporary beside it is a dead
    // program's.
    if (lock.isExclusive())
        removeTemporariesBelow (favouritesFile().getParentDirectory(), isLibraryTemporaryFileName);

    auto document = readFavourites();

    // Nothing to unmark, and no file is made for it.
    if (! favourite && document.state == FavouritesRead::missing)
        return {};

    juce::File aside;

    // Records under a root of another kind are no less the user's than unreadable ones.
    if (document.state == FavouritesRead::failed || (document.root != nullptr && ! hasRootTag (*document.root)))
    {
        // It may still hold favourites the user wants back: it goes aside untouched.
        aside = keepUnreadableFileAside (favouritesFile());

        if (aside == juce::File())
            return favouriteNotSavedMessage;
    }

    if (aside != juce::File() || document.root == nullptr)
        document.root = std::make_unique<juce::XmlElement> (rootTag);

    auto& root = *document.root;

    for (auto index = root.getNumChildElements(); --index >= 0;)
        if (sameIds (*root.getChildElement (index), presetId, bankId))
            root.removeChildElement (root.getChildElement (index), true);

    juce::String refusal;

    if (favourite && root.getNumChildElements() >= maximumFavouritePresets)
    {
        refusal = favouritesFullMessage;
    }
    else
    {
        if (favourite)
        {
            auto* record = root.createNewChildElement ("FAVOURITE");
            record->setAttribute ("presetId", presetId);
            record->setAttribute ("bankId", bankId);
        }

        refusal = writeFavourites (root);
    }

    if (refusal.isNotEmpty())
    {
        // Nothing new stands in its place: the unreadable file goes back where it was.
        if (aside != juce::File())
            aside.moveFileTo (favouritesFile());

        return refusal;
    }

    if (keptAside != nullptr)
        *keptAside = aside;

    return {};
}

void repairLegacyFavourites (const std::vector<PresetListEntry>& presets)
{
    const auto repaired = [&presets] (FavouritesDocument& document)
    { return document.root != nullptr && hasRootTag (*document.root) && repairLegacyRecords (*document.root, presets); };

    // Most calls find nothing to repair, and take no lock for it.
    if (auto unlocked = readFavourites(); ! repaired (unlocked))
        return;

    // The browser calls this at every refresh; it never waits for another program.
    const ScopedLibraryLock lock (userPresetFolder(), 0);

    if (auto document = readFavourites(); lock.isHeld() && repaired (document))
        writeFavourites (*document.root);
}

juce::String describeKeptFavourites (const juce::File& keptAside)
{
    return "The favourites file could not be read. It was kept as " + keptAside.getFullPathName() + " and a new one was started.";
}

} // namespace zarvo
