#include "presets/PresetFavourites.h"

#include "presets/ApplicationDataFolder.h"
#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/RegularFileRead.h"
#include "presets/XmlTextSink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Takes every record of the preset out, and the number of records left. JUCE reaches a child
// by its index, and removes one, by walking its list from the front: one by one, a list at its
// largest would take seconds. Only the first child is taken out in one step, and put back in
// front of the others in one step.
int removeRecords (juce::XmlElement& root, const juce::String& presetId, const juce::String& bankId)
{
    auto records = 0;
    auto found = false;

    for (const auto* record : root.getChildIterator())
    {
        found = found || sameIds (*record, presetId, bankId);
        ++records;
    }

    if (! found)
        return records;

    std::vector<std::unique_ptr<juce::XmlElement>> kept;
    kept.reserve (static_cast<std::size_t> (records));

    while (auto* record = root.getFirstChildElement())
    {
        root.removeChildElement (record, false);
        std::unique_ptr<juce::XmlElement> owned (record);

        if (! sameIds (*owned, presetId, bankId))
            kept.push_back (std::move (owned));
    }

    for (auto record = kept.rbegin(); record != kept.rend(); ++record)
        root.prependChildElement (record->release());

    return static_cast<int> (kept.size());
}

// JUCE's default text format (declaration, two-space indent, wrap at 60, CR LF). Written only
// when the text would read back, else favouritesFullMessage; empty when written.
juce::String writeFavourites (const juce::XmlElement& root)
{
    XmlTextSink sink;
    root.writeTo (sink, juce::XmlElement::TextFormat());
    const auto& text = sink.getText();

    if (! passesXmlTextGuard (text.data(), text.size(), favouritesLimits))
        return favouritesFullMessage;

    const auto file = favouritesFile();

    if (file.getParentDirectory().createDirectory().failed())
        return favouriteNotSavedMessage;

    const auto write = [&text] (juce::OutputStream& output) { return output.write (text.data(), text.size()); };
    return replaceFileVerified (file, write) == FileReplaceResult::replaced ? juce::String() : juce::String (favouriteNotSavedMessage);
}

// A preset as a legacy record names it: name, category and factory flag, compared exactly, as
// the bytes of texts that outlive the key.
struct LegacyName
{
    std::string_view name, category;
    bool factory = false;

    bool operator== (const LegacyName& other) const noexcept
    {
        return name == other.name && category == other.category && factory == other.factory;
    }
};

struct LegacyNameHash
{
    std::size_t operator() (const LegacyName& key) const noexcept
    {
        const std::hash<std::string_view> hash;
        return (hash (key.name) * 31 + hash (key.category)) * 2 + (key.factory ? 1 : 0);
    }
};

LegacyName legacyName (const juce::String& name, const juce::String& category, bool factory)
{
    return { name.toRawUTF8(), category.toRawUTF8(), factory };
}

// Gives each legacy record the ids of the one preset it matches; true when any record changed.
// The presets are looked up by what a record names, not searched for each record.
bool repairLegacyRecords (juce::XmlElement& root, const std::vector<PresetListEntry>& presets)
{
    const auto isLegacy = [] (const juce::XmlElement& record) { return ! record.hasAttribute ("presetId"); };
    auto anyLegacy = false;

    for (const auto* record : root.getChildIterator())
        anyLegacy = anyLegacy || isLegacy (*record);

    if (! anyLegacy)
        return false;

    // Each named preset with its number of matches.
    std::unordered_map<LegacyName, std::pair<const PresetListEntry*, int>, LegacyNameHash> named;
    named.reserve (presets.size());

    for (const auto& preset : presets)
    {
        auto& [match, matches] = named[legacyName (preset.name, preset.category, preset.factory)];
        match = &preset;
        ++matches;
    }

    auto changed = false;

    for (auto* record : root.getChildIterator())
    {
        if (! isLegacy (*record))
            continue;

        const auto found = named.find (legacyName (record->getStringAttribute ("name"), record->getStringAttribute ("category"),
                                                   record->getBoolAttribute ("factory", false)));

        if (found == named.end() || found->second.second != 1)
            continue;

        const auto* match = found->second.first;
        record->setAttribute ("presetId", match->presetId);
        record->setAttribute ("bankId", match->bankId);
        record->removeAttribute ("name");
        record->removeAttribute ("category");
        record->removeAttribute ("factory");
        changed = true;
    }

    return changed;
}

// Every child is a record, whatever its tag or its root's; a missing attribute reads as "".
bool holdsRecord (const juce::XmlElement* root, const juce::String& presetId, const juce::String& bankId)
{
    if (root != nullptr)
        for (const auto* record : root->getChildIterator())
            if (sameIds (*record, presetId, bankId))
                return true;

    return false;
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

std::size_t FavouritePresets::IdsHash::operator() (const std::pair<std::string_view, std::string_view>& pair) const noexcept
{
    const std::hash<std::string_view> hash;
    return hash (pair.first) * 31 + hash (pair.second);
}

bool FavouritePresets::contains (const juce::String& presetId, const juce::String& bankId) const
{
    return ids.count ({ presetId.toRawUTF8(), bankId.toRawUTF8() }) > 0;
}

class FavouritesFile
{
public:
    static FavouritePresets favouritesIn (const juce::XmlElement* root)
    {
        FavouritePresets favourites;

        if (root == nullptr)
            return favourites;

        const auto records = static_cast<std::size_t> (root->getNumChildElements());
        favourites.texts.reserve (2 * records);
        favourites.ids.reserve (records);

        for (const auto* record : root->getChildIterator())
        {
            // Copies of the records' own texts: no bytes are copied.
            const auto& presetId = favourites.texts.emplace_back (record->getStringAttribute ("presetId"));
            const auto& bankId = favourites.texts.emplace_back (record->getStringAttribute ("bankId"));
            favourites.ids.insert ({ presetId.toRawUTF8(), bankId.toRawUTF8() });
        }

        return favourites;
    }
};

namespace
{
FavouritePresets favouritesIn (const juce::XmlElement* root)
{
    return FavouritesFile::favouritesIn (root);
}

// Marks or unmarks the preset as setFavouritePreset says; with no `favourite`, the other way
// round from what the list holds when it is read under the lock.
juce::String changeFavourite (const juce::String& presetId, const juce::String& bankId, std::optional<bool> wanted, juce::File* keptAside)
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
    // As isFavouritePreset finds it: any record, under any root.
    const auto favourite = wanted.value_or (! holdsRecord (document.root.get(), presetId, bankId));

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
    const auto records = removeRecords (root, presetId, bankId);
    juce::String refusal;

    if (favourite && records >= maximumFavouritePresets)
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

bool isRepairable (const FavouritesDocument& document)
{
    return document.root != nullptr && hasRootTag (*document.root);
}
} // namespace

FavouritePresets readFavouritePresets()
{
    return favouritesIn (readFavourites().root.get());
}

bool isFavouritePreset (const juce::String& presetId, const juce::String& bankId)
{
    return holdsRecord (readFavourites().root.get(), presetId, bankId);
}

juce::String setFavouritePreset (const juce::String& presetId, const juce::String& bankId, bool favourite, juce::File* keptAside)
{
    return changeFavourite (presetId, bankId, favourite, keptAside);
}

juce::String toggleFavouritePreset (const juce::String& presetId, const juce::String& bankId, juce::File* keptAside)
{
    return changeFavourite (presetId, bankId, std::nullopt, keptAside);
}

FavouritePresets readRepairedFavouritePresets (const std::vector<PresetListEntry>& presets)
{
    // Most calls find nothing to repair, and take no lock for it.
    auto unlocked = readFavourites();
    auto favourites = favouritesIn (unlocked.root.get());

    if (! isRepairable (unlocked) || ! repairLegacyRecords (*unlocked.root, presets))
        return favourites;

    // The browser calls this at every refresh; it never waits for another program.
    const ScopedLibraryLock lock (userPresetFolder(), 0);

    if (! lock.isHeld())
        return favourites;

    // What the file holds now, repaired where that could be written.
    auto document = readFavourites();
    favourites = favouritesIn (document.root.get());

    if (isRepairable (document) && repairLegacyRecords (*document.root, presets) && writeFavourites (*document.root).isEmpty())
        favourites = favouritesIn (document.root.get());

    return favourites;
}

void repairLegacyFavourites (const std::vector<PresetListEntry>& presets)
{
    readRepairedFavouritePresets (presets);
}

juce::String describeKeptFavourites (const juce::File& keptAside)
{
    return "The favourites file could not be read. It was kept as " + keptAside.getFullPathName() + " and a new one was started.";
}

} // namespace zarvo
