#include "presets/PresetFavourites.h"

#include "presets/ApplicationDataFolder.h"
#include "presets/FileReplacement.h"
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

// One record is about a hundred bytes: room for ten thousand favourites, far more than anyone
// marks, and a file that stays quick to read at every query.
const XmlTextLimits favouritesLimits { 1024 * 1024, maximumXmlNesting, 16384, maximumXmlDistinctNames };

FavouritesDocument readFavourites()
{
    juce::String text;

    switch (readGuardedXmlFile (favouritesFile(), favouritesLimits, text))
    {
        case RegularFileRead::missing: return {};
        case RegularFileRead::refused: return { FavouritesRead::failed, nullptr };
        case RegularFileRead::read:    break;
    }

    auto root = juce::parseXML (text);

    if (root == nullptr)
        return { FavouritesRead::failed, nullptr };

    return { FavouritesRead::parsed, std::move (root) };
}

bool hasRootTag (const juce::XmlElement& element) { return element.getTagName().equalsIgnoreCase (rootTag); }

bool sameIds (const juce::XmlElement& record, const juce::String& presetId, const juce::String& bankId)
{
    return record.getStringAttribute ("presetId") == presetId && record.getStringAttribute ("bankId") == bankId;
}

// JUCE's default text format (declaration, two-space indent, wrap at 60, CR LF).
bool writeFavourites (const juce::XmlElement& root)
{
    const auto file = favouritesFile();

    if (file.getParentDirectory().createDirectory().failed())
        return false;

    const auto write = [&root] (juce::OutputStream& output)
    {
        root.writeTo (output, juce::XmlElement::TextFormat());
        return true;
    };
    return replaceFileVerified (file, write) == FileReplaceResult::replaced;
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

bool isFavouritePreset (const juce::String& presetId, const juce::String& bankId)
{
    const auto document = readFavourites();

    if (document.root == nullptr)
        return false;

    for (const auto* record : document.root->getChildIterator())
        if (sameIds (*record, presetId, bankId))
            return true;

    return false;
}

std::set<std::pair<juce::String, juce::String>> readFavouritePresetIds()
{
    std::set<std::pair<juce::String, juce::String>> ids;
    const auto document = readFavourites();

    if (document.root != nullptr)
        for (const auto* record : document.root->getChildIterator())
            ids.emplace (record->getStringAttribute ("presetId"), record->getStringAttribute ("bankId"));

    return ids;
}

bool setFavouritePreset (const juce::String& presetId, const juce::String& bankId, bool favourite, juce::File* keptAside)
{
    if (presetId.isEmpty() || bankId.isEmpty())
        return false;

    auto document = readFavourites();

    // Nothing to unmark, and no file is made for it.
    if (! favourite && document.state == FavouritesRead::missing)
        return true;

    juce::File aside;

    // Records under a root of another kind are no less the user's than unreadable ones.
    if (document.state == FavouritesRead::failed || (document.root != nullptr && ! hasRootTag (*document.root)))
    {
        // It may still hold favourites the user wants back: it goes aside untouched.
        aside = keepUnreadableFileAside (favouritesFile());

        if (aside == juce::File())
            return false;
    }

    if (aside != juce::File() || document.root == nullptr)
        document.root = std::make_unique<juce::XmlElement> (rootTag);

    auto& root = *document.root;

    for (auto index = root.getNumChildElements(); --index >= 0;)
        if (sameIds (*root.getChildElement (index), presetId, bankId))
            root.removeChildElement (root.getChildElement (index), true);

    if (favourite)
    {
        auto* record = root.createNewChildElement ("FAVOURITE");
        record->setAttribute ("presetId", presetId);
        record->setAttribute ("bankId", bankId);
    }

    if (! writeFavourites (root))
    {
        // Nothing new stands in its place: the unreadable file goes back where it was.
        if (aside != juce::File())
            aside.moveFileTo (favouritesFile());

        return false;
    }

    if (keptAside != nullptr)
        *keptAside = aside;

    return true;
}

void repairLegacyFavourites (const std::vector<PresetListEntry>& presets)
{
    const auto document = readFavourites();

    if (document.root == nullptr || ! hasRootTag (*document.root))
        return;

    auto changed = false;

    for (auto* record : document.root->getChildIterator())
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

    if (changed)
        writeFavourites (*document.root);
}

juce::String describeKeptFavourites (const juce::File& keptAside)
{
    return "The favourites file could not be read. It was kept as " + keptAside.getFullPathName() + " and a new one was started.";
}

} // namespace zarvo
