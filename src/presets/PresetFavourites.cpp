#include "presets/PresetFavourites.h"

#include "presets/ApplicationDataFolder.h"
#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/RegularFileRead.h"
#include "presets/XmlTextWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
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
// when the text would read back, else favouritesFullMessage; empty when written, and `written`
// then holds the text.
juce::String writeFavourites (const juce::XmlElement& root, std::string* written = nullptr)
{
    auto text = xmlText (root);

    if (! passesXmlTextGuard (text.data(), text.size(), favouritesLimits))
        return favouritesFullMessage;

    const auto file = favouritesFile();

    if (file.getParentDirectory().createDirectory().failed())
        return favouriteNotSavedMessage;

    const auto write = [&text] (juce::OutputStream& output) { return output.write (text.data(), text.size()); };

    if (replaceFileVerified (file, write) != FileReplaceResult::replaced)
        return favouriteNotSavedMessage;

    if (written != nullptr)
        *written = std::move (text);

    return {};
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

// The presets by what a legacy record names, each name with the one preset it names, if one.
class LegacyNames
{
public:
    explicit LegacyNames (const std::vector<PresetListEntry>& presets)
    {
        named.reserve (presets.size());

        for (const auto& preset : presets)
        {
            auto& [match, matches] = named[legacyName (preset.name, preset.category, preset.factory)];
            match = &preset;
            ++matches;
        }
    }

    // The one preset of this name, or null for none or several.
    const PresetListEntry* onlyMatch (const LegacyName& name) const
    {
        const auto found = named.find (name);
        return found != named.end() && found->second.second == 1 ? found->second.first : nullptr;
    }

private:
    std::unordered_map<LegacyName, std::pair<const PresetListEntry*, int>, LegacyNameHash> named;
};

bool isLegacyRecord (const juce::XmlElement& record)
{
    return ! record.hasAttribute ("presetId");
}

// Gives each legacy record the ids of the one preset it matches; true when any record changed.
// The presets are looked up by what a record names, not searched for each record.
bool repairLegacyRecords (juce::XmlElement& root, const std::vector<PresetListEntry>& presets)
{
    auto anyLegacy = false;

    for (const auto* record : root.getChildIterator())
        anyLegacy = anyLegacy || isLegacyRecord (*record);

    if (! anyLegacy)
        return false;

    const LegacyNames names (presets);
    auto changed = false;

    for (auto* record : root.getChildIterator())
    {
        if (! isLegacyRecord (*record))
            continue;

        const auto* match = names.onlyMatch (legacyName (record->getStringAttribute ("name"), record->getStringAttribute ("category"),
                                                         record->getBoolAttribute ("factory", false)));

        if (match == nullptr)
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

// One read of the favourites file that makes none of its elements: each child of the root (a
// text among them) is handed over with the attributes the lists and the repair look at, once
// they are read. A rebuild of the browser reads the file; making thousands of elements only to
// look at two texts of each cost most of that read.
class FavouritesScan : public XmlEventReader
{
public:
    struct Record
    {
        // Each ended by a zero byte; none when absent.
        std::optional<std::string_view> presetId, bankId, name, category, factory;
    };

    // False when the file is missing or cannot be read, whatever was handed over before the
    // reading stopped.
    bool read()
    {
        juce::MemoryBlock bytes;

        if (readRegularFile (favouritesFile(), static_cast<juce::int64> (favouritesLimits.maximumBytes), bytes) != RegularFileRead::read)
            return false;

        return read (bytes);
    }

    // The same for the file's bytes, read already.
    bool read (const juce::MemoryBlock& bytes)
    {
        std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());

        if (text.substr (0, 3) == "\xef\xbb\xbf")
            text.remove_prefix (3);

        const auto read = readGuardedXml (text.data(), text.size(), favouritesLimits, *this);
        finishRecord();
        return read;
    }

    bool isList() const noexcept { return rootIsList; }

    // JUCE's reading of a flag: its first character past white space is 1, t, T, y or Y.
    static bool isSetFlag (std::optional<std::string_view> text)
    {
        if (! text.has_value())
            return false;

        const auto first = *juce::CharPointer_UTF8 (text->data()).findEndOfWhitespace();
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

protected:
    virtual void recordRead (const Record& record) = 0;

private:
    // The attributes looked at, in Record's order.
    static constexpr std::array<std::string_view, 5> fieldNames { "presetId", "bankId", "name", "category", "factory" };

    void element (int depth, std::string_view tag) override
    {
        if (depth <= 1)
            finishRecord();

        current = depth;

        if (depth == 0)
            rootIsList = juce::String::fromUTF8 (tag.data(), static_cast<int> (tag.size())).equalsIgnoreCase (rootTag);
        else if (depth == 1)
            pending = true;
    }

    void attribute (std::string_view attributeName, std::string_view value) override
    {
        if (current != 1)
            return;

        const auto field = static_cast<std::size_t> (std::find (fieldNames.begin(), fieldNames.end(), attributeName) - fieldNames.begin());

        if (field == fieldNames.size())
            return;

        texts[field].assign (value.data(), value.size());
        present[field] = true;
    }

    void finishRecord()
    {
        if (! pending)
            return;

        const auto at = [this] (std::size_t field) { return present[field] ? std::optional<std::string_view> (texts[field]) : std::nullopt; };
        recordRead ({ at (0), at (1), at (2), at (3), at (4) });
        present = {};
        pending = false;
    }

    std::array<std::string, fieldNames.size()> texts;
    std::array<bool, fieldNames.size()> present {};
    int current = -1;
    bool pending = false;
    bool rootIsList = false;
};

// Whether a record of the file names the preset; as isFavouritePreset finds it.
class FindRecord final : public FavouritesScan
{
public:
    FindRecord (const juce::String& presetId, const juce::String& bankId) : wanted { presetId.toRawUTF8(), bankId.toRawUTF8() } {}

    bool found = false;

private:
    void recordRead (const Record& record) override
    {
        found = found || (record.presetId.value_or ("") == wanted[0] && record.bankId.value_or ("") == wanted[1]);
    }

    const std::string_view wanted[2];
};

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

std::string_view TextBlocks::keep (std::string_view text)
{
    // A few kilobytes a block: well below the size the allocator maps pages for.
    constexpr std::size_t blockBytes = 16 * 1024;

    if (text.empty())
        return {};

    if (blocks.empty() || size - used < text.size())
    {
        size = std::max (blockBytes, text.size());
        blocks.push_back (std::make_unique<char[]> (size));
        used = 0;
    }

    auto* kept = blocks.back().get() + used;
    std::memcpy (kept, text.data(), text.size());
    used += text.size();
    return { kept, text.size() };
}

class FavouritesFile
{
public:
    using IdsHash = FavouritePresets::IdsHash;

    static void add (FavouritePresets& favourites, std::string_view presetId, std::string_view bankId)
    {
        favourites.ids.insert ({ favourites.texts.keep (presetId), favourites.texts.keep (bankId) });
    }
};

namespace
{
// Every child is a record, whatever its tag or its root's; a missing attribute reads as "".
bool holdsRecord (const juce::XmlElement* root, const juce::String& presetId, const juce::String& bankId)
{
    if (root != nullptr)
        for (const auto* record : root->getChildIterator())
            if (sameIds (*record, presetId, bankId))
                return true;

    return false;
}

FavouritePresets favouritesIn (const juce::XmlElement* root)
{
    FavouritePresets favourites;

    if (root != nullptr)
        for (const auto* record : root->getChildIterator())
            FavouritesFile::add (favourites, record->getStringAttribute ("presetId").toRawUTF8(), record->getStringAttribute ("bankId").toRawUTF8());

    return favourites;
}

using IdViews = std::pair<std::string_view, std::string_view>;

// Every record's ids, kept from a read of the file that made none of its elements.
class AllFavourites final : public FavouritesScan
{
public:
    FavouritePresets favourites;

private:
    void recordRead (const Record& record) override { FavouritesFile::add (favourites, record.presetId.value_or (""), record.bankId.value_or ("")); }
};

// What the file held when this program last read or wrote it: its bytes, every record's ids,
// the names its legacy records give, and the elements a change made or read last. The browser
// reads the favourites at every rebuild (each preset step, each star): the file's bytes are
// still read each time, so that another program's change shows at once, but they are parsed
// again only when they differ from these.
struct FavouritesContent
{
    juce::File file;
    std::string bytes;  // a change's own text is kept as it is, not copied
    bool readable = false;  // the guard passed the whole text
    bool list = false;      // under a favourites root
    FavouritePresets all;
    // Each name, category and factory flag that records without ids give, once.
    TextBlocks legacyTexts;
    std::unordered_set<LegacyName, LegacyNameHash> legacy;
    // Only the changes use the elements; a change takes them, and hands its own back.
    std::unique_ptr<juce::XmlElement> root;
};

class ContentScan final : public FavouritesScan
{
public:
    explicit ContentScan (FavouritesContent& contentToFill) : content (contentToFill) {}

private:
    void recordRead (const Record& record) override
    {
        FavouritesFile::add (content.all, record.presetId.value_or (""), record.bankId.value_or (""));

        if (! record.presetId.has_value())
            addLegacyName (content, record.name.value_or (""), record.category.value_or (""), isSetFlag (record.factory));
    }

public:
    static void addLegacyName (FavouritesContent& into, std::string_view name, std::string_view category, bool factory)
    {
        if (into.legacy.count ({ name, category, factory }) == 0)
            into.legacy.insert ({ into.legacyTexts.keep (name), into.legacyTexts.keep (category), factory });
    }

private:
    FavouritesContent& content;
};

std::mutex contentLock;
std::shared_ptr<FavouritesContent> lastContent;  // guarded by contentLock

// The file's content, parsed only when its bytes are not those of the last read or write;
// null when the file is missing. Content that is not readable holds nothing.
std::shared_ptr<FavouritesContent> readContent()
{
    const auto file = favouritesFile();
    juce::MemoryBlock bytes;
    const auto read = readRegularFile (file, static_cast<juce::int64> (favouritesLimits.maximumBytes), bytes);

    if (read == RegularFileRead::missing)
        return nullptr;

    if (read == RegularFileRead::read)
    {
        const std::scoped_lock lock (contentLock);

        if (lastContent != nullptr && lastContent->file == file
            && std::string_view (lastContent->bytes) == std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()))
            return lastContent;
    }

    auto content = std::make_shared<FavouritesContent>();
    content->file = file;

    if (read != RegularFileRead::read)
        return content;

    ContentScan scan (*content);
    content->readable = scan.read (bytes);
    content->bytes.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    content->list = scan.isList();

    if (! content->readable)
    {
        content->all = {};
        content->legacy.clear();
    }

    const std::scoped_lock lock (contentLock);
    lastContent = content;
    return content;
}

// What a change just wrote, kept with the elements it wrote them from: the next read finds the
// same bytes and parses nothing.
void keepWrittenContent (std::string&& text, std::unique_ptr<juce::XmlElement> root)
{
    auto content = std::make_shared<FavouritesContent>();
    content->file = favouritesFile();
    content->bytes = std::move (text);
    content->readable = true;
    content->list = hasRootTag (*root);

    // As ContentScan reads the written text: a text element is a record without attributes.
    for (const auto* record : root->getChildIterator())
    {
        FavouritesFile::add (content->all, record->getStringAttribute ("presetId").toRawUTF8(),
                             record->getStringAttribute ("bankId").toRawUTF8());

        if (! record->hasAttribute ("presetId"))
            ContentScan::addLegacyName (*content, record->getStringAttribute ("name").toRawUTF8(),
                                        record->getStringAttribute ("category").toRawUTF8(), record->getBoolAttribute ("factory", false));
    }

    content->root = std::move (root);
    const std::scoped_lock lock (contentLock);
    lastContent = std::move (content);
}

// The whole document for a change, as readFavourites would give it: the elements the last
// change left, while the file still holds what it wrote, else parsed from the bytes just read.
FavouritesDocument readFavouritesForChange()
{
    const auto content = readContent();

    if (content == nullptr)
        return {};

    {
        const std::scoped_lock lock (contentLock);

        if (content->root != nullptr)
            return { FavouritesRead::parsed, std::move (content->root) };
    }

    // Parsed as readFavourites parses it, whatever the browser's reader made of it: a file that
    // reader refuses but the parser takes is changed as before, not put aside. A file that was
    // not read (too large, not a regular file) leaves no bytes, and fails.
    std::string_view text (content->bytes);

    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);

    auto root = parseGuardedXml (text.data(), text.size(), favouritesLimits);

    if (root == nullptr)
        return { FavouritesRead::failed, nullptr };

    return { FavouritesRead::parsed, std::move (root) };
}

// Whether repairLegacyRecords would change a record of the content, for these presets.
bool needsRepair (const FavouritesContent& content, const std::vector<PresetListEntry>& presets)
{
    if (! content.list || content.legacy.empty())
        return false;

    const LegacyNames names (presets);
    return std::any_of (content.legacy.begin(), content.legacy.end(),
                        [&names] (const LegacyName& name) { return names.onlyMatch (name) != nullptr; });
}

// Which of the presets the content's records name.
FavouritePresets favouritesAmong (const FavouritesContent& content, const std::vector<PresetListEntry>& presets)
{
    FavouritePresets found;

    for (const auto& preset : presets)
        if (content.all.contains (preset.presetId, preset.bankId))
            FavouritesFile::add (found, preset.presetId.toRawUTF8(), preset.bankId.toRawUTF8());

    return found;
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

    auto document = readFavouritesForChange();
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
    std::string written;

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

        refusal = writeFavourites (root, &written);
    }

    if (refusal.isNotEmpty())
    {
        // Nothing new stands in its place: the unreadable file goes back where it was.
        if (aside != juce::File())
            aside.moveFileTo (favouritesFile());

        return refusal;
    }

    keepWrittenContent (std::move (written), std::move (document.root));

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
    AllFavourites all;
    return all.read() ? std::move (all.favourites) : FavouritePresets();
}

bool isFavouritePreset (const juce::String& presetId, const juce::String& bankId)
{
    FindRecord find (presetId, bankId);
    return find.read() && find.found;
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
    const auto content = readContent();

    if (content == nullptr || ! content->readable)
        return {};

    if (! needsRepair (*content, presets))
        return favouritesAmong (*content, presets);

    // The browser calls this at every refresh; it never waits for another program.
    const ScopedLibraryLock lock (userPresetFolder(), 0);

    if (! lock.isHeld())
        return favouritesAmong (*content, presets);

    // What the file holds now, repaired where that could be written.
    auto document = readFavourites();
    auto favourites = favouritesIn (document.root.get());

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
